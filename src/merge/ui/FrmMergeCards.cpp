/*
 * Lets the user go through groups of duplicate cards, settle what each merged card becomes, merge
 * them, and take merges or "different people" marks back. setGroups drops cards that no longer
 * exist and lists the groups; showGroup makes a group's MergePlan when it is first shown, and
 * fillGrid draws that plan. Choices travel from a cell or key press to a drop-down, from there to
 * chooseValue and the plan, and refreshMerged brings the result back on screen. Nothing reaches
 * the database until mergeCards, keepSeparate, undoMerge or removeKeepSeparate runs. m_current and
 * m_filling are shared by nearly all of this: the first is the group shown (-1 for none), the
 * second silences signals while widgets are filled by code.
 */
#include "merge/ui/FrmMergeCards.h"

#include "foundation/DMVLMA.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "foundation/ui/PanelParts.h"
#include "foundation/ui/WorkProgress.h"
#include "foundation/ui/VlmApplication.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vlm {

namespace {

const QString kInfo = QStringLiteral("Information");
const QString kTitle = QStringLiteral("Merge Cards");
// A group caption names at most this many cards; the rest are counted.
constexpr int kNamedCardsInCaption = 3;
// Columns of the grid grow with their values up to this width; longer values show in full as
// the cell's tip.
constexpr int kMaxColumnWidth = 240;
// The merged column may grow wider than a card's column: it is the result the user has to check,
// and it holds the drop-downs and the joined values of multi-valued fields.
constexpr int kMaxMergedColumnWidth = 320;
constexpr int kMinColumnWidth = 120;
// A group is compared side by side, a column a card: past this many the grid cannot be read
// (and a check whose fields link everything to everything can put every card into one group).
constexpr int kMaxGroupCards = 50;

// The buddy gives the letter marked with & in the caption its effect: Alt and that letter move the
// focus to the widget, which has no caption text of its own.
QLabel* makeCaption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// Equal after removing blanks and punctuation, letter case ignored: how the proposal counts
// single values as one.
QString looseKey(const QString& value)
{
    // Letters and digits stay and the rest goes, then case is folded: "ACME Inc." and "Acme, Inc"
    // both give "acmeinc", and "+49 30 1234567" gives "49301234567". A value of punctuation alone
    // gives an empty key, so callers test for an empty value before they come here, not by the
    // key.
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c.isLetterOrNumber())
            out.append(c);
    }
    return out.toCaseFolded();
}

// A value of several lines on one line of the grid.
QString oneLine(const QString& text)
{
    // Windows line ends become plain ones first, otherwise a carriage return would stay at the end
    // of each part. Blank lines are skipped: "a", an empty line and "b" come out as "a / b".
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n', Qt::SkipEmptyParts).join(QStringLiteral(" / "));
}

