// The main window's card list commands: moving through the list, refreshing, the four delete
// commands, and what passes between the category tree and the list.

#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/DataSetModel.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"
#include "cards/CardList.h"
#include "notes/ContactNotes.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/CardTypePanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/NotesPanel.h"
#include "cards/ui/FrmBCard.h"
#include "foundation/ui/PubUnitUi.h"
#include "search/ui/FrmFind.h"
#include "search/ui/FrmTautology.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace vlm {

namespace {
const QString kInfo = QStringLiteral("Information");

// Only MsgCancel counts as a refusal; whatever else ShowMsg() returns lets the caller go on.
bool confirmed(const QString& question)
{
    return ShowMsg(question, kInfo, QStringLiteral("okcancel")) != MsgCancel;
}
} // namespace

// Runs after the tool bar, menus and panels exist, because it uses their pointers directly and
// finds menu entries by object name. It turns the commands on and ties the signals of the tree and
// the list to the handlers below.
void TFrm_Main::connectCardCommands()
{
    // Both data sets must exist before listEmptied and currentCardChanged are connected further
    // down, since those handlers use them unchecked. The window is their parent and deletes them.
    Ads_ActiveList = new DataSet(conn(), this);
    Ads_ActiveList->setObjectName(QStringLiteral("Ads_ActiveList"));
    Ads_BCImage = new DataSet(conn(), this);
    Ads_BCImage->setObjectName(QStringLiteral("Ads_BCImage"));
    // Tool buttons are widgets and menu entries are actions, with no common base that has
    // setEnabled(), hence the two casts. A null pointer fails both and is ignored.
    auto enable = [](QObject* o) {
        if (auto* a = qobject_cast<QAction*>(o))
            a->setEnabled(true);
        else if (auto* w = qobject_cast<QWidget*>(o))
            w->setEnabled(true);
    };
    // Gives null when no action has that object name, so the names in the tables below must match
    // those set when the menus were built. Otherwise the entry stays unconnected.
    auto action = [this](const char* name) { return findChild<QAction*>(QString::fromUtf8(name)); };

    // CardType1 and CheckTautology1 are only enabled here; this function does not connect them.
    for (QObject* o : {static_cast<QObject*>(Tbn_Prior), static_cast<QObject*>(Tbn_Next),
                       static_cast<QObject*>(Tbn_Refresh), static_cast<QObject*>(ToolButton1),
                       static_cast<QObject*>(Tbn_Search), static_cast<QObject*>(Btn_Repetition),
                       static_cast<QObject*>(action("CardType1")), static_cast<QObject*>(action("CheckTautology1"))})
        enable(o);
    connect(Tbn_Search, &QToolButton::clicked, this, &TFrm_Main::Tbn_SearchClick);

    enable(Tbn_Add);
    enable(cardListPanel->Btn_BCard);
    connect(Tbn_Add, &QToolButton::clicked, this, &TFrm_Main::Tbn_AddClick);
    connect(cardListPanel->Btn_BCard, &QToolButton::clicked, this, &TFrm_Main::Btn_BCardClick);
    connect(cardListPanel, &CardListPanel::openCardRequested, this, &TFrm_Main::Btn_BCardClick);
    // Entries of different menus that do the same thing share one handler, so a change to a
    // handler reaches all of them.
    const std::pair<const char*, void (TFrm_Main::*)()> editorEntries[] = {
        {"ViewBusinessCard1", &TFrm_Main::ViewBusinessCard1Click},
        {"AddanewCard1", &TFrm_Main::AddanewCard1Click},
        {"AddNewBusinessCard1", &TFrm_Main::AddanewCard1Click},
        {"AddasameCompanyCard1", &TFrm_Main::AddasameCompanyCard1Click},
        {"AddasameasNewBusinessCard1", &TFrm_Main::AddasameCompanyCard1Click},
        {"EditRecord1", &TFrm_Main::Btn_BCardClick},
    };
    for (const auto& [name, slot] : editorEntries) {
        QAction* a = action(name);
        enable(a);
        connect(a, &QAction::triggered, this, slot);
    }
    connect(Btn_Repetition, &QToolButton::clicked, this, &TFrm_Main::Btn_RepetitionClick);
    connect(Tbn_Prior, &QToolButton::clicked, this, &TFrm_Main::Tbn_PriorClick);
    connect(Tbn_Next, &QToolButton::clicked, this, &TFrm_Main::Tbn_NextClick);
    connect(Tbn_Refresh, &QToolButton::clicked, this, &TFrm_Main::Tbn_RefreshClick);
    connect(ToolButton1, &QToolButton::clicked, this, &TFrm_Main::PMNU_DelCurRecClick);

    const std::pair<const char*, void (TFrm_Main::*)()> deletes[] = {
        {"PMNU_DelCurRec", &TFrm_Main::PMNU_DelCurRecClick},
        {"PMNU_DelSelRec", &TFrm_Main::PMNU_DelSelRecClick},
        {"PMNU_DelAllRec", &TFrm_Main::PMNU_DelAllRecClick},
        {"PMNU_ClearTrash", &TFrm_Main::PMNU_ClearTrashClick},
        {"DeleteRecord1", &TFrm_Main::PMNU_DelCurRecClick},
    };
    for (const auto& [name, slot] : deletes) {
        QAction* a = action(name);
        enable(a);
        connect(a, &QAction::triggered, this, slot);
    }

    connect(cardTypePanel, &CardTypePanel::itemSelected, this, &TFrm_Main::Tree_CtypeChange);
    connect(cardTypePanel, &CardTypePanel::cardsDropped, this, &TFrm_Main::Tree_CtypeDragDrop);
    connect(cardTypePanel, &CardTypePanel::countsChanged, this, &TFrm_Main::rewriteCounts);
    connect(cardListPanel, &CardListPanel::countsChanged, this, &TFrm_Main::rewriteCounts);
    connect(cardListPanel, &CardListPanel::statusHint, this, &TFrm_Main::showStatusHint);
    connect(cardListPanel, &CardListPanel::userActed, this, &TFrm_Main::clearStatusHint);
    // Because every load reports back here, the commands that call loadList() write no status text
    // of their own.
    connect(cardListPanel, &CardListPanel::listLoaded, this, &TFrm_Main::describeList);
    // Only the text for an empty type contains the caption, so a rename matters just when the list
    // shows that item. Renaming item 7 while item 3 is listed leaves the status bar alone.
    connect(cardTypePanel, &CardTypePanel::itemRenamed, this, [this](int id) {
        if (cardListPanel->currentQuery().itemId == id)
            describeList();
    });
    connect(cardListPanel, &CardListPanel::listEmptied, this, &TFrm_Main::closeContactNotes);
    connect(cardListPanel, &CardListPanel::currentCardChanged, this, &TFrm_Main::Ads_BCardListAfterScroll);
    connect(cardListPanel, &CardListPanel::dragStarting, this,
            &TFrm_Main::Grid_BCListDBBandedTableView1StartDrag);
}

