#include "foundation/ui/FrmLogin.h"

#include "foundation/DMVLMA.h"
#include "foundation/Password.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/PanelParts.h"
#include "foundation/ui/TextFields.h"
#include "foundation/ui/WindowPlacement.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vlm {

TFrm_Login::TFrm_Login(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Frm_Login"));
    setWindowTitle(QStringLiteral("Login"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/program.svg")));

    auto* picture = new QLabel(this);
    picture->setPixmap(QIcon(QStringLiteral(":/icons/program.svg")).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);

    auto* label = new QLabel(QStringLiteral("&Password"), this);
    label->setObjectName(QStringLiteral("Lbl_Password"));
    Edt_Password = makePasswordField("Edt_Password", this);
    label->setBuddy(Edt_Password);

    QHBoxLayout* buttons = makeOkCancelRow(QStringLiteral("Login"), "Btn_Login", this, &Btn_Login, &Btn_Cancel);

    Lbl_Version = new QLabel(QStringLiteral("Version 2.5.0"), this);
    Lbl_Version->setObjectName(QStringLiteral("Lbl_Version"));
    Lbl_Version->setEnabled(false);

    auto* form = new QGridLayout;
    form->addWidget(label, 0, 0);
    form->addWidget(Edt_Password, 0, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(8);
    top->addLayout(form, 1);

    buttons->insertWidget(0, Lbl_Version);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabChain({Edt_Password, Btn_Login, Btn_Cancel});

    connect(Btn_Login, &QPushButton::clicked, this, &TFrm_Login::Btn_LoginClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFrm_Login::Btn_CancelClick);
    // Enter in the field clicks Login through the dialog's default button, and only through it:
    // the field lets Enter pass on to the dialog, so a second way to click would check twice.
}

void TFrm_Login::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Each showing starts a new login: nothing succeeded yet; the password row is read at
    // each attempt, so it is always the stored one.
    m_succeeded = false;
    if (!m_placed) {
        m_placed = true;
        placeCentred(this);
    }
    Edt_Password->setFocus();
}

void TFrm_Login::Btn_LoginClick()
{
    if (Edt_Password->text().isEmpty()) {
        ShowMsg(QStringLiteral("Please input the Password."), QStringLiteral("Information"),
                QStringLiteral("ok"));
        Edt_Password->setFocus();
        return;
    }
    QString typed = Edt_Password->text();
    // The copy is wiped however this ends; once the field is cleared it is the only one.
    struct Wiper {
        QString& text;
        ~Wiper() { wipe(text); }
    } wiper{typed};
    if (!checkProgramPassword(conn(), typed)) {
        ShowMsg(QStringLiteral("The password is Incorrect."), QStringLiteral("Information"),
                QStringLiteral("ok"));
        Edt_Password->selectAll();
        Edt_Password->setFocus();
        return;
    }
    Edt_Password->clear();
    m_succeeded = true;
    accept();
}

void TFrm_Login::Btn_CancelClick() { reject(); }

} // namespace vlm
