// The duplicate check: the SQL condition and the fast finder side by side at 2,000 and 5,000
// cards (the condition compares every pair of cards, so it runs once), the fast finder alone at
// 100,000 cards with all nine fields and with the two heaviest fields against the time to read
// those columns, its peak memory, and a stress case of short, heavily overlapping keys.
//   build/bench/bench_duplicates [--benchmark_filter=...]

#include "BenchDb.h"
#include "cards/SearchKeys.h"
#include "cards/CardList.h"
#include "search/Duplicates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include "TestPaths.h"

using namespace vlm;

namespace {

const DuplicateFields kTypicalFields{
    DuplicateField::Name, DuplicateField::CompanyName, DuplicateField::Tel, DuplicateField::Email};
const DuplicateFields kAllFields{DuplicateField::Name, DuplicateField::CompanyName, DuplicateField::CompanyAddress,
    DuplicateField::Tel, DuplicateField::Fax, DuplicateField::Email, DuplicateField::Msn, DuplicateField::Icq,
    DuplicateField::Aim};

// Gives null for an empty key, so that a card with nothing in a field has no key there. In SQL a
// comparison with null is not true, while an empty string equals every other empty string and lies
// inside any text.
QVariant storedKey(const QString& key)
{
    return key.isEmpty() ? QVariant() : QVariant(key);
}

// The synthetic cards carry simplified keys; the duplicate check must see the real ones.
void writeRealKeys(Database& db)
{
    // All keys are computed into memory first, and the inner block ends the select before the
    // first update, so the table is not changed while it is being read.
    std::vector<std::pair<qint64, SearchKeyValues>> rows;
    {
        Statement select(db,
            "select Ids, Firstname, LastName, NickName, CompanyName0, CompanyName1, CompanyADD0, Tel0, Tel1, "
            "Fax0, Fax1, Email0, Email1, Website from BusinessCard");
        auto text = [&](int col) { return select.value(col).toString(); };
        while (select.step()) {
            // The numbers follow the column order of the select, with Ids at 0; a column added in
            // the middle shifts every number after it.
            const SearchKeySource source{text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8),
                text(9), text(10), text(11), text(12), text(13)};
            rows.emplace_back(select.value(0).toLongLong(), computeSearchKeys(source));
        }
    }
    Transaction transaction(db);
    Statement update(db,
        "update BusinessCard set FullName=@FullName, TName=@TName, TCname=@TCname, TCAddr=@TCAddr, TTel=@TTel, "
        "TFax=@TFax, TEmail=@TEmail, Twebsite=@Twebsite where Ids=@Ids");
    for (const auto& [ids, keys] : rows) {
        update.reset();
        update.bindAll({{"Ids", ids}, {"FullName", storedKey(keys.fullName)}, {"TName", storedKey(keys.tName)},
            {"TCname", storedKey(keys.tcName)}, {"TCAddr", storedKey(keys.tcAddr)}, {"TTel", storedKey(keys.tTel)},
            {"TFax", storedKey(keys.tFax)}, {"TEmail", storedKey(keys.tEmail)},
            {"Twebsite", storedKey(keys.tWebsite)}});
        update.step();
    }
    transaction.commit();
}

// Returns the path of a copy of the plain benchmark file with its keys rewritten; the plain file
// keeps its simplified keys for the other benchmarks. An existing copy is returned as it is, with
// the keys computed when it was made.
QString keyedDatabase(int cards)
{
    const QString path = bench::benchFileName(QStringLiteral("keyed-%1").arg(cards));
    if (QFile::exists(path))
        return path;
    const QString partial = path + QStringLiteral(".new");
    // QFile::copy does not overwrite, so a partial file left by an interrupted run has to go
    // first.
    QFile::remove(partial);
    QFile::copy(bench::benchDatabase(cards), partial);
    {
        Database db;
        db.open(partial, bench::kBenchKey);
        writeRealKeys(db);
    }
    // The final name appears only after the keys are committed and the connection has gone out of
    // scope, so the exists test above does not find a half-written file.
    QFile::rename(partial, path);
    return path;
}

// Keeps one connection per size open for the whole process, so repeated calls skip the opening and
// the returned reference stays valid.
Database& openKeyed(int cards)
{
    static std::map<int, std::unique_ptr<Database>> open;
    auto& slot = open[cards];
    if (!slot) {
        slot = std::make_unique<Database>();
        slot->open(keyedDatabase(cards), bench::kBenchKey);
    }
    return *slot;
}

