// The card list at 1,000, 10,000 and 100,000 cards, read page by page as the program does:
// loading, switching category, quick find, moving the current row, the letter filter, and
// memory. Each figure that has a baseline is
// reported beside it, measured in the same run, with their ratio.
//   build/bench/bench_cardlist [--benchmark_filter=...]

#include "BenchDb.h"
#include "foundation/DataSet.h"
#include "foundation/DataSetModel.h"
#include "cards/CardList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

using namespace vlm;

namespace {

Database& openBench(int cards)
{
    static std::map<int, std::unique_ptr<Database>> open;
    auto& slot = open[cards];
    if (!slot) {
        slot = std::make_unique<Database>();
        slot->open(bench::benchDatabase(cards), bench::kBenchKey);
    }
    return *slot;
}

// The same query stepped through the engine with nothing kept: the floor for any load.
double rawStepSeconds(Database& db, const CardQuery& q)
{
    QElapsedTimer t;
    t.start();
    Statement st(db, q.sql());
    st.bindAll(q.params);
    sqlite3_stmt* h = st.handle();
    long long bytes = 0;
    while (st.step()) {
        for (int c = 0; c < sqlite3_column_count(h); ++c) {
            sqlite3_column_text(h, c);
            bytes += sqlite3_column_bytes(h, c);
        }
    }
    benchmark::DoNotOptimize(bytes);
    return double(t.nsecsElapsed()) / 1e9;
}

// The list's keys alone, in list order, stepped through the engine: the floor for a list
// read page by page.
double rawKeysSeconds(Database& db, const CardQuery& q)
{
    QElapsedTimer t;
    t.start();
    Statement st(db, QStringLiteral("select a.Ids from BusinessCard a") + q.condition);
    st.bindAll(q.params);
    long long sum = 0;
    while (st.step())
        sum += sqlite3_column_int64(st.handle(), 0);
    benchmark::DoNotOptimize(sum);
    return double(t.nsecsElapsed()) / 1e9;
}

// Opens the list as the card list does and reads the rows a grid shows first.
double loadSeconds(DataSet& ds, const CardQuery& q)
{
    QElapsedTimer t;
    t.start();
    CardList::applyQuery(ds, q);
    ds.open();
    for (int r = 0; r < std::min(40, ds.recordCount()); ++r)
        benchmark::DoNotOptimize(ds.valueAt(r, 5));
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_LoadRootList(benchmark::State& state)
{
    Database& db = openBench(int(state.range(0)));
    DataSet ds(db);
    DataSetModel model(&ds);
    model.setIncremental(true);
    double load = 0, raw = 0, keys = 0;
    rawStepSeconds(db, CardList::rootItem()); // all measured with the page cache filled
    for (auto _ : state) {
        const double l = loadSeconds(ds, CardList::rootItem());
        const double r = rawStepSeconds(db, CardList::rootItem());
        const double k = rawKeysSeconds(db, CardList::rootItem());
        state.SetIterationTime(l);
        load += l;
        raw += r;
        keys += k;
    }
    state.counters["rows"] = ds.recordCount();
    state.counters["raw_ms"] = raw * 1000 / double(state.iterations());
    state.counters["raw_keys_ms"] = keys * 1000 / double(state.iterations());
    state.counters["load_over_raw"] = load / raw;
    // The goal: under 5x the keys step.
    state.counters["load_over_raw_keys"] = load / keys;
}

void BM_SwitchCategory(benchmark::State& state)
{
    Database& db = openBench(int(state.range(0)));
    DataSet ds(db);
    DataSetModel model(&ds);
    model.setIncremental(true);
    const int busiest = db.scalar("select Pid from BusinessCard where Pid>2 group by Pid order by count(*) desc limit 1").toInt();
    for (auto _ : state) {
        state.SetIterationTime(loadSeconds(ds, CardList::forItem(busiest)));
        benchmark::DoNotOptimize(CardList::countsLine(db, true, true));
    }
    state.counters["rows"] = ds.recordCount();
}

// The same predicate run with the engine's own LIKE, on a second connection without ours that
// stays open with the same page cache, so both run on equal terms.
double builtinLikeSeconds(const QString& path, const CardQuery& q, int* rows)
{
    static std::map<QString, sqlite3*> open;
    sqlite3*& raw = open[path];
    if (!raw) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_key(raw, bench::kBenchKey, int(strlen(bench::kBenchKey)));
        const QByteArray pageSize = "PRAGMA cipher_page_size = " + QByteArray::number(kCipherPageSize);
        sqlite3_exec(raw, pageSize.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "PRAGMA cache_size = -100000", nullptr, nullptr, nullptr);
    }
    // The quick find predicate spelled out as one LIKE a column, for the engine's own LIKE.
    QString sql = CardList::selectAll() + CardList::quickFindOrCondition();
    sql.replace(QStringLiteral("@Pattern"), QStringLiteral("?1"));
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &st, nullptr);
    const QByteArray pattern = q.params.value(QStringLiteral("@Pattern")).toString().toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++n;
    const double s = double(t.nsecsElapsed()) / 1e9;
    sqlite3_finalize(st);
    *rows = n;
    return s;
}

long statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// The first search of a connection makes the in-memory copy of the searched columns (the
// program makes it once the main window shows): timed, and its memory measured, apart.
void makeSearchCopy(benchmark::State& state, Database& db)
{
    static std::map<Database*, std::pair<double, double>> made; // ms, MiB
    auto it = made.find(&db);
    if (it == made.end()) {
        // Every card page read once first, so that the engine's page cache is not counted.
        db.scalar(QStringLiteral("select count(*) from BusinessCard a") + CardList::quickFindOrCondition(),
                  {{QStringLiteral("@Pattern"), QStringLiteral("%\u0001%")}});
        const long before = statusKiB("VmRSS:");
        QElapsedTimer t;
        t.start();
        CardList::prepareQuickFind(db);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        it = made.emplace(&db, std::make_pair(ms, double(statusKiB("VmRSS:") - before) / 1024.0)).first;
    }
    state.counters["copy_build_ms"] = it->second.first;
    state.counters["copy_MiB"] = it->second.second;
}

void quickFind(benchmark::State& state, const QString& word)
{
    const int n = int(state.range(0));
    Database& db = openBench(n);
    makeSearchCopy(state, db);
    DataSet ds(db);
    DataSetModel model(&ds);
    model.setIncremental(true);
    const CardQuery q = CardList::quickFind(word);
    double ours = 0, oursStepped = 0, builtin = 0, search = 0;
    int builtinRows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The search in the copy alone, without ordering or reading a row.
        benchmark::DoNotOptimize(db.scalar(QStringLiteral("select count(*) from BusinessCard a") + q.condition, q.params));
        search += double(t.nsecsElapsed()) / 1e9;
        const double s = loadSeconds(ds, q);
        state.SetIterationTime(s);
        ours += s;
        oursStepped += rawStepSeconds(db, q);
        builtin += builtinLikeSeconds(bench::benchDatabase(n), q, &builtinRows);
    }
    // The load includes keeping the found rows; the stepped figure is the predicate alone, as
    // the built-in one is.
    state.counters["rows"] = ds.recordCount();
    state.counters["builtin_like_ms"] = builtin * 1000 / double(state.iterations());
    state.counters["ours_stepped_ms"] = oursStepped * 1000 / double(state.iterations());
    state.counters["count_ms"] = search * 1000 / double(state.iterations());
    // The goals: the load (first screen) under 50 ms for a common word and the whole list under
    // 20 ms for a rare one, and at least ten times faster than the built-in LIKE.
    state.counters["load_over_builtin"] = ours / builtin;
    state.counters["stepped_over_builtin"] = oursStepped / builtin;
}
void BM_QuickFindCommon(benchmark::State& state) { quickFind(state, QStringLiteral("smith")); }
void BM_QuickFindRare(benchmark::State& state) { quickFind(state, QStringLiteral("vandelay")); }

// One step of the current row: the counts line, the notes and the image of the new card.
void BM_MoveRow(benchmark::State& state)
{
    Database& db = openBench(int(state.range(0)));
    DataSet list(db);
    DataSet notes(db);
    DataSet image(db);
    CardList::applyQuery(list, CardList::rootItem());
    list.open();
    QObject::connect(&list, &DataSet::afterScroll, [&] {
        const qint64 ids = list.value(QStringLiteral("Ids")).toLongLong();
        notes.setSql(QStringLiteral("select ids, CustId, ActiveDate, ActiveType, ActiveMemo, ActiveFile, ActiveZipflag, "
                                    "AFName, AFileFlag,ActiveFileSize from ActiveList  where custid=%1 order by ActiveDate")
                         .arg(ids));
        notes.open();
        image.setSql(QStringLiteral("select ids, BC_IDs, BcImage, photo1, photo2, photo3, photo4, photo5 from BcImage  "
                                    "where BC_IDs=%1")
                         .arg(ids));
        image.open();
    });
    QObject::connect(&list, &DataSet::dataChange, [&] { benchmark::DoNotOptimize(CardList::countsLine(db, true, true)); });
    for (auto _ : state) {
        if (list.recNo() == list.recordCount())
            list.first();
        list.next();
    }
}

void BM_LetterFilter(benchmark::State& state)
{
    Database& db = openBench(int(state.range(0)));
    DataSet ds(db);
    DataSetModel model(&ds);
    model.setIncremental(true);
    CardList::applyQuery(ds, CardList::rootItem());
    ds.open();
    int kept = 0;
    for (auto _ : state) {
        ds.setFilter(CardList::letterFilter(ds, QStringLiteral("CompanyName1"), 1), {QStringLiteral("CompanyName1")});
        kept = ds.recordCount();
        ds.clearFilter();
    }
    state.counters["kept"] = kept;
}

long peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void BM_PeakMemory100k(benchmark::State& state)
{
    Database& db = openBench(100000);
    double listed = 0;
    for (auto _ : state) {
        DataSet ds(db);
        DataSetModel model(&ds);
        model.setIncremental(true);
        loadSeconds(ds, CardList::rootItem());
        listed = double(peakKiB()) / 1024.0;
        // Every row read once, as scrolling to the end does: the pages held stay bounded, and
        // the engine's page cache fills with the whole table.
        for (int r = 0; r < ds.recordCount(); ++r)
            benchmark::DoNotOptimize(ds.valueAt(r, 5));
        benchmark::DoNotOptimize(ds.recordCount());
    }
    // Run alone (--benchmark_filter=PeakMemory) for figures of this list only.
    state.counters["peak_MiB_listed"] = listed;
    state.counters["peak_MiB_every_row_read"] = double(peakKiB()) / 1024.0;
}

} // namespace

#define SIZES Arg(1000)->Arg(10000)->Arg(100000)
BENCHMARK(BM_LoadRootList)->SIZES->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchCategory)->SIZES->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickFindCommon)->SIZES->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickFindRare)->SIZES->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveRow)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LetterFilter)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemory100k)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
