// Contact notes and the reminder timer:
//   - the one-second tick while nothing is due: its time beside reading the clock alone (the
//     floor), with the heap allocations and database statements it makes (both must be 0);
//   - opening the notes of a card with 1,000 notes, ten of them carrying 10 MB files, as the
//     main window's panel and the note editor load them, beside the same rows stepped through
//     the engine with nothing kept (the raw query), and beside the list with the files' bytes;
//   - the note editor window opened on that card, end to end.
//   build/bench/bench_notes [--benchmark_filter=...]

#include "BenchDb.h"
#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/Services.h"
#include "foundation/ui/QtServices.h"
#include "notes/ContactNotes.h"
#include "notes/ui/FrmActiveList.h"
#include "notes/ui/ReminderWatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include "TestPaths.h"

using namespace vlm;

// Every heap allocation of the process is counted, so a tick that allocates shows.
namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kNotes = 1000;
constexpr int kLargeFiles = 10;
constexpr int kLargeSize = 10 * 1024 * 1024;
constexpr qint64 kCard = 1;

// A database with one card of 1,000 notes, ten with a 10 MB file; made once, kept in /tmp.
QString notesDatabase()
{
    const QString path = bench::benchFileName(QStringLiteral("notes"));
    if (QFile::exists(path))
        return path;
    const QString res = vlm::test::sourceDir() + QStringLiteral("/resources/database/");
    const QString partial = path + QStringLiteral(".new");
    QFile::remove(partial);
    makeDatabase(partial, bench::kBenchKey, res + QStringLiteral("schema.sql"), res + QStringLiteral("seed.sql"));
    {
        Database db;
        db.open(partial, bench::kBenchKey);
        db.exec(QStringLiteral("insert into BusinessCard (Card_ID, Pid) values (1, 1)"));
        QByteArray file(kLargeSize, Qt::Uninitialized);
        for (int i = 0; i < kLargeSize; ++i)
            file[i] = char((i * 2654435761u) >> 24);
        Transaction t(db);
        for (int i = 0; i < kNotes; ++i) {
            const bool large = i % (kNotes / kLargeFiles) == 7;
            db.exec(QStringLiteral("insert into ActiveList (CustId, ActiveDate, ActiveType, ActiveMemo, AFName, AFileFlag, "
                                   "ActiveFileSize, ActiveFile) values (@c, @d, 'Meeting', @m, @n, @f, @s, @b)"),
                    {{QStringLiteral("@c"), kCard},
                     {QStringLiteral("@d"), QDateTime(QDate(2020, 1, 1).addDays(i), QTime(10, 0))},
                     {QStringLiteral("@m"), QStringLiteral("Talked about the offer, number %1, and what comes next.").arg(i)},
                     {QStringLiteral("@n"), large ? QVariant(QStringLiteral("/home/u/offer%1.pdf").arg(i)) : QVariant()},
                     {QStringLiteral("@f"), large ? 1 : 0},
                     {QStringLiteral("@s"), large ? kLargeSize : 0},
                     {QStringLiteral("@b"), large ? QVariant(file) : QVariant()}});
        }
        // Other cards' notes around them, as in a real collection.
        for (int i = 0; i < 5000; ++i)
            db.exec(QStringLiteral("insert into ActiveList (CustId, ActiveDate, ActiveMemo) values (@c, '2023-05-05 10:00:00', 'x')"),
                    {{QStringLiteral("@c"), 2 + i % 500}});
        t.commit();
    }
    QFile::rename(partial, path);
    return path;
}

Database& notesDb()
{
    static std::unique_ptr<Database> db;
    if (!db) {
        db = std::make_unique<Database>();
        db->open(notesDatabase(), bench::kBenchKey);
    }
    return *db;
}

// The data module the windows and the timer reach the database through.
void ensureDataModule()
{
    static TDM_VLMA dm(&notesDb());
}

