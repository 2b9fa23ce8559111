// Exporting the card list: file names, the text file, the web page and the workbook written
// from a data set as the grid shows it, empty lists, filtered lists, long lists split over
// worksheets, and exports that are cancelled or fail leaving no file behind.

#include "cards/CardList.h"
#include "foundation/DataSet.h"
#include "interchange/ListExport.h"
#include "interchange/WorkbookReaders.h"
#include "interchange/XlsWriter.h"
#include "support/TestDb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vlm;

// QTest keeps table cells by metatype, so the enum has to be declared here, at global scope,
// before addColumn<ListExportFormat> and QFETCH can use it.
Q_DECLARE_METATYPE(vlm::ListExportFormat)

namespace {

// Gives empty bytes when the file cannot be opened, so a file that was never written fails a
// comparison with expected content instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each entry starts with the field read from the data set and the heading written for it. The
// order fixes the sheet columns the tests read, counted from 1: Birthday is column 4 and Lastdate
// column 5. The angle brackets in one heading show that headings are escaped like values.
const QList<ExportColumn> kColumns = {
    {"Card_ID", "Card_ID", ExportColumn::Number, 8},
    {"LastName", "Last Name", ExportColumn::Text, 14},
    {"Memo", "Notes <all>", ExportColumn::Text, 30},
    {"Birthday", "Birthday", ExportColumn::DateTime, 12},
    {"Lastdate", "Edit Date", ExportColumn::DateTime, 18},
};

} // namespace

// Every test gets a new database with two cards, opens a data set over it with list(), exports
// that into m_dir and reads the result back. The folder lives as long as the test object, so tests
// that choose the same name write over each other's files; each one therefore exports first and
// reads afterwards.
class TestListExport : public QObject {
    Q_OBJECT

    std::optional<test::TestDb> m_db;
    // Declared after m_db, so it is destroyed first: the data set is built on that database.
    std::optional<DataSet> m_list;
    QTemporaryDir m_dir;

