#include "cards/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vlm {

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// ---------------------------------------------------------------------------------------------
// Rounding in the turning loop

// 1.5 * 2^(digits-1): adding it moves every value of smaller magnitude into the range where
// the spacing of long doubles is exactly 1, so the addition itself rounds to an integer.
constexpr long double integerRoundingShift()
{
    long double v = 1.5L;
    for (int i = 1; i < std::numeric_limits<long double>::digits; ++i)
        v *= 2;
    return v;
}

// Nearest integer, halves to the even neighbour, without a library call: the FPU rounds the
// addition in its default mode (to nearest, ties to even), which this program never changes.
// Exact for |v| well below 2^(digits-2), far beyond any pixel position.
#if defined(__FAST_MATH__)
#error "roundEvenFast needs exact IEEE arithmetic: (v + shift) - shift must not be simplified"
#endif
inline long long roundEvenFast(long double v)
{
    constexpr long double shift = integerRoundingShift();
    return static_cast<long long>((v + shift) - shift);
}

inline void copyPixel(std::uint8_t* to, const std::uint8_t* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

void fillBitmap(Bitmap24& bitmap, std::uint32_t rgb)
{
    if (rgb == 0)
        return; // a new bitmap is black already
    const std::uint8_t r = std::uint8_t(rgb >> 16), g = std::uint8_t(rgb >> 8), b = std::uint8_t(rgb);
    for (int y = 0; y < bitmap.height; ++y) {
        std::uint8_t* p = bitmap.row(y);
        for (int x = 0; x < bitmap.width; ++x, p += 3) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Turning

// Everything the turn needs besides the pixels: sine and cosine in extended precision, the
// new size and the two centres.
struct TurnGeometry {
    long double s = 0, c = 0;
    int newWidth = 0, newHeight = 0;
    int cxd = 0, cyd = 0, cxs = 0, cys = 0;
};

TurnGeometry turnGeometry(const Bitmap24& source, double angle)
{
    TurnGeometry g;
    const long double radians = static_cast<long double>(angle) * kPi / 180.0L;
    g.s = std::sin(radians);
    g.c = std::cos(radians);
    const long double w = source.width, h = source.height;
    if (g.s * g.c >= 0) {
        g.newWidth = int(roundHalfEven(std::fabs(w * g.c + h * g.s)));
        g.newHeight = int(roundHalfEven(std::fabs(w * g.s + h * g.c)));
    } else {
        g.newWidth = int(roundHalfEven(std::fabs(w * g.c - h * g.s)));
        g.newHeight = int(roundHalfEven(std::fabs(w * g.s - h * g.c)));
    }
    g.cxd = g.newWidth / 2;
    g.cyd = g.newHeight / 2;
    g.cxs = source.width / 2;
    g.cys = source.height / 2;
    return g;
}

// Every position of the new bitmap takes the source pixel at
//   column R(tx*c - ty*s) + cxs, row R(tx*s + ty*c) + cys,  tx = x - cxd, ty = y - cyd,
// when that lies inside the source. Each position is looked at once, so the order of the walk
// does not change the result; positions outside the new bitmap are never written and are not
// visited. The products are computed once per column and per row: the same values the formula
// gives for every pixel, without the repeated multiplications.
void turnByFormula(const Bitmap24& source, const TurnGeometry& g, Bitmap24& target)
{
    std::vector<long double> txc(size_t(g.newWidth)), txs(size_t(g.newWidth));
    for (int x = 0; x < g.newWidth; ++x) {
        const long double tx = x - g.cxd;
        txc[size_t(x)] = tx * g.c;
        txs[size_t(x)] = tx * g.s;
    }
    const long long w = source.width, h = source.height;
    const std::uint8_t* src = source.pixels.data();
    for (int y = g.newHeight - 1; y >= 0; --y) {
        const long double ty = y - g.cyd;
        const long double tys = ty * g.s, tyc = ty * g.c;
        std::uint8_t* out = target.row(y);
        for (int x = g.newWidth - 1; x >= 0; --x) {
            const long long sx = roundEvenFast(txc[size_t(x)] - tys) + g.cxs;
            const long long sy = roundEvenFast(txs[size_t(x)] + tyc) + g.cys;
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                copyPixel(out + size_t(x) * 3, src + size_t(sy * w + sx) * 3);
        }
    }
}

// True when |v| times every offset from a centre stays below a quarter: the term can then not
// move a rounding away from the integer the other term gives.
bool negligible(long double v, const TurnGeometry& g, const Bitmap24& source)
{
    const long double extent = std::max({g.newWidth, g.newHeight, source.width, source.height}) + 1;
    return std::fabs(v) * extent < 0.25L;
}

// Moves pixels from a column of the source (in, stepping inStep bytes) to a run of count
// pixels of a target row. Whole 4-byte words are moved where that is safe: the fourth byte
// lands on the next pixel of the run, which is written right after, and the last pixel of the
// run goes byte by byte so that nothing behind the run is touched. The one source pixel whose
// fourth byte lies beyond the source (its last pixel) is read byte by byte too.
inline void copyColumnToRow(std::uint8_t* out, const std::uint8_t* in, std::ptrdiff_t inStep, int count,
                            const std::uint8_t* lastSourcePixel)
{
    for (int i = 1; i < count; ++i, out += 3, in += inStep) {
        if (in == lastSourcePixel) {
            copyPixel(out, in);
            continue;
        }
        std::uint32_t word;
        std::memcpy(&word, in, 4);
        std::memcpy(out, &word, 4);
    }
    copyPixel(out, in);
}

// A quarter turn (sine exactly +1 or -1, cosine negligible): by the formula the source column
// depends on the row only and the source row on the column only,
//   column = cxs - sign*(y - cyd), row = cys + sign*(x - cxd).
// The target is filled in square tiles, small enough that the source rows a tile reads stay
// in the cache while its rows are written.
void quarterTurn(const Bitmap24& source, const TurnGeometry& g, int sign, Bitmap24& target)
{
    // Target rows whose source column exists, and columns whose source row exists.
    int yFrom, xFrom;
    if (sign > 0) {
        yFrom = g.cxs + g.cyd - source.width + 1;
        xFrom = g.cxd - g.cys;
    } else {
        yFrom = g.cyd - g.cxs;
        xFrom = g.cxd + g.cys - source.height + 1;
    }
    const int yTo = std::min(yFrom + source.width, g.newHeight);
    const int xTo = std::min(xFrom + source.height, g.newWidth);
    yFrom = std::max(yFrom, 0);
    xFrom = std::max(xFrom, 0);
    if (yFrom >= yTo || xFrom >= xTo)
        return;

    const std::uint8_t* const base = source.pixels.data();
    const std::uint8_t* const lastSourcePixel = base + (source.pixels.size() - 3);
    const std::ptrdiff_t sourceRow = std::ptrdiff_t(source.width) * 3;
    const std::ptrdiff_t inStep = sign * sourceRow; // one target column to the right
    constexpr int kTile = 64;
    for (int y0 = yFrom; y0 < yTo; y0 += kTile) {
        const int y1 = std::min(y0 + kTile, yTo);
        for (int x0 = xFrom; x0 < xTo; x0 += kTile) {
            const int count = std::min(kTile, xTo - x0);
            const std::ptrdiff_t firstRow = g.cys + sign * (x0 - g.cxd);
            for (int y = y0; y < y1; ++y) {
                const std::ptrdiff_t column = g.cxs - sign * (y - g.cyd);
                copyColumnToRow(target.row(y) + std::ptrdiff_t(x0) * 3,
                    base + firstRow * sourceRow + column * 3, inStep, count, lastSourcePixel);
            }
        }
    }
}

// A half turn or no turn (cosine exactly +1 or -1, sine negligible):
//   column = cxs + sign*(x - cxd), row = cys + sign*(y - cyd).
void halfTurn(const Bitmap24& source, const TurnGeometry& g, int sign, Bitmap24& target)
{
    int xFrom = sign > 0 ? g.cxd - g.cxs : g.cxd + g.cxs - source.width + 1;
    int xTo = xFrom + source.width;
    xFrom = std::max(xFrom, 0);
    xTo = std::min(xTo, g.newWidth);
    if (xFrom >= xTo)
        return;
    for (int y = 0; y < g.newHeight; ++y) {
        const int sy = g.cys + sign * (y - g.cyd);
        if (sy < 0 || sy >= source.height)
            continue;
        std::uint8_t* out = target.row(y) + size_t(xFrom) * 3;
        const int firstColumn = g.cxs + sign * (xFrom - g.cxd);
        if (sign > 0) {
            std::memcpy(out, source.row(sy) + size_t(firstColumn) * 3, size_t(xTo - xFrom) * 3);
            continue;
        }
        const std::uint8_t* in = source.row(sy) + size_t(firstColumn) * 3;
        for (int x = xFrom; x < xTo; ++x, out += 3, in -= 3)
            copyPixel(out, in);
    }
}

// ---------------------------------------------------------------------------------------------
// Resampling

constexpr int kWeightBits = 12;
constexpr int kWeightOne = 1 << kWeightBits;

// For every target position along one axis: the first source position it reads and the
// weights of the consecutive source positions from there, in units of kWeightOne, summing to
// exactly kWeightOne so that flat areas stay exactly flat.
struct AxisTaps {
    int taps = 1;                 // weights per target position (zero-padded)
    std::vector<int> first;       // per target position
    std::vector<std::uint32_t> weights; // taps per target position
};

// Largest-remainder rounding: every weight is cut down to a whole unit and the units left over
// go to the weights that lost most, so the sum is exact whatever the number of weights.
void quantiseWeights(const std::vector<double>& real, std::uint32_t* out)
{
    const size_t n = real.size();
    if (n == 0)
        return;
    std::vector<std::pair<double, size_t>> lost(n);
    int sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double scaled = real[i] * kWeightOne;
        out[i] = std::uint32_t(std::max(0.0, std::floor(scaled)));
        sum += int(out[i]);
        lost[i] = {scaled - out[i], i};
    }
    std::sort(lost.begin(), lost.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; sum < kWeightOne; k = (k + 1) % n, ++sum)
        ++out[lost[k].second];
}

// Reducing: each target position averages the source positions it covers, by the share of
// each that it covers.
void areaTaps(int sourceSize, int targetSize, AxisTaps& axis)
{
    const double scale = double(sourceSize) / targetSize;
    axis.taps = int(std::ceil(scale)) + 1;
    axis.weights.assign(size_t(targetSize) * size_t(axis.taps), 0);
    std::vector<double> real;
    for (int i = 0; i < targetSize; ++i) {
        const double from = i * scale, to = std::min((i + 1) * scale, double(sourceSize));
        const int first = std::min(int(std::floor(from)), sourceSize - 1);
        real.clear();
        for (int j = first; j < sourceSize && j < to; ++j)
            real.push_back((std::min(to, j + 1.0) - std::max(from, double(j))) / scale);
        axis.first[size_t(i)] = first;
        quantiseWeights(real, &axis.weights[size_t(i) * size_t(axis.taps)]);
    }
}

// Enlarging (or keeping the size): linear interpolation between the centres of the two
// nearest source positions; the outermost positions repeat the edge.
void linearTaps(int sourceSize, int targetSize, AxisTaps& axis)
{
    const double scale = double(sourceSize) / targetSize;
    axis.taps = 2;
    axis.weights.assign(size_t(targetSize) * 2, 0);
    std::vector<double> real(2);
    for (int i = 0; i < targetSize; ++i) {
        const double at = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(sourceSize - 1));
        const int first = std::min(int(at), sourceSize - 1);
        const double fraction = first + 1 < sourceSize ? at - first : 0.0;
        real[0] = 1.0 - fraction;
        real[1] = fraction;
        axis.first[size_t(i)] = first;
        quantiseWeights(real, &axis.weights[size_t(i) * 2]);
    }
}

AxisTaps axisTaps(int sourceSize, int targetSize)
{
    AxisTaps axis;
    axis.first.resize(size_t(targetSize));
    if (targetSize < sourceSize)
        areaTaps(sourceSize, targetSize, axis);
    else
        linearTaps(sourceSize, targetSize, axis);
    return axis;
}

// The source rows one target row is made of, blended down the columns: sums of weight *
// value, up to 255 * kWeightOne.
void blendRows(const Bitmap24& source, const AxisTaps& down, int y, std::vector<std::uint32_t>& sums)
{
    std::fill(sums.begin(), sums.end(), 0);
    const int first = down.first[size_t(y)];
    const int count = std::min(down.taps, source.height - first);
    const std::uint32_t* w = down.weights.data() + size_t(y) * size_t(down.taps);
    const size_t length = sums.size();
    for (int t = 0; t < count; ++t) {
        const std::uint32_t weight = w[t];
        if (weight == 0)
            continue;
        const std::uint8_t* in = source.row(first + t);
        std::uint32_t* out = sums.data();
        for (size_t i = 0; i < length; ++i)
            out[i] += weight * in[i];
    }
}

// That blended row resampled to the target width. Both weights are kWeightOne at most, so
// 255 * kWeightOne^2 plus the rounding half fits in 32 bits.
void blendAcross(const std::vector<std::uint32_t>& sums, int sourceWidth, const AxisTaps& across,
    std::uint8_t* out, int width)
{
    constexpr std::uint32_t half = std::uint32_t(1) << (2 * kWeightBits - 1);
    const int taps = across.taps;
    const std::uint32_t* w = across.weights.data();
    for (int x = 0; x < width; ++x, out += 3, w += taps) {
        const int first = across.first[size_t(x)];
        const int count = std::min(taps, sourceWidth - first);
        const std::uint32_t* in = sums.data() + size_t(first) * 3;
        std::uint32_t r = half, g = half, b = half;
        for (int t = 0; t < count; ++t, in += 3) {
            r += w[t] * in[0];
            g += w[t] * in[1];
            b += w[t] * in[2];
        }
        out[0] = std::uint8_t(r >> (2 * kWeightBits));
        out[1] = std::uint8_t(g >> (2 * kWeightBits));
        out[2] = std::uint8_t(b >> (2 * kWeightBits));
    }
}

// ---------------------------------------------------------------------------------------------
// Memory

// A photograph of a card is tens of megabytes as a bitmap, and every turn or resampling makes
// a new one. Touching fresh memory one 4 KB page at a time costs more than the picture work
// itself on some systems; asking for huge pages before the first touch cuts the page faults by
// a factor of 512. Only an advice: where the kernel does not follow it nothing changes.
void adviseLargeBuffer([[maybe_unused]] void* data, [[maybe_unused]] size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr size_t kWorthIt = size_t(8) << 20;
    if (!data || bytes < kWorthIt)
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

} // namespace

// ---------------------------------------------------------------------------------------------

Bitmap24::Bitmap24(int w, int h)
    : width(std::max(w, 0))
    , height(std::max(h, 0))
{
    const size_t bytes = size_t(width) * size_t(height) * 3;
    pixels.reserve(bytes);
    adviseLargeBuffer(pixels.data(), bytes);
    pixels.resize(bytes);
}

QImage Bitmap24::toImage() const
{
    if (isEmpty())
        return QImage();
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), row(y), size_t(width) * 3);
    return image;
}

