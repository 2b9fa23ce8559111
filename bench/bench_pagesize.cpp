// The encrypted file's page size at 100,000 cards: the root list load, a quick find and the
// duplicate check over all nine fields, with 1 KB and with 4 KB pages, measured in one run on
// two files holding the same cards. The program uses kCipherPageSize; this is how it was chosen.
//   build/bench/bench_pagesize

#include "BenchDb.h"
#include "cards/CardList.h"
#include "foundation/DataSet.h"
#include "search/Duplicates.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace vlm;

namespace {

constexpr int kCards = 100000;

Database& openWithPages(int pageSize)
{
    static std::map<int, std::unique_ptr<Database>> open;
    auto& slot = open[pageSize];
    if (!slot) {
        slot = std::make_unique<Database>();
        slot->open(bench::benchDatabase(kCards, pageSize), bench::kBenchKey, pageSize);
    }
    return *slot;
}

void load(DataSet& ds, const CardQuery& q)
{
    ds.setSql(q.sql());
    ds.setParams(q.params);
    ds.open();
}

void BM_RootList(benchmark::State& state)
{
    Database& db = openWithPages(int(state.range(0)));
    DataSet ds(db);
    load(ds, CardList::rootItem()); // the page cache filled, as in a running program
    for (auto _ : state)
        load(ds, CardList::rootItem());
    state.counters["rows"] = ds.recordCount();
}

void BM_QuickFind(benchmark::State& state)
{
    Database& db = openWithPages(int(state.range(0)));
    DataSet ds(db);
    const CardQuery q = CardList::quickFind(QStringLiteral("smith"));
    load(ds, q);
    for (auto _ : state)
        load(ds, q);
    state.counters["rows"] = ds.recordCount();
}

void BM_DuplicateCheck(benchmark::State& state)
{
    Database& db = openWithPages(int(state.range(0)));
    DuplicateFields all;
    for (const QString& entry : duplicateEntries())
        all << *duplicateFieldForEntry(entry);
    int found = 0;
    for (auto _ : state)
        found = int(findCardsWithDoubles(db, all, false)->size());
    state.counters["found"] = found;
}

// A cold start: the file opened afresh and the list read once, with nothing cached.
void BM_ColdRootList(benchmark::State& state)
{
    const int pageSize = int(state.range(0));
    for (auto _ : state) {
        Database db;
        db.open(bench::benchDatabase(kCards, pageSize), bench::kBenchKey, pageSize);
        DataSet ds(db);
        load(ds, CardList::rootItem());
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

} // namespace

BENCHMARK(BM_RootList)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_QuickFind)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_DuplicateCheck)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ColdRootList)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
