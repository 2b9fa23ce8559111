// The advanced search window driven as a user would: fields filled by object name, the buttons
// clicked, and the condition it hands over run through the card list query, so that what is
// checked is the cards found, not the text of the condition.

#include "foundation/DMVLMA.h"
#include "foundation/Database.h"
#include "cards/CardList.h"
#include "search/Find.h"
#include "search/ui/FrmFind.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractItemView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>

using namespace vlm;

namespace {

// The sixteen text fields; the category is chosen apart.
const QStringList kTextFields{"Edt_CardID", "Edt_PName", "Edt_CName", "Edt_Address", "Edt_Title", "Edt_Memo",
                              "Edt_Tel", "Edt_Fax", "Edt_Mobile", "Edt_Email", "Edt_WebSite", "Edt_Msn",
                              "Edt_Aim", "Edt_ICQ", "Edt_Level", "Edt_InfoFrom"};

} // namespace

// Qt Test runs the private slots, and a slot whose name ends in _data supplies the rows for its
// namesake. For each test or row, init builds a new database, a fixed set of cards and an open
// window, and cleanup drops them again, so no test sees what another left. The helpers reach
// controls by object name. Clicking Btn_Search leaves OKflag and PubWhere on the window, and
// listed() then runs PubWhere against the same database to turn it into card numbers, which the
// tests compare.
class TestFind : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    // Declared after m_app, so that even without cleanup the window would be destroyed before the
    // fixture.
    std::optional<TFrm_Find> m_w;
    int m_work = 0; // a category with cards
    int m_sub = 0;  // a category under m_work

    Database& db() { return m_app->db(); }
    TFrm_Find& w() { return *m_w; }
    test::ScriptedPrompts& prompts() { return *m_app->services.prompts; }

    // The keys of fields go into the SQL text as column names and again as parameter names, so
    // they must be real columns of BusinessCard; the values are bound. With {"NickName", "Bill"}
    // the column list ends in RecState,NickName and the values in @RecState,@NickName. A column
    // left out isn't mentioned in the insert.
    void addCard(int cardId, int pid, const QVariantMap& fields, int recState = 0)
    {
        QStringList cols{"Card_ID", "Pid", "RecState"};
        QStringList vals{"@Card_ID", "@Pid", "@RecState"};
        QVariantMap params{{"Card_ID", cardId}, {"Pid", pid}, {"RecState", recState}};
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            cols << it.key();
            vals << "@" + it.key();
            params.insert(it.key(), it.value());
        }
        db().exec(QString("insert into BusinessCard (%1) values (%2)").arg(cols.join(','), vals.join(',')), params);
    }
    // Returns the new category's id, read straight after the insert because a later insert would
    // change it. The parent has to exist first, since its id is what goes into pid.
    int addCategory(int pid, const QString& caption)
    {
        db().exec("insert into CardType (pid, caption, NoteType, Memo) values (@p, @c, 0, '')",
                  {{"p", pid}, {"c", caption}});
        return int(db().lastInsertId());
    }
    // Data rows name categories by word because the _data functions run before init, when m_work
    // and m_sub have no ids yet. A name other than work, sub or trash gives the root.
    int categoryId(const QString& name)
    {
        if (name == "work")
            return m_work;
        if (name == "sub")
            return m_sub;
        return name == "trash" ? kTrashBoxId : kRootItemId;
    }

    // A missing control ends the whole run through qFatal. QVERIFY would not do here: on failure
    // it returns without a value, and this helper has to return a widget.
    QWidget* field(const QString& name)
    {
        auto* control = w().findChild<QWidget*>(name);
        if (!control)
            qFatal("no control %s", qPrintable(name));
        return control;
    }
    // Handles line edits and combo boxes; the name must belong to one of these. For a combo box
    // the current text is what is typed in it, whether or not it is in the list.
    QString fieldText(const QString& name)
    {
        QWidget* control = field(name);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit->text();
        return qobject_cast<QComboBox*>(control)->currentText();
    }
    // setEditText types into the combo box without picking an entry, so a list field can hold part
    // of a name, such as "high" for both "High" and "Very High".
    void setFieldText(const QString& name, const QString& text)
    {
        QWidget* control = field(name);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(text);
        else
            qobject_cast<QComboBox*>(control)->setEditText(text);
    }
    // "Edt_PName=li" entries
    void fill(const QStringList& entries)
    {
        for (const QString& e : entries) {
            // Splits at the first equals sign, so a value may contain more of them. In
            // "Edt_PName=li" the sign is at 9, giving the name from the first nine characters and
            // the value from position 10 on. Blanks in the value are kept.
            const qsizetype eq = e.indexOf('=');
            setFieldText(e.left(eq), e.mid(eq + 1));
        }
    }

    // The card numbers the card list shows for the query, in ascending order.
    QList<int> listed(const CardQuery& q)
    {
        // The values travel apart from the SQL text, so they must be bound before the first step.
        // A card returned twice by the query would also appear twice here and fail the comparison.
        Statement st(db(), q.sql());
        st.bindAll(q.params);
        QList<int> out;
        while (st.step())
            out << st.value(1).toInt(); // a.Card_ID follows a.Ids
        std::sort(out.begin(), out.end());
        return out;
    }

