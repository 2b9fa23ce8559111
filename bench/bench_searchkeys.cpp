// Search keys for 100,000 generated cards: the full name and the seven keys of every card,
// against joining the same source texts without removing anything (the floor for any key
// routine that must build new texts), measured in the same run.
//   build/bench/bench_searchkeys [--benchmark_filter=...]

#include "BenchDb.h"
#include "cards/SearchKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <map>
#include <vector>

using namespace vlm;

namespace {

// Each card count is read from its database once and then kept in a static map, so the timed loops
// never touch the database. The returned reference stays valid when another count is loaded later,
// because std::map does not move its elements.
const std::vector<SearchKeySource>& sources(int cards)
{
    static std::map<int, std::vector<SearchKeySource>> loaded;
    auto& out = loaded[cards];
    if (!out.empty())
        return out;
    Database db;
    db.open(bench::benchDatabase(cards), bench::kBenchKey);
    // The thirteen columns fill SearchKeySource by position through text(0) to text(12), so this
    // list and the struct's field order must change together.
    Statement select(db,
        "select Firstname, LastName, NickName, CompanyName0, CompanyName1, CompanyADD0, Tel0, Tel1, Fax0, Fax1, "
        "Email0, Email1, Website from BusinessCard");
    auto text = [&](int col) { return select.value(col).toString(); };
    while (select.step())
        out.push_back({text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8), text(9),
            text(10), text(11), text(12)});
    return out;
}

// The same joins as the keys, nothing removed.
qsizetype joinSources(const SearchKeySource& s)
{
    // These eight texts mirror the eight values keysSize adds up. Storing them as QString makes
    // each concatenation a real text before its length is taken.
    const QString joined[] = {s.companyName0 + s.companyName1, s.companyAddress, s.firstName + s.lastName + s.nickName,
        s.tel0 + s.tel1, s.fax0 + s.fax1, s.email0 + s.email1, s.website, s.firstName + QLatin1Char(' ') + s.lastName};
    qsizetype size = 0;
    for (const QString& j : joined)
        size += j.size();
    return size;
}

// The total depends on every key, so handing it to DoNotOptimize keeps the compiler from dropping
// the work being timed.
qsizetype keysSize(const SearchKeyValues& k)
{
    return k.fullName.size() + k.tName.size() + k.tcName.size() + k.tcAddr.size() + k.tTel.size() + k.tFax.size()
        + k.tEmail.size() + k.tWebsite.size();
}

void BM_ComputeSearchKeys(benchmark::State& state)
{
    const std::vector<SearchKeySource>& cards = sources(int(state.range(0)));
    double keys = 0;
    double join = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        qsizetype size = 0;
        for (const SearchKeySource& card : cards)
            size += keysSize(computeSearchKeys(card));
        benchmark::DoNotOptimize(size);
        const double k = double(t.nsecsElapsed()) / 1e9;
        // Only the key pass becomes the reported time; the join pass below goes into its own sum
        // and shows up in the counters alone.
        state.SetIterationTime(k);
        keys += k;

        t.restart();
        size = 0;
        for (const SearchKeySource& card : cards)
            size += joinSources(card);
        benchmark::DoNotOptimize(size);
        join += double(t.nsecsElapsed()) / 1e9;
    }
    const double n = double(state.iterations());
    state.counters["cards"] = double(cards.size());
    // The sums are seconds over all iterations: 0.05 s per pass over 100,000 cards gives 500 ns
    // per card.
    state.counters["ns_per_card"] = keys / n / double(cards.size()) * 1e9;
    state.counters["join_ms"] = join / n * 1000;
    state.counters["keys_over_join"] = keys / join;
}

} // namespace

BENCHMARK(BM_ComputeSearchKeys)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