// The cell holds the shortened text and the tip the full one. A tip is set only when the value has
// a line break or is longer than 40 characters; refreshMerged uses the same rule when it renews
// the merged cell, so both places must change together.
QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(oneLine(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (text.contains(u'\n') || text.size() > 40)
        item->setToolTip(text);
    return item;
}

bool confirmed(const QString& question)
{
    // Every answer except MsgCancel counts as consent.
    return ShowMsg(question, kInfo, QStringLiteral("okcancel")) != MsgCancel;
}

// The card number and the name of a card, read from the card table.
class HeadingReader {
public:
    // One statement is prepared here and run again for each card, so a reader is best made once
    // for a whole list. The column numbers used in heading() follow the order of this select: 0 is
    // Card_ID, 1 FullName, and so on to 5 for CompanyName0.
    HeadingReader()
        : m_stmt(conn(), QStringLiteral("select Card_ID, FullName, Firstname, LastName, CompanyName1, CompanyName0 "
                                        "from BusinessCard where Ids=@Ids"))
    {
    }
    QString heading(qint64 ids)
    {
        // The statement still stands on the row of the card asked for before; it has to be reset
        // before the next Ids can be bound and read.
        m_stmt.reset();
        m_stmt.bind(QStringLiteral("@Ids"), ids);
        if (!m_stmt.step())
            return QStringLiteral("(card no longer in the card list)");
        // The name falls back step by step until something is not blank: the full name, first and
        // last name, CompanyName1, then CompanyName0. A card with none of them is headed by its
        // number alone, since the outer trim removes the trailing blank.
        QString name = m_stmt.value(1).toString().trimmed();
        if (name.isEmpty())
            name = (m_stmt.value(2).toString().trimmed() + u' ' + m_stmt.value(3).toString().trimmed()).trimmed();
        if (name.isEmpty())
            name = m_stmt.value(4).toString().trimmed();
        if (name.isEmpty())
            name = m_stmt.value(5).toString().trimmed();
        const QString number = m_stmt.value(0).toString();
        return (number + u' ' + name).trimmed();
    }
    // Shares the statement with heading(), so a row reached by one call is gone after the other;
    // neither method leaves anything for the next to rely on.
    bool exists(qint64 ids)
    {
        m_stmt.reset();
        m_stmt.bind(QStringLiteral("@Ids"), ids);
        return m_stmt.step();
    }

private:
    Statement m_stmt;
};

// The number of each field is its index in duplicateEntries(), so the names there must stand in
// the order of the DuplicateField values. An empty set is not an error: it marks a group the user
// picked by hand.
QString matchedText(const DuplicateFields& matched)
{
    if (matched.isEmpty())
        return QStringLiteral("picked in the card list");
    QStringList names;
    for (DuplicateField f : matched)
        names << duplicateEntries().value(static_cast<int>(f));
    return QStringLiteral("matched: ") + names.join(QStringLiteral(", "));
}

// A group's entry in the list: how many cards, the first of them by number and name, and the
// fields they matched in.
QString groupCaption(const MergeGroup& group, const MergePlan* plan, HeadingReader& reader)
{
    // Before a group has been shown it has no plan, and its cards and headings come from the group
    // and the card table. Once there is a plan, its cards count instead, so a card taken out
    // disappears from the caption too.
    const QList<qint64> cards = plan ? plan->cards() : group.cards;
    QStringList names;
    for (int i = 0; i < cards.size() && i < kNamedCardsInCaption; ++i)
        names << (plan ? plan->cardHeading(cards[i]) : reader.heading(cards[i]));
    // With five cards the caption reads "5 cards: A, B, C and 2 more"; with three or fewer the
    // tail is left off. The second line tells which fields matched.
    QString text = QStringLiteral("%1 cards: %2").arg(cards.size()).arg(names.join(QStringLiteral(", ")));
    if (cards.size() > kNamedCardsInCaption)
        text += QStringLiteral(" and %1 more").arg(cards.size() - kNamedCardsInCaption);
    return text + u'\n' + matchedText(group.matched);
}

// The card whose picture each choice of the picture field stands for (every choice shows "Yes").
QList<qint64> pictureChoiceCards(const MergePlan& plan)
{
    // The texts of the picture choices are all alike, so the card behind each can only be learned
    // by making the choice and asking pictureFrom(). Entry i of the result belongs to choice i, an
    // order that both the drop-down texts in fillGrid and the lookup in chooseFromCell depend on.
    QList<qint64> cards;
    const int n = static_cast<int>(plan.choices(QStringLiteral("Picture")).size());
    for (int i = 0; i < n; ++i) {
        MergePlan probe = plan; // a choice made on a copy leaves the plan as it is
        probe.choose(QStringLiteral("Picture"), i);
        cards << probe.pictureFrom();
    }
    return cards;
}

QString whenText(const QDateTime& when)
{
    return QLocale().toString(when, QLocale::ShortFormat);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Building the window

TFrm_MergeCards::TFrm_MergeCards(QWidget* parent)
    : TFrm_Base(parent)
{
    setObjectName(QStringLiteral("TFrm_MergeCards"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    remembersPlacement = true;

    PG_Merge = new QTabWidget(this);
    PG_Merge->setObjectName(QStringLiteral("PG_Merge"));
    // The three pages create the widgets that the connections, the tab order and the first filling
    // below use, so they have to be built before any of these. updateCommands alone touches
    // buttons and lists of all three.
    Tab_Groups = createGroupsPage();
    Tab_PastMerges = createPastMergesPage();
    Tab_KeptSeparate = createKeptSeparatePage();
    PG_Merge->addTab(Tab_Groups, QStringLiteral("&Groups"));
    PG_Merge->addTab(Tab_PastMerges, QStringLiteral("&Past Merges"));
    PG_Merge->addTab(Tab_KeptSeparate, QStringLiteral("&Not Duplicates"));

    Btn_Close = makePushButton("Btn_Close", QStringLiteral("&Close"), QStringLiteral("Close the window"), this);
    Btn_Close->setMinimumWidth(96);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(Btn_Close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(PG_Merge, 1);
    layout->addLayout(closeRow);

    connect(Btn_Close, &QPushButton::clicked, this, &TFrm_MergeCards::Btn_CloseClick);
    connect(Btn_Merge, &QPushButton::clicked, this, &TFrm_MergeCards::Btn_MergeClick);
    connect(Btn_KeepSeparate, &QPushButton::clicked, this, &TFrm_MergeCards::Btn_KeepSeparateClick);
    connect(Btn_TakeOut, &QPushButton::clicked, this, &TFrm_MergeCards::Btn_TakeOutClick);
    connect(Btn_UndoMerge, &QPushButton::clicked, this, &TFrm_MergeCards::Btn_UndoMergeClick);
    connect(Btn_RemoveMark, &QPushButton::clicked, this, &TFrm_MergeCards::Btn_RemoveMarkClick);
    // Filling the list or moving its current row by code also sends this signal. Without the
    // m_filling test showGroup would be entered again from inside itself.
    connect(Lb_Groups, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling)
            showGroup(row);
    });
    // activated is sent for the user's choices only, not when code fills the box or sets its
    // index, so showGroup and fillGrid can change it without a guard.
    connect(Cb_Survivor, &QComboBox::activated, this, [this](int index) {
        if (m_current < 0 || !m_groups[m_current].plan)
            return;
        const qint64 ids = Cb_Survivor->itemData(index).toLongLong();
        MergePlan& plan = *m_groups[m_current].plan;
        // Picking the card that is already kept must do nothing: setSurvivor resets the
        // single-valued fields to that card's values and would throw away what the user has chosen
        // in the grid.
        if (ids == plan.survivor())
            return;
        plan.setSurvivor(ids);
        // A full rebuild is needed here, not just refreshMerged: the kept card's heading changes,
        // and the choices of each field now begin with the new survivor's value, so the old
        // drop-downs would no longer match the plan's indexes.
        fillGrid();
        updateCommands();
    });
    connect(Grid_Fields, &QTableWidget::cellDoubleClicked, this, &TFrm_MergeCards::chooseFromCell);
    // Whether a card can be taken out depends on the column the current cell is in, so the buttons
    // are judged anew with every move in the grid.
    connect(Grid_Fields, &QTableWidget::currentCellChanged, this, [this] { updateCommands(); });
    connect(Lv_PastMerges, &QTreeWidget::itemSelectionChanged, this, [this] { updateCommands(); });
    connect(Lv_PastMerges, &QTreeWidget::itemDoubleClicked, this, [this] { Btn_UndoMergeClick(); });
    connect(Lv_KeptSeparate, &QTreeWidget::itemSelectionChanged, this, [this] { updateCommands(); });
    connect(Lv_KeptSeparate, &QTreeWidget::itemDoubleClicked, this, [this] { Btn_RemoveMarkClick(); });
    // The filter sees key presses before the grid does, which lets eventFilter give Space, Enter,
    // Alt+Down and F4 a meaning of their own.
    Grid_Fields->installEventFilter(this);

    setUpTabOrder();
    fillPastMerges();
    fillKeptSeparate();
    // Starts in the empty state, with the note in place of the grid, until the opener hands over
    // its groups through another call of setGroups.
    setGroups({});

    // Room for three cards beside the merged one; smaller screens get a smaller window (the
    // placement keeps it on the screen).
    resize(1080, 640);
    setMinimumSize(640, 420);
}

QWidget* TFrm_MergeCards::createGroupsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Tab_Groups"));

    Lb_Groups = new QListWidget(page);
    Lb_Groups->setObjectName(QStringLiteral("Lb_Groups"));
    Lb_Groups->setMinimumWidth(220);
    Lb_Groups->setWordWrap(true);
    Lb_Groups->setAlternatingRowColors(true);
    Lb_Groups->setAccessibleName(QStringLiteral("Groups found"));
    auto* left = new QVBoxLayout;
    left->addWidget(makeCaption(QStringLiteral("Groups &found:"), Lb_Groups, page));
    left->addWidget(Lb_Groups, 1);

    Cb_Survivor = new QComboBox(page);
    Cb_Survivor->setObjectName(QStringLiteral("Cb_Survivor"));
    Cb_Survivor->setToolTip(QStringLiteral("The card that stays; the others are merged into it"));
    Cb_Survivor->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Cb_Survivor->setMinimumContentsLength(20);
    Btn_TakeOut = makePushButton("Btn_TakeOut", QStringLiteral("Take Card &Out"),
                                 QStringLiteral("Take the card of the current column out of the group"), page);
    auto* survivorRow = new QHBoxLayout;
    survivorRow->addWidget(makeCaption(QStringLiteral("&Keep card:"), Cb_Survivor, page));
    survivorRow->addWidget(Cb_Survivor);
    survivorRow->addSpacing(12);
    survivorRow->addWidget(Btn_TakeOut);
    survivorRow->addStretch(1);

    Grid_Fields = new QTableWidget(page);
    Grid_Fields->setObjectName(QStringLiteral("Grid_Fields"));
    Grid_Fields->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_Fields->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Cells are never edited as text, which leaves the double-click free for taking a card's
    // value.
    Grid_Fields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid; the arrow keys move inside it.
    Grid_Fields->setTabKeyNavigation(false);
    Grid_Fields->setWordWrap(false);
    Grid_Fields->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Grid_Fields->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The last card's column takes the room that is left, rather than an empty band.
    Grid_Fields->horizontalHeader()->setStretchLastSection(true);
    Grid_Fields->setToolTip(QStringLiteral("Double-click a card's value, or press Space on it, to take it for the "
                                           "merged card; Alt+Down opens a drop-down of the merged column"));
    Grid_Fields->setAccessibleName(QStringLiteral("Card values"));
    // Takes the grid's place when no group can be shown. Both stand in the layout with the same
    // stretch, and showGroup makes exactly one of them visible.
    Lbl_GroupNote = new QLabel(page);
    Lbl_GroupNote->setObjectName(QStringLiteral("Lbl_GroupNote"));
    Lbl_GroupNote->setAlignment(Qt::AlignCenter);
    Lbl_GroupNote->setWordWrap(true);
    Lbl_GroupNote->hide();

    Lb_MemoLines = new QListWidget(page);
    Lb_MemoLines->setObjectName(QStringLiteral("Lb_MemoLines"));
    Lb_MemoLines->setAccessibleName(QStringLiteral("Lines added to the memo"));
    Lb_MemoLines->setToolTip(QStringLiteral("Values that find no free place on the kept card go into its memo"));

    Btn_Merge = makePushButton("Btn_Merge", QStringLiteral("&Merge"),
                               QStringLiteral("Merge the cards of the group into the kept card"), page);
    Btn_KeepSeparate = makePushButton("Btn_KeepSeparate", QStringLiteral("Keep &Separate"),
                                      QStringLiteral("These cards are different people: never group them again"),
                                      page);
    for (QPushButton* b : {Btn_Merge, Btn_KeepSeparate})
        b->setMinimumWidth(110);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_Merge);
    buttons->addWidget(Btn_KeepSeparate);

    auto* right = new QVBoxLayout;
    right->addLayout(survivorRow);
    right->addWidget(makeCaption(QStringLiteral("Card &values:"), Grid_Fields, page));
    right->addWidget(Grid_Fields, 1);
    right->addWidget(Lbl_GroupNote, 1);
    right->addWidget(makeCaption(QStringLiteral("&Lines added to the memo:"), Lb_MemoLines, page));
    right->addWidget(Lb_MemoLines);
    right->addLayout(buttons);

    // The memo lines take a few rows; the grid takes the rest.
    const int rowHeight = Lb_MemoLines->fontMetrics().height() + 4;
    // Three rows plus the frame at the top and bottom and a little air; further lines are reached
    // by scrolling.
    Lb_MemoLines->setFixedHeight(rowHeight * 3 + 2 * Lb_MemoLines->frameWidth() + 4);

    auto* row = new QHBoxLayout(page);
    row->addLayout(left, 1);
    row->addSpacing(6);
    row->addLayout(right, 3);
    return page;
}

QWidget* TFrm_MergeCards::createPastMergesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Tab_PastMerges"));
    Lv_PastMerges = new QTreeWidget(page);
    Lv_PastMerges->setObjectName(QStringLiteral("Lv_PastMerges"));
    Lv_PastMerges->setRootIsDecorated(false);
    Lv_PastMerges->setAlternatingRowColors(true);
    Lv_PastMerges->setHeaderLabels({QStringLiteral("Merged On"), QStringLiteral("Kept Card"),
                                    QStringLiteral("Cards Merged Into It")});
    Lv_PastMerges->header()->setStretchLastSection(true);
    Btn_UndoMerge = makePushButton("Btn_UndoMerge", QStringLiteral("&Undo Merge"),
                                   QStringLiteral("Take the chosen merge back: the merged cards return as they were"),
                                   page);
    Btn_UndoMerge->setMinimumWidth(110);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_UndoMerge);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(makeCaption(QStringLiteral("Merges that can be taken &back, newest first:"), Lv_PastMerges, page));
    layout->addWidget(Lv_PastMerges, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* TFrm_MergeCards::createKeptSeparatePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Tab_KeptSeparate"));
    Lv_KeptSeparate = new QTreeWidget(page);
    Lv_KeptSeparate->setObjectName(QStringLiteral("Lv_KeptSeparate"));
    Lv_KeptSeparate->setRootIsDecorated(false);
    Lv_KeptSeparate->setAlternatingRowColors(true);
    // Several pairs can be chosen at once; Btn_RemoveMarkClick goes through all of them.
    Lv_KeptSeparate->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lv_KeptSeparate->setHeaderLabels({QStringLiteral("Card"), QStringLiteral("Kept Separate From")});
    Btn_RemoveMark = makePushButton("Btn_RemoveMark", QStringLiteral("&Remove Mark"),
                                    QStringLiteral("The chosen pairs may be grouped as duplicates again"), page);
    Btn_RemoveMark->setMinimumWidth(110);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_RemoveMark);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(makeCaption(QStringLiteral("Pairs marked as &different people:"), Lv_KeptSeparate, page));
    layout->addWidget(Lv_KeptSeparate, 1);
    layout->addLayout(buttons);
    return page;
}

