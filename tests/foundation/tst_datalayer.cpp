// The data layer against a real encrypted database: data sets, parameters, LIKE, errors.

#include "foundation/DataSet.h"
#include "foundation/DataSetModel.h"
#include "foundation/Database.h"
#include "foundation/DatabaseMaker.h"
#include "foundation/LikeFunction.h"
#include "foundation/StoredDateTime.h"
#include "foundation/ui/FieldBinder.h"
#include "support/TestDb.h"
#include "support/TimeZoneScope.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace vlm;
using vlm::test::TestDb;

namespace {
// Pid is fixed at 1, and Ids and Lastdate are left out, so the database fills them in. The values
// go in as bound parameters, so a name such as O'Brien needs no quoting. The keys carry no '@'
// although the SQL text does.
void addCard(Database& db, int cardId, const QString& first, const QString& last, const QVariant& recState = 0)
{
    db.exec(QStringLiteral("INSERT INTO BusinessCard (Card_ID, Firstname, LastName, Pid, RecState) "
                           "VALUES (@id, @f, @l, 1, @r)"),
            {{"id", cardId}, {"f", first}, {"l", last}, {"r", recState}});
}

// Goes through recordCount() and textAt(), so it sees the rows a filter lets through, in the order
// of the query. It reads by index and leaves the current row where it was;
// removeDeletesAndKeepsPosition relies on that when it asks for the current row right after
// calling this.
QStringList column(DataSet& ds, const QString& field)
{
    QStringList out;
    const int col = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.textAt(r, col));
    return out;
}
} // namespace

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// fills a table, and the slot of the same name without the ending then runs once for each row of
// it. The class has no members, so a test takes nothing over from the one before.
class TestDataLayer : public QObject {
    Q_OBJECT
private slots:
    void postEditWritesOnlyTheRowAndRereadsDatabaseColumns();
    void appendPostGetsNewKeyNeverReused();
    void cancelRestoresAndReturns();
    void removeDeletesAndKeepsPosition();
    void locateAndNavigation();
    void clientFilterNarrowsAndSurvivesReopen();
    void eventsComeInOrder();
    void beforePostCanSetDerivedFields();
    void boundParametersKeepQuotesAndWildcards();
    void missingParameterIsAnError();
    void unicodeLike_data();
    void unicodeLike();
    void likeOverNumberColumn();
    void missingTableRaisesEngineText();
    void openFailures_data();
    void openFailures();
    void modelFetchesIncrementally();
    void binderStoresTypedValuesAndNullForEmpty();
    void storedDateTimesRead_data();
    void storedDateTimesRead();
};

// Checks both sides of a post: the database through scalar(), which bypasses the data set, and the
// data set's own copy of the row.
void TestDataLayer::postEditWritesOnlyTheRowAndRereadsDatabaseColumns()
{
    TestDb t;
    addCard(t.db(), 1, "Ann", "Lee");
    addCard(t.db(), 2, "Bob", "Kay");
    // An old edit date, to see the database renew it on update.
    t.db().exec("UPDATE BusinessCard SET Lastdate='2000-01-01 00:00:00'");
    DataSet ds(t.db());
    ds.setSql("select * from BusinessCard order by Card_ID");
    ds.open();
    QCOMPARE(ds.recordCount(), 2);
    // Nothing has moved since open(), so the row under edit is the first one, Card_ID 1.
    ds.edit();
    ds.setValue("LastName", "O'Hara");
    QCOMPARE(ds.state(), DataSet::Edit);
    ds.post();
    QCOMPARE(ds.state(), DataSet::Browse);
    QCOMPARE(t.db().scalar("select LastName from BusinessCard where Card_ID=1").toString(), QString("O'Hara"));
    QCOMPARE(t.db().scalar("select LastName from BusinessCard where Card_ID=2").toString(), QString("Kay"));
    // The test never sets Lastdate in the data set, so a new value here can only come from post()
    // reading the row back after the update.
    QVERIFY(ds.text("Lastdate") != "2000-01-01 00:00:00");
    QVERIFY(!ds.text("Lastdate").isEmpty());
    // The second card still has the date from 2000. An update without a condition on the key would
    // have renewed this one too.
    QCOMPARE(t.db().scalar("select Lastdate from BusinessCard where Card_ID=2").toString(),
             QString("2000-01-01 00:00:00"));
}

