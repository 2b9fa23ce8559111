#include "mainwindow/ui/CardListPanel.h"

#include "mainwindow/ui/PanelParts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm {

namespace {

// The fields the letter bar can filter on, as offered to the user, and the column each filters.
struct FilterField {
    const char* caption;
    const char* column;
};
constexpr FilterField kFilterFields[] = {
    {"First Name", "FirstName"},       {"Last Name", "LastName"},
    {"Nick Name", "NickName"},         {"Company Abbr Name", "CompanyName0"},
    {"Company Full Name", "CompanyName1"}, {"Company Address", "CompanyADD0"},
    {"Postion", "TitleID"},            {"Email1", "Email0"},
    {"Email2", "Email1"},              {"Website", "Website"},
    {"Msn", "Msn"},                    {"ICQ", "ICQ"},
    {"AIM", "AIM"},                    {"Memo", "Memo"},
};
constexpr int kInitialFilterField = 4; // "Company Full Name"

} // namespace

CardListPanel::CardListPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Pnl_RightTop"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(makeHeadingStrip());

    Grid_BCList = new QTableView(this);
    Grid_BCList->setObjectName(QStringLiteral("Grid_BCList"));
    Grid_BCList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_BCList->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_BCList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid_BCList->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Grid_BCList, 1);

    layout->addWidget(makeLetterBar());
}

QWidget* CardListPanel::makeHeadingStrip()
{
    QWidget* strip = nullptr;
    QHBoxLayout* row = nullptr;
    Lbl_BCList = makeHeading(QStringLiteral("Lbl_BCList"), QStringLiteral("Business Card List"),
                             this, &strip, &row);

    Lbl_Find = new QLabel(QStringLiteral("Search &Keyword"), strip);
    Lbl_Find->setObjectName(QStringLiteral("Lbl_Find"));
    Edt_Find = new QLineEdit(strip);
    Edt_Find->setObjectName(QStringLiteral("Edt_Find"));
    Edt_Find->setMinimumWidth(180);
    Lbl_Find->setBuddy(Edt_Find);
    Btn_Find = new QPushButton(QStringLiteral("&Search"), strip);
    Btn_Find->setObjectName(QStringLiteral("Btn_Find"));
    Btn_BCard = makeIconButton(QStringLiteral("Btn_BCard"), QStringLiteral("open_card"), QString(),
                               strip);
    Btn_BCard->setFocusPolicy(Qt::TabFocus);
    Btn_Gridmode = makeIconButton(QStringLiteral("Btn_Gridmode"), QStringLiteral("grid_mode"),
                                  QStringLiteral("Set/Unset Grid Mode"), strip);
    Btn_Gridmode->setCheckable(true);
    Btn_Gridmode->setFocusPolicy(Qt::TabFocus);

    // Quick find, opening a card and the grid mode all work on the list, which comes later.
    for (QWidget* w : {static_cast<QWidget*>(Edt_Find), static_cast<QWidget*>(Btn_Find),
                       static_cast<QWidget*>(Btn_BCard), static_cast<QWidget*>(Btn_Gridmode)})
        w->setEnabled(false);

    row->addSpacing(12);
    row->addWidget(Lbl_Find);
    row->addWidget(Edt_Find);
    row->addWidget(Btn_Find);
    row->addSpacing(8);
    row->addWidget(Btn_BCard);
    row->addWidget(Btn_Gridmode);
    return strip;
}

QWidget* CardListPanel::makeLetterBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Pnl_LetterBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(1);

    Cb_QFieldText = new QComboBox(bar);
    Cb_QFieldText->setObjectName(QStringLiteral("Cb_QFieldText"));
    Cb_QFieldText->setEditable(true);
    Cb_QFieldText->setInsertPolicy(QComboBox::NoInsert);
    Cb_QFieldName = new QComboBox(bar);
    Cb_QFieldName->setObjectName(QStringLiteral("Cb_QFieldName"));
    Cb_QFieldName->hide();
    fillFilterFields();
    row->addWidget(Cb_QFieldText);
    row->addSpacing(6);

    letterGroup = new QButtonGroup(this);
    // Not exclusive: a pressed letter must be able to come up again and leave none down.
    letterGroup->setExclusive(false);
    Btn_Num = makeLetterButton(bar, QStringLiteral("Btn_Num"), QStringLiteral("123"), 0);
    row->addWidget(Btn_Num);
    for (int tag = 1; tag <= 26; ++tag) {
        const QString letter(QChar(u'A' + tag - 1));
        QToolButton* button = makeLetterButton(bar, QStringLiteral("Btn_") + letter, letter, tag);
        letterButtons.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    connect(letterGroup, &QButtonGroup::buttonToggled, this, &CardListPanel::keepAtMostOneLetterDown);
    return bar;
}

void CardListPanel::fillFilterFields()
{
    for (const FilterField& f : kFilterFields) {
        Cb_QFieldText->addItem(QString::fromUtf8(f.caption));
        Cb_QFieldName->addItem(QString::fromUtf8(f.column));
    }
    Cb_QFieldText->setCurrentIndex(kInitialFilterField);
    Cb_QFieldName->setCurrentIndex(kInitialFilterField);
}

QToolButton* CardListPanel::makeLetterButton(QWidget* bar, const QString& name, const QString& text,
                                             int tag)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setProperty("tag", tag);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(text.size() > 1 ? 34 : 24);
    button->setEnabled(false); // the letter filter arrives with the card list
    letterGroup->addButton(button, tag);
    return button;
}

void CardListPanel::keepAtMostOneLetterDown(QAbstractButton* pressed, bool down)
{
    if (!down)
        return;
    for (QAbstractButton* other : letterGroup->buttons()) {
        if (other != pressed && other->isChecked())
            other->setChecked(false);
    }
}

} // namespace vlm
