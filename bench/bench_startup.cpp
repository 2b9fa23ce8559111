// Start-up: from process start to the main window shown (offscreen) on the shipped database,
// the share of it spent opening the encrypted file, and the same start with 100,000 cards in
// the database against the shipped one, measured in turn in the same run.
//   build/bench/bench_startup

#include "BenchDb.h"
#include "foundation/DMVLMA.h"
#include "foundation/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include "TestPaths.h"

namespace {
const QString kAppDir = vlm::test::appDir();

struct StartFigures {
    bool ok = false;
    double openMs = 0;
    double shownMs = 0;
    double peakMiB = 0;
};

// The program in the folder, started as a user would, with the main window shown offscreen.
StartFigures startOnce(const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("VLM_DATABASE_PASSWORD"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(folder + QStringLiteral("/vlm"), {QStringLiteral("--check-start")});
    StartFigures f;
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return f;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(QStringLiteral("open-ms=(\\d+) shown-ms=(\\d+) peak-kib=(\\d+)"));
    const auto m = re.match(out);
    if (!m.hasMatch())
        return f;
    f.ok = true;
    f.openMs = m.captured(1).toDouble();
    f.shownMs = m.captured(2).toDouble();
    f.peakMiB = m.captured(3).toDouble() / 1024.0;
    return f;
}

// A copy of the program folder whose database holds the benchmark's 100,000 cards (the program
// finds its database beside itself, so the program is copied too).
QString largeProgramFolder(QTemporaryDir& dir)
{
    const QString to = dir.filePath(QStringLiteral("app"));
    QDirIterator it(kAppDir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString rel = QDir(kAppDir).relativeFilePath(from);
        if (rel == QLatin1String("VLMDB.vlm") || rel == QLatin1String("deploy.ini"))
            continue;
        QDir().mkpath(QFileInfo(to + u'/' + rel).absolutePath());
        QFile::copy(from, to + u'/' + rel);
    }
    QFile::copy(vlm::bench::benchDatabase(100000), to + QStringLiteral("/VLMDB.vlm"));
    QFile ini(to + QStringLiteral("/deploy.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(QByteArray("[Deployment]\nDatabasePassword=") + vlm::bench::kBenchKey + '\n');
    return to;
}

// The whole program, started as a user would, with the main window shown offscreen.
void BM_StartToMainWindowShown(benchmark::State& state)
{
    double openSum = 0, shownSum = 0;
    int runs = 0;
    for (auto _ : state) {
        const StartFigures f = startOnce(kAppDir);
        if (!f.ok) {
            state.SkipWithError("vlm --check-start failed");
            return;
        }
        openSum += f.openMs;
        shownSum += f.shownMs;
        ++runs;
    }
    state.counters["open_ms"] = openSum / runs;
    state.counters["shown_ms"] = shownSum / runs;
    state.counters["open_share"] = shownSum > 0 ? openSum / shownSum : 0;
}
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(10);

// 100,000 cards against the shipped database, started in turn so that both see the same
// machine; the goal is within 3x, with the peak memory of the large start under 80 MB.
void BM_StartWith100kCards(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString large = largeProgramFolder(dir);
    double shipped = 0, big = 0, peak = 0;
    for (auto _ : state) {
        const StartFigures s = startOnce(kAppDir);
        const StartFigures l = startOnce(large);
        if (!s.ok || !l.ok) {
            state.SkipWithError("vlm --check-start failed");
            return;
        }
        shipped += s.shownMs;
        big += l.shownMs;
        peak = std::max(peak, l.peakMiB);
    }
    const double n = double(state.iterations());
    state.counters["shipped_ms"] = shipped / n;
    state.counters["cards100k_ms"] = big / n;
    state.counters["ratio"] = big / shipped;
    state.counters["peak_MiB_100k"] = peak;
}
BENCHMARK(BM_StartWith100kCards)->Unit(benchmark::kMillisecond)->Iterations(5);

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