// Posts a row, removes it and posts another, then compares the Ids the database gave out.
void TestDataLayer::appendPostGetsNewKeyNeverReused()
{
    TestDb t;
    DataSet ds(t.db());
    ds.setSql("select * from BusinessCard");
    ds.open();
    QVERIFY(ds.isEmpty());
    ds.append();
    ds.setValue("Card_ID", 5);
    ds.setValue("Firstname", "Zoë");
    ds.post();
    // Card_ID was set to 5 by the test, but Ids was not set at all. It is known here only because
    // post() brings the new key back into the current row.
    const qlonglong first = ds.value("Ids").toLongLong();
    QVERIFY(first > 0);
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.text("Firstname"), QString("Zoë"));
    QVERIFY(!ds.text("Lastdate").isEmpty()); // filled by the database, read back
    // Another column the test never set: its default is also there after the post, without a new
    // open().
    QCOMPARE(ds.value("TargetFlag").toInt(), 0);
    ds.remove();
    QVERIFY(ds.isEmpty());
    ds.append();
    ds.setValue("Card_ID", 6);
    ds.post();
    // The table was empty again before this second insert. A plain SQLite rowid would start over
    // at 1 in that case, so a greater key shows that the number of a deleted row is not given out
    // again.
    QVERIFY(ds.value("Ids").toLongLong() > first);
}

// Covers the two kinds of cancel: an edit gets its old values back, and an appended row
// disappears.
void TestDataLayer::cancelRestoresAndReturns()
{
    TestDb t;
    addCard(t.db(), 1, "Ann", "Lee");
    addCard(t.db(), 2, "Bob", "Kay");
    DataSet ds(t.db());
    ds.setSql("select * from BusinessCard order by Card_ID");
    ds.open();
    // Moves off the first row, so that returning to the former position can be told apart from
    // simply going to the start.
    ds.next();
    ds.edit();
    ds.setValue("Firstname", "Robert");
    ds.cancel();
    QCOMPARE(ds.text("Firstname"), QString("Bob"));
    QCOMPARE(t.db().scalar("select Firstname from BusinessCard where Card_ID=2").toString(), QString("Bob"));
    ds.append();
    ds.setValue("Firstname", "Temp");
    ds.cancel();
    QCOMPARE(ds.recordCount(), 2);
    // The appended row is gone and the position is back on Bob, the row that was current before
    // append(). recNo() counts from 1.
    QCOMPARE(ds.recNo(), 2);
    QCOMPARE(t.db().scalar("select count(*) from BusinessCard").toInt(), 2);
}

void TestDataLayer::removeDeletesAndKeepsPosition()
{
    TestDb t;
    for (int i = 1; i <= 3; ++i)
        addCard(t.db(), i, QString("N%1").arg(i), "X");
    DataSet ds(t.db());
    ds.setSql("select * from BusinessCard order by Card_ID");
    ds.open();
    // moveTo() counts from 0 while recNo() counts from 1, so this is the second row, the one with
    // Card_ID 2.
    ds.moveTo(1);
    ds.remove();
    QCOMPARE(column(ds, "Card_ID"), QStringList({"1", "3"}));
    // The index stays at 1 and the following row slides into it, so card 3 is now current.
    QCOMPARE(ds.intValue("Card_ID"), 3);
    ds.remove(); // the last row: the position moves back onto the new last row
    QCOMPARE(ds.intValue("Card_ID"), 1);
    QCOMPARE(t.db().scalar("select count(*) from BusinessCard").toInt(), 1);
}

// The cards are numbered 10, 20 and 30, so a Card_ID cannot be mistaken for a row number.
void TestDataLayer::locateAndNavigation()
{
    TestDb t;
    for (int i = 1; i <= 3; ++i)
        addCard(t.db(), i * 10, QString("N%1").arg(i), "X");
    DataSet ds(t.db());
    ds.setSql("select Ids, Card_ID, Firstname from BusinessCard order by Card_ID");
    ds.open();
    QVERIFY(ds.locate("card_id", 20)); // field names in any letter case
    QCOMPARE(ds.text("Firstname"), QString("N2"));
    QVERIFY(!ds.locate("Card_ID", 99));
    QCOMPARE(ds.recNo(), 2); // a failed locate does not move
    ds.last();
    // Stepping past the end keeps the last row current and only turns eof() on. A loop over the
    // rows therefore has to test eof() and cannot wait for recNo() to pass the count.
    ds.next();
    QVERIFY(ds.eof());
    QCOMPARE(ds.recNo(), 3);
    ds.first();
    // The same rule at the other end: the first row stays current and bof() becomes true.
    ds.prior();
    QVERIFY(ds.bof());
    QCOMPARE(ds.recNo(), 1);
}

