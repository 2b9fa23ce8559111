// Scrolling the card grid to the end of 100,000 cards and back, as the main window shows it
// (offscreen at 1366 x 768): the longest pause of the event loop over the whole scroll, with
// rows handed to the grid as it scrolls and with every row given at once (grid mode). The goal
// is no pause over 50 ms. The baseline is one step of the same scroll on 1,000 cards.
//   build/bench/bench_scroll

#include "BenchDb.h"
#include "cards/CardList.h"
#include "cards/ui/CardListModel.h"
#include "foundation/DataSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

using namespace vlm;

namespace {

struct ScrollFigures {
    double longestMs = 0;
    double averageMs = 0;
    int steps = 0;
};

// Drags the scroll bar in steps of about a thousand rows to the end (taking more rows whenever
// the grid asks for them) and back to the top, each step painted before the next.
ScrollFigures scrollThrough(Database& db, bool incremental)
{
    DataSet ds(db);
    CardListModel model(&ds);
    model.setIncremental(incremental);
    QTableView grid;
    setUpBandedCardGrid(&grid, &model);
    grid.resize(1366, 520);
    grid.show();
    CardList::applyQuery(ds, CardList::rootItem());
    ds.open();
    QApplication::processEvents();

    ScrollFigures f;
    double total = 0;
    QScrollBar* bar = grid.verticalScrollBar();
    auto step = [&](int to) {
        QElapsedTimer t;
        t.start();
        bar->setValue(to);
        grid.viewport()->repaint();
        QApplication::processEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        f.longestMs = std::max(f.longestMs, ms);
        total += ms;
        ++f.steps;
    };
    const int jump = std::max(1, ds.recordCount() / 100);
    while (bar->value() < bar->maximum() || model.canFetchMore({}))
        step(std::min(bar->maximum(), bar->value() + jump));
    while (bar->value() > 0)
        step(std::max(0, bar->value() - jump));
    f.averageMs = total / std::max(1, f.steps);
    return f;
}

void scroll(benchmark::State& state, bool incremental)
{
    Database small;
    small.open(bench::benchDatabase(1000), bench::kBenchKey);
    Database large;
    large.open(bench::benchDatabase(100000), bench::kBenchKey);
    ScrollFigures worst, base;
    for (auto _ : state) {
        const ScrollFigures l = scrollThrough(large, incremental);
        const ScrollFigures b = scrollThrough(small, incremental);
        worst.longestMs = std::max(worst.longestMs, l.longestMs);
        worst.averageMs = l.averageMs;
        worst.steps = l.steps;
        base.longestMs = std::max(base.longestMs, b.longestMs);
        base.averageMs = b.averageMs;
    }
    state.counters["longest_pause_ms"] = worst.longestMs;
    state.counters["average_step_ms"] = worst.averageMs;
    state.counters["steps"] = worst.steps;
    state.counters["longest_pause_1k_ms"] = base.longestMs;
    state.counters["average_step_1k_ms"] = base.averageMs;
}

void BM_ScrollRowsAsShown(benchmark::State& state) { scroll(state, true); }
void BM_ScrollGridMode(benchmark::State& state) { scroll(state, false); }

} // namespace

BENCHMARK(BM_ScrollRowsAsShown)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollGridMode)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
