/*
 * Builds the reminder list with its heading, grid and filter buttons, and keeps the heading's
 * counter in step with a data set it is handed from outside. setDataSet must come before
 * applyFilter, which works on that data set without testing for it. applyFilter then closes the
 * data set, gives it the query and parameters of the chosen filter and opens it again. The data
 * set's dataChange signal leads to Ds_AlertListDataChange, which rewrites the heading.
 */
#include "mainwindow/ui/ReminderPanel.h"

#include "cards/ui/BCardParts.h"
#include "foundation/DataSet.h"
#include "foundation/DataSetModel.h"
#include "foundation/ui/PanelParts.h"
#include "mainwindow/ui/NotesPanel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm {

namespace {

// The reminders, with the two flags shown as check marks.
class ReminderModel : public DataSetModel {
public:
    using DataSetModel::DataSetModel;
    // Decides by the field name behind the column, not by its position, so the flags keep their
    // check marks if the columns are reordered. Roles not handled here, such as alignment, fall
    // through to DataSetModel.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QString field = columns().value(index.column()).field;
        const bool flag = field == QLatin1String("Finishflag") || field == QLatin1String("Passflag")
            || field == QLatin1String("NeedAlertFlag");
        if (index.isValid() && flag) {
            const bool on = dataSet()->valueAt(index.row(), fieldOfColumn(index.column())).toBool();
            if (role == Qt::CheckStateRole)
                return on ? Qt::Checked : Qt::Unchecked;
            // The stored flag would otherwise be written as text next to its check mark.
            if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
                return QVariant();
            if (role == Qt::EditRole)
                return on;
        }
        return DataSetModel::data(index, role);
    }
};

} // namespace

ReminderPanel::ReminderPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Pnl_LeftBottom"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget* strip = nullptr;
    QHBoxLayout* row = nullptr;
    // makeHeading hands back the strip and its row through the last two pointers; the reminder
    // button needs both, so the heading has to be made first.
    Lbl_AlertList = makeHeading(QStringLiteral("Lbl_AlertList"),
                                QStringLiteral("Business Note Reminder List"), this, &strip, &row);
    Btn_Reminder = makeIconButton(QStringLiteral("Btn_Reminder"), QStringLiteral("reminder"),
                                  QString(), strip);
    Btn_Reminder->setFocusPolicy(Qt::TabFocus);
    row->addWidget(Btn_Reminder);
    layout->addWidget(strip);

    GD_AlterList = new QTableView(this);
    GD_AlterList->setObjectName(QStringLiteral("GD_AlterList"));
    GD_AlterList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GD_AlterList->setSelectionBehavior(QAbstractItemView::SelectRows);
    GD_AlterList->setSelectionMode(QAbstractItemView::SingleSelection);
    GD_AlterList->setWordWrap(false);
    GD_AlterList->setVerticalHeader(new RowNumberHeader(GD_AlterList));
    layout->addWidget(GD_AlterList, 1);
    // The clicked index is dropped on the way: reminderActivated tells only that a reminder was
    // double-clicked.
    connect(GD_AlterList, &QTableView::doubleClicked, this, &ReminderPanel::reminderActivated);

    layout->addWidget(makeFilterBar());
}

QWidget* ReminderPanel::makeFilterBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);

    filterGroup = new QButtonGroup(this);
    // Exclusive, so checking one button releases the one that was down; applyFilter relies on this
    // and only ever checks.
    filterGroup->setExclusive(true);
    auto make = [this, bar, row](const char* name, const char* icon, const char* hint) {
        QToolButton* button = makeIconButton(QString::fromUtf8(name), QString::fromUtf8(icon),
                                             QString::fromUtf8(hint), bar);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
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

void ReminderPanel::setDataSet(DataSet* ds)
{
    m_ds = ds;
    m_model = new ReminderModel(ds, this);
    // The order matters below: hiding addresses NeedAlertFlag as column 5, and the widths belong
    // to columns 0 to 4.
    m_model->setColumns({{QStringLiteral("AlertMemo"), QStringLiteral("Notes")},
                         {QStringLiteral("AlertDate"), QStringLiteral("Date")},
                         {QStringLiteral("Alerttype"), QStringLiteral("Type")},
                         {QStringLiteral("Finishflag"), QStringLiteral("Finish")},
                         {QStringLiteral("Passflag"), QStringLiteral("Pass")},
                         {QStringLiteral("NeedAlertFlag"), QStringLiteral("NeedAlertFlag")}});
    // The model comes before hiding and widths, because the view has no columns to apply them to
    // until it is set.
    GD_AlterList->setModel(m_model);
    GD_AlterList->setColumnHidden(5, true);
    const int widths[] = {130, 150, 90, 50, 50};
    for (int c = 0; c < 5; ++c)
        GD_AlterList->setColumnWidth(c, widths[c]);
    m_link = new GridLink(GD_AlterList, ds, this);
    connect(ds, &DataSet::dataChange, this, &ReminderPanel::Ds_AlertListDataChange);
    // Called once by hand so that the heading is right even before the data set reports its first
    // change.
    Ds_AlertListDataChange();
}

void ReminderPanel::applyFilter(ReminderFilter filter, const QDate& today)
{
    m_filter = filter;
    QToolButton* button = filter == ReminderFilter::All ? SBtn_All
        : filter == ReminderFilter::Month              ? SBtn_Mon
        : filter == ReminderFilter::Week               ? SBtn_Week
                                                       : SBtn_Day;
    // setChecked does not emit clicked, so a handler on clicked that calls applyFilter is not
    // started again from here.
    button->setChecked(true);
    // The query and its parameters are exchanged while the data set is closed, and both belong to
    // the same filter.
    m_ds->close();
    m_ds->setSql(reminderListQuery(filter));
    m_ds->setParams(reminderListParams(filter, today));
    m_ds->open();
}

// With the third of twelve reminders current the heading ends in "(3/12)"; a closed data set has
// no position to show, so the counter is left off.
void ReminderPanel::Ds_AlertListDataChange()
{
    if (!m_ds->isOpen()) {
        Lbl_AlertList->setText(QStringLiteral("Business Note Reminder List"));
        return;
    }
    Lbl_AlertList->setText(
        QStringLiteral("Business Note Reminder List   (%1/%2)").arg(m_ds->recNo()).arg(m_ds->recordCount()));
}

} // namespace vlm