Bitmap24 Bitmap24::fromImage(const QImage& image)
{
    if (image.isNull())
        return Bitmap24();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Bitmap24 out(rgb.width(), rgb.height());
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.row(y), rgb.constScanLine(y), size_t(out.width) * 3);
    return out;
}

long long roundHalfEven(long double v)
{
    if (std::isnan(v))
        return 0;
    constexpr long double limit = static_cast<long double>(std::numeric_limits<long long>::max());
    if (v >= limit)
        return std::numeric_limits<long long>::max();
    if (v <= -limit)
        return std::numeric_limits<long long>::min();
    const long double lower = std::floor(v);
    const long double fraction = v - lower;
    long double result = lower;
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(lower, 2.0L) != 0))
        result = lower + 1;
    return static_cast<long long>(result);
}

Bitmap24 RotateBmp(const Bitmap24& source, double angle, std::uint32_t fillRgb)
{
    if (!std::isfinite(angle))
        return source;
    const TurnGeometry g = turnGeometry(source, angle);
    Bitmap24 target(g.newWidth, g.newHeight);
    if (target.isEmpty())
        return target;
    fillBitmap(target, fillRgb);
    if (source.isEmpty())
        return target;

    // Quarter and half turns take shortcuts that give exactly what the formula gives: the
    // negligible term cannot change any rounding (see negligible()).
    if (std::fabs(g.s) == 1.0L && negligible(g.c, g, source))
        quarterTurn(source, g, g.s > 0 ? 1 : -1, target);
    else if (std::fabs(g.c) == 1.0L && negligible(g.s, g, source))
        halfTurn(source, g, g.c > 0 ? 1 : -1, target);
    else
        turnByFormula(source, g, target);
    return target;
}

void MakeGrayBitmap(Bitmap24& bitmap)
{
    for (int y = 0; y < bitmap.height; ++y) {
        std::uint8_t* p = bitmap.row(y);
        std::uint8_t* const end = p + size_t(bitmap.width) * 3;
        for (; p != end; p += 3) {
            const std::uint8_t grey = std::uint8_t((77u * p[0] + 151u * p[1] + 28u * p[2]) >> 8);
            p[0] = grey;
            p[1] = grey;
            p[2] = grey;
        }
    }
}

Bitmap24 StretchBitmap(const Bitmap24& source, int width, int height)
{
    Bitmap24 target(width, height);
    if (target.isEmpty() || source.isEmpty())
        return target;
    if (width == source.width && height == source.height)
        return source;
    const AxisTaps across = axisTaps(source.width, width);
    const AxisTaps down = axisTaps(source.height, height);
    // Row by row, down the columns first: only one row of sums is kept, however large the
    // pictures are.
    std::vector<std::uint32_t> sums(size_t(source.width) * 3);
    for (int y = 0; y < height; ++y) {
        blendRows(source, down, y, sums);
        blendAcross(sums, source.width, across, target.row(y), width);
    }
    return target;
}

} // namespace vlm
