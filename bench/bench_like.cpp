// Searching long texts for long patterns: the time must follow the length of the text, not
// text length times pattern length. Each case is measured beside the same text searched for a
// one-letter pattern (the cost of reading and folding the text), in the same run.
//   build/bench/bench_like

#include "foundation/LikeFunction.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace vlm;

namespace {

constexpr int kTextBytes = 1 << 20; // a 1 MB field

QByteArray repeated(char c, int n) { return QByteArray(n, c); }

// The worst case of a naive search: the text is one letter over and over, and the pattern is
// that letter many times followed by another one.
void run(benchmark::State& state, const QByteArray& text, const QByteArray& pattern)
{
    const QByteArray floorPattern("%b%");
    double ours = 0, floor = 0;
    bool matched = false;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        matched = likeMatch(pattern, text);
        const double s = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        benchmark::DoNotOptimize(likeMatch(floorPattern, text));
        floor += double(t.nsecsElapsed()) / 1e9;
        ours += s;
        state.SetIterationTime(s);
    }
    state.counters["matched"] = matched;
    state.counters["floor_ms"] = floor * 1000 / double(state.iterations());
    state.counters["over_floor"] = ours / floor;
}

void BM_LongPatternAscii(benchmark::State& state)
{
    const int m = int(state.range(0));
    run(state, repeated('a', kTextBytes), "%" + repeated('a', m - 1) + "b%");
}

void BM_LongPatternWithUnderscores(benchmark::State& state)
{
    const int m = int(state.range(0));
    QByteArray p = repeated('a', m - 1);
    for (int i = 0; i < p.size(); i += 7)
        p[i] = '_';
    run(state, repeated('a', kTextBytes), "%" + p + "b%");
}

void BM_LongPatternAccented(benchmark::State& state)
{
    const int m = int(state.range(0));
    QByteArray text;
    while (text.size() < kTextBytes)
        text += "\xC3\xA4"; // ä
    QByteArray p;
    for (int i = 0; i < m - 1; ++i)
        p += "\xC3\x84"; // Ä, which folds to ä
    run(state, text, "%" + p + "b%");
}

void BM_ManySegments(benchmark::State& state)
{
    QByteArray p;
    for (int i = 0; i < 200; ++i)
        p += "%aab";
    run(state, repeated('a', kTextBytes), p + "%");
}

} // namespace

BENCHMARK(BM_LongPatternAscii)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongPatternWithUnderscores)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongPatternAccented)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManySegments)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