void TFrm_MergeCards::setUpTabOrder()
{
    // The drop-downs of the merged column are missing here because they come and go with the
    // group: fillGrid links them in between Grid_Fields and Lb_MemoLines each time.
    setTabChain({PG_Merge, Lb_Groups, Cb_Survivor, Btn_TakeOut, Grid_Fields, Lb_MemoLines, Btn_Merge,
                 Btn_KeepSeparate, Lv_PastMerges, Btn_UndoMerge, Lv_KeptSeparate, Btn_RemoveMark, Btn_Close});
}

// ---------------------------------------------------------------------------------------------
// Groups

void TFrm_MergeCards::setGroups(const QList<MergeGroup>& groups)
{
    // Starting over drops the plans of the former groups together with the choices made in them.
    m_groups.clear();
    m_current = -1;
    try {
        HeadingReader reader;
        for (const MergeGroup& g : groups) {
            GroupState state;
            state.group = g;
            state.group.cards.clear();
            for (qint64 ids : g.cards) {
                // A group may have been found some time ago, and its cards may have been deleted
                // or merged away since. Only those still in the table are kept: of three cards
                // with one gone, a group of two remains; of two with one gone, the single card is
                // no group and is left out below.
                if (reader.exists(ids))
                    state.group.cards << ids;
            }
            if (state.group.cards.size() >= 2)
                m_groups << state;
        }
    } catch (const DbError& e) {
        showError(e.message());
    }
    fillGroupList();
    // The first group is shown at once, which also makes its plan; -1 leads to the empty page.
    showGroup(m_groups.isEmpty() ? -1 : 0);
}

