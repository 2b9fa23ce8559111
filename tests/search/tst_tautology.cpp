// The duplicate check window: its texts, the list buttons, and the cards it hands to the card
// list for AND and OR, compared with what the SQL condition lists on a small set of cards whose
// search keys were made as the card editor makes them; cancelling a running check.

#include "cards/SearchKeys.h"
#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "cards/CardList.h"
#include "search/ui/FrmTautology.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <optional>

using namespace vlm;

// Each test starts from the same cards, whose names and telephones contain one another in chosen
// ways, and from an open window. A test picks the fields and the AND or OR link, then clicks
// BitBtn5, which runs the check behind a progress dialog and leaves oKflag, pubWhere and
// pubSqlWhere on the window. listedWhere() turns either condition into card numbers, and dupIds()
// reads the DupIds table to see whether a check changed it.
class TestTautology : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    std::optional<TFrm_Tautology> m_w;

    Database& db() { return m_app->db(); }
    TFrm_Tautology& w() { return *m_w; }
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }

    // Saved as the card editor saves: the search keys are computed from the fields.
    void addEditedCard(int cardId, const QString& first, const QString& last, const QString& tel,
                       const QString& nick = QString())
    {
        DataSet card(db());
        // The condition is never true, so the data set opens with the table's columns and no rows,
        // ready for append().
        card.setSql("select * from BusinessCard where 1=2");
        card.open();
        card.append();
        card.setValue("Card_ID", cardId);
        card.setValue("Firstname", first);
        card.setValue("LastName", last);
        card.setValue("NickName", nick);
        card.setValue("Tel0", tel);
        card.setValue("Pid", kRootItemId);
        // Has to come after the fields are set and before post(): earlier, the keys would be made
        // from missing values, and later they would not be saved with the card.
        fillSearchKeys(card);
        card.post();
    }
    // Saved by an import: no search keys.
    void addImportedCard(int cardId, const QString& first, const QString& msn)
    {
        db().exec("insert into BusinessCard (Card_ID, Firstname, Msn) values (@c, @f, @m)",
                  {{"c", cardId}, {"f", first}, {"m", msn}});
    }

    QList<int> listedWhere(const QString& condition)
    {
        // The condition is put in as text with nothing bound, so it must be complete in itself. It
        // may refer to the card through the alias a that selectAll() gives.
        Statement st(db(), CardList::selectAll() + " where " + condition);
        QList<int> out;
        while (st.step())
            out << st.value(1).toInt(); // a.Card_ID follows a.Ids
        std::sort(out.begin(), out.end());
        return out;
    }
    void chooseFields(const QStringList& entries)
    {
        // The window opens with Name in the condition, so the list is emptied first; otherwise
        // Name would be part of each choice. The old selection in Lb_Provide goes too, as
        // Btn_AddOne adds whatever is selected.
        w().Btn_DelAll->click();
        w().Lb_Provide->clearSelection();
        // The exact match keeps "Name" from also finding "Company Name". The entry must exist,
        // because first() is taken without a check.
        for (const QString& e : entries)
            w().Lb_Provide->findItems(e, Qt::MatchExactly).first()->setSelected(true);
        w().Btn_AddOne->click();
    }
    QStringList dupIds()
    {
        // The fixed order lets two readings be compared directly as lists.
        Statement st(db(), "select Ids from DupIds order by Ids");
        QStringList out;
        while (st.step())
            out << st.value(0).toString();
        return out;
    }

