// Picture work on a 4000 x 3000 photograph-like picture, each measured against a baseline in
// the same run:
//   - our JPEG decoding and encoding against libjpeg-turbo's own djpeg and cjpeg on the same
//     files (goal: within 1.2x). The tools run as processes, so their time includes starting
//     the process and reading and writing files; the same tool on an 8 x 8 file measures that
//     overhead, and the "adj" figures subtract it. cjpeg also parses a 36 MB PPM file, which
//     the subtraction does not remove.
//   - turning by 90 degrees and greying against a plain memcpy of the picture's bytes.
//   build/bench/bench_image

#include "cards/Bitmap.h"
#include "cards/JpegCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

using vlm::Bitmap24;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kQuality = 90;

// Smooth colour gradients with a few broad waves, plus sensor-like noise: compresses like a
// photograph rather than like a flat test card.
Bitmap24 photographLike(int width, int height)
{
    Bitmap24 b(width, height);
    std::vector<int> waveX(size_t(width) * 3), waveY(size_t(height) * 3);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            waveX[size_t(x) * 3 + c] = int(60 * std::sin(x / (90.0 + 40 * c)) + 90.0 * x / width);
    for (int y = 0; y < height; ++y)
        for (int c = 0; c < 3; ++c)
            waveY[size_t(y) * 3 + c] = int(50 * std::cos(y / (70.0 + 55 * c)) + 80.0 * y / height);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = b.row(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c, ++p) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = int(seed >> 27) - 16; // -16 .. 15
                *p = std::uint8_t(
                    std::clamp(40 + waveX[size_t(x) * 3 + c] + waveY[size_t(y) * 3 + c] + noise, 0, 255));
            }
    }
    return b;
}