const MergePlan* TFrm_MergeCards::currentPlan() const
{
    // The pointer leads into m_groups and is good only until that list changes. A command must
    // take what it needs from the plan before it calls removeGroup or setGroups.
    if (m_current < 0 || m_current >= m_groups.size() || !m_groups[m_current].plan)
        return nullptr;
    return &*m_groups[m_current].plan;
}

void TFrm_MergeCards::fillGroupList()
{
    // Clearing the list changes its current row; the flag keeps that from reaching showGroup while
    // the rows do not yet match m_groups. The caller shows the right group afterwards.
    m_filling = true;
    Lb_Groups->clear();
    try {
        HeadingReader reader; // one prepared statement for every group
        for (const GroupState& state : m_groups)
            Lb_Groups->addItem(groupCaption(state.group, state.plan ? &*state.plan : nullptr, reader));
    } catch (const DbError& e) {
        showError(e.message());
    }
    m_filling = false;
}

// Returns true when the group has a plan to show, made now or earlier. Failure has already been
// told to the user, and the group then stays without a plan, so a later attempt tries again.
bool TFrm_MergeCards::ensurePlan(GroupState& state)
{
    // An existing plan is kept as it is, so choices survive when the user looks at another group
    // and comes back.
    if (state.plan)
        return true;
    // A group of 50 cards is still compared, one of 51 is refused before any of its cards is read.
    if (state.group.cards.size() > kMaxGroupCards) {
        ShowMsg(QStringLiteral("This group holds %1 cards: too many to compare side by side (at most %2). Check "
                               "Repetition with more fields joined by AND finds smaller groups, or select the "
                               "cards to merge in the card list.")
                    .arg(state.group.cards.size())
                    .arg(kMaxGroupCards),
                kInfo, QStringLiteral("ok"));
        return false;
    }
    try {
        state.plan = MergePlan::propose(conn(), state.group.cards);
    } catch (const DbError& e) {
        showError(e.message());
        return false;
    }
    // The proposal is remembered before the user can touch it. groupChanged compares the plan with
    // these three values to find out whether closing the window would lose any choices, so they
    // must not be renewed later.
    state.proposedCards = state.plan->cards();
    state.proposedSurvivor = state.plan->survivor();
    state.proposedValues = state.plan->mergedValues();
    return true;
}

void TFrm_MergeCards::showGroup(int index)
{
    // Any index outside the list means "no group". The same state is taken when the plan cannot be
    // made, so from here on m_current is either -1 or a group that has a plan, which fillGrid
    // requires.
    m_current = index >= 0 && index < m_groups.size() ? index : -1;
    if (m_current >= 0 && !ensurePlan(m_groups[m_current]))
        m_current = -1;
    if (m_current >= 0) {
        // Moves the highlight in the list to the group shown, as happens after a merge or when the
        // first group opens; the flag keeps this from calling showGroup a second time.
        m_filling = true;
        Lb_Groups->setCurrentRow(m_current);
        m_filling = false;
    }

    Cb_Survivor->clear();
    const bool any = m_current >= 0;
    Grid_Fields->setVisible(any);
    Lbl_GroupNote->setVisible(!any);
    if (!any) {
        Lbl_GroupNote->setText(QStringLiteral("No groups of duplicate cards to merge."));
        Grid_Fields->setRowCount(0);
        Grid_Fields->setColumnCount(0);
        // The drop-downs went with the rows removed above, so the pointers to them must go as
        // well, and the rows noted for the fields no longer exist.
        m_choiceBoxes.clear();
        m_fieldRows.clear();
        Lb_MemoLines->clear();
        updateCommands();
        return;
    }
    const MergePlan& plan = *m_groups[m_current].plan;
    // Each entry carries its card's Ids as data; the handler of the box and fillGrid find cards by
    // it and never by the text, as two cards may have the same name.
    for (qint64 ids : plan.cards())
        Cb_Survivor->addItem(plan.cardHeading(ids), ids);
    fillGrid();
    updateCommands();
}

// ---------------------------------------------------------------------------------------------
// The grid

int TFrm_MergeCards::mergedColumn() const
{
    // This is the logical column, the last one. fillGrid moves it to the front on screen, but the
    // table's items, cell widgets and current column still go by logical numbers: with three
    // cards, columns 0 to 2 are the cards in the plan's order and 3 is the merged one, though it
    // is seen first.
    return Grid_Fields->columnCount() - 1;
}

int TFrm_MergeCards::rowOfField(const QString& key) const
{
    return m_fieldRows.value(key, -1);
}

int TFrm_MergeCards::columnOfCard(qint64 ids) const
{
    const MergePlan* plan = currentPlan();
    return plan ? static_cast<int>(plan->cards().indexOf(ids)) : -1;
}

QComboBox* TFrm_MergeCards::choiceBox(const QString& key) const
{
    // Null when the field has no row in the grid, or when its row has no drop-down: multi-valued
    // fields, the memo, and single values on which the cards do not differ.
    const int row = rowOfField(key);
    if (row < 0)
        return nullptr;
    return qobject_cast<QComboBox*>(Grid_Fields->cellWidget(row, mergedColumn()));
}

QString TFrm_MergeCards::mergedText(const QString& key) const
{
    const MergePlan* plan = currentPlan();
    if (!plan)
        return {};
    for (const MergeField& f : mergeFields()) {
        if (f.key != key)
            continue;
        // The picture is dealt with before the kinds, since its choice text would say only "Yes".
        // The card it comes from is named unless that is the kept card itself.
        if (key == QLatin1String("Picture")) {
            const qint64 from = plan->pictureFrom();
            if (from == 0)
                return {};
            return from == plan->survivor() ? QStringLiteral("Yes")
                                            : QStringLiteral("Yes, from %1").arg(plan->cardHeading(from));
        }
        switch (f.kind) {
        case MergeFieldKind::Single: {
            // -1 means that no card has a value for the field; the merged cell is then empty.
            const int chosen = plan->chosen(key);
            const QStringList choices = plan->choices(key);
            return chosen >= 0 && chosen < choices.size() ? choices.at(chosen) : QString();
        }
        case MergeFieldKind::Multi: {
            // The slots are read from the merged values, so the cell shows what found a place on
            // the kept card. With 111 in Tel0 and 222 in Tel1 it reads "111; 222"; empty slots
            // leave no gap. What found no place is seen in the memo lines below the grid.
            const QVariantMap merged = plan->mergedValues();
            QStringList values;
            for (const QString& slot : f.slotColumns) {
                const QString v = merged.value(slot).toString().trimmed();
                if (!v.isEmpty())
                    values << v;
            }
            return values.join(QStringLiteral("; "));
        }
        case MergeFieldKind::Memo:
            return plan->mergedValues().value(key).toString();
        }
    }
    return {};
}