void TFrm_Main::rewriteCounts()
{
    setStatusCounts(CardList::countsLine(conn(), cardTypePanel->isLoaded(), cardListPanel->isOpen()));
}

// Needed because Ads_BCardListAfterScroll() returns early on an empty list and would leave the
// last card's notes and image open.
void TFrm_Main::closeContactNotes()
{
    Ads_ActiveList->close();
    Ads_BCImage->close();
}

// Points both data sets at the current card and reopens them. It runs on each change of the
// current card, so anything slow added here is felt while scrolling.
void TFrm_Main::Ads_BCardListAfterScroll()
{
    if (cardListPanel->isEmpty())
        return;
    const qint64 ids = cardListPanel->currentIds();
    Ads_ActiveList->setSql(ContactNotes::panelQuery());
    Ads_ActiveList->setParams(ContactNotes::cardParams(ids));
    Ads_ActiveList->open();
    // The key is a qint64 taken from the list, so it can go into the text without quoting.
    Ads_BCImage->setSql(QStringLiteral("select ids, BC_IDs, BcImage, photo1, photo2, photo3, photo4, photo5 "
                                       "from BcImage  where BC_IDs=%1")
                            .arg(ids));
    Ads_BCImage->open();
}

void TFrm_Main::Tree_CtypeChange(int id, const QString& /*caption*/)
{
    cardListPanel->loadList(CardList::forItem(id)); // the list describes itself once loaded
}

