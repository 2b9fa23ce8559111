// Import and export speed. Imports: 10,000 rows of an .xlsx and of a .csv workbook through the
// stored mapping, and 10,000 vCards, each into a fresh database, against reading the same file's
// bytes. Exports: 100,000 listed cards to each format, against writing the same number of bytes.
// Goals: imports at least 5,000 cards a second; exports at least 50,000 (.xls 20,000). Dates
// with month names: at least 100,000 a second, in any locale.
//   build/bench/bench_interchange [--benchmark_filter=...]

#include "BenchDb.h"
#include "../tests/interchange/WorkbookFixtures.h"
#include "cards/CardList.h"
#include "foundation/DataSet.h"
#include "interchange/CardImport.h"
#include "interchange/ListExport.h"
#include "interchange/WorkbookReaders.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>
#include "TestPaths.h"

using namespace vlm;

namespace {

// Doubles as the row limit of both source queries and as the count the import benchmarks demand
// back, so kExportCards must stay at least this large.
constexpr int kImportRows = 10000;
constexpr int kExportCards = 100000;

// One directory for the whole run, created on the first call. QTemporaryDir deletes it with its
// contents when the static is destroyed at exit.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// Opened on the first call and then shared as the source of export lists, import rows and vCards.
// The benchmarks reach it before they start a timer, so opening it is not measured.
Database& exportDb()
{
    static Database db;
    if (!db.isOpen())
        db.open(bench::benchDatabase(kExportCards), bench::kBenchKey);
    return db;
}

// Built and opened once, so every export format walks the same open list and the query's cost
// stays out of the export times.
DataSet& exportList()
{
    static std::unique_ptr<DataSet> list;
    if (!list) {
        // Every card, those in the trash box too, as the list shows after a search without
        // conditions.
        list = std::make_unique<DataSet>(exportDb());
        list->setSql(CardQuery{}.sql());
        list->open();
    }
    return *list;
}

// The columns the card list shows, with their kinds.
QList<ExportColumn> listColumns()
{
    // Each pair is the database field followed by the title the export shows for it.
    const char* fields[][2] = {{"Card_ID", "Card_ID"}, {"Firstname", "First Name"}, {"LastName", "Last Name"},
        {"NickName", "Nick Name"}, {"CompanyName0", "Abbreviate Name"}, {"CompanyName1", "Full Name"},
        {"CompanyADD0", "Company Address"}, {"Zipcode0", "Postal Code"}, {"Tel0", "Tel 1"}, {"Tel1", "Tel 2"},
        {"MobileNo", "Mobile"}, {"Fax0", "Fax 1"}, {"Fax1", "Fax 2"}, {"Email0", "Email 1"}, {"Email1", "Email 2"},
        {"Website", "Website"}, {"Msn", "MSN"}, {"ICQ", "ICQ"}, {"AIM", "AIM"}, {"TitleID", "Position"},
        {"Birthday", "Birthday"}, {"Memo", "Notes"}, {"ImportanceLevel", "Importance Level"},
        {"InfoFrom", "Info From"}, {"Lastdate", "Edit Date"}};
    // The lookup below lower-cases the field name, so "Card_ID" is sought as "card_id". A field
    // without an entry gets the default Kind from QHash::value instead of an error.
    const QHash<QString, ExportColumn::Kind> kinds = columnKinds(exportDb(), "BusinessCard");
    QList<ExportColumn> out;
    for (const auto& f : fields)
        out.append({f[0], f[1], kinds.value(QString(f[0]).toLower()), 12});
    return out;
}

// Writing n bytes through the same kind of file, the floor for any export.
double writeBytesSeconds(qint64 bytes)
{
    // Written repeatedly from one 1 MiB block, so no large buffer is needed. For 2.5 MiB the loop
    // writes 1 MiB, 1 MiB and 524288 bytes; the last subtraction takes left below zero and ends
    // it.
    const QByteArray block(1 << 20, 'x');
    QElapsedTimer t;
    t.start();
    QSaveFile f(scratch().filePath("baseline.bin"));
    f.open(QIODevice::WriteOnly);
    for (qint64 left = bytes; left > 0; left -= block.size())
        f.write(block.constData(), std::min<qint64>(left, block.size()));
    // QSaveFile writes to a temporary file and puts it in place only on commit, so this step
    // belongs inside the measured time.
    f.commit();
    return double(t.nsecsElapsed()) / 1e9;
}

double readBytesSeconds(const QString& path)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    benchmark::DoNotOptimize(f.readAll().size());
    return double(t.nsecsElapsed()) / 1e9;
}