private slots:
    void init()
    {
        m_app.emplace();
        // Cards 1 and 2 differ in the name by a blank against a hyphen, which the search keys must
        // level out, and their telephones have nothing in common.
        addEditedCard(1, "Mary Ann", "Lee", "555 0100", "May");
        addEditedCard(2, "Mary-Ann", "Lee", "888 9999", "May");
        addEditedCard(3, "Ann", "Cho", "555-0100-1234"); // holds card 1's telephone key
        addEditedCard(4, "Bob", "Stone", "111 2222");     // no double at all
        // Name one way, telephone the other way.
        addEditedCard(8, "Sam", "Poe", "1234 5678");
        // "Poe" is within "Poet", so card 9 holds card 8 by name, but "1234" is within "1234
        // 5678", so card 8 holds card 9 by telephone. OR lists both, AND neither.
        addEditedCard(9, "Sam", "Poet", "1234");
        // Card 11 holds card 10 in both name and telephone.
        addEditedCard(10, "Kim", "Ray", "4444");
        addEditedCard(11, "Kim", "Rays", "44445");
        addImportedCard(5, "Zed", "zed@msn");
        addImportedCard(6, "Zed", "zed@msn");
        m_w.emplace();
        w().progressDelayMs = 0; // every check goes through the progress dialog
        w().show();
    }
    void cleanup()
    {
        // The window is released before the fixture that holds its database.
        m_w.reset();
        m_app.reset();
    }

    void windowStartsWithNameAndOr()
    {
        QCOMPARE(w().windowTitle(), QString("Check Repetition Records"));
        QStringList provided;
        for (int i = 0; i < w().Lb_Provide->count(); ++i)
            provided << w().Lb_Provide->item(i)->text();
        QCOMPARE(provided, (QStringList{"Name", "Company Name", "Company Address", "Tel", "Fax", "Email", "MSN",
                                        "ICQ", "AIM"}));
        QCOMPARE(w().conditionEntries(), QStringList{"Name"});
        QCOMPARE(w().RG_Link->title(), QString("Fields Linker"));
        QCOMPARE(w().RG_LinkAnd->text(), QString("AND"));
        QCOMPARE(w().RG_LinkOr->text(), QString("OR"));
        // OR is the starting link, and tests that never touch the radio buttons, such as
        // nameOrTelCondition, rely on it.
        QVERIFY(w().RG_LinkOr->isChecked());
        QCOMPARE(w().BitBtn5->text(), QString("OK"));
        QCOMPARE(w().BitBtn6->text(), QString("Close"));
        QStringList captions;
        for (QLabel* l : w().findChildren<QLabel*>())
            if (l->buddy())
                captions << l->text();
        // Sorted, so the check doesn't depend on the order in which the labels were created.
        captions.sort();
        QCOMPARE(captions, (QStringList{"Condition Field", "Provided Field"}));
    }

    void listButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("providedRows");
        QTest::addColumn<QList<int>>("conditionRows");
        QTest::addColumn<bool>("startWithAll");
        QTest::addColumn<QStringList>("result");
        const QStringList all{"Name", "Company Name", "Company Address", "Tel", "Fax", "Email", "MSN", "ICQ", "AIM"};
        // Row 5 is selected before row 3, yet Tel (3) comes before Email (5): entries are added in
        // list order, not in the order they were selected. Name is there from the start.
        QTest::newRow("add selected, top to bottom")
            << "Btn_AddOne" << QList<int>{5, 3} << QList<int>{} << false << QStringList{"Name", "Tel", "Email"};
        QTest::newRow("add one already there") << "Btn_AddOne" << QList<int>{0} << QList<int>{} << false
                                               << QStringList{"Name"};
        QTest::newRow("add all") << "Btn_AddAll" << QList<int>{} << QList<int>{} << false << all;
        QTest::newRow("add all replaces") << "Btn_AddAll" << QList<int>{} << QList<int>{} << true << all;
        // Two adjacent rows, because taking out row 1 moves row 2 up to its place: a removal that
        // walked down the list by number would miss Company Address.
        QTest::newRow("remove two neighbours")
            << "Btn_DelOne" << QList<int>{} << QList<int>{1, 2} << true
            << QStringList{"Name", "Tel", "Fax", "Email", "MSN", "ICQ", "AIM"};
        QTest::newRow("remove all") << "Btn_DelAll" << QList<int>{} << QList<int>{} << true << QStringList{};
    }
    void listButtons()
    {
        QFETCH(QString, button);
        QFETCH(QList<int>, providedRows);
        QFETCH(QList<int>, conditionRows);
        QFETCH(bool, startWithAll);
        QFETCH(QStringList, result);
        // Done before any row is selected, since conditionRows count within the full list of nine;
        // at the start it holds just Name.
        if (startWithAll)
            w().Btn_AddAll->click();
        for (int r : providedRows)
            w().Lb_Provide->item(r)->setSelected(true);
        for (int r : conditionRows)
            w().Lb_Condition->item(r)->setSelected(true);
        w().findChild<QToolButton*>(button)->click();
        QCOMPARE(w().conditionEntries(), result);
    }

    // A double-click on an entry moves it across as its arrow button does.
    void doubleClickMovesTheEntry_data()
    {
        QTest::addColumn<QString>("list"); // "provided" or "condition"
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("a provided field") << "provided" << "Tel" << QStringList{"Name", "Tel"};
        QTest::newRow("one already in the condition") << "provided" << "Name" << QStringList{"Name"};
        QTest::newRow("a condition field") << "condition" << "Name" << QStringList{};
    }
    void doubleClickMovesTheEntry()
    {
        QFETCH(QString, list);
        QFETCH(QString, entry);
        QFETCH(QStringList, result);
        w().show();
        QListWidget* from = list == "provided" ? w().Lb_Provide : w().Lb_Condition;
        QListWidgetItem* item = from->findItems(entry, Qt::MatchExactly).first();
        // An entry outside the visible part has its rectangle outside the viewport, and a click
        // there would miss it.
        from->scrollToItem(item);
        const QPoint at = from->visualItemRect(item).center();
        // The mouse events go to the viewport, the child widget in which an item view receives
        // them. The single click first selects the entry, as a user's would.
        QTest::mouseClick(from->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(from->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(w().conditionEntries(), result);
    }

    void noConditionStaysOpen()
    {
        w().Btn_DelAll->click();
        w().BitBtn5->click();
        QCOMPARE(prompts().texts(), QStringList{"No Condition!"});
        QCOMPARE(prompts().shown.first().caption, QString("Information"));
        QVERIFY(w().isVisible());
        QVERIFY(!w().oKflag);
        QVERIFY(w().pubWhere.isEmpty());
    }

    void okListsTheCardsWithADouble_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("useAnd");
        QTest::addColumn<QList<int>>("cards");
        QTest::newRow("Mary Ann and Mary-Ann by name") << QStringList{"Name"} << false
                                                       << QList<int>{1, 2, 8, 9, 10, 11};
        // Without the separators, card 1's 5550100 is within card 3's number, card 9's 1234 within
        // card 8's and card 10's 4444 within card 11's. Both the holding and the held card are
        // listed.
        QTest::newRow("contained telephone keys") << QStringList{"Tel"} << false << QList<int>{1, 3, 8, 9, 10, 11};
        QTest::newRow("name or tel") << QStringList{"Name", "Tel"} << false << QList<int>{1, 2, 3, 8, 9, 10, 11};
        // Cards 8 and 9 agree in both fields but in opposite directions, so they drop out. Cards 1
        // and 2 share just the name, cards 1 and 3 just the telephone. Card 11 holds card 10 in
        // both.
        QTest::newRow("name and tel: the same way in both") << QStringList{"Name", "Tel"} << true
                                                            << QList<int>{10, 11};
        QTest::newRow("cards without keys only through MSN") << QStringList{"MSN"} << false << QList<int>{5, 6};
        QTest::newRow("name or MSN") << QStringList{"Name", "MSN"} << false << QList<int>{1, 2, 5, 6, 8, 9, 10, 11};
        // No card has a fax, and empty values must not count as equal. The check still ends as a
        // normal result, with the window closed and an empty list.
        QTest::newRow("nothing agrees") << QStringList{"Fax"} << false << QList<int>{};
    }
    void okListsTheCardsWithADouble()
    {
        QFETCH(QStringList, fields);
        QFETCH(bool, useAnd);
        QFETCH(QList<int>, cards);
        chooseFields(fields);
        (useAnd ? w().RG_LinkAnd : w().RG_LinkOr)->setChecked(true);
        w().BitBtn5->click();
        QVERIFY(w().oKflag);
        QVERIFY(!w().isVisible());
        QCOMPARE(listedWhere(w().pubWhere), cards);
        // The card-by-card SQL condition lists the same cards.
        QCOMPARE(listedWhere(w().pubSqlWhere), cards);
        QVERIFY(prompts().shown.isEmpty());
    }

    void nameOrTelCondition()
    {
        chooseFields({"Name", "Tel"});
        w().BitBtn5->click();
        // The first Exists looks for another card that holds this one's key, the second for one
        // whose key this card holds. The trim tests leave out blank keys, which would be found in
        // any text, and IDs<>A.IDs keeps a card from matching itself. The text is compared
        // exactly, down to the double blanks around Or.
        QCOMPARE(w().pubSqlWhere,
                 QString("Exists(Select 1 From BusinessCard Where ((instr(Tname,A.Tname)>0 and trim(A.Tname,char(32,9,10,13))<>'') or "
                         "(instr(TTel,A.TTel)>0 and trim(A.TTel,char(32,9,10,13))<>'')) And IDs<>A.IDs)  Or  Exists(Select 1 From BusinessCard Where "
                         "((instr(A.Tname,Tname)>0 and trim(Tname,char(32,9,10,13))<>'') or (instr(A.TTel,TTel)>0 and trim(TTel,char(32,9,10,13))<>'')) And IDs<>A.IDs)"));
    }

    void cancellingTheProgressChangesNothing()
    {
        chooseFields({"Tel"});
        w().BitBtn5->click();
        QVERIFY(w().oKflag);
        const QStringList before = dupIds();
        // The finished telephone check left cards 1, 3, 8, 9, 10 and 11, so there is something for
        // the cancelled one to overwrite.
        QCOMPARE(before.size(), 6);

        w().show();
        chooseFields({"Name"});
        bool cancelled = false;
        // Queued before the click, because the click doesn't return until the check ends; the
        // timer fires while the check lets events through. A QVERIFY inside the lambda leaves just
        // the lambda, so cancelled is what tells the test that the dialog was really found.
        QTimer::singleShot(0, this, [&] {
            if (auto* progress = w().findChild<QProgressDialog*>()) {
                QVERIFY(progress->isVisible());
                progress->cancel();
                cancelled = true;
            }
        });
        w().BitBtn5->click();
        QVERIFY(cancelled);
        QVERIFY(!w().oKflag);
        // The earlier check's condition must not linger either: after a cancel there is nothing to
        // hand over, although DupIds still has the old rows.
        QVERIFY(w().pubWhere.isEmpty());
        QVERIFY(w().isVisible());
        QCOMPARE(dupIds(), before);
        // The dialog has to be gone as an object, not merely hidden, or it would be found again
        // among the window's children.
        QVERIFY(!w().findChild<QProgressDialog*>());
    }

    void closeHandsNothingAndKeepsTheChoice()
    {
        chooseFields({"Tel", "Email"});
        w().RG_LinkAnd->setChecked(true);
        w().BitBtn6->click();
        QVERIFY(!w().isVisible());
        QVERIFY(!w().oKflag);
        QVERIFY(w().pubWhere.isEmpty());
        w().show();
        // Both the fields and the link survive closing and reopening, though no check was run with
        // them.
        QCOMPARE(w().conditionEntries(), (QStringList{"Tel", "Email"}));
        QVERIFY(w().RG_LinkAnd->isChecked());
        // The title bar's close button leaves without a result too.
        w().close();
        QVERIFY(!w().isVisible());
        QVERIFY(!w().oKflag);
    }
};

// Supplies main() with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTautology)
#include "tst_tautology.moc"