// An itemId other than 0 means the list shows a tree item, and 0 means it shows a search result.
// With 3 cards under an item the text is "There are 3 Records in the type."; with none it names
// the item instead.
void TFrm_Main::describeList()
{
    const CardQuery query = cardListPanel->currentQuery();
    // A closed list counts as 0 and gets the "No Records" text.
    const int n = cardListPanel->isOpen() ? cardListPanel->Ads_BCardList->recordCount() : 0;
    QString text;
    if (query.itemId != 0) {
        // The item's caption as the tree shows it now: it may have been renamed since.
        text = n > 0 ? QStringLiteral("There are %1 Records in the type.").arg(n)
                     : QStringLiteral("No Records in the Type(%1)").arg(cardTypePanel->captionOf(query.itemId));
    } else {
        text = n > 0 ? QStringLiteral("There are %1 Records in the list.").arg(n)
                     : QStringLiteral("No Records in the list.");
    }
    setStatusMessage(text);
}

void TFrm_Main::showStatusHint(const QString& text)
{
    setStatusMessage(text);
    m_statusHintShown = true;
}

// Does nothing unless a hint was shown, so ordinary user actions don't overwrite other messages in
// the panel.
void TFrm_Main::clearStatusHint()
{
    if (m_statusHintShown)
        describeList();
}

// Remembers the cards and the category selected at the start, since the drop handler is told only
// the target.
void TFrm_Main::Grid_BCListDBBandedTableView1StartDrag(const QList<qint64>& ids)
{
    DragRecordsCtype = cardTypePanel->selectedId();
    DragRecordsWhere = CardList::dragCondition(ids);
    m_dragIds = ids;
}

void TFrm_Main::Tree_CtypeDragDrop(int targetId)
{
    // Dropping onto the category the drag started from changes nothing, so no question is asked.
    if (targetId == DragRecordsCtype || m_dragIds.isEmpty())
        return;
    if (!confirmed(QStringLiteral("Do you Confirm to Change Current Selected Records's Type?")))
        return;
    const bool toTrash = targetId == CardList::trashBoxItemId(conn());
    CardList::moveCards(conn(), m_dragIds, targetId, toTrash);
    // With the list emptied, a further drop without a new drag stops at the check at the top. A
    // refused question leaves the ids in place until the next drag replaces them.
    m_dragIds.clear();
    // The user follows the cards to where they went.
    cardTypePanel->selectItem(targetId);
    // The root item lists its cards here without the ordering by card number.
    CardQuery q = CardList::forItem(targetId);
    // Keeps cards with a null state or one of 0 and above, which leaves out the trashed ones at
    // -1.
    if (targetId == kRootItemId)
        q.condition = QStringLiteral(" where (recstate>=0 or recstate is null)");
    cardListPanel->loadList(q);
}

// The same window serves every search, so OKflag and PubWhere hold the outcome of the latest
// exec() and are read straight after it.
TFrm_Find* TFrm_Main::findWindow()
{
    if (!m_find)
        m_find = new TFrm_Find(this);
    return m_find;
}

TFrm_Tautology* TFrm_Main::tautologyWindow()
{
    if (!m_tautology)
        m_tautology = new TFrm_Tautology(this);
    return m_tautology;
}