void TestDataLayer::clientFilterNarrowsAndSurvivesReopen()
{
    TestDb t;
    addCard(t.db(), 1, "Anna", "A");
    addCard(t.db(), 2, "bert", "B");
    addCard(t.db(), 3, "Arno", "C");
    DataSet ds(t.db());
    ds.setSql("select * from BusinessCard order by Card_ID");
    ds.open();
    // Leaves the position on row 3, so that the recNo() of 1 below has to come from setting the
    // filter.
    ds.last();
    const int col = ds.fieldIndex("Firstname");
    // The filter gets the index of a row in the unfiltered set, hence rawUtf8() and not textAt(),
    // whose rows are the filtered ones. The comparison is on bytes and minds the letter case. The
    // column index is looked up once and captured by value.
    ds.setFilter([col](const DataSet& d, int raw) { return d.rawUtf8(raw, col).startsWith("A"); });
    QCOMPARE(column(ds, "Firstname"), QStringList({"Anna", "Arno"}));
    QCOMPARE(ds.recNo(), 1); // a new filter starts at the first row it lets through
    addCard(t.db(), 4, "Abe", "D");
    // Calling open() on an open set runs the query again. The new card Abe passes the filter,
    // which is still in force, and bert stays hidden.
    ds.open();
    QCOMPARE(column(ds, "Firstname"), QStringList({"Anna", "Arno", "Abe"}));
    ds.clearFilter();
    QCOMPARE(ds.recordCount(), 4);
}

// Records each signal as a word in one list, so that the order between different signals can be
// compared as well as their number.
void TestDataLayer::eventsComeInOrder()
{
    TestDb t;
    addCard(t.db(), 1, "Ann", "Lee");
    addCard(t.db(), 2, "Bob", "Kay");
    DataSet ds(t.db());
    ds.setSql("select * from BusinessCard order by Card_ID");
    QStringList log;
    connect(&ds, &DataSet::afterScroll, [&] { log << "scroll"; });
    connect(&ds, &DataSet::afterInsert, [&] { log << "insert"; });
    connect(&ds, &DataSet::beforePost, [&] { log << "beforepost"; });
    connect(&ds, &DataSet::dataChange, [&] { log << "change"; });
    // The handlers are connected before this call, because opening itself reports a scroll and
    // then a change.
    ds.open();
    QCOMPARE(log, QStringList({"scroll", "change"}));
    log.clear();
    ds.next();
    QCOMPARE(log, QStringList({"scroll", "change"}));
    log.clear();
    ds.next(); // at the end: no move, no event
    QVERIFY(log.isEmpty());
    // A new row is announced by afterInsert in place of afterScroll, followed by one dataChange.
    ds.append();
    QCOMPARE(log, QStringList({"insert", "change"}));
    log.clear();
    ds.setValue("Card_ID", 3);
    QCOMPARE(log, QStringList({"change"}));
    log.clear();
    ds.post();
    // Only two things are fixed for post(): beforePost comes ahead of everything else, and a
    // scroll follows at some point. The number of changes in between is left open.
    QCOMPARE(log.first(), QString("beforepost"));
    QVERIFY(log.contains("scroll"));
}

void TestDataLayer::beforePostCanSetDerivedFields()
{
    TestDb t;
    DataSet ds(t.db());
    ds.setSql("select * from BusinessCard");
    ds.open();
    // The handler runs inside post(), before the row is written, so a value it sets goes out in
    // the same insert. It also shows that setValue() may be called from within beforePost.
    connect(&ds, &DataSet::beforePost, [&] {
        ds.setValue("FullName", ds.text("Firstname") + " " + ds.text("LastName"));
    });
    ds.append();
    ds.setValue("Firstname", "Ann");
    ds.setValue("LastName", "Lee");
    ds.post();
    QCOMPARE(t.db().scalar("select FullName from BusinessCard").toString(), QString("Ann Lee"));
}

