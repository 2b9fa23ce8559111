// The category tree and the card list in the main window, driven as a user would: selecting
// items, the item buttons, quick find, the letter bar, the delete commands and dropping cards
// on the tree, checked against what the database holds and what was shown.

#include "cards/SearchKeys.h"
#include "cards/ui/FrmBCard.h"
#include "search/ui/FrmFind.h"
#include "search/ui/FrmTautology.h"
#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/DataSetModel.h"
#include "foundation/PubUnit.h"
#include "cards/CardList.h"
#include "cards/ui/CardListModel.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/CardTypePanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QButtonGroup>
#include <QIcon>
#include <QTimer>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProxyStyle>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <optional>

using namespace vlm;

// Runs the main window against a database that init() fills anew for each test row, so no test
// depends on what another one left behind. The tests act through buttons, actions, key presses,
// events or the panels' own methods. They then compare three things: the list's data set, the rows
// in the database, and the texts in labels, status panels and scripted prompts. Rows written
// straight to the database stay invisible to the window until something reloads the list or the
// tree, and several tests rely on that gap.
class TestCardListUi : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    // Declared after m_app because the window works on the fixture's database: members are
    // destroyed in reverse order, so the window goes first here, just as in cleanup().
    std::optional<TFrm_Main> m_w;
    int m_work = 0;    // a category with cards
    int m_friends = 0; // a category under m_work, without cards

    // This and the accessors below dereference the optionals unchecked, so they may be used only
    // between init() and cleanup(); db() and prompts() need just m_app, the others need m_w as
    // well.
    Database& db() { return m_app->db(); }
    TFrm_Main& w() { return *m_w; }
    CardListPanel& list() { return *w().cardListPanel; }
    CardTypePanel& tree() { return *w().cardTypePanel; }
    // Tests queue replies in `answers` before the action that asks, and read what was asked from
    // `shown`, texts() or lastText(). With nothing queued a confirmation goes through, which
    // several tests use instead of queueing MsgOk.
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }

    // Inserts a card behind the window's back and returns its Ids, the key other tables and the
    // tests' updates refer to; the Card_ID passed in is a separate column. Leaving `last` out
    // stores NULL in LastName, while an empty but non-null string would be stored as text. A null
    // `state` gives a card without a RecState.
    qint64 addCard(int cardId, const QString& company, int pid = 1, const QVariant& state = 0,
                   const QString& last = QString())
    {
        db().exec("insert into BusinessCard (Card_ID, CompanyName1, LastName, Pid, RecState) values (@i, @c, @l, @p, @s)",
                  {{"i", cardId}, {"c", company}, {"l", last.isNull() ? QVariant() : QVariant(last)}, {"p", pid}, {"s", state}});
        return db().lastInsertId();
    }
    // Writes the row only; once the window exists, tree().loadTree() has to follow before the new
    // category can be selected.
    int addCategory(int pid, const QString& caption)
    {
        db().exec("insert into CardType (pid, caption, NoteType, Memo) values (@p, @c, 0, '')", {{"p", pid}, {"c", caption}});
        return int(db().lastInsertId());
    }
    // The Card_IDs in list order, as text. Cells are addressed by row number instead of stepping
    // with next(), so the check does not move through the records it is checking. Text also means
    // that a sorted result is in string order, where "112" comes before "2".
    QStringList listed()
    {
        QStringList out;
        DataSet* ds = list().Ads_BCardList;
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->textAt(r, ds->fieldIndex("Card_ID"));
        return out;
    }
    // True while an in-place editor is open on the tree.
    bool treeEditing()
    {
        // A closed editor can linger as a hidden child until Qt deletes it from the event queue,
        // so finding a QLineEdit is not enough; it must also be visible.
        for (QLineEdit* e : tree().Tree_Ctype->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return true;
        return false;
    }
    // NULL and a missing row both read as 0, so an expected 0 for RecState also accepts a card
    // whose state is empty.
    int scalar(const QString& sql) { return db().scalar(sql).toInt(); }
    // A failure here marks the test as failed but returns from this helper alone; the calling test
    // carries on with the old selection.
    void select(int id) { QVERIFY(tree().selectItem(id)); }
    // Replaces the selection with whole rows, counted from 0 in list order. It goes through the
    // selection model's select(), which leaves the current index alone, so the current record can
    // differ from the selected ones.
    void selectRows(const QList<int>& rows)
    {
        QTableView* grid = list().Grid_BCList;
        grid->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

private slots:
    // Qt Test calls this before each test function and each data row. Resulting stock: Work holds
    // cards 3 and 1, the root holds card 2, the trash box holds card 4, and Friends is empty.
    void init()
    {
        // The order matters: the fixture provides the database, the rows go in next, and the
        // window comes last so that its first load already finds them.
        m_app.emplace();
        m_work = addCategory(kRootItemId, "Work");
        m_friends = addCategory(m_work, "Friends");
        // Inserted out of number order, so that a list reading 1, 2, 3 shows sorting and not
        // insertion order.
        addCard(3, "Acme", m_work);
        addCard(1, "beta", m_work, QVariant()); // an empty state is live
        addCard(2, "3M", kRootItemId);
        addCard(4, "Ängel", kTrashBoxId, -1);
        m_w.emplace();
        w().show();
    }
    // Also runs after a failed test. The window has to go before the fixture whose database it
    // uses.
    void cleanup()
    {
        m_w.reset();
        m_app.reset();
    }

    void startUpListsEveryLiveCardWithCounts()
    {
        // Card 4 is missing because its RecState is -1; card 1 is present although its state is
        // NULL.
        QCOMPARE(listed(), QStringList({"1", "2", "3"}));
        QCOMPARE(tree().selectedId(), kRootItemId);
        QCOMPARE(list().Lbl_BCList->text(), QString("Business Card List   (1/3)"));
        // Type counts Work and Friends but not the two system items; Cards counts the three live
        // cards, and the trashed one appears under Deleted.
        QCOMPARE(w().statusPanelText(1), QString("Business Card: Type: 2 Cards: 3 Deleted: 1"));
        // 24 characters reach just past the slash, so only the position is checked here;
        // treeHeadingCountsInDisplayOrder() covers the total.
        QCOMPARE(tree().Lbl_BCType->text().left(24), QString("Business Card Type   (1/"));
        // The tree: the two system items at the top, categories below the root, all expanded.
        QStandardItemModel* m = tree().treeModel();
        QCOMPARE(m->rowCount(), 2);
        QVERIFY(tree().Tree_Ctype->isExpanded(m->index(0, 0)));
        // Moving the data set alone must update the heading; no click in the grid is involved.
        list().Ads_BCardList->next();
        QCOMPARE(list().Lbl_BCList->text(), QString("Business Card List   (2/3)"));
    }

    // Items are given by name because Qt Test calls a _data function before init() has created the
    // categories, so m_work and m_friends do not hold this run's ids yet. The test translates the
    // names once the rows exist.
    void selectingItemsListsTheirCards_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QString>("message");
        QTest::newRow("category") << "work" << QStringList{"1", "3"} << "There are 2 Records in the type.";
        QTest::newRow("trash box") << "trash" << QStringList{"4"} << "There are 1 Records in the type.";
        QTest::newRow("empty category") << "friends" << QStringList{} << "No Records in the Type(Friends)";
        QTest::newRow("root") << "root" << QStringList{"1", "2", "3"} << "There are 3 Records in the type.";
    }
    void selectingItemsListsTheirCards()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, cards);
        QFETCH(QString, message);
        const int id = item == "work" ? m_work : item == "friends" ? m_friends : item == "trash" ? kTrashBoxId : kRootItemId;
        if (id == kRootItemId)
            select(m_work); // so that selecting the root is a change
        // One selection drives everything checked below: the card list, status panel 0 and the
        // contact notes of the first card.
        select(id);
        QStringList got = listed();
        // The order of the cards is not at issue here, so both sides are compared sorted.
        got.sort();
        QCOMPARE(got, cards);
        QCOMPARE(w().statusPanelText(0), message);
        // An empty list closes the contact notes; a filled one shows those of its first card.
        QCOMPARE(w().Ads_ActiveList->isOpen(), !cards.isEmpty());
    }

    // The last row uses Work, which has both a subitem and cards: the subitem message must be the
    // one shown. The message texts are compared exactly, including the double space in "Add
    // Subitem".
    void itemButtonsRefuseOnSystemItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("new item beside root") << "root" << "Btn_NewNode" << "Can not Add the Root Item.";
        QTest::newRow("new item beside trash") << "trash" << "Btn_NewNode" << "Can not Add the Root Item.";
        QTest::newRow("subitem under trash") << "trash" << "Btn_NewChildNode" << "Can not Add  Subitem under the Item.";
        QTest::newRow("edit root") << "root" << "Btn_EditNode" << "Can not Edit the Root Item.";
        QTest::newRow("delete trash") << "trash" << "Btn_DelNode" << "Can not delete the Root Item!";
        QTest::newRow("delete with sub-items") << "work" << "Btn_DelNode"
                                               << "Please Clear/Move out these Sub Item in this Type at first.";
    }
    void itemButtonsRefuseOnSystemItems()
    {
        QFETCH(QString, item);
        QFETCH(QString, button);
        QFETCH(QString, message);
        select(item == "root" ? kRootItemId : item == "trash" ? kTrashBoxId : m_work);
        const int before = scalar("select count(*) from CardType");
        // The button is found by object name, so renaming it in the window makes findChild()
        // return null and this call crash.
        w().findChild<QPushButton*>(button)->click();
        // Comparing the whole list of texts proves that exactly one message appeared, not merely
        // that the last one was right.
        QCOMPARE(prompts().texts(), QStringList{message});
        QCOMPARE(prompts().shown.first().caption, QString("Information"));
        QCOMPARE(scalar("select count(*) from CardType"), before);
    }

    void addingBesideAndBelowThenRenaming()
    {
        select(kRootItemId);
        tree().Btn_NewChildNode->click(); // under the root: how categories are made
        // The row just added has the highest id, which is how the test learns the new item's id
        // without the window reporting it.
        const int child = scalar("select max(id) from CardType");
        QCOMPARE(db().scalar("select pid from CardType where id=@i", {{"i", child}}).toInt(), kRootItemId);
        QCOMPARE(db().scalar("select caption from CardType where id=@i", {{"i", child}}).toString(), QString("New Item"));
        QCOMPARE(tree().selectedId(), child);
        // A new item opens straight in its in-place editor, still carrying the stored caption "New
        // Item".
        QVERIFY(treeEditing());
        // Confirming the in-place edit stores the caption.
        QLineEdit* editor = nullptr;
        // The visible line edit on the viewport is the open editor, found the same way as in
        // treeEditing().
        for (QLineEdit* e : tree().Tree_Ctype->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        editor->setText("Press");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits the edit from its event queue
        QCOMPARE(db().scalar("select caption from CardType where id=@i", {{"i", child}}).toString(), QString("Press"));
        QCOMPARE(tree().selectedId(), child);

        select(m_friends);
        // Beside means sharing the parent: Friends lies under Work, so the new row gets Work's id
        // as its pid, not that of Friends.
        tree().Btn_NewNode->click(); // beside Friends: under Work
        const int beside = scalar("select max(id) from CardType");
        QCOMPARE(db().scalar("select pid from CardType where id=@i", {{"i", beside}}).toInt(), m_work);
        // Holds for the whole test: neither adding nor renaming asks or reports anything.
        QVERIFY(prompts().shown.isEmpty());
    }

    void deletingCategories()
    {
        const int withCard = addCategory(kRootItemId, "Clients");
        const qint64 card = addCard(9, "Zeta", withCard);
        // The category was inserted after the window had built its tree, so selectItem() could not
        // find it without this.
        tree().loadTree();
        select(withCard);
        // First obstacle: the category has no subitems but holds one live card, so it is refused
        // with a message instead of a question.
        tree().Btn_DelNode->click();
        QCOMPARE(prompts().lastText(), QString("Please Clear/Move out these records in this Type at first."));
        // Once its only card is in the trash box the category can go, after the question.
        db().exec("update BusinessCard set RecState=-1 where Ids=@i", {{"i", card}});
        // The card still has this category as its Pid; only its state has changed. So the deletion
        // check must count live cards, not every card that points here.
        prompts().answers << MsgCancel;
        tree().Btn_DelNode->click();
        QCOMPARE(prompts().lastText(), QString("Do you confirm to Delete the Item?"));
        QCOMPARE(scalar(QString("select count(*) from CardType where id=%1").arg(withCard)), 1);
        // The Cancel was used up by the previous click and nothing is queued now, so this
        // confirmation goes through.
        tree().Btn_DelNode->click();
        QCOMPARE(scalar(QString("select count(*) from CardType where id=%1").arg(withCard)), 0);
        // The trashed card outlives its category; deleting the category must not take the card
        // along.
        QCOMPARE(scalar(QString("select RecState from BusinessCard where Ids=%1").arg(card)), -1);
    }

    void doubleClickEditsOnlyUserItems()
    {
        select(kRootItemId);
        tree().Tree_CtypeDblClick();
        QVERIFY(!treeEditing());
        // A double click on a system item is ignored silently, unlike the edit button, which
        // explains its refusal.
        QVERIFY(prompts().shown.isEmpty());
        select(m_work);
        tree().Tree_CtypeDblClick();
        QVERIFY(treeEditing());
    }

    void quickFindFromTheField()
    {
        // Matches by company in the first search and by last name in the second, and lies in the
        // trash box, which a plain category list would leave out.
        addCard(112, "Müller & Co", kTrashBoxId, -1, "O'Neil");
        // Typed in capitals with an umlaut, so ignoring case has to work beyond the ASCII letters.
        list().Edt_Find->setText("MÜLLER");
        QTest::keyClick(list().Edt_Find, Qt::Key_Return);
        QCOMPARE(listed(), QStringList({"112"})); // the trash box too
        // The apostrophe must reach the query as data; inside a quoted SQL literal it would end
        // the string.
        list().Edt_Find->setText("o'n");
        list().Btn_Find->click();
        QCOMPARE(listed(), QStringList({"112"}));
        list().Edt_Find->setText("nothing like it");
        list().Btn_Find->click();
        QVERIFY(listed().isEmpty());
        // An empty result closes the contact notes as an empty category does, so no notes of the
        // previous card stay on show.
        QVERIFY(!w().Ads_ActiveList->isOpen());
        list().Edt_Find->clear();
        list().Btn_Find->click();
        // An empty search lists every card, trashed ones included. 112 comes after 4, so the order
        // is numeric; as text it would follow 1.
        QCOMPARE(listed(), QStringList({"1", "2", "3", "4", "112"}));
    }

    void letterBar()
    {
        QToolButton* a = w().findChild<QToolButton*>("Btn_A");
        QToolButton* num = w().findChild<QToolButton*>("Btn_Num");
        a->click();
        // Ängel is no test of the letter A here: it is in the trash box and so not among the
        // root's cards.
        QCOMPARE(listed(), QStringList({"3"})); // Acme
        num->click();
        QCOMPARE(listed(), QStringList({"2"})); // 3M
        // The letter buttons exclude one another, so pressing Num must have released A.
        QVERIFY(!a->isChecked());
        // The filter stays in force when the list is reloaded.
        select(m_work);
        // Work holds Acme and beta, and neither starts with a digit. Had the reload dropped the
        // filter, both would be listed.
        QVERIFY(listed().isEmpty());
        select(kRootItemId);
        QCOMPARE(listed(), QStringList({"2"}));
        // A typed-over field choice filters nothing new.
        list().Cb_QFieldText->setEditText("Something else");
        QToolButton* b = w().findChild<QToolButton*>("Btn_B");
        // The text in the field box names no field, so there is nothing to filter by: a hint
        // appears and the list keeps the Num result. The button stays down all the same, which is
        // what makes the next click a release.
        b->click();
        QCOMPARE(w().statusPanelText(0), QString("Please Select Filter Field."));
        QCOMPARE(listed(), QStringList({"2"}));
        QVERIFY(b->isChecked());
        // Releasing the pressed button shows every loaded card again.
        b->click();
        QCOMPARE(listed(), QStringList({"1", "2", "3"}));
    }

    // `cardsLeft` and `trashed` start from 4 cards with 1 in the trash box. Moving a live card
    // there gives 4 and 2, cancelling leaves 4 and 1, and deleting the trashed card for good gives
    // 3 and 0. The int() casts are needed because a value's type must match its column.
    void deleteCurrent_data()
    {
        QTest::addColumn<bool>("inTrashList");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("cardsLeft");
        QTest::addColumn<int>("trashed");
        QTest::newRow("live card to the trash box") << false << int(MsgOk) << 4 << 2;
        QTest::newRow("cancelled") << false << int(MsgCancel) << 4 << 1;
        QTest::newRow("trashed card for good") << true << int(MsgOk) << 3 << 0;
    }
    void deleteCurrent()
    {
        QFETCH(bool, inTrashList);
        QFETCH(int, answer);
        QFETCH(int, cardsLeft);
        QFETCH(int, trashed);
        // Both targets are the record the command will act on: card 1 is current at start-up, and
        // card 4 is the sole card of the trash box list.
        const qint64 target = inTrashList ? db().scalar("select Ids from BusinessCard where Card_ID=4").toLongLong()
                                          : db().scalar("select Ids from BusinessCard where Card_ID=1").toLongLong();
        // One note and one image hang on the card, so the sum of both counts below is 2 while they
        // are kept and 0 once they have gone with it.
        db().exec("insert into ActiveList (CustId) values (@c)", {{"c", target}});
        db().exec("insert into BcImage (BC_IDs) values (@c)", {{"c", target}});
        if (inTrashList)
            select(kTrashBoxId);
        prompts().answers << answer;
        w().ToolButton1->click();
        QCOMPARE(prompts().lastText(), QString("Do you Confirm to Delete Current Record?"));
        QCOMPARE(scalar("select count(*) from BusinessCard"), cardsLeft);
        QCOMPARE(scalar("select count(*) from BusinessCard where RecState=-1"), trashed);
        QCOMPARE(scalar("select count(*) from ActiveList") + scalar("select count(*) from BcImage"),
                 inTrashList && answer == MsgOk ? 0 : 2);
        // Trashing changes two columns together: RecState becomes -1 and Pid becomes the trash
        // box, so the former category is not kept there.
        if (!inTrashList && answer == MsgOk)
            QCOMPARE(scalar(QString("select Pid from BusinessCard where Ids=%1").arg(target)), kTrashBoxId);
        // The count in panel 1 must follow the deletion without a manual refresh.
        QVERIFY(w().statusPanelText(1).endsWith(QString("Deleted: %1").arg(trashed)));
    }

    void deleteSelected()
    {
        // The command works on the selection and not on the current record: with nothing selected
        // it reports that, even though the list has a current card.
        list().Grid_BCList->clearSelection();
        w().findChild<QAction*>("PMNU_DelSelRec")->trigger();
        QCOMPARE(prompts().lastText(), QString("No Selected Records"));
        selectRows({0, 2}); // cards 1 and 3
        w().findChild<QAction*>("PMNU_DelSelRec")->trigger();
        QCOMPARE(prompts().lastText(), QString("Do you Confirm to Delete Selected Records?"));
        QCOMPARE(listed(), QStringList({"2"}));
        // Cards 1 and 3 join card 4, which init() had already put there.
        QCOMPARE(scalar("select count(*) from BusinessCard where RecState=-1"), 3);
    }

    void clearAllFollowsTheLetterFilter()
    {
        // With A pressed the list holds Acme alone, so "all" must mean one card; beta and 3M have
        // to survive.
        w().findChild<QToolButton*>("Btn_A")->click();
        w().findChild<QAction*>("PMNU_DelAllRec")->trigger();
        QVERIFY(prompts().shown.isEmpty()); // it does not ask
        QCOMPARE(scalar("select RecState from BusinessCard where Card_ID=3"), -1);
        QCOMPARE(scalar("select count(*) from BusinessCard where RecState=-1"), 2);
        // In the trash box list every listed card goes for good, after a question that
        // Cancel answers by changing nothing.
        w().findChild<QToolButton*>("Btn_A")->click();
        // The second click on A, just above, released the filter, so the trash box shows all it
        // holds: Acme, just deleted, and Ängel. That makes the 2 in the question.
        select(kTrashBoxId);
        prompts().answers << MsgCancel;
        w().findChild<QAction*>("PMNU_DelAllRec")->trigger();
        QCOMPARE(prompts().lastText(), QString("Delete the 2 listed cards for good? This cannot be undone."));
        QCOMPARE(prompts().shown.last().kind, MsgKind::OkCancel);
        QCOMPARE(scalar("select count(*) from BusinessCard"), 4);
        QCOMPARE(listed().size(), 2);
        prompts().answers << MsgOk;
        w().findChild<QAction*>("PMNU_DelAllRec")->trigger();
        QCOMPARE(scalar("select count(*) from BusinessCard"), 2);
        QVERIFY(listed().isEmpty());
    }

    void emptyTrashBox()
    {
        // Takes the only trashed card out, so the command finds the trash box empty.
        db().exec("update BusinessCard set RecState=0, Pid=1 where Card_ID=4");
        w().findChild<QAction*>("PMNU_ClearTrash")->trigger();
        QVERIFY(prompts().shown.isEmpty()); // nothing to empty: nothing asked
        // The window is not told of this change, so the command has to look in the database; the
        // list on show still has card 1 as live.
        db().exec("update BusinessCard set RecState=-1, Pid=2 where Card_ID in (1, 4)");
        prompts().answers << MsgCancel;
        w().findChild<QAction*>("PMNU_ClearTrash")->trigger();
        QCOMPARE(scalar("select count(*) from BusinessCard"), 4);
        // Nothing is queued after the Cancel, so this time the question is confirmed, and cards 1
        // and 4 are removed for good.
        w().findChild<QAction*>("PMNU_ClearTrash")->trigger();
        QCOMPARE(prompts().lastText(), QString("Do you confirm to Empty Trash Box?"));
        QCOMPARE(scalar("select count(*) from BusinessCard"), 2);
    }

    // The -2 stands for Friends, whose id is not known when the rows are built; the test swaps in
    // m_friends when comparing. It is no real pid.
    void dropOnTheTree_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("state");
        QTest::newRow("to the trash box") << "root" << "trash" << int(kTrashBoxId) << -1;
        QTest::newRow("out of the trash box") << "trash" << "friends" << -2 << 0;
        QTest::newRow("onto the root item") << "work" << "root" << int(kRootItemId) << 0;
    }
    void dropOnTheTree()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, pid);
        QFETCH(int, state);
        auto idOf = [this](const QString& n) {
            return n == "root" ? kRootItemId : n == "trash" ? kTrashBoxId : n == "work" ? m_work : m_friends;
        };
        // The window starts on the root list, so only the other sources need selecting.
        if (from != "root")
            select(idOf(from));
        // Read before the drop: after a load the first record is current, so this is the same card
        // as row 0 selected below.
        const qint64 card = list().currentIds();
        // Start the drag from the list as the view does, then drop on the target item.
        selectRows({0});
        // Called for its side effect: the model notes which cards are being dragged. The returned
        // object belongs to the caller and is not needed, hence the delete.
        delete list().model->mimeData(list().Grid_BCList->selectionModel()->selectedRows());
        QTreeView* view = tree().Tree_Ctype;
        // Finds the item by its displayed text at any depth. A target other than "trash" or "root"
        // is looked up as "Friends", so a new data row with another target needs a case here.
        const QModelIndexList hits = tree().treeModel()->match(tree().treeModel()->index(0, 0), Qt::DisplayRole,
                                                              to == "trash" ? "Trash Box" : to == "root" ? "All Cards" : "Friends",
                                                              1, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!hits.isEmpty());
        // Brings the item into view first, since visualRect() gives viewport coordinates and the
        // events go to the viewport at that point.
        view->scrollTo(hits.first());
        const QPoint at = view->visualRect(hits.first()).center();
        QMimeData mime;
        mime.setData(CardListModel::kCardsMime, QByteArray::number(card));
        // A drop reaches only the widget that took the drag when it entered.
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        // The question is confirmed because no answer is queued.
        QCOMPARE(prompts().lastText(), QString("Do you Confirm to Change Current Selected Records's Type?"));
        // Both columns matter: dropping on the trash box sets the state to -1, and dropping a
        // trashed card on a category must bring it back to 0 as well as move it.
        QCOMPARE(scalar(QString("select Pid from BusinessCard where Ids=%1").arg(card)), pid == -2 ? m_friends : pid);
        QCOMPARE(scalar(QString("select RecState from BusinessCard where Ids=%1").arg(card)), state);
        // After the drop the tree moves to the target and the list shows its cards, the moved one
        // among them.
        QCOMPARE(tree().selectedId(), idOf(to));
        QVERIFY(list().locateCard(card));
    }

    // Panel 0 always describes what is listed now, with the item's name as the tree shows it;
    // a hint lasts until the user's next action.
    void statusTextFollowsTheList()
    {
        auto panel0 = [this] { return w().statusPanelText(0); };
        select(m_friends);
        QCOMPARE(panel0(), QString("No Records in the Type(Friends)"));
        // Setting the item's text goes down the same path as a finished in-place edit, so the
        // panel must take up the new name without a new selection.
        tree().treeModel()->itemFromIndex(tree().Tree_Ctype->currentIndex())->setText("Pals");
        QCOMPARE(panel0(), QString("No Records in the Type(Pals)"));

        select(kRootItemId);
        selectRows({0});
        delete list().model->mimeData(list().Grid_BCList->selectionModel()->selectedRows());
        // Selecting Friends replaces the list with an empty one before the drop. The drop must
        // therefore use the cards noted by mimeData(), not the list's selection at that moment.
        QVERIFY(tree().selectItem(m_friends));
        QCOMPARE(panel0(), QString("No Records in the Type(Pals)"));
        // Calls the drop handler directly with the target's id, skipping the drag events that
        // dropOnTheTree() covers.
        w().Tree_CtypeDragDrop(m_friends);
        QCOMPARE(panel0(), QString("There are 1 Records in the type."));

        select(kTrashBoxId);
        QCOMPARE(panel0(), QString("There are 1 Records in the type."));
        w().findChild<QAction*>("PMNU_ClearTrash")->trigger();
        QCOMPARE(panel0(), QString("No Records in the Type(Trash Box)"));

        list().Edt_Find->setText("a");
        list().Btn_Find->click();
        // A search result is described as "in the list", a tree item's cards as "in the type". The
        // number comes from the list itself, so the test does not depend on which cards contain an
        // "a".
        QCOMPARE(panel0(), QString("There are %1 Records in the list.").arg(listed().size()));

        // The hints go with the next action.
        list().Cb_QFieldText->setEditText("Something else");
        w().findChild<QToolButton*>("Btn_B")->click();
        QCOMPARE(panel0(), QString("Please Select Filter Field."));
        // Choosing a listed field counts as the next action, so the hint gives way to the count.
        list().Cb_QFieldText->setCurrentIndex(0);
        QCOMPARE(panel0(), QString("There are %1 Records in the list.").arg(listed().size()));
        // The signal is emitted directly, which leaves out the mouse handling and tests just the
        // reaction to a click.
        emit list().Grid_BCList->clicked(list().model->index(0, 0));
        QCOMPARE(panel0(), QString("Drag the records to left tree will be changed the records type."));
        list().Ads_BCardList->next();
        QVERIFY(panel0().startsWith("There are "));
    }

    // The tree heading counts items as the tree shows them: the trash box, last, is n of n.
    void treeHeadingCountsInDisplayOrder_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("position");
        QTest::newRow("root") << "root" << 1;
        QTest::newRow("category under the root") << "work" << 2;
        QTest::newRow("its subitem") << "friends" << 3;
        QTest::newRow("trash box") << "trash" << 4;
    }
    void treeHeadingCountsInDisplayOrder()
    {
        QFETCH(QString, item);
        QFETCH(int, position);
        const int id = item == "work" ? m_work : item == "friends" ? m_friends : item == "trash" ? kTrashBoxId : kRootItemId;
        // Starts from a different item so that selecting the target is a real change; for the
        // Friends row the second call changes nothing and the heading must already be right.
        select(m_friends);
        select(id);
        QCOMPARE(tree().Lbl_BCType->text(), QString("Business Card Type   (%1/4)").arg(position));
    }

    void renamingToBlankKeepsTheName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }
    void renamingToBlankKeepsTheName()
    {
        QFETCH(QString, typed);
        select(m_work);
        tree().treeModel()->itemFromIndex(tree().Tree_Ctype->currentIndex())->setText(typed);
        // The tree and the database are checked separately, since the refused text could otherwise
        // remain in one of them.
        QCOMPARE(tree().captionOf(m_work), QString("Work"));
        QCOMPARE(db().scalar("select caption from CardType where id=@i", {{"i", m_work}}).toString(), QString("Work"));
    }

    // Birthdays show as dates, one without a year as month and day, in either stored form.
    void birthdaysAsTheListShowsThem()
    {
        db().exec("update BusinessCard set Birthday='1985-04-12 00:00:00' where Card_ID=1");
        // 1604 serves as the mark for "no year": the list must show 07-04, not 1604-07-04. The
        // next card stores the same idea as --12-31.
        db().exec("update BusinessCard set Birthday='1604-07-04 00:00:00' where Card_ID=2");
        db().exec("update BusinessCard set Birthday='--12-31' where Card_ID=3");
        // The updates went past the window, so the list has to be read again. It comes back in the
        // order 1, 2, 3, which the expected texts rely on.
        list().loadList(CardList::rootItem());
        CardListModel* m = list().model;
        int column = -1;
        // The column is looked up by its heading, so the test does not depend on the order of the
        // columns.
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == "Birthday")
                column = c;
        QVERIFY(column >= 0);
        QStringList shown;
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, column).data().toString();
        QCOMPARE(shown, QStringList({"1985-04-12", "07-04", "12-31"}));
    }

    // Lists of a search include cards in the trash box: they are greyed and marked.
    void trashedCardsLookTrashed()
    {
        // An empty quick find returns all cards, giving a list with live and trashed ones side by
        // side.
        list().loadList(CardList::quickFind(QString()));
        const int trashedRow = listed().indexOf("4");
        const int liveRow = listed().indexOf("1");
        // indexOf() gives -1 for a missing card, which must be caught before it is used as a row.
        QVERIFY(trashedRow >= 0 && liveRow >= 0);
        CardListModel* m = list().model;
        QVERIFY(m->isTrashed(trashedRow));
        QVERIFY(!m->isTrashed(liveRow));
        QVERIFY(m->headerData(trashedRow, Qt::Vertical, Qt::DecorationRole).value<QIcon>().isNull() == false);
        QVERIFY(!m->headerData(liveRow, Qt::Vertical, Qt::DecorationRole).isValid());
        QCOMPARE(m->data(m->index(trashedRow, 1), Qt::ForegroundRole).value<QColor>(), QColor(0x8a, 0x8a, 0x8a));
        QVERIFY(m->data(m->index(liveRow, 1), Qt::ForegroundRole).value<QColor>() != QColor(0x8a, 0x8a, 0x8a));
        // The icon must not replace the row number: the header still counts from 1, so row 3 shows
        // 4.
        QCOMPARE(m->headerData(trashedRow, Qt::Vertical, Qt::DisplayRole).toInt(), trashedRow + 1);
    }

    void dropOnTheStartingCategoryDoesNothing()
    {
        select(m_work);
        selectRows({0});
        delete list().model->mimeData(list().Grid_BCList->selectionModel()->selectedRows());
        // The cards were picked up in Work and are dropped on Work, so there is nothing to change
        // and nothing to confirm.
        w().Tree_CtypeDragDrop(m_work);
        QVERIFY(prompts().shown.isEmpty());
    }

    void treeTakesOnlyCardDrags()
    {
        QTreeView* view = tree().Tree_Ctype;
        const QPoint at = view->visualRect(tree().treeModel()->index(0, 0)).center();
        QMimeData text;
        text.setText("hello");
        // Copy and move are both offered, so the refusal can only come from the data's format, not
        // from the action.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QMimeData cards;
        cards.setData(CardListModel::kCardsMime, "1");
        QDragEnterEvent enter2(at, Qt::MoveAction, &cards, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter2);
        QVERIFY(enter2.isAccepted());
    }

    // Each way of opening the card editor hands it its task; the list is refreshed after.
    void cardEditorEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("doFlag");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("cardsHeld");
        QTest::newRow("add") << "AddanewCard1" << 1 << " where 1=2 " << 0;
        QTest::newRow("add from the pop-up") << "AddNewBusinessCard1" << 1 << " where 1=2 " << 0;
        QTest::newRow("same company") << "AddasameCompanyCard1" << 2 << " where ids=%1" << 1;
        QTest::newRow("open record") << "EditRecord1" << -1 << " where ids=%1" << 1;
        QTest::newRow("view cards") << "ViewBusinessCard1" << 0
                                    << " where (recstate>=0 or recstate is null) order by card_id" << 3;
    }
    void cardEditorEntries()
    {
        QFETCH(QString, entry);
        QFETCH(int, doFlag);
        QFETCH(QString, condition);
        QFETCH(int, cardsHeld);
        // Moves off the first record, so that an entry that wrongly used the first card would be
        // noticed.
        list().Ads_BCardList->next(); // the second card
        const qint64 current = list().currentIds();
        // Values the editor would not report, so the comparisons below fail if it did not open.
        int seenFlag = -99;
        qint64 seenIds = -1;
        QString seenCondition;
        int held = -1;
        // Must be set up before the trigger: the action opens a modal window and returns when that
        // closes, so the timer has to fire inside the modal loop. Capturing by reference is sound
        // because that loop ends before this function does.
        QTimer::singleShot(0, this, [&] {
            auto* editor = qobject_cast<TFrm_BCard*>(QApplication::activeModalWidget());
            if (editor) {
                seenFlag = editor->DoFlag;
                seenIds = editor->PubIds;
                seenCondition = editor->PubBcWhere.condition;
                held = editor->Ads_BCard->recordCount();
                // A new record has been started, so it is cancelled before the window is closed.
                if (editor->addflag == 1)
                    editor->BtnCancelClick();
                editor->close();
            }
        });
        addCard(50, "Added meanwhile"); // shows after the refresh that follows the editor
        w().findChild<QAction*>(entry)->trigger();
        QCOMPARE(seenFlag, doFlag);
        QCOMPARE(seenCondition, condition.contains("%1") ? condition.arg(current) : condition);
        // Only the viewing entry passes the current card in PubIds, as the place to start among
        // many; the others leave it at 0.
        QCOMPARE(seenIds, doFlag == 0 ? current : 0);
        // Card 50 is live and already stored when the editor opens, so viewing all cards finds 3 +
        // 1 = 4. The other conditions do not match it.
        QCOMPARE(held, doFlag == 0 ? cardsHeld + 1 : cardsHeld);
        QVERIFY(listed().contains("50"));
        // The refresh puts the user back on the same card.
        QCOMPARE(list().currentIds(), current);
    }

    // The editor opened on the list of an advanced search holds exactly the found cards, with
    // the typed value still a bound value.
    void viewCardsCarriesBoundValues()
    {
        addCard(7, "O'Neil & Sons");
        // The apostrophe would break the statement if the text were pasted into the condition when
        // it is handed on to the editor.
        list().loadList(CardList::quickFind("o'neil"));
        QCOMPARE(listed(), QStringList({"7"}));
        int held = -1;
        QTimer::singleShot(0, this, [&] {
            auto* editor = qobject_cast<TFrm_BCard*>(QApplication::activeModalWidget());
            if (editor) {
                held = editor->Ads_BCard->recordCount();
                editor->close();
            }
        });
        w().findChild<QAction*>("ViewBusinessCard1")->trigger();
        QCOMPARE(held, 1);
    }

    // The tool bar's search loads the list with what the search window found, the trash box
    // included; leaving the window with Close keeps the list.
    void searchLoadsTheList()
    {
        // Arranges for the search window to be filled in and left, then opens it. click() returns
        // once the window has closed, so both buttons have to end it. Should no search window
        // appear, the timer does nothing and the list comparison afterwards fails.
        auto runSearch = [this](const QString& company, bool search) {
            QTimer::singleShot(0, this, [company, search] {
                auto* find = qobject_cast<TFrm_Find*>(QApplication::activeModalWidget());
                if (!find)
                    return;
                find->Edt_CName->setText(company);
                (search ? find->Btn_Search : find->Btn_Close)->click();
            });
            w().Tbn_Search->click();
        };
        // "gel" lies in the middle of Ängel, so the search must match inside a name.
        runSearch("gel", true); // Ängel, in the trash box
        QCOMPARE(listed(), QStringList({"4"}));
        // The typed "acme" would find card 3; Close has to discard it and leave the earlier
        // result.
        runSearch("acme", false);
        QCOMPARE(listed(), QStringList({"4"}));
    }

    // The duplicate check lists exactly the cards that have a double.
    void repetitionLoadsTheDoubles()
    {
        DataSet cards(db());
        cards.setSql("select * from BusinessCard");
        cards.open();
        // Handed out in the order the rows were stored, so card 3 gets Mary Ann, card 1 Mary-Ann,
        // card 2 John and card 4 Joan. The first two differ in punctuation alone; John and Joan
        // are near misses that must not count as doubles.
        const QStringList names = {"Mary Ann", "Mary-Ann", "John", "Joan"};
        for (int i = 0; i < cards.recordCount(); ++i) {
            cards.moveTo(i);
            cards.edit();
            cards.setValue("Firstname", names.value(i));
            // Has to run after the name is set and before post(), so that the keys stored with the
            // record belong to the new name.
            fillSearchKeys(cards);
            cards.post();
        }
        QTimer::singleShot(0, this, [] {
            auto* check = qobject_cast<TFrm_Tautology*>(QApplication::activeModalWidget());
            if (check)
                check->BitBtn5->click(); // Name is the field offered first
        });
        w().Btn_Repetition->click();
        QStringList got = listed();
        got.sort();
        QCOMPARE(got, QStringList({"1", "3"})); // Mary Ann and Mary-Ann: cards 3 and 1

        // A refresh (and so every editor close) checks again: the list stays true.
        cards.open();
        cards.append();
        cards.setValue("Card_ID", 9);
        cards.setValue("Firstname", "Jo hn");
        fillSearchKeys(cards);
        cards.post();
        QVERIFY(cards.locate("Firstname", "Mary-Ann"));
        cards.edit();
        cards.setValue("Firstname", "Marianne");
        fillSearchKeys(cards);
        cards.post();
        w().Tbn_Refresh->click();
        got = listed();
        got.sort();
        // The card number is looked up by name, so the expectation does not repeat how the names
        // were dealt out above.
        const QString john = QString::number(scalar("select Card_ID from BusinessCard where Firstname='John'"));
        QCOMPARE(got, QStringList({john, "9"}));
    }

    // A value of a megabyte (a pasted file, a runaway import) is shown only as far as a cell can
    // show it, so that painting the row does not lay out the whole value; the card keeps it.
    void longValuesAreShownCut_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::newRow("name") << "LastName" << "Last Name";
        QTest::newRow("company") << "CompanyName1" << "Full Name";
        QTest::newRow("address") << "CompanyADD0" << "Company Address";
        QTest::newRow("memo") << "Memo" << "Notes";
    }
    void longValuesAreShownCut()
    {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        // Characters outside the basic plane: a cut must not split one.
        const QString value = "Big " + QString::fromUtf8("\U0001F600").repeated(1 << 19);
        db().exec(QString("update BusinessCard set %1=@v where Card_ID=3").arg(field), {{"v", value}});
        w().Tbn_Refresh->click();
        QVERIFY(list().locateCard(scalar("select Ids from BusinessCard where Card_ID=3")));
        const QAbstractItemModel* model = list().Grid_BCList->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                column = c;
        QVERIFY(column >= 0);
        // locateCard() made card 3 the current record, so the data set's row is the row to look
        // at.
        const QModelIndex cell = model->index(list().Ads_BCardList->row(), column);
        for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
            const QString shown = cell.data(role).toString();
            // The 3 allows for the dots added after the cut text.
            QVERIFY2(shown.size() <= DataSetModel::kShownTextLength + 3, qPrintable(QString::number(shown.size())));
            QVERIFY(shown.startsWith("Big "));
            QVERIFY(shown.endsWith("..."));
            // The unit just before the three dots is the last one kept; a high surrogate there
            // would be half a character.
            QVERIFY(!shown.at(shown.size() - 4).isHighSurrogate());
        }
        // Only showing is cut: the edit role and the data set must both give the full value, or
        // saving an edited cell would shorten the card.
        QCOMPARE(cell.data(Qt::EditRole).toString(), value);
        QCOMPARE(list().Ads_BCardList->text(field), value);
    }

    // The rows vary the bytes per character in UTF-8: one, three, four, and a mix of one to four.
    // 999 is odd, so in a text made up of pairs the cut falls inside one. The last two rows are
    // not longer than the cut and must come back whole.
    void aShownValueIsReadOnlyAsFarAsShown_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("maxChars");
        QTest::newRow("latin") << "Big " + QString(1 << 20, QLatin1Char('m')) << 1000;
        QTest::newRow("three bytes each") << QString::fromUtf8("\u6f22").repeated(1 << 18) << 1000;
        QTest::newRow("outside the basic plane") << QString::fromUtf8("\U0001F600").repeated(1 << 18) << 999;
        QTest::newRow("mixed") << QString::fromUtf8("a\u00e9\u6f22\U0001F600").repeated(1 << 17) << 100;
        QTest::newRow("shorter than the cut") << QString::fromUtf8("Caf\u00e9") << 1000;
        QTest::newRow("exactly the cut") << QString(50, QLatin1Char('x')) << 50;
    }
    void aShownValueIsReadOnlyAsFarAsShown()
    {
        QFETCH(QString, value);
        QFETCH(int, maxChars);
        db().exec("update BusinessCard set Memo=@v where Card_ID=3", {{"v", value}});
        w().Tbn_Refresh->click();
        QVERIFY(list().locateCard(scalar("select Ids from BusinessCard where Card_ID=3")));
        const DataSet& ds = *list().Ads_BCardList;
        const QString start = ds.valueStartAt(ds.row(), ds.fieldIndex("Memo"), maxChars).toString();
        if (value.size() <= maxChars) {
            QCOMPARE(start, value);
            return;
        }
        // More than the cut, so that a cut is seen; little more, and no character split.
        QVERIFY2(start.size() > maxChars, qPrintable(QString::number(start.size())));
        QVERIFY2(start.size() <= 4 * (maxChars + 2), qPrintable(QString::number(start.size())));
        QVERIFY(value.startsWith(start));
        QVERIFY(!start.back().isHighSurrogate());
        // A byte sequence broken off in the middle would decode to the replacement character.
        QVERIFY(!start.contains(QChar::ReplacementCharacter));
        QCOMPARE(ds.text("Memo"), value);
    }

    void aCellIsDrawnWithWhatItsWidthHolds()
    {
        // The texts the style is asked to draw in the cells.
        class RecordingStyle : public QProxyStyle {
        public:
            void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const override
            {
                if (element == CE_ItemViewItem)
                    if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                        texts.append({item->text, item->rect.width()});
                QProxyStyle::drawControl(element, option, painter, widget);
            }
            // Mutable because drawControl() is const in QStyle but has to record what it was
            // given.
            mutable QList<std::pair<QString, int>> texts;
        };
        const QString value = "Big " + QString(1 << 20, QLatin1Char('m'));
        // Two columns get the long text, so that the picture is likely to include at least one of
        // them; the check at the end needs one drawn.
        db().exec("update BusinessCard set CompanyADD0=@v, LastName=@v where Card_ID=3", {{"v", value}});
        w().Tbn_Refresh->click();
        QVERIFY(list().locateCard(scalar("select Ids from BusinessCard where Card_ID=3")));
        QTableView* grid = list().Grid_BCList;
        auto* style = new RecordingStyle;
        // setStyle() does not take ownership, so the grid is made the parent. That also keeps the
        // recorded texts readable after the style is taken off again.
        style->setParent(grid);
        grid->setStyle(style);
        // Paints the grid into a picture at once, which calls the style for the cells without
        // waiting for a paint event.
        grid->grab();
        int long_ = 0;
        for (const auto& [text, width] : style->texts) {
            if (!text.startsWith("Big "))
                continue;
            ++long_;
            // No letter is narrower than a pixel: a text longer than the cell is wide cannot show.
            QVERIFY2(text.size() <= width + 3, qPrintable(QString("%1 > %2").arg(text.size()).arg(width)));
        }
        grid->setStyle(nullptr);
        // Without a long text among those drawn the loop would have checked nothing, so the test
        // must not pass in that case. The message gives the counts and the grid's size to help
        // find out why.
        QVERIFY2(long_ >= 1, qPrintable(QString("%1 of %2, %3x%4").arg(long_).arg(style->texts.size()).arg(grid->width()).arg(grid->height())));
    }

    void priorNextAndRefreshKeepTheCard()
    {
        w().Tbn_Next->click();
        w().Tbn_Next->click();
        w().Tbn_Next->click(); // at the end nothing happens
        // Starting at record 1, three steps would lead to 4; the list has 3 cards, so the last
        // step must stay put.
        QCOMPARE(list().Ads_BCardList->recNo(), 3);
        w().Tbn_Prior->click();
        const qint64 current = list().currentIds();
        // Sorts before all others, so the current card moves from the second place to the third.
        // Restoring the position instead of the card would land on card 1.
        addCard(0, "Zero");
        w().Tbn_Refresh->click();
        QCOMPARE(listed().first(), QString("0"));
        QCOMPARE(list().currentIds(), current);
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The include after it is
// needed because a class with Q_OBJECT is defined in a .cpp file, so its moc output must be
// compiled in here.
QTEST_MAIN(TestCardListUi)
#include "tst_cardlistui.moc"
