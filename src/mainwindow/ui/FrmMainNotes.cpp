// The main window's contact notes and reminders: the note and reminder editors opened from the
// panels, the tool bar and the card list's pop-up menu, the reminder list's filters, the
// reminder timer, the start-up steps that load them, and the panel layouts.

#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/Services.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/NotesPanel.h"
#include "mainwindow/ui/PreviewPanel.h"
#include "mainwindow/ui/ReminderPanel.h"
#include "notes/Reminders.h"
#include "notes/ui/FrmActiveList.h"
#include "notes/ui/FrmAlertManage.h"
#include "notes/ui/ReminderWatch.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <iterator>

namespace vlm {

namespace {

// Sizes every layout starts from. The left column is wide enough for the reminder heading with
// its counter, which the design's 218 pixels would cut at today's font sizes.
constexpr int kLayoutLeftWidth = 218;
// The designed heights of the reminder panel and of the notes and preview below the list; the
// card list's 15 rows come first, so on a short window the lower panels get what is left.
constexpr int kLayoutReminderHeight = 275;
constexpr int kLayoutLowerRightHeight = 278;
constexpr int kLayoutNotesWidth = 400;
// Beside the list the notes take this share of the column's height, the preview the rest.
constexpr double kBesideNotesShare = 0.42;
// The reminders and the notes show at least this many rows where the window has the room.
constexpr int kLayoutListRows = 6;

// Which panels each layout shows: left column, reminder panel, lower right area, notes panel,
// preview panel.
struct LayoutPlan {
    bool left, reminders, lowerRight, notes, preview;
};
constexpr LayoutPlan kLayouts[] = {
    {true, true, true, true, true},     // 1
    {true, true, true, false, true},    // 2
    {true, false, false, false, false}, // 3
    {false, true, true, true, true},    // 4: the reminder panel stays inside the hidden column
    {false, false, false, false, false},// 5
    {true, true, true, true, true},     // 6: the notes and the preview beside the list
};
static_assert(std::size(kLayouts) == TFrm_Main::kLayoutCount);

int extent(const QSplitter* splitter)
{
    return splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
}

// Splitter sizes that give the first (or last) widget a fixed share and the other the rest.
void setFirstSize(QSplitter* splitter, int first)
{
    splitter->setSizes({first, qMax(1, extent(splitter) - splitter->handleWidth() - first)});
}

void setLastSize(QSplitter* splitter, int last)
{
    splitter->setSizes({qMax(1, extent(splitter) - splitter->handleWidth() - last), last});
}

// The height a panel needs for rows of its list: what the panel takes besides the list's rows,
// as laid out now, and the rows.
int heightForRows(const QWidget* panel, const QTableView* list, int rows)
{
    const int besides = qMax(0, panel->height() - list->viewport()->height());
    return besides + rows * list->verticalHeader()->defaultSectionSize();
}

} // namespace

void TFrm_Main::connectNoteCommands()
{
    Ads_AlertList = new DataSet(conn(), this);
    Ads_AlertList->setObjectName(QStringLiteral("Ads_AlertList"));
    notesPanel->setDataSet(Ads_ActiveList);
    reminderPanel->setDataSet(Ads_AlertList);
    reminderWatch = new TReminderWatch(Timer_AlertList, this);
    // A reminder that popped up is marked as passed: the list shows it.
    connect(reminderWatch, &TReminderWatch::remindersShown, this, [this] {
        reloadReminderList(Ads_AlertList->isEmpty() ? 0 : Ads_AlertList->value(QStringLiteral("Ids")).toInt());
    });

    auto action = [this](const char* name) { return findChild<QAction*>(QString::fromUtf8(name)); };
    const std::pair<QToolButton*, void (TFrm_Main::*)()> buttons[] = {
        {ToolButton8, &TFrm_Main::Btn_ReminderClick},      {ToolButton10, &TFrm_Main::Btn_ContactClick},
        {notesPanel->Btn_Contact, &TFrm_Main::Btn_ContactClick}, {reminderPanel->Btn_Reminder, &TFrm_Main::Btn_ReminderClick},
        {reminderPanel->SBtn_All, &TFrm_Main::SBtn_AllClick}, {reminderPanel->SBtn_Mon, &TFrm_Main::SBtn_MonClick},
        {reminderPanel->SBtn_Week, &TFrm_Main::SBtn_WeekClick}, {reminderPanel->SBtn_Day, &TFrm_Main::SBtn_DayClick},
    };
    for (const auto& [button, slot] : buttons)
        connect(button, &QToolButton::clicked, this, slot);
    for (QToolButton* b : {ToolButton8, ToolButton10, ToolButton4})
        b->setEnabled(true);
    notesPanel->Btn_Contact->setToolTip(QStringLiteral("Open the Contact Notes"));
    reminderPanel->Btn_Reminder->setToolTip(QStringLiteral("Open the Business Notes Reminder Manager"));

    const std::pair<const char*, void (TFrm_Main::*)()> items[] = {
        {"AddContactMemo1", &TFrm_Main::AddContactMemo1Click},
        {"View11", &TFrm_Main::View11Click}, {"View21", &TFrm_Main::View21Click},
        {"View31", &TFrm_Main::View31Click}, {"View41", &TFrm_Main::View41Click},
        {"View51", &TFrm_Main::View51Click}, {"View61", &TFrm_Main::View61Click},
    };
    for (const auto& [name, slot] : items) {
        QAction* a = action(name);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, slot);
    }
    connect(notesPanel, &NotesPanel::noteActivated, this, &TFrm_Main::Btn_ContactClick);
    connect(reminderPanel, &ReminderPanel::reminderActivated, this, &TFrm_Main::Btn_ReminderClick);
}