// Runs several queries through one data set, changing the SQL or the parameters between calls to
// open().
void TestDataLayer::boundParametersKeepQuotesAndWildcards()
{
    TestDb t;
    addCard(t.db(), 1, "O'Brien", "50%_off");
    addCard(t.db(), 2, "OXBrien", "50 percent");
    DataSet ds(t.db());
    ds.setSql("select * from BusinessCard where Firstname = @n");
    // The name may be given with the '@', as here, or without it, as in the calls below.
    ds.setParam("@n", "O'Brien");
    ds.open();
    QCOMPARE(column(ds, "Card_ID"), QStringList({"1"}));
    // In a LIKE pattern the user's '%' and '_' are wildcards; a quote is an ordinary character.
    ds.setSql("select * from BusinessCard where LastName like @p order by Card_ID");
    // The pattern 50% means "begins with 50", so it takes both "50%_off" and "50 percent".
    ds.setParams({{"p", "50%"}});
    ds.open();
    QCOMPARE(column(ds, "Card_ID"), QStringList({"1", "2"}));
    // Here the parameters are set before the SQL. They are still there when open() runs, so
    // setSql() does not clear them.
    ds.setParams({{"p", "%'%"}});
    ds.setSql("select * from BusinessCard where Firstname like @p");
    ds.open();
    QCOMPARE(column(ds, "Card_ID"), QStringList({"1"}));
    // Injected SQL stays a value.
    ds.setParams({{"p", "x' or '1'='1"}});
    // The SQL is still the LIKE query set above. The whole text is compared as one pattern, and no
    // first name matches it; spliced into the statement, it would have let every row through.
    ds.open();
    QVERIFY(ds.isEmpty());
}

// SQLite by itself treats a parameter without a value as NULL and goes on. The error has to be
// raised by the database class, and it keeps a misspelt name from quietly giving an empty result.
void TestDataLayer::missingParameterIsAnError()
{
    TestDb t;
    QVERIFY_THROWS_EXCEPTION(DbError, t.db().scalar("select @a"));
}

// SQLite's built-in LIKE ignores case only for ASCII letters, so the rows with umlauts, Greek and
// Cyrillic depend on the replacement.
void TestDataLayer::unicodeLike_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("match");
    QTest::newRow("ascii case") << "Smith" << "sMITH" << true;
    QTest::newRow("umlaut case") << "Müller" << "müller" << true;
    QTest::newRow("umlaut upper pattern") << "müller" << "%ÜLL%" << true;
    QTest::newRow("greek") << "Σοφία" << "σοφία" << true;
    QTest::newRow("cyrillic contains") << "Иванов" << "%ВАН%" << true;
    // The ë is two bytes in UTF-8, yet one underscore has to take all of it.
    QTest::newRow("underscore is one character") << "Zoë" << "zo_" << true;
    QTest::newRow("underscore not two") << "Zoë" << "z_" << false;
    QTest::newRow("percent alone matches empty") << "" << "%" << true;
    QTest::newRow("anchored") << "Annabel" << "bel" << false;
    // At the start of the text "ab" fits but the next letter is c, not d. The search must go back
    // and try later starts until it reaches "abd" at the end.
    QTest::newRow("backtracking") << "abcabcabd" << "%abd" << true;
    QTest::newRow("several percents") << "a-b-c" << "%a%c%" << true;
    QTest::newRow("different letter") << "Muller" << "müller" << false;
    QTest::newRow("quote") << "O'Neil" << "%'n%" << true;
    QTest::newRow("ascii contains") << "Acme Trading Ltd" << "%TRADING%" << true;
    QTest::newRow("ascii contains at the end") << "Acme Trading" << "%ding%" << true;
    QTest::newRow("ascii contains missing") << "Acme Trading" << "%tradingx%" << false;
    // The long s is two bytes in UTF-8 and the plain s is one, so an ASCII pattern may still match
    // a letter outside ASCII. A shortcut that compares bytes would miss this row and the next.
    QTest::newRow("long s folds to s") << "ſam" << "%SAM%" << true;
    QTest::newRow("kelvin sign folds to k") << "\u212Aate" << "%kate%" << true;
    QTest::newRow("both ends tied, middle free") << "abcXdefXghi" << "abc%def%ghi" << true;
    // The "ab" before the percent uses up both letters, and nothing is left for the final b. The
    // fixed start and the fixed end may not share a character.
    QTest::newRow("ends overlap") << "ab" << "ab%b" << false;
    // Taking the first "ab" would leave "yab" over. A pattern that does not end in a percent has
    // to fit the end of the text.
    QTest::newRow("end tied after a free segment") << "xabyab" << "%ab" << true;
    // "bc" takes the last two letters, so the closing c has none left. A length check on the whole
    // pattern cannot catch this, as both have three letters.
    QTest::newRow("end tied, too short after the middle") << "abc" << "%bc%c" << false;
    QTest::newRow("underscore takes a whole non-ASCII letter") << "ñx" << "_x" << true;
    QTest::newRow("underscore within a contains") << "Zoë Smith" << "%o_ S%" << true;
    QTest::newRow("ascii pattern, accents in the text") << "Café Müller" << "%m_ller%" << true;
    QTest::newRow("empty pattern takes only empty text") << "a" << "" << false;
    QTest::newRow("empty pattern, empty text") << "" << "" << true;
    const QString as(70, QLatin1Char('a'));
    // The text has 70 letters a before the b and the pattern asks for 65, so the match starts at
    // index 5. The next row has only 64 and must fail.
    QTest::newRow("segment longer than 64") << as + "b" << "%" + QString(65, QLatin1Char('a')) + "b%" << true;
    QTest::newRow("segment longer than 64, one short") << QString(64, QLatin1Char('a')) + "b"
                                                       << "%" + QString(65, QLatin1Char('a')) + "b%" << false;
    // The match starts at index 2: the first underscore takes an a, the 67 letters follow at 4 to
    // 70, and the second underscore takes the y before the z.
    QTest::newRow("long segment with underscores") << "x" + as + "yz" << "%a_" + QString(67, QLatin1Char('a')) + "_z" << true;
}

