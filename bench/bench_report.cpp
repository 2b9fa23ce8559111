// Reports over the card list of a synthetic card database, each figure beside a baseline
// measured in the same run:
//   - the preview of 1,000 address labels (42 pages): template read, report prepared over the
//     list, the preview window's page view made and its first screen drawn. Goal: under 1 s.
//     Baseline: the same for a list of one card.
//   - a PDF of 10,000 and 100,000 labels. Goal: at least 2,000 labels a second, with memory
//     flat in the number of labels (the growth of the peak resident size while writing is
//     reported). Baseline: the same number of empty pages written with QPdfWriter.
//   build/bench/bench_report [--benchmark_filter=...]

#include "BenchDb.h"
#include "cards/CardList.h"
#include "foundation/DataSet.h"
#include "reports/ReportEngine.h"
#include "reports/ReportOutput.h"
#include "reports/ReportXml.h"
#include "reports/ui/ReportView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include "TestPaths.h"

using namespace vlm;

namespace {

constexpr int kLabelsPerSheet = 24;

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

// The card list as the main window holds it: every live card by card number.
std::unique_ptr<DataSet> cardList(int cards, int limit)
{
    auto ds = std::make_unique<DataSet>(openBench(cards));
    CardQuery q = CardList::rootItem();
    q.condition += QStringLiteral(" limit %1").arg(limit);
    ds->setSql(q.sql());
    ds->setParams(q.params);
    ds->open();
    return ds;
}

QString labelTemplate() { return vlm::test::sourceDir() + QStringLiteral("/resources/Fr/VLM_Label1.fr3"); }

// Resets the peak resident size, so the next reading shows the peak of what follows.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

long long statusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

double previewSeconds(const DataSet& list)
{
    QElapsedTimer t;
    t.start();
    auto report = prepareReportFile(labelTemplate(), cardReportData(list));
    ReportView view;
    view.resize(1000, 700);
    view.setReport(report);
    const QPixmap firstScreen = view.viewport()->grab();
    benchmark::DoNotOptimize(firstScreen.cacheKey());
    benchmark::DoNotOptimize(report->pageCount());
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_PreviewLabels(benchmark::State& state)
{
    const auto list = cardList(10000, 1000);
    const auto one = cardList(10000, 1);
    double seconds = 0;
    double baseline = 0;
    for (auto _ : state) {
        baseline += previewSeconds(*one);
        const double s = previewSeconds(*list);
        seconds += s;
        state.SetIterationTime(s);
    }
    const double n = double(state.iterations());
    state.counters["pages"] = double(prepareReportFile(labelTemplate(), cardReportData(*list))->pageCount());
    state.counters["preview_ms"] = seconds / n * 1000;
    state.counters["one_card_ms"] = baseline / n * 1000;
    state.counters["ratio"] = seconds / baseline;
    state.counters["goal_ms"] = 1000;
}

double emptyPdfSeconds(int pages, const QString& path)
{
    QElapsedTimer t;
    t.start();
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        for (int i = 1; i < pages; ++i)
            writer.newPage();
    }
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_LabelsPdf(benchmark::State& state)
{
    const int labels = int(state.range(0));
    const auto list = cardList(100000, labels);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.pdf"));
    double seconds = 0;
    double cpuSeconds = 0;
    double baseline = 0;
    long long growthKiB = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        baseline += emptyPdfSeconds((labels + kLabelsPerSheet - 1) / kLabelsPerSheet, dir.filePath("empty.pdf"));
        auto report = prepareReportFile(labelTemplate(), cardReportData(*list));
        resetPeak();
        const long long before = statusKiB("VmRSS:");
        QElapsedTimer t;
        t.start();
        const std::clock_t cpu = std::clock();
        QString error;
        if (!writeReportPdf(*report, path, &error))
            state.SkipWithError(qPrintable(error));
        const double s = double(t.nsecsElapsed()) / 1e9;
        cpuSeconds += double(std::clock() - cpu) / CLOCKS_PER_SEC;
        growthKiB = std::max(growthKiB, statusKiB("VmHWM:") - before);
        bytes = QFile(path).size();
        seconds += s;
        state.SetIterationTime(s);
    }
    const double n = double(state.iterations());
    state.counters["labels_per_s"] = labels / (seconds / n);
    // On a shared machine the processor time tells more than the clock.
    state.counters["labels_per_cpu_s"] = labels / (cpuSeconds / n);
    state.counters["goal_labels_per_s"] = 2000;
    state.counters["empty_pages_s"] = baseline / n;
    state.counters["ratio_to_empty"] = seconds / baseline;
    state.counters["peak_growth_MiB"] = double(growthKiB) / 1024.0;
    state.counters["pdf_MiB"] = double(bytes) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_PreviewLabels)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsPdf)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The page view is a widget; without a display it draws off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