// ---------------------------------------------------------------------------------------------
// Start-up steps

void TFrm_Main::loadReminderList()
{
    Ads_AlertList->close();
    Ads_AlertList->setSql(reminderListQuery(ReminderFilter::All));
    Ads_AlertList->setParams({});
    Ads_AlertList->open();
}

void TFrm_Main::watchComingReminders() { reminderWatch->watch(); }

void TFrm_Main::showMonthReminders() { SBtn_MonClick(); }

void TFrm_Main::LoadAlertRec() { reminderWatch->LoadAlertRec(); }

int TFrm_Main::AlertRecCount() const { return reminderWatch->AlertRecCount(); }

// ---------------------------------------------------------------------------------------------
// Contact notes

void TFrm_Main::openContactNotes(bool addNew)
{
    if (!Ads_ActiveList->isOpen())
        return;
    QPointer<TFrm_ActiveList> editor = new TFrm_ActiveList(this);
    editor->PubCustID = cardListPanel->currentIds();
    if (addNew)
        editor->Pub_AddRecord = 1;
    else
        editor->PubActionID = Ads_ActiveList->isEmpty() ? 0 : Ads_ActiveList->value(QStringLiteral("ids")).toInt();
    editor->PubActiveRecno = &PubActiveRecno;
    editor->exec(); // released when it closes
    Ads_ActiveList->open();
    if (!Ads_ActiveList->locate(QStringLiteral("ids"), PubActiveRecno))
        Ads_ActiveList->first();
}

void TFrm_Main::Btn_ContactClick() { openContactNotes(false); }

void TFrm_Main::AddContactMemo1Click() { openContactNotes(true); }

std::function<qint32(qint64, qint32)> TFrm_Main::notesRunner()
{
    return [this](qint64 custId, qint32 actionId) -> qint32 {
        QWidget* owner = QApplication::activeModalWidget();
        QPointer<TFrm_ActiveList> editor = new TFrm_ActiveList(owner ? owner : this);
        editor->PubCustID = custId;
        editor->PubActionID = actionId;
        qint32 current = 0;
        editor->PubActiveRecno = &current;
        editor->exec();
        return current;
    };
}

// ---------------------------------------------------------------------------------------------
// Reminders

void TFrm_Main::reloadReminderList(qint32 reminderToShow)
{
    Ads_AlertList->open(); // the same statement: the filter stays
    Ads_AlertList->locate(QStringLiteral("Ids"), reminderToShow);
}

void TFrm_Main::Btn_ReminderClick()
{
    QPointer<TFrm_AlertManage> editor = new TFrm_AlertManage(this);
    editor->PubAlertID = Ads_AlertList->isOpen() && !Ads_AlertList->isEmpty()
        ? Ads_AlertList->value(QStringLiteral("Ids")).toInt()
        : 0;
    editor->PubAlertManageRecno = &PubAlertManageRecno;
    reminderWatch->followEditor(editor);
    editor->exec(); // released when it closes
    if (Ads_AlertList->isOpen())
        reloadReminderList(PubAlertManageRecno);
    reminderWatch->watch();
}

void TFrm_Main::SBtn_AllClick() { reminderPanel->applyFilter(ReminderFilter::All, Services::clock().now().date()); }

void TFrm_Main::SBtn_MonClick() { reminderPanel->applyFilter(ReminderFilter::Month, Services::clock().now().date()); }

void TFrm_Main::SBtn_WeekClick() { reminderPanel->applyFilter(ReminderFilter::Week, Services::clock().now().date()); }

void TFrm_Main::SBtn_DayClick() { reminderPanel->applyFilter(ReminderFilter::Day, Services::clock().now().date()); }