void TFrm_MergeCards::fillGrid()
{
    // Needs a current group with a plan; showGroup and the handler of Cb_Survivor make sure of
    // that before they call it.
    const MergePlan& plan = *m_groups[m_current].plan;
    const QList<qint64> cards = plan.cards();
    m_filling = true;
    // Removing the rows and columns takes the drop-downs of the group shown before with them.
    Grid_Fields->setRowCount(0);
    Grid_Fields->setColumnCount(0);
    m_choiceBoxes.clear();
    m_fieldRows.clear();

    const int merged = static_cast<int>(cards.size());
    Grid_Fields->setColumnCount(merged + 1);
    for (int c = 0; c < cards.size(); ++c) {
        const bool kept = cards[c] == plan.survivor();
        auto* head = new QTableWidgetItem(plan.cardHeading(cards[c]) + (kept ? QStringLiteral("\n(kept)") : QString()));
        if (kept) {
            QFont bold = head->font();
            bold.setBold(true);
            head->setFont(bold);
        }
        Grid_Fields->setHorizontalHeaderItem(c, head);
    }
    Grid_Fields->setHorizontalHeaderItem(merged, new QTableWidgetItem(QStringLiteral("Merged")));

    // Only the fields that some card fills; the rest would be rows of nothing.
    QList<const MergeField*> shown;
    // Pointers into mergeFields() are kept in the shown list, which works because that function
    // returns a reference to its list and not a copy.
    for (const MergeField& f : mergeFields()) {
        bool filled = false;
        for (qint64 ids : cards)
            filled = filled || !plan.shownValue(ids, f.key).trimmed().isEmpty();
        if (filled)
            shown << &f;
    }
    Grid_Fields->setRowCount(static_cast<int>(shown.size()));
    // A combo box that is never shown tells how high a row must be for a drop-down to fit. Taking
    // the larger of both heights keeps rows from shrinking below the present default.
    QComboBox sample;
    Grid_Fields->verticalHeader()->setDefaultSectionSize(
        std::max(Grid_Fields->verticalHeader()->defaultSectionSize(), sample.sizeHint().height() + 2));
    for (int r = 0; r < shown.size(); ++r) {
        const MergeField& f = *shown[r];
        // Rows without a value are left out, so a row number differs from group to group. This map
        // is the only link between a row and its field, used in both directions by rowOfField and
        // chooseValue.
        m_fieldRows.insert(f.key, r);
        Grid_Fields->setVerticalHeaderItem(r, new QTableWidgetItem(f.label));
        // Counts how many different values the cards hold, compared loosely and without the empty
        // ones. "ACME Inc." beside "Acme, Inc" and an empty cell count as one value and get no
        // tint; two different numbers count as two and do.
        QSet<QString> distinct;
        for (int c = 0; c < cards.size(); ++c) {
            const QString value = plan.shownValue(cards[c], f.key);
            Grid_Fields->setItem(r, c, readOnlyItem(value));
            if (!value.trimmed().isEmpty())
                distinct.insert(looseKey(value));
        }
        auto* mergedItem = readOnlyItem(mergedText(f.key));
        QFont bold = mergedItem->font();
        bold.setBold(true);
        mergedItem->setFont(bold);
        if (distinct.size() > 1) {
            // The cards disagree here: worth a look before merging.
            QColor tint = palette().highlight().color();
            tint.setAlpha(40);
            mergedItem->setBackground(tint);
        }
        Grid_Fields->setItem(r, merged, mergedItem);
        if (f.kind == MergeFieldKind::Single) {
            const QStringList choices = plan.choices(f.key);
            // With a single value there is nothing to choose, so the merged cell stays plain text.
            if (choices.size() > 1) {
                auto* box = new QComboBox;
                box->setObjectName(QStringLiteral("Cb_Choice_") + f.key);
                box->setAccessibleName(f.label);
                if (f.key == QLatin1String("Picture")) {
                    for (qint64 from : pictureChoiceCards(plan))
                        box->addItem(QStringLiteral("Picture of %1").arg(plan.cardHeading(from)));
                } else {
                    for (const QString& choice : choices)
                        box->addItem(oneLine(choice));
                }
                // The index is set before the signal is connected, so showing the plan's present
                // choice does not count as making one. The entries stand in the order of
                // choices(), and their index goes to the plan as it is.
                box->setCurrentIndex(plan.chosen(f.key));
                Grid_Fields->setCellWidget(r, merged, box);
                m_choiceBoxes << box;
                // The row number can be captured because rows are never moved or removed one by
                // one: each rebuild removes all rows and their drop-downs together.
                connect(box, &QComboBox::currentIndexChanged, this, [this, r](int index) {
                    if (!m_filling)
                        chooseValue(r, index);
                });
            }
        }
    }

    // The drop-downs of the merged column come after the grid in the Tab order.
    QWidget* previous = Grid_Fields;
    // Links the boxes one after another from top to bottom, then joins the last to the memo lines;
    // with no boxes the grid is linked straight to the memo lines as before.
    for (QComboBox* box : m_choiceBoxes) {
        QWidget::setTabOrder(previous, box);
        previous = box;
    }
    QWidget::setTabOrder(previous, Lb_MemoLines);

    for (int c = 0; c <= merged; ++c) {
        Grid_Fields->resizeColumnToContents(c);
        // The heading counts as well as the cells, since a card's name is often longer than its
        // values. Examples: 90 wanted gives 98 with the margin and is raised to 120; 300 gives
        // 308, which the merged column keeps but a card's column cuts to 240.
        const int wanted = std::max(Grid_Fields->columnWidth(c), Grid_Fields->horizontalHeader()->sectionSizeHint(c));
        Grid_Fields->setColumnWidth(c, std::clamp(wanted + 8, kMinColumnWidth,
                                                  c == merged ? kMaxMergedColumnWidth : kMaxColumnWidth));
    }
    // The merged card stands right beside the field names, so that it stays in sight however
    // many cards the group holds; the cards follow in their order.
    Grid_Fields->horizontalHeader()->moveSection(Grid_Fields->horizontalHeader()->visualIndex(merged), 0);
    const int survivorIndex = Cb_Survivor->findData(plan.survivor());
    Cb_Survivor->setCurrentIndex(survivorIndex);
    // The flag has to be down before refreshMerged, which marks the end of filling: from here on a
    // change in a drop-down is the user's and goes to the plan.
    m_filling = false;
    refreshMerged();
}