// Short keys over a few characters: most keys lie inside many others, which is the hard case
// for containment. Names of one to six letters out of four, numbers of one to ten digits.
Database& openShortKeys(int cards)
{
    static std::map<int, std::unique_ptr<Database>> open;
    auto& slot = open[cards];
    if (slot)
        return *slot;
    // Made anew by the first call in each process, without a partial file: whatever an earlier run
    // left is removed. Later calls return the open connection above.
    const QString path = bench::benchFileName(QStringLiteral("shortkeys-%1").arg(cards));
    QFile::remove(path);
    const QString res = vlm::test::sourceDir() + QStringLiteral("/resources/database/");
    makeDatabase(path, bench::kBenchKey, res + "schema.sql", res + "seed.sql");
    slot = std::make_unique<Database>();
    slot->open(path, bench::kBenchKey);
    // A fixed seed gives the same keys in each run, so the listed counts can be compared.
    QRandomGenerator rng(7);
    // The upper bound is exclusive, hence the +1: a maxLength of 6 gives 1 to 6 characters. Four
    // letters allow only 4+16+64+256+1024+4096 = 5,460 names, so 100,000 cards share each about 18
    // times on average.
    auto randomText = [&](const char* alphabet, int size, int maxLength) {
        QString s;
        for (int i = rng.bounded(1, maxLength + 1); i > 0; --i)
            s += QLatin1Char(alphabet[rng.bounded(size)]);
        return s;
    };
    Transaction transaction(*slot);
    Statement insert(*slot, "insert into BusinessCard (Card_ID, TName, TTel) values (@c, @n, @t)");
    for (int i = 1; i <= cards; ++i) {
        insert.reset();
        insert.bindAll({{"c", i}, {"n", randomText("abcd", 4, 6)}, {"t", randomText("0123456789", 10, 10)}});
        insert.step();
    }
    transaction.commit();
    return *slot;
}

