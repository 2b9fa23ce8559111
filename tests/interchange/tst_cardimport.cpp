// Importing cards: worksheet rows through the mapping list, in every workbook format, with the
// edge cases of the import (no mapping, the first empty row, exact headers, duplicate headers
// and targets, displayed numbers and dates, a value that cannot be stored, importing twice,
// cancelling); what every new card gets (full name, search keys, nulls); the mapping list's
// edits; and address-book contacts, their photos, group entries and a round trip through a
// vCard export.

#include "WorkbookFixtures.h"
#include "cards/CardList.h"
#include "cards/JpegCodec.h"
#include "foundation/DataSet.h"
#include "interchange/CardImport.h"
#include "interchange/ListExport.h"
#include "interchange/VCardColumns.h"
#include "interchange/WorkbookReaders.h"
#include "support/TestDb.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include "TestPaths.h"

using namespace vlm;
using test::FixtureCell;
using test::FixtureRows;

// Checks the two ways into the card table, importWorksheet for rows and importVCards for
// address-book contacts, by comparing what the database holds afterwards with literal expected
// text. A worksheet test writes its rows to a workbook file, reads that file back, resolves the
// mapping list against the sheet's headers and imports the result; a contact test goes from vCard
// bytes through parseVCards to the same table. The tests share m_db, which init() replaces before
// each test function and data row, so nothing stored by one run reaches the next. The metatype
// declarations let these types travel through the QVariant columns of the test data, and they must
// stand outside any namespace.
Q_DECLARE_METATYPE(vlm::test::FixtureRows)
Q_DECLARE_METATYPE(vlm::VCardVersion)
Q_DECLARE_METATYPE(vlm::DateOrder)

namespace {

// The names go to writeWorkbook as they are, and the data of worksheetEdgeCases compares one of
// them with "xls", so a renamed entry has to be changed there too.
const QStringList kFormats{"xlsx", "ods", "xls", "csv"};

// The picture is wider than it is high on purpose: contactsBecomeCards compares the decoded photo
// with 4 x 3, so swapped dimensions would show.
QByteArray pngPicture()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt Test runs the private slots as tests, apart from initTestCase, init and cleanup, and pairs a
// slot with the one of the same name plus "_data". The helpers therefore stay above "private
// slots:", where they are not taken for tests.
class TestCardImport : public QObject {
    Q_OBJECT

    std::optional<test::TestDb> m_db;
    // One directory serves the whole run and is removed with the test object, whereas the database
    // is replaced for each data row.
    QTemporaryDir m_dir;

    // Usable only between init() and cleanup(), because outside them m_db is empty and
    // dereferencing it is undefined.
    Database& db() { return m_db->db(); }

    // Mapping edits: "Target=Source header" gives the row of that target a source ("Target="
    // empties it), "+Target=Source" adds a mapping row after the others, "!clear" empties all.
    ImportMapping mapping(const QStringList& edits)
    {
        // The "+" edits are inserted into ImportOption before load(), since the mapping is read
        // from that table. They stay in the database for the rest of the test, while the other
        // edits change only the returned object and are not saved.
        for (const QString& e : edits)
            if (e.startsWith('+')) {
                const QStringList p = e.mid(1).split('=');
                db().exec("insert into ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType)"
                          " values (@t, @t, @s, @s, 999, 0)",
                          {{"t", p[0]}, {"s", p[1]}});
            }
        ImportMapping m;
        m.load(db());
        // The remaining edits apply in the order given, so "!clear" followed by an assignment
        // leaves only that assignment.
        for (const QString& e : edits) {
            if (e == "!clear") {
                for (int i = 0; i < m.rowCount(); ++i)
                    m.empty(i);
            } else if (!e.startsWith('+')) {
                // split() keeps empty parts and blanks: "Tel0=" yields an empty source, and
                // "LastName= Last Name " keeps the blanks around its header. An edit without "="
                // has no p[1] and would index past the end. The loop does not stop at the first
                // match, so each row with that target gets the source; a target that matches no
                // row, letter case included, changes nothing and raises no error.
                const QStringList p = e.split('=');
                for (int i = 0; i < m.rowCount(); ++i)
                    if (m.row(i).targetName == p[0])
                        m.assign(i, p[1], p[1]);
            }
        }
        return m;
    }
    // The mapping is resolved against the sheet anew in each call, so one ImportMapping can serve
    // several files. Locale and date order are left at their defaults; a test that needs others
    // has to call the steps itself.
    ImportOutcome importRows(const QString& format, const FixtureRows& rows, const ImportMapping& m,
                             const ImportProgress& progress = {})
    {
        const Worksheet sheet = readWorkbookFile(test::writeWorkbook(m_dir.path(), format, rows));
        return importWorksheet(db(), sheet, resolveMapping(m, sheet), progress);
    }
    // Gives one string per card, in order of Ids, with the values joined by "|". A null becomes
    // "-" while an empty text stays empty, so "Ann|-" and "Ann|" tell a null from a stored empty
    // string. The column list is pasted into the SQL, so expressions work as well as names.
    QStringList stored(const QString& columns = "Firstname, LastName, NickName, Tel0, Tel1, Birthday")
    {
        QStringList out;
        Statement s(db(), "select " + columns + " from BusinessCard order by Ids");
        while (s.step()) {
            QStringList values;
            for (int c = 0; c < s.columnCount(); ++c)
                values << (s.value(c).isNull() ? QString("-") : s.value(c).toString());
            out << values.join('|');
        }
        return out;
    }
    int cards() { return db().scalar("select count(*) from BusinessCard").toInt(); }

private slots:
    // The expected values assume US notation: 4/12/1985 is 12 April and 1,234 is a whole number.
    // Setting the default locale here keeps the machine's own settings from deciding them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Qt Test calls this before each data row too, so mapping rows added or updated in
    // ImportOption by one case are gone in the next.
    void init() { m_db.emplace(); }
    void cleanup() { m_db.reset(); }