// Only the exportList call is timed. List and columns are prepared before the loop, and the
// baseline write runs after the clock has been read.
void BM_Export(benchmark::State& state, ListExportFormat format)
{
    DataSet& list = exportList();
    const QList<ExportColumn> columns = listColumns();
    double exportTime = 0;
    double baseline = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const ExportOutcome out = vlm::exportList(scratch().filePath("cards"), format, list, columns, exportDb());
        const double s = double(t.nsecsElapsed()) / 1e9;
        if (!out.written)
            state.SkipWithError("the export failed");
        state.SetIterationTime(s);
        exportTime += s;
        // The size comes from the path the exporter reports, since the name passed in has no
        // extension. The baseline then writes exactly as many bytes as this format produced.
        bytes = QFileInfo(out.path).size();
        baseline += writeBytesSeconds(bytes);
    }
    const double n = double(state.iterations());
    state.counters["cards"] = list.recordCount();
    // Cards divided by the mean seconds per export: 100,000 cards and 6 s over 3 iterations give 2
    // s each, thus 50,000 a second.
    state.counters["cards_per_s"] = list.recordCount() / (exportTime / n);
    state.counters["MiB"] = double(bytes) / (1 << 20);
    state.counters["write_bytes_ms"] = baseline / n * 1000;
    state.counters["export_over_write"] = exportTime / baseline;
}

// The first 10,000 generated cards as worksheet rows (the birthday a date cell).
const test::FixtureRows& importRows()
{
    // Filled on the first call and reused for each format. The header row alone makes the list
    // non-empty, so the query is never repeated.
    static test::FixtureRows rows;
    if (!rows.isEmpty())
        return rows;
    // These titles must stay in the order of the columns selected below, because cells are matched
    // to them by position alone.
    rows.append({"First Name", "Last Name", "Company", "Company Full Name", "Company Address", "Tel 1", "Tel 2",
                 "Email 1", "Website", "Birthday", "Notes"});
    Statement s(exportDb(), QStringLiteral("select Firstname, LastName, CompanyName0, CompanyName1, CompanyADD0, Tel0, "
                                           "Tel1, Email0, Website, Birthday, Memo from BusinessCard limit %1")
                                .arg(kImportRows));
    while (s.step()) {
        QList<test::FixtureCell> row;
        for (int c = 0; c < 11; ++c) {
            // Column 9 is Birthday, counted from 0, and has to move with the select list. A null
            // birthday takes the text branch, so no date cell is made from an invalid date.
            if (c == 9 && !s.value(c).isNull()) {
                const QDate d = dateTimeFromDb(s.value(c)).date();
                row.append(test::FixtureCell::date(d, "yyyy-mm-dd", d.toString(Qt::ISODate)));
            } else {
                row.append(s.value(c).toString());
            }
        }
        rows.append(row);
    }
    return rows;
}

// The counter yields import1.vlm, import2.vlm and so on across all import benchmarks, so no
// iteration meets cards stored by an earlier one.
QString freshDatabase()
{
    static int n = 0;
    const QString path = scratch().filePath(QStringLiteral("import%1.vlm").arg(++n));
    const QString res = vlm::test::sourceDir() + QStringLiteral("/resources/database/");
    makeDatabase(path, bench::kBenchKey, res + "schema.sql", res + "seed.sql");
    return path;
}

// The workbook is written once before the loop. Creating the database and loading the mapping come
// before the timer; reading the file, resolving the mapping and storing the rows are timed
// together.
void BM_ImportWorkbook(benchmark::State& state, const char* format)
{
    const QString file = test::writeWorkbook(scratch().path(), QString::fromLatin1(format), importRows(), "import");
    double importTime = 0;
    double baseline = 0;
    int stored = 0;
    for (auto _ : state) {
        Database db;
        db.open(freshDatabase(), bench::kBenchKey);
        ImportMapping mapping;
        mapping.load(db);
        QElapsedTimer t;
        t.start();
        const Worksheet sheet = readWorkbookFile(file);
        stored = importWorksheet(db, sheet, resolveMapping(mapping, sheet)).stored;
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        importTime += s;
        baseline += readBytesSeconds(file);
    }
    const double n = double(state.iterations());
    // Checks the count of the last iteration. The header is no card: 10,001 worksheet rows must
    // give 10,000 stored.
    if (stored != kImportRows)
        state.SkipWithError("not every row was imported");
    state.counters["cards"] = stored;
    state.counters["cards_per_s"] = stored / (importTime / n);
    state.counters["read_bytes_ms"] = baseline / n * 1000;
    state.counters["import_over_read"] = importTime / baseline;
}