QByteArray ppmOf(const Bitmap24& b)
{
    QByteArray out = QStringLiteral("P6\n%1 %2\n255\n").arg(b.width).arg(b.height).toLatin1();
    out.append(reinterpret_cast<const char*>(b.pixels.data()), qsizetype(b.pixels.size()));
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Fixture {
    QTemporaryDir dir;
    Bitmap24 photo;
    QByteArray jpeg;
    QString jpegPath, ppmPath, tinyJpegPath, tinyPpmPath;
    QString djpeg, cjpeg;
    bool ok = false;
};

Fixture& fixture()
{
    static Fixture f = [] {
        Fixture x;
        x.photo = photographLike(kWidth, kHeight);
        x.jpeg = vlm::encodeJpeg(x.photo, kQuality);
        const Bitmap24 tiny = photographLike(8, 8);
        x.jpegPath = x.dir.filePath(QStringLiteral("photo.jpg"));
        x.ppmPath = x.dir.filePath(QStringLiteral("photo.ppm"));
        x.tinyJpegPath = x.dir.filePath(QStringLiteral("tiny.jpg"));
        x.tinyPpmPath = x.dir.filePath(QStringLiteral("tiny.ppm"));
        x.djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
        x.cjpeg = QStandardPaths::findExecutable(QStringLiteral("cjpeg"));
        x.ok = x.dir.isValid() && !x.jpeg.isEmpty() && writeFile(x.jpegPath, x.jpeg)
            && writeFile(x.ppmPath, ppmOf(x.photo))
            && writeFile(x.tinyJpegPath, vlm::encodeJpeg(tiny, kQuality))
            && writeFile(x.tinyPpmPath, ppmOf(tiny));
        return x;
    }();
    return f;
}

template <typename F> double millisecondsOf(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs the tool to its end; the time in milliseconds, or nothing when it failed.
std::optional<double> runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Our codec against a libjpeg-turbo tool: ours, the tool on the big file, the tool on a tiny
// file, and the ratios raw and with the tool's fixed overhead taken away.
template <typename Ours>
void compareWithTool(benchmark::State& state, const QString& tool, const QStringList& bigArgs,
                     const QStringList& tinyArgs, Ours&& ours)
{
    Fixture& f = fixture();
    if (!f.ok || tool.isEmpty()) {
        state.SkipWithError("fixture or libjpeg-turbo tool missing (libjpeg-turbo-progs)");
        return;
    }
    double oursSum = 0, toolSum = 0, tinySum = 0;
    for (auto _ : state) {
        const double o = millisecondsOf(ours);
        const auto t = runTool(tool, bigArgs);
        const auto tiny = runTool(tool, tinyArgs);
        if (!t || !tiny) {
            state.SkipWithError("tool failed");
            return;
        }
        oursSum += o;
        toolSum += *t;
        tinySum += *tiny;
        state.SetIterationTime(o / 1000.0);
    }
    const double n = double(state.iterations());
    const double oursMs = oursSum / n, toolMs = toolSum / n, tinyMs = tinySum / n;
    state.counters["ours_ms"] = oursMs;
    state.counters["tool_ms"] = toolMs;
    state.counters["tool_tiny_ms"] = tinyMs;
    state.counters["tool_adj_ms"] = toolMs - tinyMs;
    state.counters["ratio_raw"] = oursMs / toolMs;
    state.counters["ratio_adj"] = toolMs > tinyMs ? oursMs / (toolMs - tinyMs) : 0;
}

void BM_DecodeJpeg_vs_djpeg(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString null = QStringLiteral("/dev/null");
    compareWithTool(state, f.djpeg, {QStringLiteral("-outfile"), null, f.jpegPath},
                    {QStringLiteral("-outfile"), null, f.tinyJpegPath}, [&f] {
                        auto picture = vlm::decodeJpeg(f.jpeg);
                        benchmark::DoNotOptimize(picture);
                    });
}
BENCHMARK(BM_DecodeJpeg_vs_djpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_EncodeJpeg_vs_cjpeg(benchmark::State& state)
{
    Fixture& f = fixture();
    const QStringList common { QStringLiteral("-quality"), QString::number(kQuality),
        QStringLiteral("-outfile"), QStringLiteral("/dev/null") };
    compareWithTool(
        state, f.cjpeg, common + QStringList { f.ppmPath }, common + QStringList { f.tinyPpmPath }, [&f] {
            QByteArray jpeg = vlm::encodeJpeg(f.photo, kQuality);
            benchmark::DoNotOptimize(jpeg);
        });
}
BENCHMARK(BM_EncodeJpeg_vs_cjpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// A picture operation against copying the picture's bytes into a buffer that is already
// there; copy_new_ms is the copy into a freshly allocated buffer, the least any operation that
// returns a new picture has to do.
template <typename Op> void compareWithMemcpy(benchmark::State& state, Op&& op)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("fixture missing");
        return;
    }
    const size_t bytes = f.photo.pixels.size();
    std::vector<std::uint8_t> target(bytes, 1);
    double opSum = 0, copySum = 0, copyNewSum = 0;
    for (auto _ : state) {
        const double o = millisecondsOf(op);
        copySum += millisecondsOf([&] {
            std::memcpy(target.data(), f.photo.pixels.data(), bytes);
            benchmark::ClobberMemory();
        });
        copyNewSum += millisecondsOf([&] {
            std::vector<std::uint8_t> fresh(f.photo.pixels);
            benchmark::DoNotOptimize(fresh.data());
        });
        opSum += o;
        state.SetIterationTime(o / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = opSum / n;
    state.counters["memcpy_ms"] = copySum / n;
    state.counters["copy_new_ms"] = copyNewSum / n;
    state.counters["ratio_memcpy"] = opSum / copySum;
    state.counters["ratio_copy_new"] = opSum / copyNewSum;
}

void BM_RotateBmp90_vs_memcpy(benchmark::State& state)
{
    compareWithMemcpy(state, [] {
        Bitmap24 turned = vlm::RotateBmp(fixture().photo, 90, 0);
        benchmark::DoNotOptimize(turned.pixels.data());
    });
}
BENCHMARK(BM_RotateBmp90_vs_memcpy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MakeGrayBitmap_vs_memcpy(benchmark::State& state)
{
    // Greying works in place; a grey picture takes exactly the same work as a coloured one.
    static Bitmap24 work = fixture().photo;
    compareWithMemcpy(state, [] {
        vlm::MakeGrayBitmap(work);
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_MakeGrayBitmap_vs_memcpy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// For information: a turn by an angle that takes the full formula, and the viewer's reducing
// step (three quarters of the size).
void BM_RotateBmp45_vs_memcpy(benchmark::State& state)
{
    compareWithMemcpy(state, [] {
        Bitmap24 turned = vlm::RotateBmp(fixture().photo, 45, 0);
        benchmark::DoNotOptimize(turned.pixels.data());
    });
}
BENCHMARK(BM_RotateBmp45_vs_memcpy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StretchBitmap75_vs_memcpy(benchmark::State& state)
{
    compareWithMemcpy(state, [] {
        Bitmap24 smaller = vlm::StretchBitmap(fixture().photo, kWidth * 3 / 4, kHeight * 3 / 4);
        benchmark::DoNotOptimize(smaller.pixels.data());
    });
}
BENCHMARK(BM_StretchBitmap75_vs_memcpy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