    void worksheetEdgeCases_data()
    {
        // Eight cases times four formats make 32 data rows. The "cards" column is written in the
        // default layout of stored(): first name, last name, nickname, Tel0, Tel1, birthday.
        QTest::addColumn<QString>("format");
        QTest::addColumn<FixtureRows>("rows");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("error"); // parts of the message; empty when none

        for (const QString& f : kFormats) {
            // Puts the format in front of the case name, since data rows need distinct names to be
            // told apart and run singly. The returned QByteArray lives until the end of the full
            // expression, long enough for newRow to read it.
            auto row = [&](const char* name) { return QString("%1: %2").arg(f, name).toUtf8(); };
            // With no source left in the mapping the import stores nothing, and that is not an
            // error: both the cards and the message parts are expected empty.
            QTest::newRow(row("no mapping")) << f << FixtureRows{{"First Name", "Last Name"}, {"Ann", "Lee"}}
                                             << QStringList{"!clear"} << QStringList{} << QStringList{};
            // Only mapped columns count when a row is judged empty. The third row holds "only
            // here" under a header that no target uses, so the import ends there and Bob, one row
            // further, is not stored.
            QTest::newRow(row("the first empty row ends it"))
                << f << FixtureRows{{"First Name", "Last Name", "Unmapped"}, {"Ann", "Lee", ""}, {"", "", "only here"}, {"Bob", "Ray", ""}}
                << QStringList{} << QStringList{"Ann|Lee|-|-|-|-"} << QStringList{};
            // The header cell is trimmed, the stored name is not: a field listed with its blanks
            // and chosen from the list is never found; letter case must match.
            QTest::newRow(row("headers match exactly"))
                << f << FixtureRows{{"first name", " Last Name ", "  Tel 1  "}, {"Ann", "Lee", "555"}}
                << QStringList{"LastName= Last Name "} << QStringList{"-|-|-|555|-|-"} << QStringList{};
            // Equal headers are not an error; the column further right is simply not read, so
            // "Bea" appears nowhere.
            QTest::newRow(row("the leftmost of two equal headers"))
                << f << FixtureRows{{"First Name", "First Name"}, {"Ann", "Bea"}} << QStringList{}
                << QStringList{"Ann|-|-|-|-|-"} << QStringList{};
            QTest::newRow(row("one source for two targets"))
                << f << FixtureRows{{"First Name"}, {"Ann"}} << QStringList{"NickName=First Name"}
                << QStringList{"Ann|-|Ann|-|-|-"} << QStringList{};
            // By default "Tel 1" feeds Tel0 and "Tel 2" feeds Tel1; the edit adds a second row
            // that feeds Tel0 from "Tel 2" as well. In the first card Tel0 gets 111 and then 222.
            // In the second "Tel 2" is empty, so it does not wipe out the 333 already there, and
            // Tel1 stays null.
            QTest::newRow(row("two sources for one target: the later non-empty wins"))
                << f << FixtureRows{{"Tel 1", "Tel 2"}, {"111", "222"}, {"333", ""}} << QStringList{"+Tel0=Tel 2"}
                << QStringList{"-|-|-|222|222|-", "-|-|-|333|-|-"} << QStringList{};
            const QString tel = f == "xls" ? "5551234" : "555-1234"; // .xls shows numbers in general
            // The import takes the text a cell shows, not the number behind it: 5551234 under
            // "000-0000" is stored as 555-1234. The date shown as 12-Apr-1985 is turned into the
            // database form in all four formats.
            QTest::newRow(row("numbers and dates as displayed"))
                << f
                << FixtureRows{{"Tel 1", "Birthday"},
                               {FixtureCell::num(5551234, "000-0000", "555-1234"),
                                FixtureCell::date(QDate(1985, 4, 12), "d-mmm-yyyy", "12-Apr-1985")}}
                << QStringList{} << QStringList{"-|-|-|" + tel + "|-|1985-04-12 00:00:00"} << QStringList{};
            // Rows are counted with the header as row 1, so Bob's is row 3. The error stops the
            // import but keeps what came before: Ann is stored, and Cy is not reached although an
            // empty birthday would be fine. Cancelling behaves differently and leaves no card
            // behind.
            QTest::newRow(row("a value that cannot be stored"))
                << f << FixtureRows{{"First Name", "Birthday"}, {"Ann", "1985-04-12"}, {"Bob", "not a date"}, {"Cy", ""}}
                << QStringList{} << QStringList{"Ann|-|-|-|-|1985-04-12 00:00:00"}
                << QStringList{"Row 3", "column B (\"Birthday\")", "\"not a date\"", "not a date and time",
                               "The card before it has been stored."};
        }
    }
    void worksheetEdgeCases()
    {
        QFETCH(QString, format);
        QFETCH(FixtureRows, rows);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, cards);
        QFETCH(QStringList, error);
        // The local "cards" hides the member function of that name here, so the count is checked
        // through out.stored and the list from stored().
        const ImportOutcome out = importRows(format, rows, mapping(edits));
        QCOMPARE(stored(), cards);
        QCOMPARE(out.stored, int(cards.size()));
        QVERIFY(!out.cancelled);
        // Checks first that a message exists exactly when one is expected. Without this, an
        // unexpected error would pass, because the loop below has nothing to look for when the
        // list is empty.
        QCOMPARE(out.error.isEmpty(), error.isEmpty());
        for (const QString& part : error)
            QVERIFY2(out.error.contains(part), qPrintable(out.error));
    }