// Every editor must pass through here before it is shown; without it the editor has no runner for
// its search or its notes.
void TFrm_Main::prepareCardEditor(TFrm_BCard* editor)
{
    // The editor's Find button uses the same search window as the tool bar, so what the user
    // typed is there in both places.
    editor->setSearchRunner([this]() -> std::optional<CardQuery> {
        TFrm_Find* find = findWindow();
        find->exec();
        if (!find->OKflag)
            return std::nullopt;
        // Works on a copy, so stripping the lead below leaves the window's own PubWhere whole for
        // its other users.
        CardQuery q = find->PubWhere;
        static const QString lead = QStringLiteral(" Where ");
        // Hands the editor the bare condition: " where ids=5" becomes "ids=5". The comparison
        // ignores case, and a condition without this lead passes unchanged.
        if (q.condition.startsWith(lead, Qt::CaseInsensitive))
            q.condition = q.condition.mid(lead.size());
        return q;
    });
    editor->setNotesRunner(notesRunner());
}

void TFrm_Main::openCardEditor(const CardQuery& where, qint64 pubIds, int doFlag)
{
    auto* editor = new TFrm_BCard(this);
    // The task is set before exec(), which does not return until the editor closes. The callers
    // pass doFlag 1 for a new card, 2 for one of the same company, -1 from the edit command and 0
    // for viewing.
    editor->PubBcWhere = where;
    editor->PubIds = pubIds;
    editor->DoFlag = doFlag;
    prepareCardEditor(editor);
    editor->exec(); // releases itself when it closes
    // Runs however the editor was closed. The editor pointer must not be used from here on.
    Tbn_RefreshClick();
}

void TFrm_Main::Tbn_AddClick()
{
    ShowOnlyForm<TFrm_BCard>(true, [this] {
        auto* editor = new TFrm_BCard(this);
        prepareCardEditor(editor);
        return editor;
    });
    Tbn_RefreshClick();
}

// The key in these conditions is read from the list, never typed.
void TFrm_Main::AddanewCard1Click()
{
    // The condition 1=2 matches no row, so the editor starts without any existing card. With an
    // empty list the condition is left empty.
    openCardEditor({cardListPanel->isEmpty() ? QString() : QStringLiteral(" where 1=2 "), {}}, 0, 1);
}

void TFrm_Main::AddasameCompanyCard1Click()
{
    // A key of 0 means there is no current card, and the condition then stays empty; key 42 gives
    // " where ids=42".
    const qint64 ids = cardListPanel->currentIds();
    openCardEditor({ids ? QStringLiteral(" where ids=%1").arg(ids) : QString(), {}}, 0, 2);
}

void TFrm_Main::Btn_BCardClick()
{
    const qint64 ids = cardListPanel->currentIds();
    openCardEditor({ids ? QStringLiteral(" where ids=%1").arg(ids) : QString(), {}}, 0, -1);
}

void TFrm_Main::ViewBusinessCard1Click()
{
    // The editor holds the same cards as the list, with the same values, on the same card.
    const CardQuery q = cardListPanel->isEmpty() ? CardQuery{} : cardListPanel->currentQuery();
    // The only caller that passes a key as pubIds, because here the editor holds many cards and
    // must be told which one to stand on.
    openCardEditor(q, cardListPanel->currentIds(), 0);
}

void TFrm_Main::Tbn_SearchClick()
{
    TFrm_Find* find = findWindow();
    find->exec();
    // Leaving the window without OK keeps the present list.
    if (find->OKflag)
        cardListPanel->loadList(find->PubWhere);
}

void TFrm_Main::Btn_RepetitionClick()
{
    TFrm_Tautology* check = tautologyWindow();
    check->exec();
    if (check->oKflag)
        cardListPanel->loadList(check->pubQuery());
}

void TFrm_Main::Tbn_PriorClick() { cardListPanel->Ads_BCardList->prior(); }

void TFrm_Main::Tbn_NextClick() { cardListPanel->Ads_BCardList->next(); }

void TFrm_Main::Tbn_RefreshClick()
{
    // The key is read before the reload starts, so the list can return to the same card.
    cardListPanel->reloadKeeping(cardListPanel->currentIds());
}