    // Valid only between init() and cleanup(), while m_db holds a value.
    Database& db() { return m_db->db(); }
    // An invalid QVariant leaves the field without a value. The parameter names are given without
    // the @ they carry in the SQL.
    void addCard(int id, const QVariant& last, const QVariant& memo, const QVariant& birthday, const QString& edited)
    {
        db().exec("insert into BusinessCard (Card_ID, LastName, Memo, Birthday, Lastdate) values (@i, @l, @m, @b, @e)",
                  {{"i", id}, {"l", last}, {"m", memo}, {"b", birthday}, {"e", edited}});
    }
    // Builds a new data set on each call, which ends the previous one, so a reference from an
    // earlier call must not be used any more. Call it after the test's own inserts and updates, so
    // that the query runs over them.
    DataSet& list(const CardQuery& query = CardList::rootItem())
    {
        m_list.emplace(db());
        m_list->setSql(query.sql());
        m_list->setParams(query.params);
        m_list->open();
        return *m_list;
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Fixes the default locale for the whole run, so that nothing written from it depends on the
    // machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Runs before each test function and again before each row of its table, so changes made for
    // one row never reach the next.
    void init()
    {
        m_db.emplace();
        // The line break and the tab force quoting in the text file. The birthday is at midnight
        // and is shown as a date alone, while the edit date keeps its time.
        addCard(1, "Lee", "line one\nline two\twith a tab", "1985-04-12 00:00:00", "2024-03-15 14:30:00");
        // Holds the characters a web page must escape, among them a ready-made entity, a note that
        // begins with a quote, and no birthday.
        addCard(2, "O\"Neil <b>&amp;</b> 'x'", "\"starts with a quote", QVariant(), "2024-03-16 00:00:00");
    }
    // The data set goes before the database it reads from.
    void cleanup()
    {
        m_list.reset();
        m_db.reset();
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "/tmp/cards" << "xls" << "/tmp/cards.xls";
        QTest::newRow("another extension") << "/tmp/cards.doc" << "txt" << "/tmp/cards.txt";
        // Whatever follows the last dot of the name counts as its extension, even when it was
        // meant as part of the name: "my.cards" loses "cards".
        QTest::newRow("dot in the middle") << "/tmp/my.cards" << "xls" << "/tmp/my.xls";
        QTest::newRow("last dot counts") << "/tmp/a.b.c" << "html" << "/tmp/a.b.html";
        // Only the file name is searched for a dot. Taking the last dot of the whole path would
        // turn this one into /tmp/v1.html.
        QTest::newRow("dot in a folder only") << "/tmp/v1.2/cards" << "html" << "/tmp/v1.2/cards.html";
        QTest::newRow("the same extension") << "/tmp/cards.xls" << "xls" << "/tmp/cards.xls";
    }
    void fileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, extension);
        QFETCH(QString, written);
        QCOMPARE(exportFileName(chosen, extension), written);
    }

    void textFile()
    {
        const ExportOutcome out = exportList(path("cards"), ListExportFormat::Text, list(), kColumns, db());
        QVERIFY(out.written);
        QCOMPARE(out.path, path("cards.txt"));
        // A value is quoted when it holds a tab or line break or starts with a quote, and quotes
        // inside it are then doubled. The quote in the middle of card 2's last name needs neither.
        // Rows end in CRLF while the break inside the note stays a single LF, and the empty
        // birthday leaves two tabs in a row.
        QCOMPARE(QString::fromUtf8(readAll(out.path)),
                 QString("Card_ID\tLast Name\tNotes <all>\tBirthday\tEdit Date\r\n"
                         "1\tLee\t\"line one\nline two\twith a tab\"\t1985-04-12\t2024-03-15 14:30:00\r\n"
                         "2\tO\"Neil <b>&amp;</b> 'x'\t\"\"\"starts with a quote\"\t\t2024-03-16\r\n"));
    }

    void webPageEscapesEveryValue()
    {
        const ExportOutcome out = exportList(path("cards.doc"), ListExportFormat::Html, list(), kColumns, db());
        QVERIFY(out.written);
        QCOMPARE(out.path, path("cards.html"));
        const QByteArray page = readAll(out.path);
        QVERIFY(page.startsWith("<!DOCTYPE html>"));
        QVERIFY(page.contains("<meta charset=\"utf-8\">"));
        QVERIFY(page.contains("<th>Notes &lt;all&gt;</th>"));
        // The entity stored in the name is text, so its ampersand is escaped again: &amp; becomes
        // &amp;amp; and the browser shows what the card holds.
        QVERIFY(page.contains("<td>O&quot;Neil &lt;b&gt;&amp;amp;&lt;/b&gt; &#39;x&#39;</td>"));
        QVERIFY(page.contains("<td>line one<br>line two\twith a tab</td>"));
        QVERIFY(!page.contains("<b>"));
        // One heading row and two cards. The five fields of each card make ten td cells, the empty
        // birthday included; headings are th and do not count.
        QCOMPARE(page.count("<tr>"), 3);
        QCOMPARE(page.count("<td>"), 10);
    }

    void workbookKeepsNumbersAndDates()
    {
        const ExportOutcome out = exportList(path("my.cards"), ListExportFormat::Excel, list(), kColumns, db());
        QVERIFY(out.written);
        QCOMPARE(out.path, path("my.xls"));
        const Worksheet sheet = readWorkbookFile(out.path);
        // Rows and columns count from 1 and row 1 holds the headings, so card 1 is in row 2 and
        // card 2 in row 3.
        QCOMPARE(sheet.rowCount(), 3);
        QCOMPARE(sheet.columnCount(), 5);
        QCOMPARE(sheet.displayText(1, 3), QString("Notes <all>"));
        QCOMPARE(sheet.displayText(2, 1), QString("1"));
        QCOMPARE(sheet.displayText(2, 3), QString("line one\nline two\twith a tab"));
        // Dates are numbers shown in a date format.
        QCOMPARE(sheet.valueText(2, 4), QString("31149"));
        // The number 31149 behind this text is a count of days: 1 January 1985 is day 31048 and 12
        // April comes 101 days later.
        QCOMPARE(sheet.displayText(2, 4), QString("1985-04-12"));
        QCOMPARE(sheet.displayText(2, 5), QString("2024-03-15 14:30:00"));
        QCOMPARE(sheet.displayText(3, 5), QString("2024-03-16"));
        QCOMPARE(sheet.displayText(3, 4), QString());
    }

    // A birthday without a year is written as the list shows it, month and day, in every format.
    void aBirthdayWithoutAYearAsTheListShowsIt_data()
    {
        QTest::addColumn<ListExportFormat>("format");
        QTest::newRow("text") << ListExportFormat::Text;
        QTest::newRow("web page") << ListExportFormat::Html;
        QTest::newRow("workbook") << ListExportFormat::Excel;
    }
    void aBirthdayWithoutAYearAsTheListShowsIt()
    {
        QFETCH(ListExportFormat, format);
        // The year 1604 stands for no year; the card after it uses the other stored form, with two
        // leading dashes.
        addCard(3, "Noyear", QVariant(), "1604-07-04 00:00:00", "2024-03-17 00:00:00");
        addCard(4, "Older", QVariant(), "--12-31", "2024-03-17 00:00:00");
        const ExportOutcome out = exportList(path("cards"), format, list(), kColumns, db());
        QVERIFY(out.written);
        QStringList birthdays;
        if (format == ListExportFormat::Excel) {
            const Worksheet sheet = readWorkbookFile(out.path);
            // Starts below the headings. Card 2 has no birthday and adds an empty string, which is
            // taken out before the comparison.
            for (int r = 2; r <= sheet.rowCount(); ++r)
                birthdays << sheet.displayText(r, 4);
        } else {
            const QString text = QString::fromUtf8(readAll(out.path));
            // Looks for each day anywhere in the file, so the list built here shows which days are
            // present and not the order they were written in.
            for (const char* day : {"1985-04-12", "07-04", "12-31"})
                if (text.contains(QLatin1String(day)))
                    birthdays << day;
            // "07-04" is also found inside "1604-07-04", so finding the day does not prove that
            // the year was left out; these two checks do.
            QVERIFY(!text.contains("1604"));
            QVERIFY(!text.contains("--12-31"));
        }
        birthdays.removeAll(QString());
        QCOMPARE(birthdays, QStringList({"1985-04-12", "07-04", "12-31"}));
    }

    void datesAsTheListShowsThem_data()
    {
        // Dates a workbook cannot hold as dates (before 1900) are the list's text, like the rest.
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("number");
        QTest::newRow("before 1900") << "1890-05-01 00:00:00" << "1890-05-01" << false;
        QTest::newRow("before 1900, with the time") << "1899-12-31 08:15:00" << "1899-12-31 08:15:00" << false;
        // Day 1 of the workbook's count, the earliest date that can be stored as a number.
        QTest::newRow("the first day") << "1900-01-01 00:00:00" << "1900-01-01" << true;
        // Spreadsheets count a 29 February 1900 that never existed, as day 60. 1 March is
        // therefore day 61, and a writer that ignores this shows the wrong day.
        QTest::newRow("after the leap day spreadsheets count") << "1900-03-01 00:00:00" << "1900-03-01" << true;
        QTest::newRow("a year-less birthday") << "--07-04" << "07-04" << false;
    }
    void datesAsTheListShowsThem()
    {
        QFETCH(QString, birthday);
        QFETCH(QString, shown);
        QFETCH(bool, number);
        db().exec("update BusinessCard set Birthday=@b where Card_ID=1", {{"b", birthday}});
        const ExportOutcome out = exportList(path("dates"), ListExportFormat::Excel, list(), kColumns, db());
        QVERIFY(out.written);
        const Worksheet sheet = readWorkbookFile(out.path);
        QCOMPARE(sheet.displayText(2, 4), shown);
        bool isNumber = false;
        // A date kept as text, such as "1890-05-01", does not convert to a number, which tells the
        // two kinds of cell apart.
        sheet.valueText(2, 4).toDouble(&isNumber);
        QCOMPARE(isNumber, number);
    }

    void longTextsAreKeptToTheCellLimitAndTheCutOnesNamed()
    {
        const int limit = XlsWriter::kMaxTextLength;
        // Takes three bytes per character in UTF-8, so a limit counted in bytes would cut this
        // text although it has exactly the permitted length.
        const QString exact = QString(limit, QChar(0x5C71));
        const QString tooLong = QString(limit + 10, QLatin1Char('m'));
        db().exec("update BusinessCard set Memo=@m, LastName=@l, Firstname='Ann' where Card_ID=1",
                  {{"m", exact}, {"l", tooLong}});
        db().exec("update BusinessCard set Memo=@m, LastName=null where Card_ID=2", {{"m", tooLong}});
        // A separate statement, because an UPDATE computes its values from the row as it was
        // before. It gives card 1 the full name "Ann mmm".
        db().exec("update BusinessCard set FullName=Firstname || ' ' || substr(LastName, 1, 3) where Card_ID=1");
        const ExportOutcome out = exportList(path("long"), ListExportFormat::Excel, list(), kColumns, db());
        QVERIFY(out.written);
        const Worksheet sheet = readWorkbookFile(out.path);
        QCOMPARE(sheet.displayText(2, 3), exact);
        QCOMPARE(sheet.displayText(2, 2), tooLong.left(limit));
        QCOMPARE(sheet.displayText(3, 3), tooLong.left(limit));
        // A card with a full name is reported by name and number, one without by number alone,
        // each with the column's heading. The note of card 1 fits exactly and is not reported.
        QCOMPARE(out.cutTexts, QStringList({"\"Ann mmm\" (card 1): Last Name", "card 2: Notes <all>"}));
        // The other formats hold any length.
        const ExportOutcome text = exportList(path("long"), ListExportFormat::Text, list(), kColumns, db());
        QVERIFY(text.cutTexts.isEmpty());
        QVERIFY(readAll(text.path).contains(tooLong.toUtf8()));
    }

    void exportedHeadingsStandWithoutTheirBand_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        // "Abbreviate Name" does not say whose name it is once it stands alone, so the two company
        // fields get headings of their own; other captions pass through.
        QTest::newRow("short company name") << "CompanyName0" << "Abbreviate Name" << "Company";
        QTest::newRow("full company name") << "CompanyName1" << "Full Name" << "Company Full Name";
        QTest::newRow("a person's name") << "Firstname" << "First Name" << "First Name";
    }
    void exportedHeadingsStandWithoutTheirBand()
    {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(QString, heading);
        QCOMPARE(exportHeading(field, caption), heading);
    }

    void emptyListWritesHeadingsOnly_data()
    {
        QTest::addColumn<ListExportFormat>("format");
        QTest::newRow("xls") << ListExportFormat::Excel;
        QTest::newRow("txt") << ListExportFormat::Text;
        QTest::newRow("html") << ListExportFormat::Html;
    }
    void emptyListWritesHeadingsOnly()
    {
        QFETCH(ListExportFormat, format);
        // No card is in the trash box, so the query gives no rows. That still counts as a written
        // export.
        const ExportOutcome out = exportList(path("empty"), format, list(CardList::trashBox()), kColumns, db());
        QVERIFY(out.written);
        const QByteArray bytes = readAll(out.path);
        switch (format) {
        case ListExportFormat::Text:
            QCOMPARE(bytes, QByteArray("Card_ID\tLast Name\tNotes <all>\tBirthday\tEdit Date\r\n"));
            break;
        case ListExportFormat::Html:
            QVERIFY(bytes.contains("<th>Edit Date</th></tr>\n</thead>\n<tbody>\n</tbody>"));
            break;
        default: {
            const Worksheet sheet = readWorkbookFile(out.path);
            QCOMPARE(sheet.rowCount(), 1);
            QCOMPARE(sheet.displayText(1, 5), QString("Edit Date"));
        }
        }
    }

    void onlyTheRowsTheListShows()
    {
        DataSet& rows = list();
        // The filter is asked with the row's index in the unfiltered data, hence rawValue. It
        // keeps card 2 only.
        rows.setFilter([](const DataSet& ds, int raw) { return ds.rawValue(raw, ds.fieldIndex("Card_ID")).toInt() == 2; });
        const ExportOutcome out = exportList(path("filtered"), ListExportFormat::Text, rows, {kColumns[0]}, db());
        QCOMPARE(readAll(out.path), QByteArray("Card_ID\r\n2\r\n"));
    }

    void cancelledOrFailedExportsLeaveNoFile_data()
    {
        QTest::addColumn<ListExportFormat>("format");
        QTest::newRow("xls") << ListExportFormat::Excel;
        QTest::newRow("txt") << ListExportFormat::Text;
        QTest::newRow("html") << ListExportFormat::Html;
        QTest::newRow("vcf") << ListExportFormat::VCard4;
    }
    void cancelledOrFailedExportsLeaveNoFile()
    {
        QFETCH(ListExportFormat, format);
        // A folder of its own, so the listing below sees nothing but what this export leaves.
        QTemporaryDir dir;
        const QString target = exportFileName(dir.filePath("kept"), exportExtension(format));
        {
            // The block closes the file, and so flushes it, before the export runs against the
            // same name.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the file that was there");
        }
        int calls = 0;
        // Returning false from the progress call cancels. The first call gives 1 < 2 and goes on,
        // the second 2 < 2 and stops, so the export is already under way when it ends.
        const ExportOutcome cancelled = exportList(dir.filePath("kept"), format, list(), kColumns, db(),
                                                   [&](qint64, qint64) { return ++calls < 2; });
        QVERIFY(cancelled.cancelled);
        QVERIFY(!cancelled.written);
        QCOMPARE(readAll(target), QByteArray("the file that was there"));
        // The old file is the only one in the folder: no half-written or temporary file stays
        // beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QFileInfo(target).fileName()}));

        // The folder does not exist and is not created. The result is an error with a text, kept
        // apart from a cancelled export.
        const ExportOutcome failed = exportList(dir.filePath("no such folder/cards"), format, list(), kColumns, db());
        QVERIFY(!failed.written);
        QVERIFY(!failed.cancelled);
        QVERIFY(!failed.error.isEmpty());
        QVERIFY(!QFile::exists(failed.path));
    }

    void longListsGoOnInFurtherSheets()
    {
        // One transaction around all the inserts; committing each of the 69,998 rows by itself
        // would be far slower.
        Transaction t(db());
        Statement insert(db(), "insert into BusinessCard (Card_ID, LastName) values (@i, 'x')");
        for (int i = 3; i <= 70000; ++i) {
            // Here the name is given with its @, unlike the parameters passed to exec(). The reset
            // below makes the statement ready for the next number.
            insert.bind("@i", i);
            insert.step();
            insert.reset();
        }
        t.commit();
        // Gives the workbook as bytes without writing a file, so the test saves them itself and
        // closes the file before reading it.
        const std::optional<QByteArray> bytes = xlsList(list(), {kColumns[0]});
        QVERIFY(bytes);
        QFile f(path("long.xls"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(*bytes);
        f.close();
        // The first sheet holds the heading and 65,535 cards; the next one the rest.
        const Worksheet first = readWorkbookFile(f.fileName());
        QCOMPARE(first.rowCount(), 65536);
        QCOMPARE(first.displayText(1, 1), QString("Card_ID"));
        // Card n stands in row n + 1, so the last row of the sheet, 65536, holds card 65535. The
        // other 4,465 of the 70,000 cards do not fit in it.
        QCOMPARE(first.displayText(65536, 1), QString("65535"));
    }
};

QTEST_MAIN(TestListExport)
#include "tst_listexport.moc"