// ---------------------------------------------------------------------------------------------
// Layouts

int TFrm_Main::leftColumnWidth() const
{
    // The reminder heading with its counter must not be cut: the column grows to hold it.
    const int headingWidth = reminderPanel->Lbl_AlertList->fontMetrics().horizontalAdvance(
                                 QStringLiteral("Business Note Reminder List   (999/999)"))
        + reminderPanel->Btn_Reminder->sizeHint().width() + 16;
    return qMax(kLayoutLeftWidth, headingWidth);
}

int TFrm_Main::layoutFor(int windowHeight) const
{
    // The window's least height holds the list's 15 rows and the lower panels at their least;
    // below the list they should have their designed height.
    const bool beside = layoutPlacesPanelsBeside(m_layout);
    const int lowerLeast = beside                              ? 0
        : Pnl_RightBottom->minimumHeight() > 0 ? Pnl_RightBottom->minimumHeight()
                                               : Pnl_RightBottom->minimumSizeHint().height();
    const int lowerRoom = qMax(kLayoutLowerRightHeight, heightForRows(notesPanel, notesPanel->GD_ActiveList, kLayoutListRows))
        + (beside ? Spl_Right->handleWidth() : 0);
    const int needed = minimumSizeHint().height() - lowerLeast + lowerRoom;
    return needed <= windowHeight ? 1 : kLayoutCount;
}

void TFrm_Main::arrangeLowerPanels(bool beside)
{
    Spl_Right->setOrientation(beside ? Qt::Horizontal : Qt::Vertical);
    Spl_RightBottom->setOrientation(beside ? Qt::Vertical : Qt::Horizontal);
    // Below the list the notes keep their width and the preview takes the rest; beside it the
    // column's height is shared.
    Spl_RightBottom->setStretchFactor(0, beside ? 1 : 0);
    Spl_RightBottom->setStretchFactor(1, 1);
    Pnl_RightBottom->setMinimumHeight(beside ? 0 : kLowerPanelsLeastHeight);
}

void TFrm_Main::applyLayout(int layout)
{
    if (layout < 1 || layout > kLayoutCount)
        return;
    const LayoutPlan& plan = kLayouts[layout - 1];
    const bool beside = layoutPlacesPanelsBeside(layout);
    m_layout = layout;
    if (QAction* mark = findChild<QAction*>(QStringLiteral("View%1").arg(layout) + u'1'))
        mark->setChecked(true);

    arrangeLowerPanels(beside);
    Pnl_MainLeft->setVisible(plan.left);
    reminderPanel->setVisible(plan.reminders);
    Pnl_RightBottom->setVisible(plan.lowerRight);
    notesPanel->setVisible(plan.notes);
    previewPanel->setVisible(plan.preview);
    Pnl_MainRight->setVisible(true);
    // Shown and hidden panels change the splitters' sizes only once laid out.
    if (QLayout* l = centralWidget()->layout())
        l->activate();

    setFirstSize(Spl_MainLeft, leftColumnWidth());
    // The reminders take their designed height, more where their rows need it, but the tree
    // keeps at least 45 % of the column.
    const int reminders = qMax(kLayoutReminderHeight,
                               heightForRows(reminderPanel, reminderPanel->GD_AlterList, kLayoutListRows));
    setLastSize(Spl_LeftBottom, qMin(reminders, extent(Spl_LeftBottom) * 11 / 20));
    if (beside) {
        const int width = qMax(kLayoutNotesWidth, Pnl_RightBottom->minimumSizeHint().width());
        setLastSize(Spl_Right, width);
        const int notes = qMax(int(extent(Spl_RightBottom) * kBesideNotesShare),
                               heightForRows(notesPanel, notesPanel->GD_ActiveList, kLayoutListRows));
        setFirstSize(Spl_RightBottom, qMin(notes, extent(Spl_RightBottom) / 2));
    } else {
        // The splitter keeps the list at its 15 rows; the lower panels get what is left of
        // their designed height.
        setLastSize(Spl_Right, qMax(kLayoutLowerRightHeight,
                                    heightForRows(notesPanel, notesPanel->GD_ActiveList, kLayoutListRows)));
        setFirstSize(Spl_RightBottom, kLayoutNotesWidth);
    }
}

void TFrm_Main::View11Click() { applyLayout(1); }
void TFrm_Main::View21Click() { applyLayout(2); }
void TFrm_Main::View31Click() { applyLayout(3); }
void TFrm_Main::View41Click() { applyLayout(4); }
void TFrm_Main::View51Click() { applyLayout(5); }
void TFrm_Main::View61Click() { applyLayout(6); }

} // namespace vlm