    void importingTwiceAddsTheRowsAgain()
    {
        // The same mapping object serves both imports. Nothing compares new rows with stored
        // cards, so the second run appends Ann and Bob again behind the first pair.
        const ImportMapping m = mapping({});
        const FixtureRows rows{{"First Name"}, {"Ann"}, {"Bob"}};
        QCOMPARE(importRows("xlsx", rows, m).stored, 2);
        QCOMPARE(importRows("xlsx", rows, m).stored, 2);
        QCOMPARE(stored("Firstname"), QStringList({"Ann", "Bob", "Ann", "Bob"}));
    }

    void cancellingStoresNothing()
    {
        FixtureRows rows{{"First Name"}};
        for (int i = 0; i < 600; ++i)
            rows.append({QString("Card %1").arg(i)});
        int calls = 0;
        // The callback agrees on its first call and refuses on its second, so the sheet has to be
        // long enough for progress to be reported twice; that is why there are 600 rows. The count
        // of zero cards then shows that rows handled before the refusal are taken back as well.
        const ImportOutcome out = importRows("csv", rows, mapping({}), [&](qint64, qint64) { return ++calls < 2; });
        QVERIFY(out.cancelled);
        QCOMPARE(out.stored, 0);
        QCOMPARE(cards(), 0);
        // Without cancelling, the progress reaches the end.
        qint64 last = -1;
        // This callback refuses only if "done" ever exceeds "total", which would cancel the import
        // and break the count of 600.
        QCOMPARE(importRows("csv", rows, mapping({}), [&](qint64 done, qint64 total) {
                     last = done;
                     return done <= total;
                 }).stored,
                 600);
        // The last report has to name the full number of data rows, without the header, or a
        // progress display would stop short of its end.
        QCOMPARE(last, qint64(600));
    }

    void newCardsGetNameKeysAndNulls()
    {
        // The punctuation shows what the search keys leave out: O'Neil with Mary-Ann gives
        // MaryAnnONeil, +1 (555) 010-2030 gives 15550102030, and the e-mail key loses its dot and
        // at sign. The blank "Tel 2" and the empty "Notes" must both arrive as null, not as text.
        const FixtureRows rows{{"First Name", "Last Name", "Company", "Tel 1", "Tel 2", "Email 1", "Notes"},
                               {"Mary-Ann", "O'Neil", "ACME Co., Ltd.", "+1 (555) 010-2030", "   ", "m.o@example.com", ""}};
        QCOMPARE(importRows("xlsx", rows, mapping({})).stored, 1);
        QCOMPARE(stored("FullName, TName, TCname, TTel, TEmail, TFax, Tel1, Memo, Card_ID, Pid, RecState"),
                 QStringList({"Mary-Ann O'Neil|MaryAnnONeil|ACMECoLtd|15550102030|moexamplecom|-|-|-|1|-|-"}));
        // The value depends on when the test runs, so only its presence is checked.
        QVERIFY(!db().scalar("select Lastdate from BusinessCard").isNull());
    }