private slots:
    // The order matters: db() needs m_app, the cards need the category ids, and the window reads
    // the categories when it is shown, so it comes last.
    void init()
    {
        m_app.emplace();
        m_work = addCategory(kRootItemId, "Work");
        m_sub = addCategory(m_work, "Projects");
        // Several values here are near misses of card 2's: "555-0100" has a character between the
        // digit groups and "5550100" has none, which is what the underscore row tells apart.
        addCard(1, m_work,
                {{"NickName", "Li"}, {"Firstname", "Ann"}, {"LastName", "Smith"}, {"CompanyName0", "Acme"},
                 {"Tel0", "555-0100"}, {"Memo", "50% off"}, {"Msn", "msn-one"}, {"InfoFrom", "Trade Fair"},
                 {"TitleID", "Manager"}, {"ImportanceLevel", "High"}});
        // Uses the second column of each pair (CompanyName1, Tel1, Email1, Fax1, CompanyADD1),
        // while cards 1 and 10 use the first. A search that looked in one column of a pair would
        // lose a card.
        addCard(2, m_sub,
                {{"Firstname", "Lisa"}, {"LastName", "O'Neil"}, {"CompanyName1", "ACME Corp"}, {"Tel1", "5550100"},
                 {"Memo", "5 kg off"}, {"ICQ", "1234"}, {"AIM", "aim-two"}, {"InfoFrom", "Fairground"},
                 {"TitleID", "Sales Manager"}, {"ImportanceLevel", "Very High"}, {"Email1", "lisa@acme.com"},
                 {"Fax1", "787"}, {"CompanyADD1", "Main Street"}, {"MobileNo", "0170"}, {"Website", "acme.com"}});
        // "off 5" has the pieces of the pattern 5%off in the wrong order, so the wildcard row must
        // leave this card out.
        addCard(10, m_work,
                {{"LastName", "Broad"}, {"Memo", "off 5"}, {"Email0", "b@x.org"}, {"Fax0", "888"},
                 {"CompanyADD0", "High Road"}});
        // "Bill" has the letters of "li" but not in that order, so name searches for it must pass
        // this card by. Its number contains a 1, for the card number row.
        addCard(21, kRootItemId, {{"NickName", "Bill"}});
        addCard(3, kRootItemId, {}); // every searched column null
        // A card in the trash box whose last name contains "li": it shows that a search without a
        // category reaches the trash box too.
        addCard(35, kTrashBoxId, {{"LastName", "Klimt"}}, -1);
        m_w.emplace();
        w().show();
    }
    void cleanup()
    {
        // The reverse of init: the window goes while the fixture it was opened on still exists.
        m_w.reset();
        m_app.reset();
    }

    void windowShowsTheFieldsWithTheirLabels_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("label");
        // Each with an access key of its own where its letters allow one.
        const QStringList labels{"Card &ID", "&Name", "Compan&y Name", "&Address", "P&osition", "&Memo", "&Tel",
                                 "Fa&x", "Mo&bile", "&Email", "&Website", "MSN", "AIM", "IC&Q", "Importance &Level",
                                 "In&fo From"};
        // Names and labels are paired by position, so a field added to kTextFields needs its label
        // at the same place in labels.
        for (int i = 0; i < kTextFields.size(); ++i)
            QTest::newRow(qPrintable(kTextFields[i])) << kTextFields[i] << labels[i];
        QTest::newRow("Edt_CardType") << "Edt_CardType" << "Car&d Type";
    }
    void windowShowsTheFieldsWithTheirLabels()
    {
        QFETCH(QString, control);
        QFETCH(QString, label);
        QCOMPARE(w().windowTitle(), QString("Search..."));
        QWidget* target = field(control);
        QVERIFY(target->isVisible());
        QList<QLabel*> labelsFor;
        // A label is matched to its field through its buddy, which is also what lets the label's
        // access key move the focus there. Text alone would not show that the link exists.
        for (QLabel* l : w().findChildren<QLabel*>())
            if (l->buddy() == target)
                labelsFor << l;
        // Checked before first() is called, which must not be used on an empty list. Two labels
        // pointing at the same field fail here as well.
        QCOMPARE(labelsFor.size(), 1);
        QCOMPARE(labelsFor.first()->text(), label);
    }

    void buttonsAndHiddenControls()
    {
        const QList<QPair<QString, QString>> buttons{{"BitBtn1", "&ReSet"},
                                                     {"Btn_PreSearch", "&Pre-Search"},
                                                     {"Btn_Search", "&Search"},
                                                     {"Btn_Close", "&Close"}};
        for (const auto& [name, text] : buttons)
            QCOMPARE(w().findChild<QPushButton*>(name)->text(), text);
        QCOMPARE(w().BitBtn1->toolTip(), QString("Clear all Value(Alt-R)"));
        // The first status panel shows the hint of the button under the mouse.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // sendEvent delivers the event before it returns, so the panel can be read on the next
        // line without a real mouse or a wait.
        QCoreApplication::sendEvent(w().Btn_Close, &enter);
        QCOMPARE(w().statusPanelText(0), QString("Close the Window(Alt-C)"));
        // These controls must still exist, since field() ends the run when it finds none; they
        // just may not be visible.
        for (const char* hidden : {"DT_Birthday", "DT_MDate", "Edt_Birthday", "Edt_MDate", "Btn_BirDate", "Btn_ModDate"})
            QVERIFY2(!field(hidden)->isVisible(), hidden);
        // The lists offer the names of their lookup tables, and what is typed stays.
        QCOMPARE(w().Edt_Title->itemText(0), QString("Chairman"));
        QCOMPARE(w().Edt_Level->count(), 4);
    }

    void searchFindsTheCardsWhereEveryFilledFieldHolds_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QList<int>>("cards");
        const QList<int> all{1, 2, 3, 10, 21, 35};
        QTest::newRow("nothing filled: every card, trash box too") << QStringList{} << "" << all;
        // The number is searched as a piece of text: 1, 10 and 21 contain the digit 1, while 2, 3
        // and 35 do not.
        QTest::newRow("card number as text") << QStringList{"Edt_CardID=1"} << "" << QList<int>{1, 10, 21};
        // One hit per column: "Li" is card 1's nickname, "Lisa" card 2's first name and "Klimt"
        // card 35's last name.
        QTest::newRow("name in nick, first or last name, any case")
            << QStringList{"Edt_PName=LI"} << "" << QList<int>{1, 2, 35};
        QTest::newRow("name within a category") << QStringList{"Edt_PName=li"} << "work" << QList<int>{1};
        // Card 2 is in Projects, below Work, and must not be listed: choosing a category doesn't
        // take in its sub-categories.
        QTest::newRow("category alone: cards directly in it") << QStringList{} << "work" << QList<int>{1, 10};
        QTest::newRow("sub-category") << QStringList{} << "sub" << QList<int>{2};
        QTest::newRow("trash box category") << QStringList{} << "trash" << QList<int>{35};
        // Cards 3 and 21 lie directly in the root, yet all six are expected: the root counts as no
        // choice, unlike other categories, which compare the card's own category.
        QTest::newRow("root category restricts nothing") << QStringList{} << "root" << all;
        QTest::newRow("root category with a name") << QStringList{"Edt_PName=li"} << "root" << QList<int>{1, 2, 35};
        QTest::newRow("quote") << QStringList{"Edt_PName=O'Neil"} << "" << QList<int>{2};
        // The wildcard spans "0% " in "50% off" and " kg " in "5 kg off". The pattern is also
        // matched anywhere within the text, as the other rows show.
        QTest::newRow("percent is a wildcard") << QStringList{"Edt_Memo=5%off"} << "" << QList<int>{1, 2};
        QTest::newRow("underscore is one character") << QStringList{"Edt_Tel=555_0100"} << "" << QList<int>{1};
        // "li" alone gives 1, 2 and 35; "kg" is in card 2's memo alone, so joining the two leaves
        // card 2.
        QTest::newRow("two fields must both hold")
            << QStringList{"Edt_PName=li", "Edt_Memo=kg"} << "" << QList<int>{2};
        QTest::newRow("company in either name") << QStringList{"Edt_CName=acme"} << "" << QList<int>{1, 2};
        QTest::newRow("address in either line") << QStringList{"Edt_Address=a"} << "" << QList<int>{2, 10};
        QTest::newRow("position") << QStringList{"Edt_Title=manager"} << "" << QList<int>{1, 2};
        QTest::newRow("tel in either number") << QStringList{"Edt_Tel=0100"} << "" << QList<int>{1, 2};
        QTest::newRow("fax in either number") << QStringList{"Edt_Fax=8"} << "" << QList<int>{2, 10};
        QTest::newRow("mobile") << QStringList{"Edt_Mobile=017"} << "" << QList<int>{2};
        QTest::newRow("email in either address") << QStringList{"Edt_Email=@"} << "" << QList<int>{2, 10};
        QTest::newRow("website") << QStringList{"Edt_WebSite=acme"} << "" << QList<int>{2};
        QTest::newRow("msn") << QStringList{"Edt_Msn=msn"} << "" << QList<int>{1};
        QTest::newRow("aim") << QStringList{"Edt_Aim=aim"} << "" << QList<int>{2};
        QTest::newRow("icq") << QStringList{"Edt_ICQ=23"} << "" << QList<int>{2};
        QTest::newRow("importance level") << QStringList{"Edt_Level=high"} << "" << QList<int>{1, 2};
        QTest::newRow("info from") << QStringList{"Edt_InfoFrom=fair"} << "" << QList<int>{1, 2};
        QTest::newRow("nothing matches") << QStringList{"Edt_PName=zzz"} << "" << QList<int>{};
    }
    void searchFindsTheCardsWhereEveryFilledFieldHolds()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, category);
        QFETCH(QList<int>, cards);
        fill(fields);
        // An empty category leaves the picker as it opened, which must restrict nothing; the root
        // rows make that choice explicitly.
        if (!category.isEmpty())
            QVERIFY(w().Edt_CardType->selectCategory(categoryId(category)));
        w().Btn_Search->click();
        QVERIFY(w().OKflag);
        QVERIFY(!w().isVisible());
        QCOMPARE(listed(w().PubWhere), cards);
        // Nothing restricting gives no condition at all, so the caller lists every card.
        QCOMPARE(w().PubWhere.condition.isEmpty(), cards.size() == 6);
        // Btn_Search stays silent even when nothing is filled or nothing matches, both of which
        // are among the rows. Btn_PreSearch is the one that reports.
        QVERIFY(prompts().shown.isEmpty());
    }

    void typedValuesStayOutOfTheConditionText()
    {
        setFieldText("Edt_PName", "O'Neil");
        setFieldText("Edt_Memo", "x'); delete from BusinessCard; --");
        w().Btn_Search->click();
        // No quote at all may appear, not even around a value: what is typed must be in the
        // query's parameters, not in its text.
        QVERIFY(!w().PubWhere.condition.contains('\''));
        QVERIFY(!w().PubWhere.condition.contains("O'Neil"));
        QCOMPARE(listed(w().PubWhere), QList<int>{});
        // This count means something because listed() has just run the condition: the typed
        // "delete" was compared as memo text and all six cards are still there.
        QCOMPARE(db().scalar("select count(*) from BusinessCard").toInt(), 6);
    }

    void blanksAreTrimmedExceptInInfoFrom_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<int>>("cards");
        QTest::newRow("name") << "Edt_PName" << "  Li\t" << "Li" << QList<int>{1, 2, 35};
        QTest::newRow("card number") << "Edt_CardID" << " 21 " << "21" << QList<int>{21};
        QTest::newRow("list field") << "Edt_Level" << " high " << "high" << QList<int>{1, 2};
        // A leading blank stays and must match: "Trade Fair" has one before "Fair",
        // "Fairground" has none.
        QTest::newRow("info from as typed") << "Edt_InfoFrom" << " Fair" << " Fair" << QList<int>{1};
    }
    void blanksAreTrimmedExceptInInfoFrom()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(QList<int>, cards);
        setFieldText(control, typed);
        w().Btn_Search->click();
        // Trimming shows in the control itself, not just in the query: after the search the field
        // holds the shortened text.
        QCOMPARE(fieldText(control), after);
        QCOMPARE(listed(w().PubWhere), cards);
    }

    void preSearchCountsAndStaysOpen_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("panel");
        // With no restriction two messages come in this order, first the warning and then the
        // count. The count includes the card in the trash box.
        QTest::newRow("nothing filled") << QStringList{}
                                        << QStringList{"No Restriction Value,All Record will be Found!",
                                                       "6 Records have been Found!"}
                                        << "6 Records was found!";
        QTest::newRow("found") << QStringList{"Edt_PName=li"} << QStringList{"3 Records have been Found!"}
                               << "3 Records was found!";
        // With no hits the panel stays empty instead of showing a zero count.
        QTest::newRow("nothing found") << QStringList{"Edt_PName=zzz"} << QStringList{"Nothing has been Found!"}
                                       << "";
    }
    void preSearchCountsAndStaysOpen()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, messages);
        QFETCH(QString, panel);
        fill(fields);
        w().Btn_PreSearch->click();
        // Compares the whole sequence, so an extra message or a changed order fails too.
        QCOMPARE(prompts().texts(), messages);
        for (const auto& m : prompts().shown) {
            QCOMPARE(m.caption, QString("Information"));
            QCOMPARE(m.kind, MsgKind::Ok);
        }
        // Panel 1 holds the count; panel 0 is the one used for button hints.
        QCOMPARE(w().statusPanelText(1), panel);
        QVERIFY(w().isVisible());
        QVERIFY(!w().OKflag);
    }

    void valuesAreKeptBetweenOpeningsUntilReSet()
    {
        fill({"Edt_PName=li", "Edt_Tel=0100", "Edt_InfoFrom=fair", "Edt_Level=high"});
        QVERIFY(w().Edt_CardType->selectCategory(m_work));
        w().Btn_PreSearch->click();
        w().Btn_Close->click();
        // Closing after a pre-search hands nothing over: the caller's list stays as it was.
        QVERIFY(!w().isVisible());
        QVERIFY(!w().OKflag);
        QVERIFY(w().PubWhere.condition.isEmpty());
        QVERIFY(w().PubWhere.params.isEmpty());

        w().show();
        QCOMPARE(fieldText("Edt_PName"), QString("li"));
        QCOMPARE(fieldText("Edt_InfoFrom"), QString("fair"));
        QCOMPARE(fieldText("Edt_Level"), QString("high"));
        QCOMPARE(w().Edt_CardType->categoryId().toInt(), m_work);
        w().Btn_Search->click();
        QVERIFY(w().OKflag);
        // The name gives 1, 2 and 35, the telephone, source and level each give 1 and 2, and the
        // category gives 1 and 10. Card 1 alone is in all of them, so this fails if the name, or
        // the category, was lost on reopening.
        QCOMPARE(listed(w().PubWhere), QList<int>{1});

        w().show(); // each opening starts without a result
        QVERIFY(!w().OKflag);
        w().BitBtn1->click();
        for (const QString& name : kTextFields)
            QVERIFY2(fieldText(name).isEmpty(), qPrintable(name));
        // BitBtn1 empties the sixteen text fields but leaves the category chosen, so a search
        // after it can still be restricted.
        QCOMPARE(w().Edt_CardType->categoryId().toInt(), m_work);
    }

    // The search offers the card editor's category picker: the whole tree in order with every
    // branch open, nested items reached with the arrow keys, rows tall enough for accents.
    void categoryPickerIsTheWholeTree()
    {
        // Added while the window is open, so the picker doesn't have it until the window is hidden
        // and shown again.
        const int deep = addCategory(m_sub, "Ölwerk");
        w().hide();
        w().show(); // the categories are read at every opening
        TCategoryPicker* picker = w().Edt_CardType;
        QStringList offered;
        for (int i = 0; i < picker->count(); ++i)
            offered << picker->itemText(i);
        const qsizetype work = offered.indexOf("Work");
        QVERIFY(work >= 0);
        // Depth-first order: each category is followed by what lies under it, so the entry added
        // last comes right after its parent Projects.
        QCOMPARE(offered.mid(work, 3), QStringList({"Work", "Projects", "Ölwerk"}));
        QVERIFY(picker->selectCategory(m_work));
        // One key press moves one row in the flattened tree, from Work to Projects and then to the
        // new third level, without opening branches.
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(picker->categoryId().toInt(), m_sub);
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(picker->categoryId().toInt(), deep);
        const QFontMetrics fm(picker->font());
        QVERIFY(picker->height() >= fm.boundingRect(QStringLiteral("Ölwerk")).height());
        picker->showPopup();
        // The row is measured while the popup is open, so that the list view has been laid out.
        const QRect row = picker->view()->visualRect(picker->model()->index(picker->currentIndex(), 0));
        QVERIFY2(row.height() >= fm.height(), qPrintable(QString::number(row.height())));
        picker->hidePopup();
        // An unknown id is refused and also drops the earlier choice: the picker ends with a null
        // category, not with the last one reached by keyboard.
        QVERIFY(!picker->selectCategory(99999));
        QVERIFY(picker->categoryId().isNull());
    }

    void keyboardSearchesAndLeaves()
    {
        // Enter in a field searches; Esc leaves as "&Close" does.
        setFieldText("Edt_PName", "li");
        QTest::keyClick(w().Edt_PName, Qt::Key_Return);
        QVERIFY(w().OKflag);
        QVERIFY(!w().isVisible());
        w().show();
        QTest::keyClick(w().Edt_PName, Qt::Key_Escape);
        QVERIFY(!w().isVisible());
        QVERIFY(!w().OKflag);
        QVERIFY(w().PubWhere.condition.isEmpty());
    }

    void shownModallyReturnsWithTheResult()
    {
        w().hide();
        // exec() doesn't return until the window closes, so the typing and the click are queued
        // beforehand and run inside its event loop. Queued after it, they would never come to
        // close the window.
        QTimer::singleShot(0, this, [this] {
            setFieldText("Edt_CardID", "1");
            w().Btn_Search->click();
        });
        w().exec();
        QVERIFY(w().OKflag);
        QCOMPARE(listed(w().PubWhere), (QList<int>{1, 10, 21}));
        // Still there for the next opening: closing hid the window, it did not release it.
        QCOMPARE(fieldText("Edt_CardID"), QString("1"));
    }

    void conditionOfValuesWithoutWindow()
    {
        // The editor's card query has no alias: the condition names plain columns.
        FindValues v;
        v.name = "li";
        // The name gives 1, 2 and 35 and the category 1 and 10, so card 1 is the single result
        // expected below.
        v.category = FindCategory{m_work, ""};
        const CardQuery q = findQuery(v);
        QCOMPARE(countFound(db(), q), 1);
        // The condition is appended as it is, so it has to bring its own leading blank and
        // "where".
        Statement st(db(), "select Card_ID from BusinessCard" + q.condition);
        st.bindAll(q.params);
        QVERIFY(st.step());
        QCOMPARE(st.value(0).toInt(), 1);
        // A control character such as \x01 counts as a blank here, which QString::trimmed() would
        // leave in place. The blank between a and b stays.
        QCOMPARE(trimBlanks(QString("\t\x01 a b \n")), QString("a b"));
    }
};

QTEST_MAIN(TestFind)
#include "tst_find.moc"