void TFrm_MergeCards::refreshMerged()
{
    // Renews only what a choice can change: the merged cells, the memo lines and the group's
    // caption. It runs while the signal of a drop-down is still being handled, so it must not
    // rebuild the grid, which would remove that very drop-down.
    const MergePlan* plan = currentPlan();
    if (!plan)
        return;
    const int merged = mergedColumn();
    for (auto it = m_fieldRows.constBegin(); it != m_fieldRows.constEnd(); ++it) {
        if (QTableWidgetItem* item = Grid_Fields->item(it.value(), merged)) {
            const QString text = mergedText(it.key());
            item->setText(oneLine(text));
            item->setToolTip(text.contains(u'\n') || text.size() > 40 ? text : QString());
        }
    }
    // One choice can change several lines, because a value that is not taken may move into the
    // memo and the one taken leaves it; the list is therefore made anew.
    Lb_MemoLines->clear();
    const QStringList lines = plan->memoLines();
    for (const QString& line : lines)
        Lb_MemoLines->addItem(line);
    if (lines.isEmpty()) {
        auto* none = new QListWidgetItem(QStringLiteral("(none: every value has a place on the kept card)"));
        // Enabled but not selectable, so the hint cannot be mistaken for a line that will be
        // written.
        none->setFlags(Qt::ItemIsEnabled);
        none->setForeground(palette().placeholderText());
        Lb_MemoLines->addItem(none);
    }
    if (m_current >= 0 && m_current < Lb_Groups->count()) {
        HeadingReader reader;
        Lb_Groups->item(m_current)->setText(groupCaption(m_groups[m_current].group, plan, reader));
    }
}

void TFrm_MergeCards::chooseValue(int row, int index)
{
    // Called through a drop-down's signal, whether the user opened the box or chooseFromCell set
    // its index, so this is the one place where a field's choice enters the plan.
    MergePlan* plan = m_current >= 0 && m_groups[m_current].plan ? &*m_groups[m_current].plan : nullptr;
    if (!plan)
        return;
    // Looks the field up by its row. A row that is not in the map gives an empty key, and nothing
    // is chosen.
    const QString key = m_fieldRows.key(row);
    if (key.isEmpty())
        return;
    plan->choose(key, index);
    refreshMerged();
    updateCommands();
}

void TFrm_MergeCards::chooseFromCell(int row, int column)
{
    const MergePlan* plan = currentPlan();
    // The merged column holds the result and not a card's value, so a double-click there does
    // nothing. The columns before it match the plan's cards by index.
    if (!plan || column < 0 || column >= mergedColumn())
        return;
    const QString key = m_fieldRows.key(row);
    QComboBox* box = choiceBox(key);
    if (!box)
        return;
    const QString value = plan->shownValue(plan->cards().at(column), key);
    // An empty cell has no entry among the choices; taking it would mean to blank the field, which
    // the plan does not offer.
    if (value.trimmed().isEmpty())
        return;
    const qint64 card = plan->cards().at(column);
    if (key == QLatin1String("Picture")) {
        // Picture cells all read "Yes", so comparing texts would find the first card whichever was
        // clicked; the card's Ids decides instead.
        const qsizetype index = pictureChoiceCards(*plan).indexOf(card);
        if (index >= 0)
            box->setCurrentIndex(static_cast<int>(index));
        return;
    }
    const QStringList choices = plan->choices(key);
    qsizetype index = choices.indexOf(value);
    // Values that differ only in case, blanks or punctuation share one choice, listed in the
    // spelling of the first. A cell with "Acme, Inc" is not found exactly when the choice reads
    // "ACME Inc.", but both have the key "acmeinc". find_if returns the end when nothing matches,
    // which makes the index equal to the size.
    if (index < 0) {
        const QString loose = looseKey(value);
        index = std::find_if(choices.begin(), choices.end(), [&](const QString& c) { return looseKey(c) == loose; })
            - choices.begin();
        if (index >= choices.size())
            return;
    }
    box->setCurrentIndex(static_cast<int>(index)); // chooses through the box's signal
}

bool TFrm_MergeCards::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid_Fields && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = Grid_Fields->currentIndex();
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter counts with or without modifiers, Space only without. The key is used up even when
        // no cell is current, so that Enter cannot go on to the window.
        if (enter || (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier)) {
            if (current.isValid())
                chooseFromCell(current.row(), current.column());
            return true; // Enter in the grid never presses a button of the window
        }
        // Alt+Down and F4 open the drop-down of the current row from whichever column the cell is
        // in. When the row has none, the key goes on to the grid as usual.
        const bool openList = (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))
            || key->key() == Qt::Key_F4;
        if (openList && current.isValid()) {
            if (auto* box = qobject_cast<QComboBox*>(Grid_Fields->cellWidget(current.row(), mergedColumn()))) {
                box->setFocus(Qt::OtherFocusReason);
                box->showPopup();
                return true;
            }
        }
    }
    return TFrm_Base::eventFilter(watched, event);
}

