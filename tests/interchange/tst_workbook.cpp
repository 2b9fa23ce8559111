// Reading workbooks: number formats as a spreadsheet displays them, the same cells read from
// .xlsx, .ods, .xls and .csv files, CSV encodings and separators, damaged and hostile files.

#include "WorkbookFixtures.h"
#include "interchange/CardImport.h"
#include "interchange/TextDecoding.h"
#include "interchange/WorkbookNumberFormat.h"
#include "interchange/WorkbookReaders.h"

#include <QStringDecoder>
#include <cmath>
#include <cstring>
#include <functional>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace vlm;
using test::FixtureCell;
using test::FixtureRows;

// Checks the workbook readers by building small files in memory or in a temporary directory,
// reading them back and comparing cell texts, sheet sizes, reported encodings and error reasons.
// The free functions assemble bytes from the bottom up: little-endian numbers, then records, then
// a workbook stream, then a compound file around that stream. Table-driven tests take their rows
// from the slot with the same name plus "_data", and the column names declared there must match
// the fetched variables. Rows and columns are counted from 1 in the worksheet checks but from 0
// inside the hand-built records.
Q_DECLARE_METATYPE(vlm::test::FixtureRows)

namespace {

// The encoder writes no byte order mark with its default flags, so the mark is put in front by
// hand. That lets a test build the same text with or without it.
QByteArray utf16(const QString& s, bool littleEndian, bool bom)
{
    QStringEncoder enc(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    QByteArray out = bom ? (littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) : QByteArray();
    return out + QByteArray(enc.encode(s));
}

// Turns a literal holding single-byte characters into bytes without any conversion. The text stops
// at the first zero byte.
QByteArray latin(const char* s) { return QByteArray(s); }

// BIFF records built by hand, for what the program's own writer never produces.
QByteArray le16(quint32 v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }
// The low half comes first, so 0x00050001 becomes the bytes 01 00 05 00.
QByteArray le32(quint32 v) { return le16(v & 0xFFFF) + le16(v >> 16); }
// Copies the bit pattern of the double instead of converting its value, then writes the low 32
// bits before the high ones. For 0.5 that gives four zero bytes followed by 00 00 E0 3F.
QByteArray le64(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    return le32(quint32(bits)) + le32(quint32(bits >> 32));
}
// A record is its type, the length of its data and the data. The length has 16 bits, so data
// beyond 65535 bytes would wrap it and the reader would lose its place in the stream.
QByteArray rec(quint16 type, const QByteArray& data) { return le16(type) + le16(quint32(data.size())) + data; }
// The six bytes that open a cell record: row and column, both counted from 0, and the index of the
// cell's format among the XF records.
QByteArray cellStart(int row, int col, int xf) { return le16(row) + le16(col) + le16(xf); }
// Writes UTF-16 code units, low byte first, with neither a length nor a terminator. Callers add
// what their structure needs, and a character outside the basic plane counts as two units.
QByteArray wideChars(const QString& s)
{
    QByteArray out;
    for (QChar c : s)
        out += le16(c.unicode());
    return out;
}
// Starts a substream. The data is 16 bytes for both versions used here, so the whole record takes
// 20 bytes, a size the sheet offsets in the tests count on.
QByteArray bof(quint16 version, quint16 kind) { return rec(0x0809, le16(version) + le16(kind) + QByteArray(12, '\0')); }

// A workbook stream: global records with the sheet list, then a chart sheet and a worksheet.
QByteArray biffStream(const QByteArray& globals, const std::function<QByteArray(quint32)>& sheetList,
                      const QByteArray& worksheet, quint16 version)
{
    // The chart substream holds nothing but its start and end records, 20 + 4 = 24 bytes. The
    // worksheet therefore begins 24 bytes after the chart, which is the distance the sheet list
    // callbacks add.
    const QByteArray chart = bof(version, 0x0020) + rec(0x000A, {});
    const QByteArray start = bof(version, 0x0005) + globals;
    // The sheet list contains stream offsets that depend on its own length. It is built once with
    // offset 0 just to measure it and again with the real offset, so a callback must return the
    // same number of bytes for any offset.
    const quint32 listSize = quint32(sheetList(0).size());
    // The 4 added bytes are the end record that closes the globals, written between the list and
    // the chart.
    const quint32 chartAt = quint32(start.size()) + listSize + 4;
    const QByteArray list = sheetList(chartAt);
    return start + list + rec(0x000A, {}) + chart + worksheet;
}

// A compound file (version 3) whose Workbook stream lies in the mini stream, as small files do.
QByteArray miniStreamFile(const QByteArray& stream)
{
    // Marks used in the sector tables: a free entry and the end of a chain. The free value also
    // stands for "no entry" in the directory links.
    const quint32 free = 0xFFFFFFFF, end = 0xFFFFFFFE;
    // Both sizes are rounded up. A stream of 100 bytes takes 2 mini sectors of 64 bytes, so the
    // container holds 128 bytes and occupies 1 regular sector of 512.
    const quint32 miniSectors = quint32((stream.size() + 63) / 64);
    const quint32 containerBytes = miniSectors * 64;
    const quint32 containerSectors = (containerBytes + 511) / 512;
    // The header fixes the layout of the file: sector 0 is the FAT, sector 1 the directory, sector
    // 2 the mini FAT, and the container starts at sector 3. The 9 and the 6 are powers of two,
    // giving sectors of 512 and mini sectors of 64 bytes. Streams below 4096 bytes belong in the
    // mini stream, so a longer one must not be passed in.
    QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0') + le16(0x3E) + le16(3)
                        + le16(0xFFFE) + le16(9) + le16(6) + QByteArray(6, '\0') + le32(0) + le32(1) + le32(1)
                        + le32(0) + le32(4096) + le32(2) + le32(1) + le32(end) + le32(0) + le32(0);
    // The last number above was the first of 109 FAT sector positions. Filling the other 108
    // brings the header to exactly 512 bytes, which the sector numbering depends on.
    for (int i = 1; i < 109; ++i)
        header += le32(free);
    // Entries for the three fixed sectors: the FAT marks itself, and the directory and the mini
    // FAT are chains of one sector.
    QByteArray fat = le32(0xFFFFFFFD) + le32(end) + le32(end);
    // Chains the container's sectors from number 3 on. With two of them, entry 3 points to 4 and
    // entry 4 ends the chain. The single FAT sector has 128 entries, which leaves room for 125
    // container sectors.
    for (quint32 k = 0; k < containerSectors; ++k)
        fat += le32(k + 1 < containerSectors ? 3 + k + 1 : end);
    while (fat.size() < 512)
        fat += le32(free);
    // Builds one directory entry of 128 bytes, so four of them fill a sector. The name field takes
    // 64 bytes including its terminator, which limits names to 31 characters.
    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e = wideChars(name) + le16(0);
        e += QByteArray(64 - e.size(), '\0');
        // The length is counted in bytes and includes the terminator: "Workbook" gives (8 + 1) * 2
        // = 18. An unused entry must have length 0.
        e += le16(name.isEmpty() ? 0 : quint32(name.size() + 1) * 2);
        e += char(type);
        e += char(1);
        e += le32(0xFFFFFFFF) + le32(0xFFFFFFFF) + le32(child) + QByteArray(36, '\0') + le32(start) + le32(size) + le32(0);
        return e;
    };
    // The root entry owns the container, starting at regular sector 3, while the start 0 of the
    // Workbook entry is a mini sector inside that container. Two unused entries fill up the
    // directory sector.
    const QByteArray directory = entry("Root Entry", 5, 1, 3, containerBytes) + entry("Workbook", 2, free, 0, quint32(stream.size()))
                                 + entry({}, 0, free, 0, 0) + entry({}, 0, free, 0, 0);
    QByteArray miniFat;
    // Chains the mini sectors from 0. For three of them the entries are 1, 2 and the end mark, and
    // the remaining 125 are free.
    for (quint32 k = 0; k < 128; ++k)
        miniFat += le32(k + 1 < miniSectors ? k + 1 : k + 1 == miniSectors ? end : free);
    // The container is padded to whole sectors, but the directory keeps the exact stream size, so
    // the padding does not become part of the stream.
    QByteArray container = stream;
    container += QByteArray(containerSectors * 512 - container.size(), '\0');
    return header + fat + directory + miniFat + container;
}

// A compound file (version 3) holding the streams in the order given, each in regular sectors,
// with the directory linked as a chain of right siblings under the root.
QByteArray compoundFileOf(const QList<std::pair<QString, QByteArray>>& streams)
{
    const quint32 free = 0xFFFFFFFF, end = 0xFFFFFFFE;
    QByteArray sectors;
    QByteArray fat;
    QList<quint32> starts;
    for (const auto& [name, data] : streams) {
        QByteArray padded = data;
        // Rounds up to whole sectors, with at least 4096 bytes so that the stream counts as one
        // kept in regular sectors. 5000 bytes become 5120, and 300 bytes become 4096.
        padded += QByteArray(std::max<qsizetype>(4096, (data.size() + 511) / 512 * 512) - data.size(), '\0');
        const quint32 first = quint32(sectors.size() / 512);
        const quint32 count = quint32(padded.size() / 512);
        // Sector numbers continue across the streams. If the first stream takes sectors 0 to 7,
        // the second starts at 8 and its entries point to 9, 10 and so on.
        for (quint32 k = 0; k < count; ++k)
            fat += le32(k + 1 < count ? first + k + 1 : end);
        starts.append(first);
        sectors += padded;
    }
    auto entry = [](const QString& name, quint8 type, quint32 right, quint32 child, quint32 start, quint32 size) {
        QByteArray e = wideChars(name) + le16(0);
        e += QByteArray(64 - e.size(), '\0');
        e += le16(quint32(name.size() + 1) * 2);
        e += char(type);
        e += char(1);
        e += le32(0xFFFFFFFF) + le32(right) + le32(child) + QByteArray(36, '\0') + le32(start) + le32(size) + le32(0);
        return e;
    };
    // The root has no mini stream, hence the end mark and size 0. Its child is entry 1, the first
    // stream in the list.
    QByteArray directory = entry("Root Entry", 5, free, 1, end, 0);
    // Stream i is directory entry i + 1, so its right sibling is entry i + 2, and the last stream
    // has none. A stream shorter than 4096 bytes is declared with its padded size, because the
    // declared size decides where a reader looks. The reader then meets zero bytes after the end
    // record.
    for (qsizetype i = 0; i < streams.size(); ++i)
        directory += entry(streams[i].first, 2, i + 1 < streams.size() ? quint32(i + 2) : free, free, starts[i],
                           quint32(std::max<qsizetype>(4096, streams[i].second.size())));
    // The helper above gives an empty name the length 2 for its terminator. Bytes 64 and 65 are
    // overwritten with 0 because these entries are unused.
    while (directory.size() % 512)
        directory += entry({}, 0, free, free, 0, 0).replace(64, 2, le16(0));
    const quint32 dirStart = quint32(sectors.size() / 512);
    const quint32 dirCount = quint32(directory.size() / 512);
    for (quint32 k = 0; k < dirCount; ++k)
        fat += le32(k + 1 < dirCount ? dirStart + k + 1 : end);
    // The FAT comes last and describes itself too. With two small streams the data fills sectors 0
    // to 15, the directory is sector 16 and the FAT sector 17.
    const quint32 fatSector = dirStart + dirCount;
    fat += le32(0xFFFFFFFD);
    while (fat.size() < 512)
        fat += le32(free);
    // Unlike the mini stream file above, this header names no mini FAT, and its directory and FAT
    // positions are computed, since they depend on the streams.
    QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0') + le16(0x3E) + le16(3)
                        + le16(0xFFFE) + le16(9) + le16(6) + QByteArray(6, '\0') + le32(0) + le32(1) + le32(dirStart)
                        + le32(0) + le32(4096) + le32(end) + le32(0) + le32(end) + le32(0) + le32(fatSector);
    for (int i = 1; i < 109; ++i)
        header += le32(free);
    return header + sectors + directory + fat;
}

// The rows every reader is given.
FixtureRows sampleRows()
{
    return {
        {"First Name", " Padded ", "", "Tel 1", "Birthday", "Amount", "First Name"},
        {"Ann", "x", "hidden", "+1 555 0100", FixtureCell::date(QDate(1985, 4, 12), "yyyy-mm-dd", "1985-04-12"),
         FixtureCell::num(1234.5, "#,##0.00", "1,234.50"), "Ann 2"},
        {QString::fromUtf8("Zoë 日本"), "line one\nline two", "", "", FixtureCell::date(QDate(2024, 3, 15), "d-mmm-yy", "15-Mar-24"),
         FixtureCell::num(0.25, "0%", "25%"), ""},
    };
}

} // namespace

