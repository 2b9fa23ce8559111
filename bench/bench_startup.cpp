// Start-up: from process start to the main window shown (offscreen) on the shipped database,
// and the share of it spent opening the encrypted file.
//   build/bench/bench_startup

#include "foundation/DMVLMA.h"
#include "foundation/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace {
const QString kAppDir = QStringLiteral(VLM_APP_DIR);

// The whole program, started as a user would, with the main window shown offscreen.
void BM_StartToMainWindowShown(benchmark::State& state)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    double openSum = 0, shownSum = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kAppDir + QStringLiteral("/vlm"), {QStringLiteral("--check-start")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("vlm --check-start failed");
            return;
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        static const QRegularExpression re(QStringLiteral("open-ms=(\\d+) shown-ms=(\\d+)"));
        const auto m = re.match(out);
        if (!m.hasMatch()) {
            state.SkipWithError("no timing printed");
            return;
        }
        openSum += m.captured(1).toDouble();
        shownSum += m.captured(2).toDouble();
        ++runs;
    }
    state.counters["open_ms"] = openSum / runs;
    state.counters["shown_ms"] = shownSum / runs;
    state.counters["open_share"] = shownSum > 0 ? openSum / shownSum : 0;
}
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opening the encrypted file alone: key derivation and the first read.
void BM_OpenEncryptedDatabase(benchmark::State& state)
{
    const QString key = vlm::databasePassword(kAppDir);
    for (auto _ : state) {
        vlm::Database db;
        db.open(vlm::TDM_VLMA::databaseFile(kAppDir), key);
        benchmark::DoNotOptimize(db.handle());
    }
}
BENCHMARK(BM_OpenEncryptedDatabase)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