// Each row is tried twice, through the SQL operator and through likeMatch() directly, so the two
// cannot drift apart. likeMatch() takes the pattern first, the reverse of the order in SQL.
void TestDataLayer::unicodeLike()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, match);
    TestDb t;
    const QVariant r = t.db().scalar("select @t like @p", {{"t", text}, {"p", pattern}});
    QCOMPARE(r.toInt() == 1, match);
    QCOMPARE(likeMatch(pattern.toUtf8(), text.toUtf8()), match);
}

// A number is compared by its digits as text: 12, 112 and 1203 contain "12", while 21 and 5 do
// not. The sorting is still by number.
void TestDataLayer::likeOverNumberColumn()
{
    TestDb t;
    for (int id : {12, 112, 1203, 21, 5})
        addCard(t.db(), id, "x", "y");
    DataSet ds(t.db());
    ds.setSql("select * from BusinessCard where Card_ID like @p order by Card_ID");
    ds.setParam("p", "%12%");
    ds.open();
    QCOMPARE(column(ds, "Card_ID"), QStringList({"12", "112", "1203"}));
    // Asks for isNull() because toInt() would turn a NULL into 0, which looks the same as "no
    // match".
    QCOMPARE(t.db().scalar("select NULL like '%'").isNull(), true);
    // After the escape sign the first percent is an ordinary character and the second is a
    // wildcard, so the pattern reads "a%" and then anything. 'axb' fails at its second letter.
    QCOMPARE(t.db().scalar("select 'a%b' like 'a!%%' escape '!'").toInt(), 1);
    QCOMPARE(t.db().scalar("select 'axb' like 'a!%%' escape '!'").toInt(), 0);
}

void TestDataLayer::missingTableRaisesEngineText()
{
    TestDb t;
    DataSet ds(t.db());
    ds.setSql("select * from NoSuchTable");
    try {
        ds.open();
        QFAIL("no error raised");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains("no such table: NoSuchTable"), qPrintable(e.message()));
    }
    // A failed open() must leave the set closed, not half open with no rows.
    QVERIFY(!ds.isOpen());
}

void TestDataLayer::openFailures_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("wrong password") << "password";
    QTest::newRow("not a database") << "foreign";
    QTest::newRow("plain sqlite file") << "plain";
}