// Qt Test runs the private slots and, for a slot with a "_data" partner, once for each row of that
// table. The temporary directory is shared by the tests and is removed with the object.
class TestWorkbook : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the bytes under the given name and reads them back through the entry point that takes
    // a path. Opening for writing truncates, so rows may reuse a name such as "a.xlsx". The file
    // is closed before reading so that buffered bytes reach the disk.
    Worksheet readFile(const QString& name, const QByteArray& data)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        f.close();
        return readWorkbookFile(path);
    }

private slots:
    // Runs once before the other slots. The expected texts, such as "3/15/2024" and the English
    // month names, would otherwise depend on the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each row is a number, a format code and the text a spreadsheet shows for them. Dates are
    // numbers of days, with the time as the fraction: 45366 is 15 March 2024 and 45366.75 is six
    // in the evening of that day.
    void numberFormats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouping, two decimals") << 1234.5 << "#,##0.00" << "1,234.50";
        QTest::newRow("negative with one section") << -1234.5 << "#,##0.00" << "-1,234.50";
        QTest::newRow("percent") << 0.256 << "0.0%" << "25.6%";
        // A second section takes over negative numbers and supplies its own sign, here the
        // parentheses, so no minus is added.
        QTest::newRow("negative section") << -5.0 << "0;(0)" << "(5)";
        QTest::newRow("zero section") << 0.0 << "0;-0;\"zero\"" << "zero";
        QTest::newRow("scientific") << 12345.0 << "0.00E+00" << "1.23E+04";
        // The ten digits are dealt out to the ten placeholders and the literals stay where they
        // are. The last four digits land after the hyphen.
        QTest::newRow("digits spread over literals") << 5551234567.0 << "(000) 000-0000" << "(555) 123-4567";
        // A comma after the last digit placeholder divides by a thousand: 1234567 becomes
        // 1234.567, which rounds to 1,235.
        QTest::newRow("thousands scaling") << 1234567.0 << "#,##0,\"K\"" << "1,235K";
        // "#" prints no digit for a zero, so the whole part of 0.5 disappears, and the second
        // decimal, which would be a zero, is dropped as well.
        QTest::newRow("optional digits") << 0.5 << "#.##" << ".5";
        QTest::newRow("leading zeros") << 7.0 << "000" << "007";
        // The colour name in brackets produces no text, and the backslashes make the parentheses
        // literal.
        QTest::newRow("currency sections") << -1234.5 << "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)" << "($1,234.50)";
        QTest::newRow("iso date") << 45366.0 << "yyyy-mm-dd" << "2024-03-15";
        QTest::newRow("12-hour time") << 45366.75 << "d/m/yy h:mm AM/PM" << "15/3/24 6:00 PM";
        QTest::newRow("names") << 45366.0 << "dddd, mmmm d, yyyy" << "Friday, March 15, 2024";
        QTest::newRow("locale mark") << 45366.0 << "[$-409]mmm d" << "Mar 15";
        // Brackets around the hours stop them from wrapping at 24: one and a half days are 36
        // hours.
        QTest::newRow("elapsed hours") << 1.5 << "[h]:mm" << "36:00";
        // The fraction is 86399.91 seconds of the day's 86400. Rounding to whole seconds has to
        // carry into the date, or the time would read 24:00:00 or fall back to the start of the
        // same day.
        QTest::newRow("seconds round into the next day") << 45366.999999 << "yyyy-mm-dd hh:mm:ss" << "2024-03-16 00:00:00";
        // Spreadsheets count a 29 February 1900 that the calendar lacks. Number 60 must show as
        // that day, so it cannot be handled by ordinary date arithmetic alone.
        QTest::newRow("the day 1900 did not have") << 60.0 << "yyyy-mm-dd" << "1900-02-29";
        QTest::newRow("negative date") << -1.0 << "yyyy-mm-dd" << "########";
        QTest::newRow("general integer") << 45366.0 << "General" << "45366";
        QTest::newRow("general fraction") << 1.0 / 3 << "General" << "0.333333333";
        // An empty format code is treated like General. Twelve digits are too many for it, so it
        // switches to an exponent.
        QTest::newRow("general large") << 123456789012.0 << "" << "1.23457E+11";
        QTest::newRow("short date (built-in 14)") << 45366.0 << builtinNumberFormat(14) << "3/15/2024";
        QTest::newRow("built-in 22") << 45366.5 << builtinNumberFormat(22) << "3/15/2024 12:00";
        // Shown as spreadsheets round: fifteen significant digits, then half away from zero.
        QTest::newRow("2.675 held as 2.67499...") << 2.675 << "0.00" << "2.68";
        // The sign does not change the direction: halves move away from zero on both sides.
        QTest::newRow("negative half") << -2.675 << "0.00" << "-2.68";
        QTest::newRow("1.005 held as 1.00499...") << 1.005 << "0.00" << "1.01";
        QTest::newRow("exact half") << 0.125 << "0.00" << "0.13";
        QTest::newRow("half to a whole number") << 2.5 << "0" << "3";
        // Rounding 9.995 carries through both decimals and the unit, so the result has one more
        // whole digit than the number started with.
        QTest::newRow("carry into a new digit") << 9.995 << "#,##0.00" << "10.00";
        QTest::newRow("half below the point") << 0.05 << "0.0" << "0.1";
        QTest::newRow("far below the shown places") << 0.004 << "0.0" << "0.0";
        // The half is in the mantissa, not in the number itself: 12345 is 1.2345E+04, and three
        // decimals make that 1.235.
        QTest::newRow("half in a mantissa") << 12345.0 << "0.000E+00" << "1.235E+04";
        // Fifteen digits are kept and rounded, 123456789012345|678 to 123456789012346, and the
        // other places are filled with zeros.
        QTest::newRow("beyond fifteen digits") << 123456789012345678.0 << "0" << "123456789012346000";
        QTest::newRow("general rounds the same way") << 1.0000000005 << "General" << "1.000000001";
        // The system's long date, whatever the codes after the mark say.
        QTest::newRow("system long date") << 45352.0 << "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy"
                                          << "Friday, March 1, 2024";
        QTest::newRow("system long date, newer mark") << 45352.0 << "[$-x-sysdate]dddd, mmmm dd, yyyy"
                                                      << "Friday, March 1, 2024";
        // Here the code itself is followed, so the day keeps its two digits, "01". With the long
        // date mark the same day is shown as "1".
        QTest::newRow("another locale mark is not the long date") << 45352.0 << "[$-409]mmmm dd" << "March 01";
        // Values a damaged file can hold.
        QTest::newRow("not a number") << std::nan("") << "0.00E+00" << "#NUM!";
        QTest::newRow("infinite") << HUGE_VAL << "General" << "#NUM!";
        // The number itself is finite, but multiplying it by 100 for the percentage exceeds the
        // range of a double.
        QTest::newRow("overflowing percent") << 1e308 << "0%" << "#NUM!";
        QTest::newRow("smallest number") << 5e-324 << "General" << "4.94066E-324";
    }
    void numberFormats()
    {
        QFETCH(double, value);
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QCOMPARE(formatSpreadsheetNumber(value, code), shown);
    }

    // One date and one format code are shown in three locales. The order of the parts and the
    // punctuation come from the locale, as the German "1. März" and the missing commas in French
    // show.
    void systemLongDateInTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en_US") << "en_US" << "Friday, March 1, 2024";
        QTest::newRow("de_DE") << "de_DE" << QString::fromUtf8("Freitag, 1. März 2024");
        QTest::newRow("fr_FR") << "fr_FR" << "vendredi 1 mars 2024";
    }
    void systemLongDateInTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        QCOMPARE(formatSpreadsheetNumber(45352.0, "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", false, QLocale(locale)), shown);
        // The import also has to know that such a cell holds a date, so the code must be
        // recognised as a date format.
        QVERIFY(isDateTimeFormat("[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy"));
    }

    // Cells holding dates as text with a month name, in the locale's language or in English,
    // as the import reads them in any locale (the C locale of a bare system included).
    void monthNameDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read"); // empty: not a date
        QTest::newRow("day month year") << "C" << "15 March 1980" << "1980-03-15 00:00:00";
        QTest::newRow("month day, year") << "C" << "March 15, 1980" << "1980-03-15 00:00:00";
        QTest::newRow("short month, no comma") << "C" << "Mar 15 1980" << "1980-03-15 00:00:00";
        QTest::newRow("two-digit year") << "C" << "15-Mar-80" << "1980-03-15 00:00:00";
        // Two-digit years are split between centuries: 29 is read as 2029 and 80 as 1980. The
        // month name is accepted in lower case too.
        QTest::newRow("two-digit year, this century") << "C" << "15-mar-29" << "2029-03-15 00:00:00";
        QTest::newRow("year first") << "C" << "1980-Mar-15" << "1980-03-15 00:00:00";
        QTest::newRow("long date with time") << "C" << "Saturday, March 15, 1980 2:30 PM" << "1980-03-15 14:30:00";
        QTest::newRow("with seconds") << "en_US" << "15 March 1980 23:59:58" << "1980-03-15 23:59:58";
        QTest::newRow("German") << "de_DE" << QString::fromUtf8("15. März 1980") << "1980-03-15 00:00:00";
        // English names work beside those of the locale, so a German system still reads an English
        // export.
        QTest::newRow("English in a German locale") << "de_DE" << "15 March 1980" << "1980-03-15 00:00:00";
        QTest::newRow("French abbreviation") << "fr_FR" << QString::fromUtf8("15 janv. 1980") << "1980-01-15 00:00:00";
        QTest::newRow("French long date") << "fr_FR" << "samedi 15 mars 1980" << "1980-03-15 00:00:00";
        QTest::newRow("Russian genitive") << "ru_RU" << QString::fromUtf8("15 марта 1980") << "1980-03-15 00:00:00";
        QTest::newRow("no such month") << "C" << "15 Smarch 1980" << "";
        // The month is known, but the day does not exist in it. The text is refused and not moved
        // on to March.
        QTest::newRow("no such day") << "C" << "31 February 1980" << "";
        QTest::newRow("no day") << "C" << "March 1980" << "";
        QTest::newRow("no such hour") << "C" << "15 March 1980 25:00" << "";
        // A 24-hour value together with PM contradicts itself and is refused, not read as one in
        // the afternoon.
        QTest::newRow("afternoon at 13") << "C" << "15 March 1980 13:00 PM" << "";
    }
    void monthNameDates()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, read);
        const std::optional<QDateTime> dt = parseDateTimeText(text, QLocale(locale));
        // A refused text gives no value, which is turned into an empty string to match the empty
        // "read" column. Texts without a time are expected at midnight.
        QCOMPARE(dt ? dt->toString("yyyy-MM-dd HH:mm:ss") : QString(), read);
    }

    void everyReaderReadsTheFirstSheet_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("dates");   // rows 2 and 3 of the date column, as displayed
        QTest::addColumn<QStringList>("amounts"); // the same for the number column
        // The .xls fixtures come from the program's own writer: general numbers, ISO dates.
        QTest::newRow("xlsx") << "xlsx" << QStringList{"1985-04-12", "15-Mar-24"} << QStringList{"1,234.50", "25%"};
        QTest::newRow("ods") << "ods" << QStringList{"1985-04-12", "15-Mar-24"} << QStringList{"1,234.50", "25%"};
        // The same cells show different texts here because of what the fixture stores, not because
        // of the reader: 1234.5 has no grouping and 0.25 is no percentage.
        QTest::newRow("xls") << "xls" << QStringList{"1985-04-12", "2024-03-15"} << QStringList{"1234.5", "0.25"};
        QTest::newRow("csv") << "csv" << QStringList{"1985-04-12", "15-Mar-24"} << QStringList{"1,234.50", "25%"};
    }
    void everyReaderReadsTheFirstSheet()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, dates);
        QFETCH(QStringList, amounts);
        // The file goes through the entry point that takes a path, so the choice of the reader is
        // tested along with the reading.
        const Worksheet sheet = readWorkbookFile(test::writeWorkbook(m_dir.path(), format, sampleRows()));
        QCOMPARE(sheet.rowCount(), 3); // the second sheet is not read
        QCOMPARE(sheet.columnCount(), 7);
        QStringList headers;
        for (int c = 1; c <= sheet.columnCount(); ++c)
            headers << sheet.valueText(1, c);
        // Spaces, the empty name and the repeated name must survive. Tidying headers in a reader
        // would break this comparison.
        QCOMPARE(headers, QStringList({"First Name", " Padded ", "", "Tel 1", "Birthday", "Amount", "First Name"}));
        QCOMPARE(sheet.displayText(2, 1), QString("Ann"));
        QCOMPARE(sheet.displayText(3, 1), QString::fromUtf8("Zoë 日本"));
        QCOMPARE(sheet.displayText(3, 2), QString("line one\nline two"));
        QCOMPARE(sheet.displayText(2, 4), QString("+1 555 0100"));
        QCOMPARE(QStringList({sheet.displayText(2, 5), sheet.displayText(3, 5)}), dates);
        QCOMPARE(QStringList({sheet.displayText(2, 6), sheet.displayText(3, 6)}), amounts);
        QCOMPARE(sheet.displayText(3, 4), QString());
        // Row 4 lies past the last row. Asking for it gives an empty text, so callers need no
        // range check of their own for this.
        QCOMPARE(sheet.displayText(4, 1), QString());
    }

    // All rows decode to two columns and two records. The sample text has quotation marks in the
    // middle of an unquoted field, where they are ordinary characters and must be kept.
    void csvEncodingsAndSeparators_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("secondRow");
        const QString text = QString::fromUtf8("Name,Company\r\nZoë Müller,Café € \"Süd\"\r\n");
        const QStringList row{QString::fromUtf8("Zoë Müller"), QString::fromUtf8("Café € \"Süd\"")};
        QTest::newRow("utf-8") << text.toUtf8() << row;
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << row;
        QTest::newRow("utf-16le with mark") << utf16(text, true, true) << row;
        // Without a mark the byte order has to be found from the content, for example from where
        // the zero bytes of the ASCII letters fall.
        QTest::newRow("utf-16be without mark") << utf16(text, false, false) << row;
        // The byte 0x80 is the euro sign in this code page. The literal is split before the "d"
        // because a hexadecimal escape would otherwise swallow that letter as a further digit.
        QTest::newRow("windows-1252")
            << latin("Name,Company\r\nZo\xEB M\xFCller,Caf\xE9 \x80 \"S\xFC" "d\"\r\n") << row;
        // The comma inside "A, B" must not win over the semicolon as the separator.
        QTest::newRow("semicolons") << QByteArray("Name;Company\nA, B;C\n") << QStringList{"A, B", "C"};
        QTest::newRow("tabs") << QByteArray("Name\tCompany\nA;B\tC,D\n") << QStringList{"A;B", "C,D"};
        QTest::newRow("bars") << QByteArray("Name|Company\nA|B\n") << QStringList{"A", "B"};
        // The first line names the separator and is not a record itself: "Name,x" is in row 1 and
        // "A,1" in row 2. The commas are plain text then.
        QTest::newRow("sep line") << QByteArray("sep=|\nName,x|Company\nA,1|B\n") << QStringList{"A,1", "B"};
        // Inside quotes a doubled quotation mark stands for one, and the line break is normalised
        // from carriage return plus line feed to a single line feed.
        QTest::newRow("quoted line break and quotes")
            << QByteArray("Name,Notes\n\"Lee, Ann\",\"first line\r\nsecond \"\"quoted\"\"\"\n")
            << QStringList{"Lee, Ann", "first line\nsecond \"quoted\""};
        QTest::newRow("carriage returns only") << QByteArray("Name,Company\rA,B\r") << QStringList{"A", "B"};
    }
    void csvEncodingsAndSeparators()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, secondRow);
        const Worksheet sheet = readCsv(bytes);
        QCOMPARE(sheet.columnCount(), 2);
        QCOMPARE(QStringList({sheet.displayText(2, 1), sheet.displayText(2, 2)}), secondRow);
        // A quoted line break stays inside its field: the next record is row 3.
        QCOMPARE(sheet.rowCount(), 2);
    }

    // A text that is not valid UTF-8 throughout is read line by line: one stray byte (a contact
    // typed on an old machine, a line pasted from elsewhere) garbles only its own line.
    void csvDecodedLineByLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names"); // column 1 of rows 2, 3, 4
        QTest::addColumn<QString>("encoding");
        const QStringList names{QString::fromUtf8("Zoë Müller"), QString::fromUtf8("José García"),
                                QString::fromUtf8("日本 太郎")};
        // The second name is in Windows-1252, while the lines around it are UTF-8. Decoding the
        // whole text in either encoding would spoil at least one of the three names.
        QTest::newRow("one Windows-1252 line among UTF-8")
            << QByteArray("Name,Company\r\n") + QString::fromUtf8("Zoë Müller,Café\r\n").toUtf8()
                   + QByteArray("Jos\xE9 Garc\xED" "a,Acme\r\n") + QString::fromUtf8("日本 太郎,東京\r\n").toUtf8()
            << names << QString(kUtf8AndWindows1252);
        // The stray byte is in the header, before any valid UTF-8 letter. The names below must
        // still come out right, so the first line cannot decide for the rest.
        QTest::newRow("line feeds only, stray byte in the header")
            << QByteArray("Name,Caf\xE9\n") + QString::fromUtf8("Zoë Müller,x\nJosé García,y\n日本 太郎,z\n").toUtf8()
            << names << QString(kUtf8AndWindows1252);
        QTest::newRow("carriage returns only")
            << QByteArray("Name,Company\r") + QString::fromUtf8("Zoë Müller,a\r").toUtf8()
                   + QByteArray("Jos\xE9 Garc\xED" "a,b\r") + QString::fromUtf8("日本 太郎,c\r").toUtf8()
            << names << QString(kUtf8AndWindows1252);
        // None of the accented lines is valid UTF-8, so the plain code page is reported, not the
        // mixed encoding. The file has three lines, which is why the name in row 4 is expected to
        // be empty.
        QTest::newRow("Windows-1252 throughout")
            << QByteArray("Name\r\nZo\xEB M\xFCller\r\nJos\xE9 Garc\xED" "a\r\n")
            << QStringList{names[0], names[1], ""} << "Windows-1252";
        QTest::newRow("UTF-8 throughout") << QString::fromUtf8("Name\nZoë Müller\nJosé García\n日本 太郎\n").toUtf8()
                                          << names << "UTF-8";
        QTest::newRow("UTF-16 with a mark")
            << utf16(QString::fromUtf8("Name\nZoë Müller\nJosé García\n日本 太郎\n"), true, true) << names
            << "UTF-16LE";
    }
    void csvDecodedLineByLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QFETCH(QString, encoding);
        const Worksheet sheet = readCsv(bytes);
        QCOMPARE(QStringList({sheet.displayText(2, 1), sheet.displayText(3, 1), sheet.displayText(4, 1)}), names);
        QCOMPARE(sheet.textEncoding(), encoding);
        // What the reader reports must be one of the choices offered to the user, or the detected
        // encoding could not be shown as selected.
        QVERIFY(textEncodingChoices().contains(encoding));
    }

    // The encoding the user chooses is used for the whole file.
    void csvInAChosenEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("name");
        const QByteArray mixed = QByteArray("Name\r\n") + QString::fromUtf8("Zoë\r\n").toUtf8() + "Jos\xE9\r\n";
        // The letter "ë" is the two bytes C3 AB in UTF-8. Read in Windows-1252 they become two
        // characters, "Ã«", which shows that the choice overrides detection.
        QTest::newRow("Windows-1252 for every line") << mixed << "Windows-1252" << QString::fromUtf8("ZoÃ«");
        // The last line holds a byte that is not valid UTF-8. It does not make the reader leave
        // the chosen encoding, and its garbled text is not compared.
        QTest::newRow("UTF-8 for every line") << mixed << "UTF-8" << QString::fromUtf8("Zoë");
        QTest::newRow("line by line") << mixed << QString(kUtf8AndWindows1252) << QString::fromUtf8("Zoë");
        QTest::newRow("a Cyrillic code page") << QByteArray("Name\r\n\xC8\xE2\xE0\xED\r\n") << "Windows-1251"
                                              << QString::fromUtf8("Иван");
        QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBFName\r\nZo\xC3\xAB\r\n") << "UTF-8"
                                           << QString::fromUtf8("Zoë");
    }
    void csvInAChosenEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, name);
        QVERIFY(textEncodingChoices().contains(encoding));
        const Worksheet sheet = readCsv(bytes, encoding);
        // In the row with a byte order mark, a mark left in the text would become part of the
        // first header and break this comparison.
        QCOMPARE(sheet.valueText(1, 1), QString("Name"));
        QCOMPARE(sheet.displayText(2, 1), name);
        QCOMPARE(sheet.textEncoding(), encoding);
    }

    void xlsxCellKinds()
    {
        // The first row and its cells carry no references, so their positions follow from their
        // order. In row 5 the cell after C5 has none either and must land in column 4. The cells
        // cover a boolean, a formula's stored text, rich text, a shared string, an error and a
        // number with a date style.
        const QByteArray sheet =
            "<worksheet><sheetData>"
            "<row><c t=\"b\"><v>1</v></c><c t=\"str\"><f>A1&amp;\"x\"</f><v>TRUEx</v></c>"
            "<c t=\"inlineStr\"><is><r><t>Rich </t></r><r><t>text</t></r></is></c>"
            "<c t=\"s\"><v>0</v></c><c t=\"e\"><v>#N/A</v></c><c s=\"1\"><v>0</v></c></row>"
            "<row r=\"5\"><c r=\"C5\" t=\"s\"><v>7</v></c><c><v>12.5</v></c></row>"
            "</sheetData></worksheet>";
        // The text runs of one entry are joined, the space before "one" is kept, and the escape
        // "_x000D_" stands for a carriage return.
        const QByteArray sst = "<sst><si><r><t>Line</t></r><r><t xml:space=\"preserve\"> one_x000D_</t></r>"
                               "<rPh><t>reading hint</t></rPh></si></sst>";
        const QByteArray styles = "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
        // The sheet has a relationship id, but the archive holds no relationships part to resolve
        // it. The reader still has to find the sheet under its usual name.
        const QByteArray workbook = "<workbook><workbookPr date1904=\"1\"/><sheets><sheet r:id=\"rId1\"/></sheets></workbook>";
        const Worksheet s = readXlsx(test::zipOf({{"xl/workbook.xml", workbook},
                                                  {"xl/worksheets/sheet1.xml", sheet},
                                                  {"xl/sharedStrings.xml", sst},
                                                  {"xl/styles.xml", styles}}));
        QCOMPARE(s.displayText(1, 1), QString("TRUE"));
        QCOMPARE(s.displayText(1, 2), QString("TRUEx"));
        QCOMPARE(s.displayText(1, 3), QString("Rich text"));
        QCOMPARE(s.displayText(1, 4), QString("Line one\r")); // the reading hint is not part of it
        QCOMPARE(s.displayText(1, 5), QString("#N/A"));
        QCOMPARE(s.displayText(1, 6), QString("1/1/1904")); // day 0 of the 1904 date system
        // The raw value stays available beside the displayed one: the cell shows a date but holds
        // the number 0.
        QCOMPARE(s.valueText(1, 6), QString("0"));
        // An index past the shared strings gives an empty cell, not a crash.
        QCOMPARE(s.displayText(5, 3), QString());
        QCOMPARE(s.displayText(5, 4), QString("12.5"));
        // The count goes up to the last row that is used, including rows 2 to 4, which the file
        // does not mention.
        QCOMPARE(s.rowCount(), 5);
    }

    // A single cell in the last corner stretches the sheet to its full size. A grid with room for
    // all positions would need 1048576 * 16384, about 17 billion, so cells have to be stored by
    // position.
    void farCellsCostOnlyWhatTheyHold()
    {
        const QByteArray sheet = "<worksheet><sheetData><row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\">"
                                 "<is><t>far</t></is></c></row></sheetData></worksheet>";
        const Worksheet s = readXlsx(test::zipOf({{"xl/workbook.xml", "<workbook><sheets><sheet/></sheets></workbook>"},
                                                  {"xl/worksheets/sheet1.xml", sheet}}));
        QCOMPARE(s.rowCount(), 1048576);
        QCOMPARE(s.columnCount(), 16384);
        QCOMPARE(s.cellCount(), qsizetype(1));
        QCOMPARE(s.displayText(1048576, 16384), QString("far"));
    }

    // The reason is a fragment that must occur in the message. It shows that the file was refused
    // for the expected cause and not for some other error on the way.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray sheetStart = "<worksheet><sheetData><row>";
        const QByteArray wb = "<workbook><sheets><sheet/></sheets></workbook>";
        QTest::newRow("broken zip") << "a.xlsx" << QByteArray("PK\x03\x04garbage garbage garbage", 27)
                                    << "not a valid zip archive";
        QTest::newRow("zip without a workbook") << "a.xlsx" << test::zipOf({{"readme.txt", "hello"}})
                                                << "no Excel workbook part";
        QTest::newRow("malformed sheet") << "a.xlsx"
                                         << test::zipOf({{"xl/workbook.xml", wb},
                                                         {"xl/worksheets/sheet1.xml", sheetStart + "<c><v>1</c>"}})
                                         << "not well-formed XML";
        // XFD, column 16384, is the last one a sheet has. XFE is one past it.
        QTest::newRow("bad cell reference")
            << "a.xlsx"
            << test::zipOf({{"xl/workbook.xml", wb},
                            {"xl/worksheets/sheet1.xml", sheetStart + "<c r=\"XFE1\"><v>1</v></c></row></sheetData></worksheet>"}})
            << "reference";
        QTest::newRow("text document in an ods") << "a.ods"
                                                 << test::zipOf({{"content.xml", "<office:document-content><office:body>"
                                                                                 "<office:text/></office:body>"
                                                                                 "</office:document-content>"}})
                                                 << "not a spreadsheet";
        // A few hundred bytes claim 1000000 * 16384 filled cells, over 16 billion. The reader has
        // to refuse while counting, before it makes copies.
        QTest::newRow("repeated cells beyond any card list")
            << "a.ods"
            << test::zipOf({{"content.xml", "<office:document-content><office:body><office:spreadsheet><table:table>"
                                            "<table:table-row table:number-rows-repeated=\"1000000\">"
                                            "<table:table-cell table:number-columns-repeated=\"16384\">"
                                            "<text:p>x</text:p></table:table-cell></table:table-row></table:table>"
                                            "</office:spreadsheet></office:body></office:document-content>"}})
            << "more than";
        // The signature is right, but the header fields after it are nonsense, so the failure
        // comes after the file type has been recognised.
        QTest::newRow("damaged xls") << "a.xls"
                                     << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x07')
                                     << "workbook";
        // The length is given because the bytes contain zeros, at which a plain literal would end.
        QTest::newRow("picture named csv") << "a.csv"
                                           << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0",
                                                         29)
                                           << "neither a workbook nor a text file";
    }
    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // Reading must end in a WorkbookError. A file that is read without one fails the test, and
        // so does an exception of another type.
        try {
            readFile(name, bytes);
            QFAIL("the file was read");
        } catch (const WorkbookError& e) {
            QVERIFY2(e.reason().contains(reason), qPrintable(e.reason()));
        }
    }

    // Repeat counts are the file's claims: near the 64-bit maximum they must neither wrap the row
    // count (a hidden row then replaced a visible one) nor the column count.
    void odsRepeatCountsHeldToTheSheetsEdge_data()
    {
        QTest::addColumn<QByteArray>("rows"); // between the rows "Name" and "Anna Good" and the last row
        QTest::addColumn<QString>("secondRow");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QString>("error");
        const QByteArray mallory = "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Mallory Evil"
                                   "</text:p></table:table-cell></table:table-row>";
        // The count is passed as text because some of the tested values do not fit into a 64-bit
        // integer.
        auto emptyRows = [](const char* count) {
            return QByteArray("<table:table-row table:number-rows-repeated=\"") + count
                   + "\"><table:table-cell/></table:table-row>";
        };
        QTest::newRow("rows repeated to the 64-bit maximum")
            << emptyRows("9223372036854775807") + mallory << "" << 0 << "longer than 1048576 rows";
        QTest::newRow("rows repeated beyond the 64-bit maximum")
            << emptyRows("18446744073709551615") + mallory << "" << 0 << "longer than 1048576 rows";
        // The rows "Name" and "Anna Good" plus 1048574 repeated ones make exactly 1048576, the
        // last row a sheet can have. This is accepted, and the empty rows do not add to the row
        // count.
        QTest::newRow("rows repeated to the sheet's edge")
            << emptyRows("1048574") << "Anna Good" << 2 << "";
        QTest::newRow("a row past the sheet's edge") << emptyRows("1048574") + mallory << "" << 0 << "longer than";
        // A negative count is treated as a single row. The empty row is then row 3 and the last
        // one row 4.
        QTest::newRow("negative repeat") << emptyRows("-9223372036854775807") + mallory << "Anna Good" << 4 << "";
        // Columns behave differently from rows. A cell pushed past the last column is dropped
        // without an error, so the row stays empty and is not counted.
        QTest::newRow("cells repeated to the 64-bit maximum")
            << QByteArray("<table:table-row><table:table-cell table:number-columns-repeated=\"9223372036854775807\"/>"
                          "<table:table-cell office:value-type=\"string\"><text:p>Mallory Evil</text:p>"
                          "</table:table-cell></table:table-row>")
            << "Anna Good" << 2 << "";
    }
    void odsRepeatCountsHeldToTheSheetsEdge()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, secondRow);
        QFETCH(int, rowCount);
        QFETCH(QString, error);
        auto row = [](const char* text) {
            return QByteArray("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>") + text
                   + "</text:p></table:table-cell></table:table-row>";
        };
        const QByteArray content =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
            "<table:table table:name=\"Cards\">"
            + row("Name") + row("Anna Good") + rows + "</table:table></office:spreadsheet></office:body></office:document-content>";
        const QByteArray file = test::zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                             {"content.xml", content}});
        try {
            const Worksheet sheet = readOds(file);
            // An expected error that did not come fails here, and the message says which name
            // ended up in row 2.
            QVERIFY2(error.isEmpty(), qPrintable("read, with row 2 \"" + sheet.displayText(2, 1) + "\""));
            QCOMPARE(sheet.displayText(2, 1), secondRow);
            QCOMPARE(sheet.rowCount(), rowCount);
            QCOMPARE(sheet.columnCount(), 1);
        } catch (const WorkbookError& e) {
            // With no error expected, any WorkbookError fails the test and its reason is printed.
            QVERIFY2(!error.isEmpty() && e.reason().contains(error), qPrintable(e.reason()));
        }
    }

    void excelRecordsAsDisplayed()
    {
        QByteArray xfs;
        // Cells refer to these records by position. Numbers 0 to 15 have the General format, and
        // number 16 uses format 164, the percentage defined in the globals.
        for (int i = 0; i < 17; ++i)
            xfs += rec(0x00E0, le16(0) + le16(i == 16 ? 164 : 0) + QByteArray(16, '\0'));
        const QString wide = QString::fromUtf8("Café 日本");
        // Shared strings in the forms a file may use. The byte after the length tells 8-bit from
        // 16-bit characters and whether formatting runs or extra data follow the text, which the
        // reader must skip to find the next string. The last string has 12 characters, 6 here and
        // 6 in the continuation record. That record starts with its own character byte and
        // switches to 16 bits in the middle of the string.
        const QByteArray sst = rec(0x00FC, le32(6) + le32(5) + le16(4) + char(0) + "Name" + le16(wide.size()) + char(1)
                                               + wideChars(wide)
                                               + le16(4) + char(0x08) + le16(1) + "Rich" + le32(0x00050001)
                                               + le16(3) + char(0x04) + le32(3) + "Ext" + "xyz"
                                               + le16(12) + char(0) + "Split ")
                               + rec(0x003C, QByteArray(1, char(1)) + wideChars("across"));
        const QByteArray globals = rec(0x0042, le16(1200)) + rec(0x0022, le16(0))
                                   + rec(0x041E, le16(164) + le16(4) + char(0) + "0.0%") + xfs + sst;
        // The dimensions record is all zeros, so the size must come from the cells. String index
        // 99 does not exist and gives an empty cell. Formula cells carry their last result: a
        // number directly, or a marker ending in FFFF, after which either a text record follows or
        // the first bytes hold a boolean. In the packed numbers, the lowest bit means divide by
        // 100 and the next one means integer.
        const QByteArray sheet =
            bof(0x0600, 0x0010) + rec(0x0200, QByteArray(14, '\0'))
            + rec(0x00FD, cellStart(0, 0, 15) + le32(0)) + rec(0x00FD, cellStart(0, 1, 15) + le32(1))
            + rec(0x00FD, cellStart(0, 2, 15) + le32(2)) + rec(0x00FD, cellStart(0, 3, 15) + le32(3))
            + rec(0x00FD, cellStart(0, 4, 15) + le32(4)) + rec(0x00FD, cellStart(0, 5, 15) + le32(99))
            // MULRK: 42 (whole), 12.34 (hundredths), 0.5 (a double's upper half) as a percentage
            + rec(0x00BD, le16(1) + le16(0) + le16(15) + le32((42u << 2) | 2) + le16(15) + le32((1234u << 2) | 3)
                              + le16(16) + le32(0x3FE00000) + le16(2))
            + rec(0x0203, cellStart(2, 0, 16) + le64(0.256))
            + rec(0x0006, cellStart(2, 1, 15) + le64(7.5) + QByteArray(8, '\0'))
            + rec(0x0006, cellStart(2, 2, 15) + QByteArray(6, '\0') + le16(0xFFFF) + QByteArray(8, '\0'))
            + rec(0x0207, le16(12) + char(0) + "from formula")
            + rec(0x0006, cellStart(2, 3, 15) + QByteArray(1, char(1)) + char(0) + char(1) + QByteArray(3, '\0')
                              + le16(0xFFFF) + QByteArray(8, '\0'))
            + rec(0x0205, cellStart(2, 4, 15) + char(0x2A) + char(1))
            + rec(0x0204, cellStart(3, 0, 15) + le16(7) + char(0) + QByteArray("Label \xFC"))
            + rec(0x000A, {});
        // The chart is listed first, so the reader has to skip it by its type byte and take the
        // first real worksheet. The added 24 bytes are the chart's start record (4 + 16) and end
        // record (4).
        auto list = [&](quint32 chartAt) {
            const quint32 sheetAt = chartAt + 4 + 16 + 4;
            return rec(0x0085, le32(chartAt) + char(0) + char(2) + char(5) + char(0) + "Chart")
                   + rec(0x0085, le32(sheetAt) + char(0) + char(0) + char(5) + char(0) + "Cards");
        };
        const QByteArray stream = biffStream(globals, list, sheet, 0x0600);
        // The mini stream holds streams below 4096 bytes. If the stream grew past that, the second
        // file would no longer be well formed.
        QVERIFY(stream.size() < 4096);
        const QStringList expected{"Name", wide, "Rich", "Ext", "Split across", "", "42", "12.34", "50.0%", "25.6%",
                                   "7.5", "from formula", "TRUE", "#N/A", QString::fromUtf8("Label ü")};
        // In a large file's regular sectors and in a small file's mini stream.
        for (const QByteArray& file : {compoundFileWithWorkbook(stream), miniStreamFile(stream)}) {
            const Worksheet s = readXls(file);
            QStringList shown;
            for (auto [r, c] : std::initializer_list<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6},
                     {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {4, 1}})
                shown << s.displayText(r, c);
            QCOMPARE(shown, expected);
            // The packed number is shown as "50.0%" but must keep its raw value.
            QCOMPARE(s.valueText(2, 3), QString("0.5"));
            QCOMPARE(s.rowCount(), 4);
        }
    }

    // The older layout differs in small ways: the format text has a one-byte length, strings have
    // no byte for the character width, and XF records are 16 bytes, not 20. Characters are decoded
    // with the code page from the globals, so 0x80 becomes the euro sign.
    void excel95Workbooks()
    {
        QByteArray xfs;
        for (int i = 0; i < 17; ++i)
            xfs += rec(0x00E0, le16(0) + le16(i == 16 ? 164 : 0) + QByteArray(12, '\0'));
        const QByteArray globals = rec(0x0042, le16(1252)) + rec(0x041E, le16(164) + char(5) + "0.00%") + xfs;
        const QByteArray sheet = bof(0x0500, 0x0010)
                                 + rec(0x0204, cellStart(0, 0, 15) + le16(8) + QByteArray("M\xFCller \x80"))
                                 + rec(0x0203, cellStart(0, 1, 16) + le64(0.5)) + rec(0x000A, {});
        auto list = [&](quint32 chartAt) {
            return rec(0x0085, le32(chartAt) + char(0) + char(2) + char(1) + "C")
                   + rec(0x0085, le32(chartAt + 16 + 4 + 4) + char(0) + char(0) + char(1) + "S");
        };
        const Worksheet s = readXls(compoundFileWithWorkbook(biffStream(globals, list, sheet, 0x0500)));
        QCOMPARE(s.displayText(1, 1), QString::fromUtf8("Müller €"));
        QCOMPARE(s.displayText(1, 2), QString("50.00%"));
    }

    // Excel 97 to 2003 could save "Microsoft Excel 97-2000 & 5.0/95" workbooks: a Book stream for
    // the old versions, where characters outside the code page became "?", beside the Workbook
    // stream. Which of them the directory lists first differs from file to file.
    void bothExcelStreamsReadFromTheNewer_data()
    {
        QTest::addColumn<bool>("bookFirst");
        QTest::newRow("Book listed first") << true;
        QTest::newRow("Workbook listed first") << false;
    }
    // The same name is stored in both streams, but the older one has question marks in place of
    // the last two characters. The result therefore tells which stream was read.
    void bothExcelStreamsReadFromTheNewer()
    {
        QFETCH(bool, bookFirst);
        const QString name = QString::fromUtf8("Zoë Müller 日本");
        auto list = [](quint32 chartAt) {
            return rec(0x0085, le32(chartAt) + char(0) + char(2) + char(1) + "C")
                   + rec(0x0085, le32(chartAt + 16 + 4 + 4) + char(0) + char(0) + char(1) + "S");
        };
        const QByteArray old = biffStream(rec(0x0042, le16(1252)), list,
                                          bof(0x0500, 0x0010)
                                              + rec(0x0204, cellStart(0, 0, 15) + le16(13) + QByteArray("Zo\xEB M\xFCller ??"))
                                              + rec(0x000A, {}),
                                          0x0500);
        // Newer sheet lists have one more byte before the name, giving the character width. A list
        // in the older form would shift the name by one byte.
        auto list8 = [](quint32 chartAt) {
            return rec(0x0085, le32(chartAt) + char(0) + char(2) + char(1) + char(0) + "C")
                   + rec(0x0085, le32(chartAt + 16 + 4 + 4) + char(0) + char(0) + char(1) + char(0) + "S");
        };
        // No XF records are written, although the cell refers to number 15. A text cell has to be
        // readable without its format.
        const QByteArray current = biffStream(rec(0x0042, le16(1200)), list8,
                                              bof(0x0600, 0x0010)
                                                  + rec(0x0204, cellStart(0, 0, 15) + le16(quint32(name.size())) + char(1)
                                                                    + wideChars(name))
                                                  + rec(0x000A, {}),
                                              0x0600);
        const QList<std::pair<QString, QByteArray>> streams =
            bookFirst ? QList<std::pair<QString, QByteArray>>{{"Book", old}, {"Workbook", current}}
                      : QList<std::pair<QString, QByteArray>>{{"Workbook", current}, {"Book", old}};
        QCOMPARE(readXls(compoundFileOf(streams)).displayText(1, 1), name);
        // Either stream alone is read.
        QCOMPARE(readXls(compoundFileOf({{"Book", old}})).displayText(1, 1), QString::fromUtf8("Zoë Müller ??"));
    }

    // Only the start of the message is compared, which leaves the rest of the wording open.
    void missingFileNamesTheReason()
    {
        try {
            readWorkbookFile(m_dir.filePath("none.xlsx"));
            QFAIL("a missing file was read");
        } catch (const WorkbookError& e) {
            QVERIFY2(e.reason().startsWith("the file cannot be opened"), qPrintable(e.reason()));
        }
    }
};

// Creates a main function without a GUI application, so the tests run without a display. The
// generated file below is included because the class with Q_OBJECT is defined in this source and
// not in a header.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