    void wholeNumberTargets_data()
    {
        // An invalid QVariant in the "stored" column marks a text that must be refused.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("plain") << "12" << QVariant(12);
        QTest::newRow("grouped") << "1,234" << QVariant(1234);
        // Decimals are accepted as long as they are zero. 7.5 in the next row is refused, not
        // rounded to 7 or 8.
        QTest::newRow("with zero decimals") << "7.00" << QVariant(7);
        QTest::newRow("fraction") << "7.5" << QVariant();
        QTest::newRow("text") << "twelve" << QVariant();
    }
    void wholeNumberTargets()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, stored);
        const ImportOutcome out = importRows("csv", {{"Number", "First Name"}, {text, "Ann"}}, mapping({"Card_ID=Number"}));
        // The local "stored" hides the member function, so the table is read directly.
        if (stored.isValid()) {
            QVERIFY(out.error.isEmpty());
            QCOMPARE(db().scalar("select Card_ID from BusinessCard").toInt(), stored.toInt());
            // toInt() would also accept the text "12", so the comparison before this one cannot
            // tell the two apart. typeof() shows that SQLite holds an integer.
            QCOMPARE(db().scalar("select typeof(Card_ID) from BusinessCard").toString(), QString("integer"));
        } else {
            // The name in the second column is valid, yet no card may appear: a row with one
            // refused value is not stored in part. Row 2 is the first row below the header.
            QCOMPARE(cards(), 0);
            QVERIFY2(out.error.contains("not a whole number") && out.error.contains("Row 2"), qPrintable(out.error));
        }
    }

    void datesAsTheSystemWritesThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // empty: not a date
        QTest::newRow("short date") << "4/12/1985" << "1985-04-12 00:00:00";
        // Two-digit years fall in either century: 85 becomes 1985 here and 24 becomes 2024 in the
        // next row.
        QTest::newRow("short date, two-digit year") << "4/12/85" << "1985-04-12 00:00:00";
        QTest::newRow("two-digit year after 2000") << "3/15/24" << "2024-03-15 00:00:00";
        QTest::newRow("with the time") << "3/15/2024 14:30" << "2024-03-15 14:30:00";
        QTest::newRow("iso") << "2024-03-15" << "2024-03-15 00:00:00";
        QTest::newRow("iso with seconds") << "2024-03-15 08:05:09" << "2024-03-15 08:05:09";
        QTest::newRow("iso with T") << "2024-03-15T08:05:09" << "2024-03-15 08:05:09";
        QTest::newRow("afternoon") << "3/15/2024 2:30 PM" << "2024-03-15 14:30:00";
        // 12 AM is hour 0 of the same day, so the date must not move on to 1 January.
        QTest::newRow("midnight") << "12/31/1999 12:00 AM" << "1999-12-31 00:00:00";
        // Hour 13 does not exist on a 12-hour clock, so the whole text is refused; the date alone
        // is not kept.
        QTest::newRow("no such hour") << "3/15/2024 13:30 PM" << "";
        QTest::newRow("month name") << "15-Mar-2024" << "2024-03-15 00:00:00";
        // A day that the month lacks is refused, not carried over into March.
        QTest::newRow("no such day") << "2/30/2024" << "";
        QTest::newRow("words") << "next Tuesday" << "";
    }
    void datesAsTheSystemWritesThem()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        // Called without a locale or an order, so the setting made in initTestCase() applies.
        const std::optional<QDateTime> dt = parseDateTimeText(text);
        // A failed parse gives a null QString, which compares equal to the empty text in the
        // "stored" column.
        QCOMPARE(dt ? dateTimeToDb(*dt) : QString(), stored);
    }

    void dayAndMonthInEitherOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DateOrder>("order");
        QTest::addColumn<QString>("stored"); // empty: not a date
        const DateOrder automatic = DateOrder::Automatic;
        const DateOrder dayFirst = DateOrder::DayMonthYear;
        const DateOrder monthFirst = DateOrder::MonthDayYear;
        // A day above 12 settles the order, whatever order is asked for.
        QTest::newRow("day first, settled") << "17/12/1960" << automatic << "1960-12-17 00:00:00";
        QTest::newRow("month first, settled") << "12/17/1960" << automatic << "1960-12-17 00:00:00";
        // The order asked for is only a preference: 17 cannot be a month, so even month first
        // reads this as 17 December.
        QTest::newRow("settled against the order asked") << "17/12/1960" << monthFirst << "1960-12-17 00:00:00";
        QTest::newRow("dots, two-digit year") << "17.12.60" << automatic << "1960-12-17 00:00:00";
        QTest::newRow("dashes") << "17-12-1960" << automatic << "1960-12-17 00:00:00";
        QTest::newRow("with the time") << "17/12/1960 08:30" << automatic << "1960-12-17 08:30:00";
        // Either way two different days: the order asked for decides; without one, day first.
        QTest::newRow("either way, day first") << "01/02/1960" << dayFirst << "1960-02-01 00:00:00";
        QTest::newRow("either way, month first") << "01/02/1960" << monthFirst << "1960-01-02 00:00:00";
        QTest::newRow("either way, automatic") << "01/02/1960" << automatic << "1960-02-01 00:00:00";
        QTest::newRow("year first") << "1960/12/17" << automatic << "1960-12-17 00:00:00";
        QTest::newRow("no such month either way") << "13/13/1960" << automatic << "";
        // 31 settles the order as day first, and February has no 31st. The text is then refused;
        // the other order offers no way out, since there is no month 31.
        QTest::newRow("no such day") << "31/02/1960" << automatic << "";
        // Both separators must be the same character, though slash, dot and dash each work on
        // their own.
        QTest::newRow("mixed separators") << "17/12-1960" << automatic << "";
    }
    void dayAndMonthInEitherOrder()
    {
        // The C locale writes no numeric date, so nothing comes from it.
        QFETCH(QString, text);
        QFETCH(DateOrder, order);
        QFETCH(QString, stored);
        const std::optional<QDateTime> dt = parseDateTimeText(text, QLocale::c(), order);
        QCOMPARE(dt ? dateTimeToDb(*dt) : QString(), stored);
    }

    void aDayFirstDateDoesNotStopAnImportUnderTheCLocale()
    {
        // The order is settled value by value, not once for the file. Under month first,
        // 17/12/1960 can still only be 17 December, while 01/02/1961 becomes 2 January. Neither
        // date stops the import.
        const FixtureRows rows{{"First Name", "Birthday"}, {"Ann", "17/12/1960"}, {"Bob", "01/02/1961"}};
        const Worksheet sheet = readWorkbookFile(test::writeWorkbook(m_dir.path(), "csv", rows));
        const ImportMapping m = mapping({});
        const std::vector<ImportEntry> entries = resolveMapping(m, sheet);
        // Calls importWorksheet directly because importRows() has no way to pass a locale and a
        // date order. The empty braces stand for no progress callback.
        const ImportOutcome out = importWorksheet(db(), sheet, entries, {}, QLocale::c(), DateOrder::MonthDayYear);
        QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
        QCOMPARE(stored("Firstname, Birthday"), QStringList({"Ann|1960-12-17 00:00:00", "Bob|1961-01-02 00:00:00"}));
    }

    void theDatesOfTheMappedColumnsTellTheirOrder_data()
    {
        QTest::addColumn<QStringList>("dates");
        // Three digits, each 1 when that kind of date was seen.
        QTest::addColumn<QString>("survey"); // day first seen, month first seen, ambiguous
        QTest::newRow("only settled day first") << QStringList{"17/12/1960", "25/01/1970"} << "100";
        QTest::newRow("only settled month first") << QStringList{"12/17/1960"} << "010";
        QTest::newRow("some either way") << QStringList{"17/12/1960", "01/02/1960"} << "101";
        // 05/05 is the same day whichever number comes first, so it neither settles the order nor
        // counts as ambiguous. A date with the year first says nothing about it either.
        QTest::newRow("the same day either way") << QStringList{"05/05/1960"} << "000";
        QTest::newRow("year first") << QStringList{"1960-02-01"} << "000";
    }
    void theDatesOfTheMappedColumnsTellTheirOrder()
    {
        QFETCH(QStringList, dates);
        QFETCH(QString, survey);
        // An unmapped column of dates either way tells nothing.
        FixtureRows rows{{"First Name", "Birthday", "Unmapped"}};
        // The 01/02/2000 in the third column would set the ambiguous flag if that column were
        // read, so a survey ending in 0 also proves that it was passed over.
        for (const QString& d : dates)
            rows.append({"Ann", d, "01/02/2000"});
        const Worksheet sheet = readWorkbookFile(test::writeWorkbook(m_dir.path(), "csv", rows));
        const DateOrderSurvey found = surveyDateOrder(db(), sheet, resolveMapping(mapping({}), sheet));
        QCOMPARE(QString("%1%2%3").arg(int(found.dayFirstSeen)).arg(int(found.monthFirstSeen)).arg(int(found.ambiguous)),
                 survey);
    }

    void aMappedFullNameIsKept_data()
    {
        // A full name from the file wins over the one composed from first and last name. Blanks
        // alone count as no name, so the composed one is used.
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("stored");
        QTest::newRow("given") << "Ann M. Lee" << "Ann M. Lee";
        QTest::newRow("empty: composed") << "" << "Ann Lee";
        QTest::newRow("blank: composed") << "   " << "Ann Lee";
    }
    void aMappedFullNameIsKept()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, stored);
        const FixtureRows rows{{"First Name", "Last Name", "Name"}, {"Ann", "Lee", fullName}};
        QCOMPARE(importRows("csv", rows, mapping({"FullName=Name"})).stored, 1);
        // Reads the column directly, since the local "stored" hides the helper.
        QCOMPARE(db().scalar("select FullName from BusinessCard").toString(), stored);
    }

    void aSheetWithOnlyAFullNameGivesNamedCards()
    {
        // With neither a first nor a last name to compose from, the mapped full name has to
        // survive unchanged.
        const FixtureRows rows{{"Name", "Tel 1"}, {"Ann M. Lee", "555"}};
        QCOMPARE(importRows("csv", rows, mapping({"FullName=Name"})).stored, 1);
        QCOMPARE(stored("FullName, Tel0"), QStringList({"Ann M. Lee|555"}));
    }

    void importedCardsGetTheNextNumbers_data()
    {
        QTest::addColumn<QString>("existing"); // card numbers already stored
        QTest::addColumn<QStringList>("given"); // numbers in the file, "" for none
        QTest::addColumn<QStringList>("numbers");
        // Numbering goes on from the highest number, 7, and does not fill the gap between 3 and 7.
        QTest::newRow("after the highest") << "3,7" << QStringList{"", "", ""} << QStringList{"8", "9", "10"};
        QTest::newRow("an empty table") << "" << QStringList{"", ""} << QStringList{"1", "2"};
        // Given 20, the next free number is 21. The given 2 is kept although it is lower, and it
        // does not pull the counter back, so the last card gets 22.
        QTest::newRow("given numbers are kept, the others follow")
            << "5" << QStringList{"20", "", "2", ""} << QStringList{"20", "21", "2", "22"};
    }
    void importedCardsGetTheNextNumbers()
    {
        QFETCH(QString, existing);
        QFETCH(QStringList, given);
        QFETCH(QStringList, numbers);
        // Skipping empty parts makes "" insert no card at all, which is the empty-table case. The
        // last name 'Old' keeps these cards out of the query further down.
        for (const QString& n : existing.split(',', Qt::SkipEmptyParts))
            db().exec("insert into BusinessCard (Card_ID, LastName) values (@n, 'Old')", {{"n", n.toInt()}});
        FixtureRows rows{{"Number", "Last Name"}};
        // The last name keeps a row without a number from being wholly empty, which would end the
        // import at that row.
        for (const QString& g : given)
            rows.append({g, "New"});
        QCOMPARE(importRows("csv", rows, mapping({"Card_ID=Number"})).stored, int(given.size()));
        QStringList found;
        Statement s(db(), "select Card_ID from BusinessCard where LastName='New' order by Ids");
        while (s.step())
            found << s.value(0).toString();
        QCOMPARE(found, numbers);

        // Address-book contacts too.
        const ImportOutcome out = importVCards(db(), parseVCards("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Park;Kim;;;\r\nEND:VCARD\r\n"));
        QCOMPARE(out.stored, 1);
        // The expected number is worked out from the other cards, so it fits each data row: 11, 3
        // and 23 in turn.
        QCOMPARE(db().scalar("select Card_ID from BusinessCard where LastName='Park'").toInt(),
                 db().scalar("select max(Card_ID) from BusinessCard where LastName<>'Park'").toInt() + 1);
    }

    void mappingRowsBeyondTheCardColumnsTakeNoPart()
    {
        // 28 rows come with the database; rows 53 and later are left out.
        for (int i = 0; i < 30; ++i)
            db().exec("insert into ImportOption (F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId, RecType) "
                      "values ('x', @t, 'Extra', 'Extra', @o, 0)",
                      {{"t", i < 24 ? "QQ" : "Memo"}, {"o", 100 + i}});
        // The inserted rows all read the column "Extra". The 24 for QQ take places 29 to 52 and
        // the six for Memo places 53 to 58, so a limit just one higher would put "e" into Memo as
        // well.
        QCOMPARE(importRows("csv", {{"Extra", "First Name"}, {"e", "Ann"}}, mapping({})).stored, 1);
        QCOMPARE(stored("QQ, Memo"), QStringList({"e|-"}));
    }

    void targetNamesIgnoreLetterCase()
    {
        // Changes the stored mapping before mapping() loads it. Edits passed to that helper
        // compare names with letter case, so an edit here would have to say FIRSTNAME.
        db().exec("update ImportOption set F_Tar_Name='FIRSTNAME' where F_Tar_Name='Firstname'");
        QCOMPARE(importRows("csv", {{"First Name"}, {"Ann"}}, mapping({})).stored, 1);
        QCOMPARE(stored("Firstname"), QStringList({"Ann"}));
    }

    void mappingEditsAreStoredOnlyBySave()
    {
        ImportMapping m;
        m.load(db());
        // The rows are looked up by target name, so the test does not depend on their position in
        // the list.
        int first = -1, tel = -1;
        for (int i = 0; i < m.rowCount(); ++i) {
            if (m.row(i).targetName == "Firstname")
                first = i;
            if (m.row(i).targetName == "Tel0")
                tel = i;
        }
        m.assign(first, "Vorname", "Vorname");
        m.empty(tel);
        QVERIFY(m.hasEdits());
        // Reads the table, not the mapping object, so it sees only what save() has written.
        // coalesce() makes a null source distinguishable from an empty string.
        auto source = [&](const char* target) {
            return db().scalar("select coalesce(F_Scr_Name, '(null)') from ImportOption where F_Tar_Name=@t", {{"t", target}})
                .toString();
        };
        // The edit exists in memory only, so the table must still name the old source.
        QCOMPARE(source("Firstname"), QString("First Name"));
        m.save(db());
        QVERIFY(!m.hasEdits());
        QCOMPARE(source("Firstname"), QString("Vorname"));
        // An emptied row is saved with null in both the source name and the source caption; the
        // last check of this test covers the caption. LastName, which was not edited, keeps its
        // source.
        QCOMPARE(source("Tel0"), QString("(null)"));
        QCOMPARE(source("LastName"), QString("Last Name"));
        QCOMPARE(db().scalar("select F_Scr_Caption is null from ImportOption where F_Tar_Name='Tel0'").toInt(), 1);
    }

    void contactsBecomeCards()
    {
        // The first contact has no FN, so its full name is composed from N, which lists the family
        // name first. The second has a birthday without a year: it is stored under 1604, a leap
        // year, so 29 February exists in it.
        const QByteArray file =
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nTEL;WORK;VOICE:555-0100\r\nEMAIL;INTERNET:ann@example.com\r\n"
            "BDAY:1985-04-12\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bo Chen\r\nN:Chen;Bo;;;\r\nORG:Acme\r\nBDAY:--0229\r\nPHOTO:data:image/png;base64,"
            + pngPicture().toBase64() + "\r\nEND:VCARD\r\n";
        const ImportOutcome out = importVCards(db(), parseVCards(file));
        QCOMPARE(out.stored, 2);
        QVERIFY(out.error.isEmpty());
        QCOMPARE(stored("Firstname, LastName, CompanyName0, Tel1, Email0, Birthday, FullName, TName, TEmail, Email1"),
                 QStringList({"Ann|Lee|-|555-0100|ann@example.com|1985-04-12 00:00:00|Ann Lee|AnnLee|annexamplecom|-",
                              "Bo|Chen|Acme|-|-|1604-02-29 00:00:00|Bo Chen|BoChen|-|-"}));
        // The PNG photo is kept as the JPEG the card image holds.
        const QByteArray image = db().scalar("select BcImage from BcImage where BC_IDs=(select max(Ids) from BusinessCard)")
                                     .toByteArray();
        const std::optional<Bitmap24> picture = decodeJpeg(image);
        QVERIFY(picture);
        // The size is compared but not the colours, since JPEG does not keep them exactly.
        QCOMPARE(QSize(picture->width, picture->height), QSize(4, 3));
        // Only the second contact has a photo, so the first must not leave an empty image row
        // behind.
        QCOMPARE(db().scalar("select count(*) from BcImage").toInt(), 1);
    }

    // A group entry is skipped and a value that is no date is kept in the notes: neither stops
    // the import, and the outcome counts both.
    void noEntryStopsTheImport_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("keptInNotes");
        // The file built below places each entry between two ordinary contacts, so the card
        // "Three" shows that the import went on after it. A skipped group leaves no card at all.
        QTest::newRow("group") << QByteArray("KIND:group\r\nFN:Team\r\nMEMBER:urn:uuid:1\r\n")
                               << QStringList{"One|-", "Three|-"} << 1 << 0;
        QTest::newRow("apple group") << QByteArray("X-ADDRESSBOOKSERVER-KIND:group\r\nFN:Team\r\n")
                                     << QStringList{"One|-", "Three|-"} << 1 << 0;
        QTest::newRow("text birthday") << QByteArray("N:Two;B;;;\r\nBDAY;VALUE=text:circa 1800\r\n")
                                       << QStringList{"One|-", "Two|Birthday: circa 1800", "Three|-"} << 0 << 1;
        // What is moved to the notes goes on a line of its own after the contact's own note, with
        // the field's name in front.
        QTest::newRow("partial date") << QByteArray("N:Two;B;;;\r\nBDAY:1985-04\r\nNOTE:hi\r\n")
                                      << QStringList{"One|-", "Two|hi\nBirthday: 1985-04", "Three|-"} << 0 << 1;
    }
    void noEntryStopsTheImport()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, cards);
        QFETCH(int, skipped);
        QFETCH(int, keptInNotes);
        // Each entry has to end with a line break of its own, because END:VCARD follows it
        // directly.
        const QByteArray file = "BEGIN:VCARD\r\nVERSION:4.0\r\nN:One;A;;;\r\nEND:VCARD\r\n"
                                "BEGIN:VCARD\r\nVERSION:4.0\r\n" + entry + "END:VCARD\r\n"
                                "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Three;C;;;\r\nEND:VCARD\r\n";
        const ImportOutcome out = importVCards(db(), parseVCards(file));
        QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
        QCOMPARE(out.stored, cards.size());
        QCOMPARE(stored("LastName, Memo"), cards);
        QCOMPARE(out.skipped, skipped);
        QCOMPARE(out.keptInNotes, keptInNotes);
    }

    // The fixtures of other programs' files: names, both company names, what had no place.
    void addressBooksOfOtherPrograms()
    {
        // The three files are joined and parsed as one, so versions 2.1, 3.0 and 4.0 stand side by
        // side in a single import. The expected cards follow the order of the file names.
        QByteArray file;
        for (const char* name : {"phone-2.1.vcf", "server-3.0.vcf", "rfc-4.0.vcf"}) {
            QFile f(vlm::test::sourceDir() + QStringLiteral("/tests/fixtures/interchange/vcard/") + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            file += f.readAll();
        }
        const ImportOutcome out = importVCards(db(), parseVCards(file));
        QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
        QCOMPARE(out.stored, 9);
        QCOMPARE(out.skipped, 2);
        QCOMPARE(out.keptInNotes, 8); // 7 of the server's first contact, the text birthday
        // A contact's one organisation is expected in both company columns, while contacts without
        // one have null in both.
        QCOMPARE(stored("FullName, CompanyName0, CompanyName1, QQ, Birthday"),
                 QStringList({QString::fromUtf8("Eleni Papadopoulos|Ελληνικά Ναυτιλιακά Α.Ε.|Ελληνικά Ναυτιλιακά Α.Ε.|-|"
                                                "1604-07-04 00:00:00"),
                              QString::fromUtf8("Jürgen Müller|-|-|-|-"),
                              QString::fromUtf8("Дмитрий Александрович Константинопольский-Преображенский|"
                                                "Северо-Западная судоходная компания|Северо-Западная судоходная компания|"
                                                "123456789|-"),
                              QString::fromUtf8("François Lévesque|Société Générale de Transport|"
                                                "Société Générale de Transport|-|-"),
                              "Simon Perreault|Viagenie|Viagenie|-|1604-02-03 00:00:00", "Old Master|-|-|-|-",
                              QString::fromUtf8("王小明|-|-|-|-"), QString::fromUtf8("山田太郎|-|-|-|-"),
                              QString::fromUtf8("김민준 (Minjun Kim)|-|-|-|-")}));
    }

    // A birthday without a year, from a worksheet: as vCards and the program's own lists write it.
    void aWorksheetBirthdayWithoutAYear_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("birthday");
        // CSV holds plain text and xlsx typed cells, so both run the same texts. The whole date in
        // the last row must keep its own year.
        for (const QString& f : {QString("csv"), QString("xlsx")}) {
            QTest::addRow("%s: --07-04", qPrintable(f)) << f << "--07-04" << "1604-07-04 00:00:00";
            QTest::addRow("%s: 07-04", qPrintable(f)) << f << "07-04" << "1604-07-04 00:00:00";
            QTest::addRow("%s: --0229", qPrintable(f)) << f << "--0229" << "1604-02-29 00:00:00";
            QTest::addRow("%s: a whole date", qPrintable(f)) << f << "1985-07-04" << "1985-07-04 00:00:00";
        }
    }
    void aWorksheetBirthdayWithoutAYear()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(QString, birthday);
        const ImportOutcome out = importRows(format, {{"First Name", "Birthday"}, {"Ann", text}}, mapping({}));
        QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
        QCOMPARE(stored("Birthday"), QStringList{birthday});
    }

    void aVCardExportReadsBackIntoTheSameCards_data()
    {
        QTest::addColumn<VCardVersion>("version");
        QTest::newRow("4.0") << VCardVersion::V4;
        QTest::newRow("3.0") << VCardVersion::V3;
    }
    void aVCardExportReadsBackIntoTheSameCards()
    {
        QFETCH(VCardVersion, version);
        QStringList columns;
        // Taking the names from kVCardColumns means a column added to the export is filled and
        // compared here without a change to the test.
        for (const VCardColumn& c : kVCardColumns)
            columns << c.column;
        // Every exported field filled with a value that needs care, and one card nearly empty.
        QVariantMap full;
        // Semicolon, comma and backslash have a meaning in vCard syntax and must be escaped, and
        // the other characters need UTF-8. The column name inside the value makes each one
        // different, so two swapped fields would not compare equal.
        for (const QString& c : columns)
            full.insert(c, QString::fromUtf8("%1 ; , \\ ü 日本").arg(c));
        full["Birthday"] = "1604-12-31 00:00:00"; // 31 December, no year
        full["Email0"] = "a@example.com";
        full["Email1"] = "b@example.com";
        full["Website"] = "https://example.com/x?a=1,2";
        full["Memo"] = "two\nlines";
        full["CompanyADD0"] = "Room 5\n12 High St.";
        QStringList names;
        QStringList values;
        // Names, placeholders and bound values come from the same map, so they cannot fall out of
        // step. Binding also spares the test from quoting these values in SQL.
        for (auto it = full.cbegin(); it != full.cend(); ++it) {
            names << it.key();
            values << "@" + it.key();
        }
        db().exec("insert into BusinessCard (Card_ID, " + names.join(", ") + ") values (1, " + values.join(", ") + ")", full);
        const qint64 first = db().lastInsertId();
        const QByteArray photo = encodeJpeg(Bitmap24(5, 4), 90);
        db().exec("insert into BcImage (BC_IDs, BcImage) values (@i, @p)", {{"i", first}, {"p", photo}});
        // Most fields of this card stay null and have to come back as null: stored() shows them as
        // "-", so an empty string in the copy would differ.
        db().exec("insert into BusinessCard (Card_ID, LastName, FullName, Birthday) values (2, 'Solo', 'Solo', '1999-01-02 00:00:00')");

        DataSet list(db());
        list.setSql(CardList::rootItem().sql());
        list.open();
        QByteArray file;
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(writeVCardList(buffer, list, db(), version));
        // The import goes into the same database, so the copies are added behind the originals and
        // can be compared with them in one query.
        const ImportOutcome out = importVCards(db(), parseVCards(file));
        QCOMPARE(out.stored, 2);

        const QString select = columns.join(", ");
        const QStringList all = stored(select);
        QCOMPARE(all.size(), 4);
        // Rows 0 and 1 are the originals, 2 and 3 the copies. This pairing relies on the exported
        // list giving card 1 before card 2.
        QCOMPARE(all[2], all[0]);
        QCOMPARE(all[3], all[1]);
        // The highest number was 2, so the copy of the first card is number 3. Its photo must
        // match byte for byte, which holds when a JPEG is passed through as it is and not encoded
        // again.
        QCOMPARE(db().scalar("select BcImage from BcImage where BC_IDs=(select Ids from BusinessCard where Card_ID=3)")
                     .toByteArray(),
                 photo);
        QCOMPARE(db().scalar("select count(*) from BcImage").toInt(), 2);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it; otherwise its meta-object code would be missing at link time.
QTEST_MAIN(TestCardImport)
#include "tst_cardimport.moc"
