#include "mainwindow/ui/ReminderPanel.h"

#include "foundation/ui/PanelParts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm {

ReminderPanel::ReminderPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Pnl_LeftBottom"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget* strip = nullptr;
    QHBoxLayout* row = nullptr;
    Lbl_AlertList = makeHeading(QStringLiteral("Lbl_AlertList"),
                                QStringLiteral("Business Note Reminder List"), this, &strip, &row);
    Btn_Reminder = makeIconButton(QStringLiteral("Btn_Reminder"), QStringLiteral("reminder"),
                                  QString(), strip);
    Btn_Reminder->setEnabled(false); // opens the reminder editor, which comes later
    row->addWidget(Btn_Reminder);
    layout->addWidget(strip);

    GD_AlterList = new QTableView(this);
    GD_AlterList->setObjectName(QStringLiteral("GD_AlterList"));
    GD_AlterList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GD_AlterList->setSelectionBehavior(QAbstractItemView::SelectRows);
    GD_AlterList->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(GD_AlterList, 1);

    layout->addWidget(makeFilterBar());
}

QWidget* ReminderPanel::makeFilterBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);

    filterGroup = new QButtonGroup(this);
    filterGroup->setExclusive(true);
    auto make = [this, bar, row](const char* name, const char* icon, const char* hint) {
        QToolButton* button = makeIconButton(QString::fromUtf8(name), QString::fromUtf8(icon),
                                             QString::fromUtf8(hint), bar);
        button->setCheckable(true);
        button->setEnabled(false); // the filters arrive with the reminder list
        filterGroup->addButton(button);
        row->addWidget(button);
        return button;
    };
    SBtn_All = make("SBtn_All", "filter_all", "Show All Alert Notes Records");
    SBtn_Mon = make("SBtn_Mon", "filter_month", "Show this Month Alert Notes Records");
    SBtn_Week = make("SBtn_Week", "filter_week", "Show this Week Alert Notes Records");
    SBtn_Day = make("SBtn_Day", "filter_day", "Show Today Alert Notes Records");
    row->addStretch(1);

    BitBtn1 = new QToolButton(bar);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->hide();
    row->addWidget(BitBtn1);
    return bar;
}

} // namespace vlm