// Each row prepares path and key for its own kind of failure; the attempt and the checks after it
// are shared.
void TestDataLayer::openFailures()
{
    QFETCH(QString, what);
    TestDb t;
    QTemporaryDir dir;
    // Only a name so far. For the "missing" row nothing is ever written there, and the last check
    // depends on that.
    QString path = dir.filePath("VLMDB.vlm");
    QString key = vlm::test::kTestKey;
    if (what == "password") {
        // The one case that uses the real encrypted file, so that the key alone is wrong.
        path = t.path();
        key = "wrong";
    } else if (what == "foreign") {
        // The file object ends with this branch, which flushes and closes it before db.open()
        // reads the path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    } else if (what == "plain") {
        Database plain;
        plain.create(path, QString()); // an unencrypted SQLite file
        // Gives the file real SQLite content. SQLite writes nothing to a new file until something
        // is stored in it.
        plain.execScript("create table a(x)");
    }
    Database db;
    QVERIFY_THROWS_EXCEPTION(DbError, db.open(path, key));
    QVERIFY(!db.isOpen());
    if (what == "missing")
        QVERIFY(!QFile::exists(path)); // nothing is made in place of the missing file
}

void TestDataLayer::modelFetchesIncrementally()
{
    TestDb t;
    // One transaction around all the inserts. Otherwise SQLite would commit each of the 600 on its
    // own, which is far slower.
    Transaction tr(t.db());
    for (int i = 1; i <= 600; ++i)
        addCard(t.db(), i, "n", "x");
    tr.commit();
    DataSet ds(t.db());
    ds.setSql("select * from BusinessCard order by Card_ID");
    DataSetModel model(&ds);
    model.setColumns({{"Card_ID", "Card_ID"}, {"Firstname", "First Name"}});
    // Set before open(), so the first rowCount() already shows one batch and not the whole set.
    model.setIncremental(true);
    ds.open();
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("First Name"));
    QCOMPARE(model.rowCount(), DataSetModel::kBatch);
    QVERIFY(model.canFetchMore({}));
    // The first batch and two more must reach 600 rows. With batches of equal size that holds for
    // a kBatch from 200 to 599, so a change outside that range needs other numbers here.
    model.fetchMore({});
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 600);
    QVERIFY(!model.canFetchMore({}));
    QCOMPARE(model.data(model.index(599, 0)).toString(), QString("600"));
    // Every row has been fetched by now, so turning the mode off must not change the count.
    model.setIncremental(false);
    QCOMPARE(model.rowCount(), 600);
}

void TestDataLayer::binderStoresTypedValuesAndNullForEmpty()
{
    TestDb t;
    addCard(t.db(), 1, "Ann", "Lee");
    DataSet ds(t.db());
    ds.setSql("select * from BusinessCard");
    ds.open();
    QLineEdit first;
    QPlainTextEdit memo;
    FieldBinder binder(&ds);
    binder.bind(&first, "Firstname");
    binder.bind(&memo, "Memo");
    // bind() fills the widget at once from the current row; no signal from the data set is needed.
    QCOMPARE(first.text(), QString("Ann"));
    // A bound field starts out read-only. Without setReadOnly(false) the line edit would ignore
    // the Delete key below.
    QVERIFY(first.isReadOnly());
    binder.setReadOnly(false);
    ds.edit();
    first.selectAll();
    // A real key press is used because QLineEdit emits textEdited only for input by the user, not
    // for setText() or clear().
    QTest::keyClick(&first, Qt::Key_Delete); // the user empties the field
    memo.setPlainText("line 1\nline 2");
    ds.post();
    // The test for NULL is made in SQL, since an empty string and a NULL would both read as empty
    // text.
    QVERIFY(t.db().scalar("select Firstname is null from BusinessCard").toBool());
    QCOMPARE(t.db().scalar("select Memo from BusinessCard").toString(), QString("line 1\nline 2"));
}

