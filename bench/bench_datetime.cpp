// Reading and writing stored date-times ('yyyy-MM-dd HH:mm:ss'), 10,000 different values a run:
//   - the general date parser with a format (how values were read before), the baseline;
//   - dateTimeFromDb, digits and one conversion to local time;
//   - wallClockFromDb, the digits alone (no time-zone work), for callers that need the day or
//     the clock reading only;
//   - values skipped by the clock (the hour lost when daylight saving starts) under
//     America/Santiago, each read as the first valid moment after it;
//   - writing with the general formatter beside dateTimeToDb.
//   build/bench/bench_datetime

#include "foundation/Database.h"
#include "foundation/StoredDateTime.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace vlm;

namespace {

constexpr int kValues = 10000;

QList<QVariant> storedValues()
{
    QList<QVariant> values;
    values.reserve(kValues);
    const QDate first(1990, 1, 1);
    for (int i = 0; i < kValues; ++i) {
        const QDate d = first.addDays((i * 37) % 15000);
        const QTime t(i % 24, (i * 7) % 60, (i * 13) % 60);
        values.append(d.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + t.toString(QStringLiteral("HH:mm:ss")));
    }
    return values;
}

void inZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

// The stored values read back as date-times (in Berlin, as the formatters below write them).
QList<QDateTime> storedDateTimes()
{
    QList<QDateTime> values;
    for (const QVariant& v : storedValues())
        values.append(dateTimeFromDb(v));
    return values;
}

// Times work over every value once per iteration; a value counts as an item.
template <typename Value, typename Work>
void measureEach(benchmark::State& state, const QList<Value>& values, Work work)
{
    for (auto _ : state) {
        for (const Value& v : values)
            benchmark::DoNotOptimize(work(v));
    }
    state.SetItemsProcessed(state.iterations() * values.size());
}

void BM_GeneralParser(benchmark::State& state)
{
    inZone("Europe/Berlin");
    measureEach(state, storedValues(), [](const QVariant& v) {
        return QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    });
}

void BM_DateTimeFromDb(benchmark::State& state)
{
    inZone("Europe/Berlin");
    measureEach(state, storedValues(), [](const QVariant& v) { return dateTimeFromDb(v); });
}

void BM_WallClockFromDb(benchmark::State& state)
{
    inZone("Europe/Berlin");
    measureEach(state, storedValues(), [](const QVariant& v) { return wallClockFromDb(v); });
}

void BM_SkippedHourSantiago(benchmark::State& state)
{
    inZone("America/Santiago");
    QList<QVariant> values;
    for (int i = 0; i < 3600; ++i)
        values.append(QStringLiteral("2026-09-06 00:%1:%2")
                          .arg(i / 60, 2, 10, QLatin1Char('0'))
                          .arg(i % 60, 2, 10, QLatin1Char('0')));
    measureEach(state, values, [](const QVariant& v) { return dateTimeFromDb(v); });
    inZone("Europe/Berlin");
}

void BM_GeneralFormatter(benchmark::State& state)
{
    inZone("Europe/Berlin");
    measureEach(state, storedDateTimes(),
                [](const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); });
}

void BM_DateTimeToDb(benchmark::State& state)
{
    inZone("Europe/Berlin");
    measureEach(state, storedDateTimes(), [](const QDateTime& dt) { return dateTimeToDb(dt); });
}

} // namespace

BENCHMARK(BM_GeneralParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateTimeFromDb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallClockFromDb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkippedHourSantiago)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralFormatter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateTimeToDb)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
