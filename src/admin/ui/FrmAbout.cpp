/*
 * Shows the product's icon, name, version and web address in a fixed-size dialog. The constructor
 * builds the widgets but leaves the link label empty; showEvent reads the address into m_website,
 * writes it into the label and centres the box. Clicking the link opens that same m_website, so
 * the address shown and the address opened agree.
 */
#include "admin/ui/FrmAbout.h"

#include "foundation/DesktopLinks.h"
#include "foundation/ProductLinks.h"
#include "foundation/Services.h"
#include "foundation/ui/WindowPlacement.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vlm {

TFrm_About::TFrm_About(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_About"));
    setWindowTitle(QStringLiteral("About"));
    // CustomizeWindowHint drops the default title-bar hints, so the title and the close button
    // have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("Pnl_Logo"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#Pnl_Logo { background: white; }"));
    ProgramIcon = new QLabel(band);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(QIcon(QStringLiteral(":/icons/program.svg")).pixmap(QSize(72, 72)));
    ProgramIcon->setAlignment(Qt::AlignCenter);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(16, 12, 16, 12);
    bandLayout->addWidget(ProgramIcon);

    Lbl_ProductTitle = new QLabel(QStringLiteral("Velmora "), this);
    Lbl_ProductTitle->setObjectName(QStringLiteral("Lbl_ProductTitle"));
    QFont bold = Lbl_ProductTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    Lbl_ProductTitle->setFont(bold);

    ProductName = new QLabel(QStringLiteral(" Professtional  Version " VLM_VERSION), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Rich text turns the anchor written by showEvent into a link; linkActivated depends on it.
    Label1->setTextFormat(Qt::RichText);
    Label1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    Label1->setFocusPolicy(Qt::StrongFocus);
    Label1->setCursor(Qt::PointingHandCursor);
    connect(Label1, &QLabel::linkActivated, this, &TFrm_About::Label1Click);

    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_About::BitBtn1Click);

    auto* name = new QHBoxLayout;
    name->setSpacing(0);
    name->addStretch(1);
    name->addWidget(Lbl_ProductTitle);
    name->addWidget(ProductName);
    name->addStretch(1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 14, 24, 14);
    body->setSpacing(10);
    body->addLayout(name);
    body->addWidget(Label1, 0, Qt::AlignHCenter);
    body->addSpacing(6);
    body->addWidget(BitBtn1, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(body);
    // Ties the dialog to its size hint: the user cannot resize it, and it follows a longer or
    // shorter address.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrm_About::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Skipping them leaves a box the user has moved where it is.
    if (!event->spontaneous()) {
        // The setting is read at every showing, so a changed address shows without a restart.
        m_website = productLinks().website;
        // The href is a fixed word that Label1Click does not receive. The visible address is
        // escaped, so an "&" in it reads as "&" and not as markup.
        Label1->setText(QStringLiteral("<a href=\"site\" style=\"color:#1a4fb8; text-decoration:underline\">%1</a>")
                            .arg(m_website.toHtmlEscaped()));
        // The size must suit the new text before the box is centred by it.
        adjustSize();
        placeCentred(this);
    }
    QDialog::showEvent(event);
}

void TFrm_About::Label1Click()
{
    openWebAddress(m_website);
}

void TFrm_About::BitBtn1Click() { accept(); }

} // namespace vlm