// Each row gives two expected results: the digits as they stand in the column, and the local time
// after the zone's clock changes are applied. Empty text in both means that the value is not read
// as a date.
void TestDataLayer::storedDateTimesRead_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("wallClock"); // the digits as read, whatever the zone
    QTest::addColumn<QString>("local");     // the local date-time they stand for
    const QByteArray berlin = "Europe/Berlin", santiago = "America/Santiago";
    QTest::newRow("plain") << berlin << QVariant("2026-06-15 10:20:30") << "2026-06-15 10:20:30"
                           << "2026-06-15 10:20:30";
    // In Berlin the clocks go from 02:00 straight to 03:00 on this day, so 02:30 never occurs. The
    // wall clock keeps the digits, and the date-time moves to 03:00, not to 03:30.
    QTest::newRow("skipped hour: first valid moment after it")
        << berlin << QVariant("2026-03-29 02:30:00") << "2026-03-29 02:30:00" << "2026-03-29 03:00:00";
    QTest::newRow("start of the skipped hour") << berlin << QVariant("2026-03-29 02:00:00") << "2026-03-29 02:00:00"
                                               << "2026-03-29 03:00:00";
    QTest::newRow("last second before it") << berlin << QVariant("2026-03-29 01:59:59") << "2026-03-29 01:59:59"
                                           << "2026-03-29 01:59:59";
    // 02:30 occurs twice on this day. The stored text does not say which one is meant, and either
    // gives the same digits when written back.
    QTest::newRow("repeated hour in autumn") << berlin << QVariant("2026-10-25 02:30:00") << "2026-10-25 02:30:00"
                                             << "2026-10-25 02:30:00";
    // Santiago changes its clocks at midnight, so this day begins at 01:00. A plain date means
    // midnight, which is why the date-only row below is affected as well.
    QTest::newRow("midnight skipped") << santiago << QVariant("2026-09-06 00:00:00") << "2026-09-06 00:00:00"
                                      << "2026-09-06 01:00:00";
    QTest::newRow("late in the skipped hour") << santiago << QVariant("2026-09-06 00:59:59") << "2026-09-06 00:59:59"
                                              << "2026-09-06 01:00:00";
    QTest::newRow("a date alone on that day") << santiago << QVariant("2026-09-06") << "2026-09-06 00:00:00"
                                              << "2026-09-06 01:00:00";
    QTest::newRow("the evening before") << santiago << QVariant("2026-09-05 23:59:59") << "2026-09-05 23:59:59"
                                        << "2026-09-05 23:59:59";
    QTest::newRow("midnight on an ordinary day") << santiago << QVariant("2026-09-07 00:00:00")
                                                 << "2026-09-07 00:00:00" << "2026-09-07 00:00:00";
    QTest::newRow("ISO form with T, no seconds") << berlin << QVariant("2026-06-15T08:05") << "2026-06-15 08:05:00"
                                                 << "2026-06-15 08:05:00";
    QTest::newRow("fraction of seconds") << berlin << QVariant("2026-06-15 08:05:07.250") << "2026-06-15 08:05:07"
                                         << "2026-06-15 08:05:07";
    QTest::newRow("text after the date: midnight") << berlin << QVariant("2026-06-15 noon") << "2026-06-15 00:00:00"
                                                   << "2026-06-15 00:00:00";
    QTest::newRow("a day that does not exist") << berlin << QVariant("2026-02-30 10:00:00") << "" << "";
    QTest::newRow("no date") << berlin << QVariant("15.06.2026") << "" << "";
    QTest::newRow("empty text") << berlin << QVariant("") << "" << "";
    QTest::newRow("null") << berlin << QVariant() << "" << "";
    // The year must keep its leading zero when written, or the text would no longer have four
    // digits for the year.
    QTest::newRow("early year") << berlin << QVariant("0999-01-02 03:04:05") << "0999-01-02 03:04:05"
                                << "0999-01-02 03:04:05";
}

// Reads the stored value in both ways under the row's time zone, then writes the date-time back.
void TestDataLayer::storedDateTimesRead()
{
    QFETCH(QByteArray, zone);
    QFETCH(QVariant, stored);
    QFETCH(QString, wallClock);
    QFETCH(QString, local);
    // Must stand before the conversions, as dateTimeFromDb() depends on the local zone. The scope
    // lasts to the end of this run.
    test::TimeZoneScope scope(zone);
    const WallClock w = wallClockFromDb(stored);
    QCOMPARE(w.isValid() ? w.date.toString("yyyy-MM-dd") + ' ' + w.time.toString("HH:mm:ss") : QString(), wallClock);
    const QDateTime dt = dateTimeFromDb(stored);
    QCOMPARE(dt.isValid(), !local.isEmpty());
    // Holds for the unreadable values too: an invalid date-time is written as empty text.
    QCOMPARE(dateTimeToDb(dt), local);
    if (dt.isValid()) // what is written reads back as what was written
        QCOMPARE(dateTimeToDb(dateTimeFromDb(local)), local);
}

// The binder test creates widgets, which need an application object. QTEST_MAIN makes a
// QApplication when the widgets module is in use.
QTEST_MAIN(TestDataLayer)
#include "tst_datalayer.moc"