// Brings the buttons in line with the plan and the selections. It only reads state, so it may be
// called at any time, and each change of group, cell, choice or list selection ends here.
void TFrm_MergeCards::updateCommands()
{
    const MergePlan* plan = currentPlan();
    Btn_Merge->setEnabled(plan != nullptr);
    Btn_KeepSeparate->setEnabled(plan != nullptr);
    Cb_Survivor->setEnabled(plan != nullptr);
    bool canTakeOut = false;
    if (plan) {
        const int column = Grid_Fields->currentColumn();
        const QList<qint64> cards = plan->cards();
        // The same conditions under which takeOut would succeed: more than two cards, and a
        // current column that is a card's and not the kept one's. In a group of three any card but
        // the kept one can go; in a group of two none. The column is -1 when no cell is current.
        canTakeOut = cards.size() > 2 && column >= 0 && column < cards.size() && cards[column] != plan->survivor();
    }
    Btn_TakeOut->setEnabled(canTakeOut);
    Btn_UndoMerge->setEnabled(!Lv_PastMerges->selectedItems().isEmpty());
    Btn_RemoveMark->setEnabled(!Lv_KeptSeparate->selectedItems().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFrm_MergeCards::Btn_TakeOutClick()
{
    if (m_current < 0 || !m_groups[m_current].plan)
        return;
    MergePlan& plan = *m_groups[m_current].plan;
    const int column = Grid_Fields->currentColumn();
    // A copy taken before the call, so cards[column] still names the same card in the message
    // whatever the plan does.
    const QList<qint64> cards = plan.cards();
    if (column < 0 || column >= cards.size())
        return;
    if (!plan.takeOut(cards[column])) {
        // takeOut gives a bare false for both of its reasons; asking for the kept card tells them
        // apart.
        ShowMsg(cards[column] == plan.survivor()
                    ? QStringLiteral("The kept card cannot be taken out: choose another card to keep first.")
                    : QStringLiteral("A group keeps two cards at least. Use \"Keep Separate\" when they are "
                                     "different people."),
                kInfo, QStringLiteral("ok"));
        return;
    }
    // Builds the columns and the list of cards to keep again, as the cards after the one taken out
    // have moved up by one. The group's caption is renewed on the way, in refreshMerged.
    showGroup(m_current);
}

// Only merges; the group stays in m_groups, and removing it and renewing the lists is the caller's
// part. That lets saveUnsavedChanges merge several groups without redrawing after each.
bool TFrm_MergeCards::mergeGroup(int index)
{
    GroupState& state = m_groups[index];
    if (!state.plan)
        return false;
    try {
        // Throws when a card was changed or removed after the plan was read. The merge is one
        // transaction, which is why the message can say that nothing was changed.
        mergeCards(conn(), *state.plan);
    } catch (const DbError& e) {
        showError(QStringLiteral("The cards were not merged; nothing was changed.\n\n") + e.message());
        return false;
    }
    return true;
}

void TFrm_MergeCards::removeGroup(int index)
{
    // The list is filled again before a group is shown, because showGroup sets the current row by
    // the new numbering. The next group takes the place of the one removed: of five groups without
    // the last (index 4), min(4, 3) shows index 3.
    m_groups.removeAt(index);
    fillGroupList();
    showGroup(m_groups.isEmpty() ? -1 : std::min(index, groupCount() - 1));
}

void TFrm_MergeCards::Btn_MergeClick()
{
    const MergePlan* plan = currentPlan();
    if (!plan)
        return;
    // The kept card is not counted: a group of three asks to "Merge 2 cards".
    const int others = static_cast<int>(plan->cards().size()) - 1;
    const QString question =
        QStringLiteral("Merge %1 into %2?\n\nThe merged cards leave the card list; their values, notes and "
                       "reminders go to the kept card. Edit > Undo Merge takes the merge back.")
            .arg(others == 1 ? QStringLiteral("1 card") : QStringLiteral("%1 cards").arg(others),
                 plan->cardHeading(plan->survivor()));
    if (!confirmed(question))
        return;
    if (!mergeGroup(m_current))
        return;
    // The plan pointer taken above is no longer good after this line, and m_current may stand for
    // another group.
    removeGroup(m_current);
    fillPastMerges();
    emit cardsChanged();
}

void TFrm_MergeCards::Btn_KeepSeparateClick()
{
    const MergePlan* plan = currentPlan();
    if (!plan)
        return;
    try {
        // Marks the cards still in the plan, so one that was taken out gets no mark. Three cards
        // make three pairs, each of which can later be removed by itself on the third page.
        keepSeparate(conn(), plan->cards());
    } catch (const DbError& e) {
        showError(e.message());
        return;
    }
    // The group leaves the list without cardsChanged, as no card was altered.
    removeGroup(m_current);
    fillKeptSeparate();
}

void TFrm_MergeCards::Btn_UndoMergeClick()
{
    const QList<QTreeWidgetItem*> selected = Lv_PastMerges->selectedItems();
    if (selected.isEmpty())
        return;
    const qint64 id = selected.first()->data(0, Qt::UserRole).toLongLong();
    std::optional<MergeRecordInfo> merge;
    try {
        // The record is read again by its id instead of trusting the row: the merge may have been
        // undone elsewhere since the list was filled. If it is gone, the list is simply renewed.
        for (const MergeRecordInfo& m : pastMerges(conn())) {
            if (m.id == id)
                merge = m;
        }
    } catch (const DbError& e) {
        showError(e.message());
        return;
    }
    if (!merge) {
        fillPastMerges();
        return;
    }
    // The function given here runs only after a successful undo. The record was copied into merge
    // before, so refilling the list cannot take away the texts still needed for the closing
    // message.
    undoMergeAsking(*merge, [this] {
        fillPastMerges();
        emit cardsChanged();
    });
}

void TFrm_MergeCards::Btn_RemoveMarkClick()
{
    const QList<QTreeWidgetItem*> selected = Lv_KeptSeparate->selectedItems();
    if (selected.isEmpty())
        return;
    try {
        // Each row is one pair, so the call gets exactly two cards and leaves other marks of the
        // same cards alone.
        for (QTreeWidgetItem* item : selected)
            removeKeepSeparate(conn(), {item->data(0, Qt::UserRole).toLongLong(), item->data(1, Qt::UserRole).toLongLong()});
    } catch (const DbError& e) {
        showError(e.message());
    }
    // Read again after an error too, so that the list shows the marks as they are stored.
    fillKeptSeparate();
}

void TFrm_MergeCards::Btn_CloseClick() { close(); }

void TFrm_MergeCards::reject()
{
    // Asking is better than refusing: close() asks about choices not yet merged.
    close();
}

void TFrm_MergeCards::fillPastMerges()
{
    Lv_PastMerges->clear();
    try {
        for (const MergeRecordInfo& m : pastMerges(conn())) {
            auto* item = new QTreeWidgetItem(Lv_PastMerges, {whenText(m.when), m.survivorHeading,
                                                             m.mergedHeadings.join(QStringLiteral(", "))});
            // Btn_UndoMergeClick finds the merge by this id; the texts of the row are for reading
            // only.
            item->setData(0, Qt::UserRole, m.id);
            item->setToolTip(2, m.mergedHeadings.join(u'\n'));
        }
    } catch (const DbError& e) {
        showError(e.message());
    }
    // The newest merge is chosen from the start, so Undo Merge can be pressed at once.
    if (Lv_PastMerges->topLevelItemCount() > 0)
        Lv_PastMerges->setCurrentItem(Lv_PastMerges->topLevelItem(0));
    for (int c = 0; c < 2; ++c) {
        Lv_PastMerges->resizeColumnToContents(c);
        Lv_PastMerges->setColumnWidth(c, Lv_PastMerges->columnWidth(c) + 24);
    }
    updateCommands();
}

void TFrm_MergeCards::fillKeptSeparate()
{
    Lv_KeptSeparate->clear();
    try {
        HeadingReader reader;
        for (const auto& [a, b] : keptSeparatePairs(conn())) {
            auto* item = new QTreeWidgetItem(Lv_KeptSeparate, {reader.heading(a), reader.heading(b)});
            // Both Ids go with the row, one on each column, because the headings are not unique
            // and a card that is gone has only a placeholder text.
            item->setData(0, Qt::UserRole, a);
            item->setData(1, Qt::UserRole, b);
        }
    } catch (const DbError& e) {
        showError(e.message());
    }
    if (Lv_KeptSeparate->topLevelItemCount() > 0)
        Lv_KeptSeparate->setCurrentItem(Lv_KeptSeparate->topLevelItem(0));
    Lv_KeptSeparate->resizeColumnToContents(0);
    Lv_KeptSeparate->setColumnWidth(0, std::max(Lv_KeptSeparate->columnWidth(0) + 24, 200));
    updateCommands();
}

// ---------------------------------------------------------------------------------------------
// Closing with choices not merged

bool TFrm_MergeCards::groupChanged(const GroupState& state) const
{
    // A group that was never shown has no plan, and so no choices to lose.
    if (!state.plan)
        return false;
    // Compares results and does not record clicks: choosing another company and then the first one
    // again leaves the group unchanged, and closing does not ask.
    return state.plan->cards() != state.proposedCards || state.plan->survivor() != state.proposedSurvivor
        || state.plan->mergedValues() != state.proposedValues;
}

QList<int> TFrm_MergeCards::changedGroups() const
{
    QList<int> out;
    // The indexes come out in ascending order, which saveUnsavedChanges needs to go through them
    // from the back.
    for (int i = 0; i < m_groups.size(); ++i) {
        if (groupChanged(m_groups[i]))
            out << i;
    }
    return out;
}

bool TFrm_MergeCards::hasUnsavedChanges() const
{
    return !changedGroups().isEmpty();
}

QString TFrm_MergeCards::unsavedChangesQuestion() const
{
    const int n = static_cast<int>(changedGroups().size());
    return QStringLiteral("You changed the choices of %1 but did not merge.\n\n"
                          "Save: merge %2 now\nDiscard: close and forget the choices\nCancel: go back to the window")
        .arg(n == 1 ? QStringLiteral("a group") : QStringLiteral("%1 groups").arg(n),
             n == 1 ? QStringLiteral("its cards") : QStringLiteral("their cards"));
}

bool TFrm_MergeCards::saveUnsavedChanges()
{
    // Only groups the user changed are merged; a proposal that was merely looked at stays
    // unmerged. With groups 1 and 3 changed, 3 is merged and removed first, and index 1 still
    // means the same group.
    const QList<int> changed = changedGroups();
    bool merged = false;
    // From the last, so that the places of the groups not yet merged stay valid.
    for (auto it = changed.crbegin(); it != changed.crend(); ++it) {
        // Stops at the first group that fails and returns false. Groups merged before it stay
        // merged, each having been a transaction of its own, so the past merges are renewed and
        // cardsChanged is sent for them.
        if (!mergeGroup(*it)) {
            if (merged) {
                fillPastMerges();
                emit cardsChanged();
            }
            showGroup(*it);
            return false;
        }
        merged = true;
        m_groups.removeAt(*it);
        if (m_current >= groupCount())
            m_current = -1;
    }
    if (merged)
        emit cardsChanged();
    return true;
}

void TFrm_MergeCards::discardUnsavedChanges()
{
    // Without plans groupChanged is false for every group, so hasUnsavedChanges has nothing more
    // to report.
    for (GroupState& state : m_groups)
        state.plan.reset();
}

// ---------------------------------------------------------------------------------------------
// Shared with the main window

std::optional<QList<MergeGroup>> findMergeGroupsWithProgress(QWidget* parent, const DuplicateFields& fields,
                                                             bool useAnd, int delayMs)
{
    try {
        // The window shows itself only when the search takes a while, i.e. with many cards.
        return runWithProgress(parent, QStringLiteral("Dlg_MergeProgress"), kTitle,
                               QStringLiteral("Finding groups of duplicate cards"), delayMs,
                               [&](const DuplicateProgress& report) { return findMergeGroups(conn(), fields, useAnd, report); });
    } catch (const DbError& e) {
        // After an error the result is nullopt, the same as after a cancelled search, and the
        // message has already been shown. An empty list is something else: the search ran to its
        // end and found no groups.
        showError(e.message());
        return std::nullopt;
    }
}

QString undoMergeQuestion(const MergeRecordInfo& merge)
{
    // All texts go into one arg call, which fills the places in a single pass. With chained calls
    // a heading that happens to contain "%3" would be taken for a place itself.
    return QStringLiteral("Undo the merge of %1?\n\nKept card: %2\nMerged into it: %3\n\n"
                          "The merged cards come back with their card numbers, values, notes, reminders "
                          "and pictures.")
        .arg(whenText(merge.when), merge.survivorHeading, merge.mergedHeadings.join(QStringLiteral(", ")));
}

QString undoOutcomeText(const MergeRecordInfo& merge, const UndoOutcome& outcome)
{
    QString text = QStringLiteral("The merge of %1 was undone: %2 came back.")
                       .arg(whenText(merge.when), merge.mergedHeadings.join(QStringLiteral(", ")));
    // This part and the next appear only when the undo could not restore everything exactly; a
    // plain undo gives the first sentence alone.
    if (!outcome.keptLaterEdits.isEmpty())
        text += QStringLiteral("\n\n%1 was changed after the merge; these later values were kept on it: %2.")
                    .arg(merge.survivorHeading, outcome.keptLaterEdits.join(QStringLiteral(", ")));
    for (const auto& [ids, oldNumber, newNumber] : outcome.renumbered) {
        // The Ids comes with the tuple but means nothing to the user, who knows cards by their
        // numbers.
        Q_UNUSED(ids);
        text += QStringLiteral("\n\nCard number %1 had been given to another card since: the card came back "
                               "as number %2.")
                    .arg(oldNumber)
                    .arg(newNumber);
    }
    return text;
}

bool undoMergeAsking(const MergeRecordInfo& merge, const std::function<void()>& refresh)
{
    // The whole course of an undo, for this window and for other callers: ask, undo, refresh,
    // report. True is returned only when the merge was really taken back.
    if (!confirmed(undoMergeQuestion(merge)))
        return false;
    UndoOutcome outcome;
    try {
        outcome = undoMerge(conn(), merge.id);
    } catch (const DbError& e) {
        showError(QStringLiteral("The merge was not undone; nothing was changed.\n\n") + e.message());
        return false;
    }
    // Runs before the message, so the lists behind it already show the returned cards while the
    // user reads. A caller with nothing to renew may pass an empty function.
    if (refresh)
        refresh();
    ShowMsg(undoOutcomeText(merge, outcome), kInfo, QStringLiteral("ok"));
    return true;
}

} // namespace vlm