double rawStepSeconds(Database& db, const QString& sql)
{
    QElapsedTimer t;
    t.start();
    Statement st(db, sql);
    st.bindAll(ContactNotes::cardParams(kCard));
    sqlite3_stmt* h = st.handle();
    long long bytes = 0;
    while (st.step()) {
        for (int c = 0; c < sqlite3_column_count(h); ++c) {
            sqlite3_column_blob(h, c);
            bytes += sqlite3_column_bytes(h, c);
        }
    }
    benchmark::DoNotOptimize(bytes);
    return double(t.nsecsElapsed()) / 1e9;
}

void openList(benchmark::State& state, const QString& sql)
{
    Database& db = notesDb();
    DataSet ds(db);
    rawStepSeconds(db, sql); // both measured with the page cache filled
    double load = 0, raw = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ds.setSql(sql);
        ds.setParams(ContactNotes::cardParams(kCard));
        ds.open();
        const double l = double(t.nsecsElapsed()) / 1e9;
        const double r = rawStepSeconds(db, sql);
        state.SetIterationTime(l);
        load += l;
        raw += r;
    }
    state.counters["rows"] = ds.recordCount();
    state.counters["raw_ms"] = raw * 1000 / double(state.iterations());
    state.counters["load_over_raw"] = load / raw;
}

void BM_OpenNotesPanel(benchmark::State& state) { openList(state, ContactNotes::panelQuery()); }
void BM_OpenNotesEditorList(benchmark::State& state) { openList(state, ContactNotes::editorQuery()); }

// What loading the files' bytes with the list would cost: the reason the lists leave them out.
void BM_OpenNotesWithFileBytes(benchmark::State& state)
{
    openList(state, QStringLiteral("select ids, CustId, ActiveDate, ActiveType, ActiveMemo, ActiveFile, ActiveZipflag, "
                                   "AFName, AFileFlag,ActiveFileSize from ActiveList  where custid=@CustId order by ActiveDate"));
}

void BM_NoteEditorOpens(benchmark::State& state)
{
    ensureDataModule();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto* editor = new TFrm_ActiveList;
        editor->PubCustID = kCard;
        editor->show();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        benchmark::DoNotOptimize(editor->Ads_ActiveList->recordCount());
        delete editor;
    }
}

// --- The tick ---------------------------------------------------------------------------------

int g_statements = 0;
int countStatement(unsigned, void*, void*, void*)
{
    ++g_statements;
    return 0;
}

void BM_IdleTick(benchmark::State& state)
{
    ensureDataModule();
    Database& db = notesDb();
    db.exec(QStringLiteral("delete from AlertList"));
    // Fifty reminders, all ahead: the tick compares with every one it has to.
    for (int i = 0; i < 50; ++i)
        db.exec(QStringLiteral("insert into AlertList (AlertDate) values (datetime('now', 'localtime', '+1 day'))"));
    QTimer timer;
    TReminderWatch watch(&timer);
    watch.watch();
    timer.stop(); // ticks are driven by the benchmark
    watch.Timer_AlertListTimer();

    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &countStatement, nullptr);
    g_statements = 0;
    const long long allocationsBefore = g_allocations.load();
    for (auto _ : state)
        watch.Timer_AlertListTimer();
    const long long allocations = g_allocations.load() - allocationsBefore;
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);

    // The floor: reading the clock, which every tick must do.
    QElapsedTimer t;
    t.start();
    const int n = 100000;
    for (int i = 0; i < n; ++i)
        benchmark::DoNotOptimize(Services::clock().now());
    const double clockNs = double(t.nsecsElapsed()) / n;

    state.counters["coming"] = watch.AlertRecCount();
    state.counters["allocations_per_tick"] = double(allocations) / double(state.iterations());
    state.counters["statements_per_tick"] = double(g_statements) / double(state.iterations());
    state.counters["clock_read_ns"] = clockNs;
}

} // namespace

BENCHMARK(BM_OpenNotesPanel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenNotesEditorList)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenNotesWithFileBytes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteEditorOpens)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleTick)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Services::setClock(std::make_unique<SystemClock>());
    installDesktopServices();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