QList<qint64> listedBySql(Database& db, const DuplicateFields& fields, bool useAnd)
{
    Statement st(db, CardList::selectAll() + " where " + duplicateCondition(fields, useAnd));
    QList<qint64> ids;
    while (st.step())
        ids << st.value(0).toLongLong();
    // Sorted by id because the caller compares this list with the finder's element by element,
    // where the order counts as well as the content.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The floor for the finder: reading the compared columns of every card.
double readColumnsSeconds(Database& db, const DuplicateFields& fields)
{
    // Ids is column 0, so the compared fields start at 1 in the loop below. The values are
    // converted to QString as part of the measured cost.
    QString sql = "select Ids";
    for (DuplicateField f : fields)
        sql += ", " + duplicateColumn(f);
    QElapsedTimer t;
    t.start();
    Statement st(db, sql + " from BusinessCard");
    qint64 bytes = 0;
    while (st.step())
        for (int c = 1; c <= int(fields.size()); ++c)
            bytes += st.value(c).toString().size();
    benchmark::DoNotOptimize(bytes);
    return double(t.nsecsElapsed()) / 1e9;
}

// Reads one figure of the Linux process status: for "VmRSS:" and a line such as "VmRSS: 20480 kB"
// it returns 20480. It returns 0 when the file cannot be opened or has no such line.
qint64 statusKiB(const char* key)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts the peak resident size afresh from the current size.
void resetPeakMemory()
{
    // Where this file cannot be opened, nothing is reset and VmHWM still includes earlier peaks of
    // the process.
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct FinderRun {
    double seconds = 0;
    QList<qint64> ids;
};

FinderRun runFinder(Database& db, const DuplicateFields& fields, bool useAnd)
{
    QElapsedTimer t;
    t.start();
    const auto ids = findCardsWithDoubles(db, fields, useAnd);
    // Braced values are evaluated from left to right, so the time is taken before the ids are
    // copied out. A finder result without a value becomes an empty list and is counted as no cards
    // listed.
    return {double(t.nsecsElapsed()) / 1e9, ids.value_or(QList<qint64>{})};
}

void BM_ConditionVsFinder(benchmark::State& state)
{
    // Opened before the loop, so that making the database on first use is not timed.
    Database& db = openKeyed(int(state.range(0)));
    const bool useAnd = state.range(1) != 0;
    double sql = 0;
    double fast = 0;
    bool same = true;
    qsizetype listed = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QList<qint64> bySql = listedBySql(db, kTypicalFields, useAnd);
        sql += double(t.nsecsElapsed()) / 1e9;
        const FinderRun run = runFinder(db, kTypicalFields, useAnd);
        fast += run.seconds;
        // Only the finder's time becomes the benchmark's own figure; the SQL time is reported
        // through the counters.
        state.SetIterationTime(run.seconds);
        // Stays true only if every iteration gives the same ids in the same ascending order.
        same = same && run.ids == bySql;
        listed = bySql.size();
    }
    const double n = double(state.iterations());
    state.counters["sql_ms"] = sql * 1000 / n;
    state.counters["finder_ms"] = fast * 1000 / n;
    state.counters["sql_over_finder"] = sql / fast;
    state.counters["listed"] = double(listed);
    state.counters["same_cards"] = same ? 1 : 0;
}

// The finder on one field set at 100,000 cards, against reading those columns, with its
// peak memory.
void runLargeFinder(benchmark::State& state, const DuplicateFields& fields)
{
    Database& db = openKeyed(int(state.range(0)));
    const bool useAnd = state.range(1) != 0;
    // Read before the starting size is taken, so that pages cached by this pass count towards the
    // start and not as growth of the finder.
    const double read = readColumnsSeconds(db, fields);
    const qint64 startKiB = statusKiB("VmRSS:");
    // Has to come after the column read and just before the loop; otherwise the peak would include
    // work done before the finder.
    resetPeakMemory();
    double fast = 0;
    qsizetype listed = 0;
    for (auto _ : state) {
        const FinderRun run = runFinder(db, fields, useAnd);
        state.SetIterationTime(run.seconds);
        fast += run.seconds;
        listed = run.ids.size();
    }
    // Taken straight after the loop, so it is the highest point of all runs together, not an
    // average.
    const qint64 peakKiB = statusKiB("VmHWM:");
    const double n = double(state.iterations());
    state.counters["read_columns_ms"] = read * 1000;
    // The average run over a single read: three runs of 600 ms in total against a read of 50 ms
    // give 4.
    state.counters["finder_over_read"] = fast / n / read;
    state.counters["listed"] = double(listed);
    state.counters["rss_start_MiB"] = double(startKiB) / 1024;
    state.counters["peak_rss_MiB"] = double(peakKiB) / 1024;
    state.counters["peak_growth_MiB"] = double(peakKiB - startKiB) / 1024;
}

void BM_FinderAllFields(benchmark::State& state)
{
    runLargeFinder(state, kAllFields);
}

// The two fields with the most distinct and longest keys, where few cards share a value.
void BM_FinderTelAndEmail(benchmark::State& state)
{
    runLargeFinder(state, {DuplicateField::Tel, DuplicateField::Email});
}

void BM_FinderShortKeys(benchmark::State& state)
{
    Database& db = openShortKeys(int(state.range(0)));
    const bool useAnd = state.range(1) != 0;
    // Only these two fields are compared because openShortKeys fills no other key.
    const DuplicateFields fields{DuplicateField::Name, DuplicateField::Tel};
    const double read = readColumnsSeconds(db, fields);
    qsizetype listed = 0;
    double fast = 0;
    for (auto _ : state) {
        const FinderRun run = runFinder(db, fields, useAnd);
        state.SetIterationTime(run.seconds);
        fast += run.seconds;
        listed = run.ids.size();
    }
    state.counters["read_columns_ms"] = read * 1000;
    state.counters["finder_over_read"] = fast / double(state.iterations()) / read;
    state.counters["listed"] = double(listed);
}

} // namespace

// The product gives four runs, each size with "and" off and on. Going from 2,000 to 5,000 cards
// raises the ordered pairs from 4 to 25 million, over six times the work for the condition. Manual
// time makes the reported figure the one passed to SetIterationTime.
BENCHMARK(BM_ConditionVsFinder)
    ->ArgsProduct({{2000, 5000}, {0, 1}})
    ->ArgNames({"cards", "and"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// A fixed three iterations bound the running time and give the ratio an average.
BENCHMARK(BM_FinderAllFields)
    ->ArgsProduct({{100000}, {0, 1}})
    ->ArgNames({"cards", "and"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderTelAndEmail)
    ->ArgsProduct({{100000}, {0, 1}})
    ->ArgNames({"cards", "and"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinderShortKeys)
    ->ArgsProduct({{100000}, {0, 1}})
    ->ArgNames({"cards", "and"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the options it knows out of argc and argv, so --benchmark_filter can choose which of
    // the registered benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