// Asks the database, because the list's data set gives values for its current row only, while the
// callers go through many cards.
QVariant TFrm_Main::recStateOf(qint64 ids) const
{
    return conn().scalar(QStringLiteral("select RecState from BusinessCard where Ids=@Ids"),
                         {{QStringLiteral("@Ids"), ids}});
}

// The caller supplies the state, so the decision rests on what it read beforehand. The result
// tells it whether the key still exists for the reload.
bool TFrm_Main::deleteOrTrash(qint64 ids, const QVariant& recState, int trashId)
{
    if (CardList::isDeletedState(recState)) {
        CardList::deleteForGood(conn(), ids);
        return true;
    }
    CardList::moveToTrash(conn(), ids, trashId);
    return false;
}

void TFrm_Main::PMNU_DelCurRecClick()
{
    if (cardListPanel->isEmpty())
        return;
    if (!confirmed(QStringLiteral("Do you Confirm to Delete Current Record?")))
        return;
    const int trashId = CardList::trashBoxItemId(conn());
    const qint64 ids = cardListPanel->currentIds();
    const bool gone = deleteOrTrash(ids, cardListPanel->Ads_BCardList->value(QStringLiteral("RecState")), trashId);
    // A card deleted for good can't be found again, so 0 is passed in place of its key.
    cardListPanel->reloadKeeping(gone ? 0 : ids);
}

void TFrm_Main::PMNU_DelSelRecClick()
{
    const QList<qint64> selected = cardListPanel->selectedIds();
    if (selected.isEmpty()) {
        ShowMsg(QStringLiteral("No Selected Records"), kInfo, QStringLiteral("ok"));
        return;
    }
    if (!confirmed(QStringLiteral("Do you Confirm to Delete Selected Records?")))
        return;
    const int trashId = CardList::trashBoxItemId(conn());
    bool anyGone = false;
    // The call stands left of the || on purpose: the other way round, the first card deleted for
    // good would stop all later ones from being handled.
    for (qint64 ids : selected)
        anyGone = deleteOrTrash(ids, recStateOf(ids), trashId) || anyGone;
    // If even one of the selected cards is gone for good, no card is asked for; otherwise the last
    // selected one is.
    cardListPanel->reloadKeeping(anyGone ? 0 : selected.last());
}

void TFrm_Main::PMNU_DelAllRecClick()
{
    if (cardListPanel->isEmpty())
        return;
    const int trashId = CardList::trashBoxItemId(conn());
    const QList<qint64> listed = cardListPanel->listedIds();
    // Cards already in the trash box go for good: that cannot be undone, so it is asked first.
    // Live cards only move to the trash box, as they always did, without a question.
    QList<QVariant> states;
    states.reserve(listed.size());
    int forGood = 0;
    for (qint64 ids : listed) {
        // States and keys share the same index, which the delete loop relies on.
        states.append(recStateOf(ids));
        if (CardList::isDeletedState(states.last()))
            ++forGood;
    }
    // With 5 cards listed and 2 of them in the trash box, the question names 2, yet refusing it
    // also leaves the 3 live cards where they are.
    if (forGood > 0
        && !confirmed(QStringLiteral("Delete the %1 listed cards for good? This cannot be undone.").arg(forGood)))
        return;
    // Uses the states read before the question, so exactly the cards that were counted are deleted
    // for good.
    for (int i = 0; i < listed.size(); ++i)
        deleteOrTrash(listed.at(i), states.at(i), trashId);
    cardListPanel->reloadKeeping(listed.last());
}

void TFrm_Main::PMNU_ClearTrashClick()
{
    // An empty trash box ends the command before any question is asked.
    if (conn().scalar(QStringLiteral("select count(*) from BusinessCard where RecState=-1")).toInt() == 0)
        return;
    if (!confirmed(QStringLiteral("Do you confirm to Empty Trash Box?")))
        return;
    // Read before the trash is emptied, while the list still stands on the user's card.
    const qint64 current = cardListPanel->currentIds();
    CardList::emptyTrash(conn());
    cardListPanel->reloadKeeping(current);
}

} // namespace vlm