void BM_ImportVCards(benchmark::State& state)
{
    // 10,000 listed cards written as vCards, photos included.
    const QString file = scratch().filePath("contacts.vcf");
    {
        // The inner scope matters: leaving it closes the file, which flushes buffered output
        // before the loop reads it back.
        DataSet list(exportDb());
        // The limit is appended as plain text, so the root item's SQL must end where a limit
        // clause may follow.
        list.setSql(CardList::rootItem().sql() + QStringLiteral(" limit %1").arg(kImportRows));
        list.open();
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        writeVCardList(f, list, exportDb(), VCardVersion::V4);
    }
    double importTime = 0;
    double baseline = 0;
    int stored = 0;
    for (auto _ : state) {
        Database db;
        db.open(freshDatabase(), bench::kBenchKey);
        // The timer starts before the file is opened, so reading, parsing and storing all count,
        // as in the workbook benchmark.
        QElapsedTimer t;
        t.start();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        stored = importVCards(db, parseVCards(f.readAll())).stored;
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        importTime += s;
        baseline += readBytesSeconds(file);
    }
    const double n = double(state.iterations());
    if (stored != kImportRows)
        state.SkipWithError("not every contact was imported");
    state.counters["cards"] = stored;
    state.counters["cards_per_s"] = stored / (importTime / n);
    state.counters["read_bytes_ms"] = baseline / n * 1000;
    state.counters["import_over_read"] = importTime / baseline;
}

// Dates as a spreadsheet's cells hold them as text: 10,000 with month names ("15 March 1980",
// "Mar 15, 1980", "15-Mar-80") in the given locale, against the same dates written yyyy-MM-dd.
// Goal: at least 100,000 dates a second in every locale (the C locale of a bare system
// included), at most 4 times the cost of the numeric form. (Through the general date parser
// they read at about 160 a second, the forms without a comma not at all.)
void BM_MonthNameDates(benchmark::State& state, const char* localeName)
{
    const QLocale locale(QString::fromLatin1(localeName));
    QStringList named;
    QStringList numeric;
    const QStringList forms{QStringLiteral("d MMMM yyyy"), QStringLiteral("MMM d, yyyy"), QStringLiteral("d-MMM-yy")};
    for (int i = 0; i < 10000; ++i) {
        // One date a week, from 1930-01-01 to 2121-08-20, with the forms taking turns: in English
        // "1 January 1930", "Jan 8, 1930", "15-Jan-30".
        const QDate d = QDate(1930, 1, 1).addDays(i * 7);
        named.append(locale.toString(d, forms.at(i % forms.size())));
        numeric.append(d.toString(Qt::ISODate));
    }
    double namedTime = 0;
    double numericTime = 0;
    int read = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Reset in each iteration, so the check after the loop compares a single pass with the
        // 10,000 texts. It counts texts that gave a value, without comparing the dates themselves.
        read = 0;
        for (const QString& text : named)
            read += parseDateTimeText(text, locale).has_value();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        namedTime += s;
        t.restart();
        for (const QString& text : numeric)
            benchmark::DoNotOptimize(parseDateTimeText(text, locale));
        numericTime += double(t.nsecsElapsed()) / 1e9;
    }
    if (read != named.size())
        state.SkipWithError("not every date was read");
    const double n = double(state.iterations());
    state.counters["dates_per_s"] = double(named.size()) / (namedTime / n);
    // Both sums cover the same iterations and equally many dates, so their quotient is the cost
    // ratio per date.
    state.counters["named_over_numeric"] = namedTime / numericTime;
}

} // namespace

// The second argument only names the case in the report; the string after it reaches the function.
// UseManualTime makes the library use the seconds given to SetIterationTime, which keeps setup and
// baselines out of the result.
BENCHMARK_CAPTURE(BM_MonthNameDates, C, "C")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MonthNameDates, en_US, "en_US")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MonthNameDates, de_DE, "de_DE")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MonthNameDates, fr_FR, "fr_FR")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportWorkbook, xlsx, "xlsx")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportWorkbook, csv, "csv")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportVCards)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, xls, ListExportFormat::Excel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, txt, ListExportFormat::Text)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, html, ListExportFormat::Html)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, vcf, ListExportFormat::VCard4)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Fixes what a default-constructed QLocale means, whatever the machine's settings. The
    // month-name benchmarks name their locale explicitly and are unaffected.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Takes the --benchmark_ options out of argc and argv, so it must run before the benchmarks
    // for a filter to apply.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
