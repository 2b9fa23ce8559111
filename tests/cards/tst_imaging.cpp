// Bitmaps and JPEG: the codec over libjpeg (round trips, quality, grey, CMYK and progressive
// input, broken data), turning, greying and resampling.

#include "cards/Bitmap.h"
#include "cards/JpegCodec.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

using namespace vlm;

namespace {

// ---------------------------------------------------------------------------------------------
// Pictures

struct Rgb {
    // The channels are int, so callers can compute a value such as 'a' + y * w + x in braces
    // without a narrowing error, and failure messages print numbers instead of characters.
    int r, g, b;
};

// Relies on three bytes a pixel in the order red, green, blue, the same order setPixel writes.
// Neither function checks x and y, so callers must stay inside the bitmap.
Rgb pixelAt(const Bitmap24& b, int x, int y)
{
    const std::uint8_t* p = b.row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

void setPixel(Bitmap24& b, int x, int y, Rgb c)
{
    std::uint8_t* p = b.row(y) + x * 3;
    // The cast keeps only the low eight bits: 256 would be stored as 0. Callers therefore pass
    // values from 0 to 255.
    p[0] = std::uint8_t(c.r);
    p[1] = std::uint8_t(c.g);
    p[2] = std::uint8_t(c.b);
}

// Squares of 16 x 16 pixels in colours that differ from square to square; a whole square
// survives JPEG's chroma subsampling, so its inside keeps its colour.
Rgb squareColour(int sx, int sy)
{
    // The remainder keeps each channel in a byte. Square (0,0) is 30, 60, 100, its right neighbour
    // (1,0) is 100, 60, 150 and the one below (0,1) is 30, 150, 150.
    return { (sx * 70 + 30) % 256, (sy * 90 + 60) % 256, ((sx + sy) * 50 + 100) % 256 };
}

Bitmap24 squares(int w, int h)
{
    Bitmap24 b(w, h);
    // Sizes that are no multiple of 16 are allowed and simply cut the last squares: at width 33
    // the third column of squares is one pixel wide.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setPixel(b, x, y, squareColour(x / 16, y / 16));
    return b;
}

// Every pixel a different value: the letter of its position (a, b, c, ... row by row) in
// red, so that a turned picture can be read as text; black stays '.'.
Bitmap24 lettered(int w, int h)
{
    // Green 1 and blue 2 keep every pixel apart from the black fill. Letters run out after 26
    // pixels, so the tables that use this stay small; the largest, 5 x 3, ends at 'o'.
    Bitmap24 b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setPixel(b, x, y, {'a' + y * w + x, 1, 2});
    return b;
}

QStringList letters(const Bitmap24& b)
{
    QStringList rows;
    for (int y = 0; y < b.height; ++y) {
        QString row;
        for (int x = 0; x < b.width; ++x) {
            const Rgb p = pixelAt(b, x, y);
            // Only red is turned into text, and only pure black becomes a dot, so the turn under
            // test has to be given 0 as its fill colour.
            row += (p.r == 0 && p.g == 0 && p.b == 0) ? QChar(u'.') : QChar(p.r);
        }
        rows << row;
    }
    return rows;
}

// The same seed gives the same bytes on each run, so a failure can be repeated.
Bitmap24 noise(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    Bitmap24 b(w, h);
    for (auto& v : b.pixels)
        v = std::uint8_t(rng.bounded(256));
    return b;
}

// Where two bitmaps first differ, for a readable failure.
QString firstDifference(const Bitmap24& a, const Bitmap24& b)
{
    // The sizes must be compared first, because the loops below read b at positions taken from the
    // size of a.
    if (a.width != b.width || a.height != b.height)
        return QStringLiteral("size %1x%2 against %3x%4")
            .arg(a.width)
            .arg(a.height)
            .arg(b.width)
            .arg(b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = pixelAt(a, x, y), q = pixelAt(b, x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b)
                return QStringLiteral("pixel %1,%2: %3,%4,%5 against %6,%7,%8")
                    .arg(x).arg(y).arg(p.r).arg(p.g).arg(p.b).arg(q.r).arg(q.g).arg(q.b);
        }
    // An empty string means the bitmaps are equal; callers test for exactly that.
    return QString();
}

// ---------------------------------------------------------------------------------------------
// JPEG files written with libjpeg directly, in the layouts the program must read

enum class Layout { Baseline, Progressive, Grey, CmykAdobe, CmykPlain };

// Input for writeWithLibjpeg, which takes the row length as width x components. The data must hold
// height such rows without padding, or libjpeg would read past its end.
struct Sample {
    int components;
    std::vector<std::uint8_t> data; // rows packed, components bytes a pixel
};

QByteArray writeWithLibjpeg(int w, int h, const Sample& sample, Layout layout)
{
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it. The standard handler prints its message and exits the process, so no return
    // values are checked here.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    // With a null pointer and size 0, jpeg_mem_dest allocates a buffer itself and enlarges it as
    // needed. That buffer belongs to the caller, hence the free at the end.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = sample.components;
    // This must be set before jpeg_set_defaults, which chooses the colour space of the file from
    // it: RGB is stored as YCbCr, while grey and CMYK stay as they are.
    info.in_color_space = layout == Layout::Grey ? JCS_GRAYSCALE
        : (layout == Layout::CmykAdobe || layout == Layout::CmykPlain) ? JCS_CMYK
                                                                        : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    // The scan script has to come after jpeg_set_defaults, which would otherwise reset it to a
    // single pass.
    if (layout == Layout::Progressive)
        jpeg_simple_progression(&info);
    // The defaults turn the Adobe marker on for CMYK, so it can only be switched off after them.
    // The pixel values are written unchanged either way.
    if (layout == Layout::CmykPlain)
        info.write_Adobe_marker = FALSE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const although the compressor only reads the row.
        // next_scanline is advanced by jpeg_write_scanlines, which is what ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(
            sample.data.data() + size_t(info.next_scanline) * size_t(w) * size_t(sample.components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing writes out what is still buffered and only then stores the final pointer and
    // length in out and outSize, so both are read after this call.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // QByteArray copies the bytes, so the libjpeg buffer can be freed straight away.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

// Two squares side by side, 32 x 16: the first in colour (or grey level, or inks) a, the
// second in b.
Sample twoSquares(int components, const std::vector<int>& a, const std::vector<int>& b)
{
    // The border at x = 16 falls on the edge of a 16 x 16 block, so the two colours do not mix
    // even when chroma is halved. With three components, the pixel at x = 16 in row 0 starts at
    // byte 48 and is the first to take b.
    Sample s{components, std::vector<std::uint8_t>(size_t(32 * 16 * components))};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            for (int c = 0; c < components; ++c)
                s.data[size_t((y * 32 + x) * components + c)] = std::uint8_t((x < 16 ? a : b)[size_t(c)]);
    return s;
}

QByteArray validJpeg(Layout layout = Layout::Baseline)
{
    // The sample always has three components, so only the Baseline and Progressive layouts fit;
    // the grey and CMYK ones expect one and four. 64 x 48 gives four by three whole squares.
    const Bitmap24 b = squares(64, 48);
    return writeWithLibjpeg(64, 48, {3, b.pixels}, layout);
}

// The first value of the first quantisation table: the luminance DC step, which follows from
// the quality (16 at 50, 6 at 80, 3 at 90).
int firstQuantStep(const QByteArray& jpeg)
{
    // FF DB starts a quantisation table segment. Two length bytes and one byte with precision and
    // table number follow, which puts the first value five bytes after the start of the marker.
    // The result is -1 if the marker is missing or the data ends too soon.
    const int at = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    return at < 0 || at + 5 >= jpeg.size() ? -1 : quint8(jpeg[at + 5]);
}

// The turn exactly as written down: sine and cosine in extended precision, the new size from
// them, and every position of max(W, new W) x max(H, new H) from the last row and column
// backwards taking the source pixel its rounded position names.
Bitmap24 turnAsWritten(const Bitmap24& source, double angle, std::uint32_t fill)
{
    // nearbyintl follows the current rounding mode, by default to the nearest with halves to even,
    // the same rule roundsHalvesToEven checks for roundHalfEven.
    auto R = [](long double v) { return static_cast<long long>(std::nearbyintl(v)); };
    const long double radians
        = static_cast<long double>(angle) * 3.141592653589793238462643383279502884L / 180.0L;
    const long double s = std::sin(radians), c = std::cos(radians);
    const long double W = source.width, H = source.height;
    long long nw, nh;
    // The sign of s * c decides whether both products pull the same way. Adding in one case and
    // subtracting in the other makes their magnitudes add up in both. For 100 x 50 at -30 degrees,
    // s is -0.5 and c is 0.866, so the width is 86.6 + 25 = 111.6, rounded to 112.
    if (s * c >= 0) {
        nw = R(std::fabs(W * c + H * s));
        nh = R(std::fabs(W * s + H * c));
    } else {
        nw = R(std::fabs(W * c - H * s));
        nh = R(std::fabs(W * s - H * c));
    }
    Bitmap24 out(static_cast<int>(nw), static_cast<int>(nh));
    // The whole result starts as fill, because positions whose source lies outside the picture are
    // skipped below. Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x123456 is 18,
    // 52, 86.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            setPixel(out, x, y, {int(fill >> 16) & 255, int(fill >> 8) & 255, int(fill) & 255});
    // Integer halves put the centre of an even side just past its middle, and this is why turns
    // can lose a line. For 4 x 2 at 90 degrees the centres are (1,2) and (2,1), so sx = 4 - y and
    // sy = x. Row y = 0 asks for column 4, which does not exist, and stays fill, while no row asks
    // for column 0.
    const long long cxd = nw / 2, cyd = nh / 2, cxs = source.width / 2, cys = source.height / 2;
    for (long long y = std::max<long long>(source.height, nh) - 1; y >= 0; --y)
        for (long long x = std::max<long long>(source.width, nw) - 1; x >= 0; --x) {
            const long double tx = x - cxd, ty = y - cyd;
            const long long sx = R(tx * c - ty * s) + cxs;
            const long long sy = R(tx * s + ty * c) + cys;
            // The source test must come before pixelAt, which has no bounds check. The test
            // against nw and nh drops positions that exist only because the loops run to the
            // larger of both sizes.
            if (sx >= 0 && sx < source.width && sy >= 0 && sy < source.height && x < nw && y < nh)
                setPixel(out, int(x), int(y), pixelAt(source, int(sx), int(sy)));
        }
    return out;
}

} // namespace

// Allows Layout as a column type in the data tables. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Layout)

class TestImaging : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs the slots in the order declared here. A slot ending in _data is not a test of its
    // own: it fills the table for the slot of the same name, which then runs once for each row.
    // The class has no fields, so no state passes between tests.
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();

    void bitmapConvertsToAndFromImage();

    void codecRoundTrip_data();
    void codecRoundTrip();
    void encoderUsesTheGivenQuality_data();
    void encoderUsesTheGivenQuality();
    void decodesEveryLayout_data();
    void decodesEveryLayout();
    void decodesWithoutTheEndMarker_data();
    void decodesWithoutTheEndMarker();
    void rejectsBrokenData_data();
    void rejectsBrokenData();
    void survivesDamagedData();
    void refusesToEncodeNothing();

    void turnsPixelsToTheirPlaces_data();
    void turnsPixelsToTheirPlaces();
    void turnSizes_data();
    void turnSizes();
    void turnMatchesTheFormula_data();
    void turnMatchesTheFormula();
    void rightThenLeftGivesBackThePicture_data();
    void rightThenLeftGivesBackThePicture();

    void greyLevels_data();
    void greyLevels();
    void greyReachesEveryPixelAndIsStable();

    void stretchAverages_data();
    void stretchAverages();
    void stretchKeepsFlatAreasFlat_data();
    void stretchKeepsFlatAreasFlat();
};

// ---------------------------------------------------------------------------------------------

void TestImaging::roundsHalvesToEven_data()
{
    // The column type, the streamed value and the QFETCH type must agree exactly, or QTest stops
    // the test; hence the LL suffix on the whole numbers.
    QTest::addColumn<double>("value");
    QTest::addColumn<qlonglong>("rounded");
    QTest::newRow("0.5") << 0.5 << 0LL;
    QTest::newRow("1.5") << 1.5 << 2LL;
    // Together with 1.5, which also gives 2, this tells the rule apart from rounding halves up,
    // which would give 3. The values that are no ties, such as 168.75, must still go to the
    // nearest number.
    QTest::newRow("2.5") << 2.5 << 2LL;
    QTest::newRow("-0.5") << -0.5 << 0LL;
    QTest::newRow("-1.5") << -1.5 << -2LL;
    QTest::newRow("-2.5") << -2.5 << -2LL;
    QTest::newRow("168.75") << 168.75 << 169LL;
    QTest::newRow("2.4999") << 2.4999 << 2LL;
    QTest::newRow("-2.6") << -2.6 << -3LL;
    QTest::newRow("202.5") << 202.5 << 202LL;
}

void TestImaging::roundsHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(qlonglong, rounded);
    QCOMPARE(roundHalfEven(value), rounded);
}

void TestImaging::bitmapConvertsToAndFromImage()
{
    const Bitmap24 black(3, 2);
    // Three bytes for each of 3 x 2 pixels make 18, which leaves no room for padding.
    QCOMPARE(black.pixels.size(), size_t(18));
    QVERIFY(std::all_of(black.pixels.begin(), black.pixels.end(), [](auto v) { return v == 0; }));

    // An odd width: image lines are padded, bitmap rows are not.
    const Bitmap24 b = noise(5, 3, 7);
    // Five pixels take 15 bytes, but a 24-bit image line takes 16. Copying the pixels as one block
    // would shift each row after the first by one more byte, which the noise would reveal.
    const QImage image = b.toImage();
    QCOMPARE(image.size(), QSize(5, 3));
    QCOMPARE(image.pixelColor(4, 2), QColor(pixelAt(b, 4, 2).r, pixelAt(b, 4, 2).g, pixelAt(b, 4, 2).b));
    QCOMPARE(firstDifference(Bitmap24::fromImage(image), b), QString());

    // A 32-bit source has another pixel size and byte order than the bitmap. Red 200 and blue 50
    // differ, so swapped channels would show.
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(10, 20, 30, 255));
    argb.setPixel(1, 0, qRgba(200, 100, 50, 255));
    const Bitmap24 fromArgb = Bitmap24::fromImage(argb);
    QCOMPARE(pixelAt(fromArgb, 1, 0).r, 200);
    QCOMPARE(pixelAt(fromArgb, 1, 0).b, 50);
    // Emptiness has to carry over in both directions: a null image gives an empty bitmap, and an
    // empty bitmap gives a null image.
    QVERIFY(Bitmap24::fromImage(QImage()).isEmpty());
    QVERIFY(Bitmap24().toImage().isNull());
}

// ---------------------------------------------------------------------------------------------
// Codec

void TestImaging::codecRoundTrip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("quality");
    QTest::newRow("1x1 q90") << 1 << 1 << 90;
    // One pixel more than whole squares in each direction, so the codec has to handle partly
    // filled blocks at the right and bottom edges.
    QTest::newRow("33x17 q80") << 33 << 17 << 80;
    QTest::newRow("16x48 q90") << 16 << 48 << 90;
    QTest::newRow("640x400 q80") << 640 << 400 << 80;
}

void TestImaging::codecRoundTrip()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, quality);
    const Bitmap24 original = squares(width, height);
    QString error;
    const QByteArray jpeg = encodeJpeg(original, quality, &error);
    // FF D8 is the JPEG start marker. A failed encode returns an empty array, which also fails
    // here and prints the error text.
    QVERIFY2(jpeg.startsWith("\xFF\xD8"), qPrintable(error));
    const auto decoded = decodeJpeg(jpeg, &error);
    // This must precede any use of decoded, which holds no bitmap after a failure.
    QVERIFY2(decoded, qPrintable(error));
    QCOMPARE(decoded->width, width);
    QCOMPARE(decoded->height, height);
    // The inside of every square keeps its colour within what JPEG loses.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Near its edges a square takes on colour from its neighbours, so only positions 4 to
            // 11 of each 16 are compared. The 1 x 1 picture would have no such position and is let
            // through by name; its single pixel has no neighbour to mix with.
            const bool inside = (width == 1 && height == 1)
                || (x % 16 >= 4 && x % 16 < 12 && y % 16 >= 4 && y % 16 < 12);
            if (!inside)
                continue;
            const Rgb want = pixelAt(original, x, y), got = pixelAt(*decoded, x, y);
            QVERIFY2(std::abs(want.r - got.r) <= 8 && std::abs(want.g - got.g) <= 8
                    && std::abs(want.b - got.b) <= 8,
                qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
}

void TestImaging::encoderUsesTheGivenQuality_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("step");
    // libjpeg scales the base value 16 by a percentage that follows from the quality: 100 at 50,
    // 40 at 80, 20 at 90. At 80 that is (16 * 40 + 50) / 100 = 6 in whole numbers. Quality 100
    // scales to 0, which is raised to 1, the smallest step allowed.
    QTest::newRow("50") << 50 << 16;
    QTest::newRow("80") << 80 << 6;
    QTest::newRow("90") << 90 << 3;
    QTest::newRow("100") << 100 << 1;
}

void TestImaging::encoderUsesTheGivenQuality()
{
    QFETCH(int, quality);
    QFETCH(int, step);
    // The table depends on the quality alone, so any picture will do here.
    QCOMPARE(firstQuantStep(encodeJpeg(noise(40, 30, 3), quality)), step);
}

void TestImaging::decodesEveryLayout_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("components");
    QTest::addColumn<QList<int>>("left");  // as written
    QTest::addColumn<QList<int>>("right");
    QTest::addColumn<QList<int>>("leftRgb"); // as it must be shown
    QTest::addColumn<QList<int>>("rightRgb");
    QTest::newRow("baseline") << Layout::Baseline << 3 << QList<int>{200, 30, 40} << QList<int>{20, 90, 220}
                              << QList<int>{200, 30, 40} << QList<int>{20, 90, 220};
    QTest::newRow("progressive") << Layout::Progressive << 3 << QList<int> { 200, 30, 40 }
                                 << QList<int> { 20, 90, 220 } << QList<int> { 200, 30, 40 }
                                 << QList<int> { 20, 90, 220 };
    // One stored level has to come back as three equal channels.
    QTest::newRow("grey") << Layout::Grey << 1 << QList<int>{30} << QList<int>{200} << QList<int>{30, 30, 30}
                          << QList<int>{200, 200, 200};
    // Inks (cyan, magenta, yellow, black): full magenta and yellow is red; half black is grey.
    // Adobe's files hold 255 - ink.
    QTest::newRow("cmyk adobe") << Layout::CmykAdobe << 4 << QList<int> { 255, 0, 0, 255 }
                                << QList<int> { 255, 255, 255, 127 } << QList<int> { 255, 0, 0 }
                                << QList<int> { 127, 127, 127 };
    // The same two colours with the inks stored directly: 128 of black leaves 255 - 128 = 127 of
    // light, just as the 127 in the Adobe row does. The same stored numbers would mean opposite
    // colours in the two layouts, so the decoder must take the Adobe marker into account.
    QTest::newRow("cmyk plain") << Layout::CmykPlain << 4 << QList<int> { 0, 255, 255, 0 }
                                << QList<int> { 0, 0, 0, 128 } << QList<int> { 255, 0, 0 }
                                << QList<int> { 127, 127, 127 };
}

void TestImaging::decodesEveryLayout()
{
    QFETCH(Layout, layout);
    QFETCH(int, components);
    QFETCH(QList<int>, left);
    QFETCH(QList<int>, right);
    QFETCH(QList<int>, leftRgb);
    QFETCH(QList<int>, rightRgb);
    const Sample sample = twoSquares(components, {left.begin(), left.end()}, {right.begin(), right.end()});
    QString error;
    const auto decoded = decodeJpeg(writeWithLibjpeg(32, 16, sample, layout), &error);
    QVERIFY2(decoded, qPrintable(error));
    QCOMPARE(decoded->width, 32);
    QCOMPARE(decoded->height, 16);
    // Columns 8 and 24 in row 8 are the middles of the two squares, as far from the border as
    // possible, which is why the tolerance is tighter here than in codecRoundTrip.
    for (const auto& [x, want] : {std::pair{8, leftRgb}, std::pair{24, rightRgb}}) {
        const Rgb got = pixelAt(*decoded, x, 8);
        QVERIFY2(std::abs(got.r - want[0]) <= 4 && std::abs(got.g - want[1]) <= 4
                && std::abs(got.b - want[2]) <= 4,
            qPrintable(QStringLiteral("x %1: %2,%3,%4").arg(x).arg(got.r).arg(got.g).arg(got.b)));
    }
}

void TestImaging::rejectsBrokenData_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray baseline = validJpeg(Layout::Baseline);
    // Scan data writes a byte FF as FF 00, so the search for FF DA further down finds a real scan
    // header and not picture data.
    const QByteArray progressive = validJpeg(Layout::Progressive);
    QByteArray random(2000, '\0');
    QRandomGenerator rng(42);
    for (auto& c : random)
        c = char(rng.bounded(256));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random bytes") << random;
    // The correct start marker gets these bytes past a check of the first two, so the failure has
    // to come from reading the segments.
    QTest::newRow("start marker then random bytes") << QByteArray("\xFF\xD8", 2) + random;
    // Twenty bytes hold the start marker and the JFIF segment (2 + 18), so the data ends before
    // any table or picture size.
    QTest::newRow("header cut") << baseline.left(20);
    QTest::newRow("baseline cut in half") << baseline.left(baseline.size() / 2);
    QTest::newRow("baseline cut near the end") << baseline.left(baseline.size() * 9 / 10);
    QTest::newRow("progressive cut in half") << progressive.left(progressive.size() / 2);
    // Four bytes are the end marker and the last two bytes of picture data. Losing the marker
    // alone is accepted, as decodesWithoutTheEndMarker requires, so this row marks the other side
    // of that limit.
    QTest::newRow("baseline short of its last bytes") << baseline.left(baseline.size() - 4);
    // A progressive picture cut just before its last scan: every byte read is whole, but the
    // picture's detail is not all there.
    QTest::newRow("progressive without its last scan")
        << progressive.left(progressive.lastIndexOf(QByteArray("\xFF\xDA", 2)));
    QTest::newRow("text file") << QByteArray("W:640 H:400\n");
}

// Many writers leave out the end marker: a picture whose every pixel is there decodes whole.
void TestImaging::decodesWithoutTheEndMarker_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::newRow("baseline") << Layout::Baseline;
    QTest::newRow("progressive") << Layout::Progressive;
}

void TestImaging::decodesWithoutTheEndMarker()
{
    QFETCH(Layout, layout);
    const QByteArray whole = validJpeg(layout);
    // Confirms that the two bytes cut off below are the end marker and nothing else.
    QVERIFY(whole.endsWith(QByteArray("\xFF\xD9", 2)));
    QString error;
    const auto expected = decodeJpeg(whole, &error);
    QVERIFY2(expected, qPrintable(error));
    const auto decoded = decodeJpeg(whole.left(whole.size() - 2), &error);
    QVERIFY2(decoded, qPrintable(error));
    // The comparison is exact, not within a tolerance: both calls decode the same picture data, so
    // nothing may differ.
    QVERIFY(*decoded == *expected);
}

void TestImaging::rejectsBrokenData()
{
    QFETCH(QByteArray, data);
    // A fresh string, so that the text checked below can only come from this call.
    QString error;
    QVERIFY(!decodeJpeg(data, &error));
    QVERIFY(!error.isEmpty());
}

// Damage anywhere in a file must give either a picture or an error, never a crash; a header
// left intact keeps the size.
void TestImaging::survivesDamagedData()
{
    // A progressive file has several scans with headers and tables of their own, so random damage
    // reaches more of the decoder than in a baseline file.
    const QByteArray good = validJpeg(Layout::Progressive);
    QRandomGenerator rng(1234);
    int decoded = 0, refused = 0;
    for (int i = 0; i < 300; ++i) {
        // Each round damages a new copy, so the damage does not pile up. Two of the four writes
        // may hit the same place or put back the same value, so a picture is a normal outcome.
        QByteArray damaged = good;
        for (int k = 0; k < 4; ++k)
            damaged[rng.bounded(int(damaged.size()))] = char(rng.bounded(256));
        QString error;
        const auto picture = decodeJpeg(damaged, &error);
        if (picture) {
            ++decoded;
            // The size is taken from the decoded picture and not from the original 64 x 48,
            // because the damage may have changed the size in the header.
            QVERIFY(picture->pixels.size() == size_t(picture->width) * size_t(picture->height) * 3);
        } else {
            ++refused;
            QVERIFY(!error.isEmpty());
        }
    }
    QCOMPARE(decoded + refused, 300);
}

void TestImaging::refusesToEncodeNothing()
{
    QString error;
    // An empty bitmap is reported as the decoder reports its failures: no result, and a text in
    // error.
    QVERIFY(encodeJpeg(Bitmap24(), 90, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Turning

void TestImaging::turnsPixelsToTheirPlaces_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QStringList>("result"); // rows from the top; '.' is the black fill
    // Source rows: 4x2 "abcd" "efgh"; 5x3 "abcde" "fghij" "klmno"; 3x4 "abc" "def" "ghi" "jkl".
    // Even width, turned right: the top row stays black, the leftmost column (a, e) is lost.
    QTest::newRow("4x2 right") << 4 << 2 << 90.0 << QStringList{"..", "dh", "cg", "bf"};
    // Even height, turned left: the leftmost column stays black, the top row is lost.
    QTest::newRow("4x2 left") << 4 << 2 << 270.0 << QStringList{".e", ".f", ".g", ".h"};
    // With both sides odd the centres are true middles, and no pixel is lost. Here sx = 4 - y and
    // sy = x, so the top row is column 4 read downwards: e, j, o.
    QTest::newRow("5x3 right") << 5 << 3 << 90.0 << QStringList{"ejo", "din", "chm", "bgl", "afk"};
    QTest::newRow("5x3 left") << 5 << 3 << 270.0 << QStringList{"kfa", "lgb", "mhc", "nid", "oje"};
    QTest::newRow("4x3 right") << 4 << 3 << 90.0 << QStringList{"...", "dhl", "cgk", "bfj"};
    QTest::newRow("3x4 left") << 3 << 4 << 270.0 << QStringList{".jgd", ".khe", ".lif"};
    // Only the width matters for a right turn: it is odd, so nothing is lost although the height
    // is even.
    QTest::newRow("3x4 right, odd width") << 3 << 4 << 90.0 << QStringList{"cfil", "behk", "adgj"};
    // A half turn loses the top row when the height is even: sy = 2 - y, so y = 0 asks for row 2,
    // which does not exist, and y = 1 takes "def" backwards.
    QTest::newRow("3x2 half turn") << 3 << 2 << 180.0 << QStringList{"...", "fed"};
    QTest::newRow("2x2 no turn") << 2 << 2 << 0.0 << QStringList{"ab", "cd"};
    QTest::newRow("1x1 right") << 1 << 1 << 90.0 << QStringList{"a"};
    // The new side is 2 * 0.7071 = 1.41, rounded to 1, so the single pixel is kept.
    QTest::newRow("1x1 at 45") << 1 << 1 << 45.0 << QStringList{"a"};
}

void TestImaging::turnsPixelsToTheirPlaces()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, angle);
    QFETCH(QStringList, result);
    QCOMPARE(letters(RotateBmp(lettered(width, height), angle, 0)), result);
}

void TestImaging::turnSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QSize>("size");
    QTest::newRow("640x400 by 90") << 640 << 400 << 90.0 << QSize(400, 640);
    QTest::newRow("640x400 by 270") << 640 << 400 << 270.0 << QSize(400, 640);
    // Negative angles must give the same size as the equal positive turn; -90 is the same turn as
    // 270.
    QTest::newRow("640x400 by -90") << 640 << 400 << -90.0 << QSize(400, 640);
    QTest::newRow("640x400 by 180") << 640 << 400 << 180.0 << QSize(640, 400);
    // (W + H) cos 45: 150 * 0.7071 = 106.07.
    QTest::newRow("100x50 by 45") << 100 << 50 << 45.0 << QSize(106, 106);
    // W cos 30 + H sin 30 = 111.6, W sin 30 + H cos 30 = 93.3.
    QTest::newRow("100x50 by 30") << 100 << 50 << 30.0 << QSize(112, 93);
    QTest::newRow("100x50 by -30") << 100 << 50 << -30.0 << QSize(112, 93);
    // 4 cos 60 + 3 sin 60 = 4.598, 4 sin 60 + 3 cos 60 = 4.964.
    QTest::newRow("4x3 by 60") << 4 << 3 << 60.0 << QSize(5, 5);
    // An empty bitmap stays empty, with no division or read of a first pixel to trip over.
    QTest::newRow("empty") << 0 << 0 << 90.0 << QSize(0, 0);
}

void TestImaging::turnSizes()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, angle);
    QFETCH(QSize, size);
    const Bitmap24 turned = RotateBmp(Bitmap24(width, height), angle, 0);
    QCOMPARE(QSize(turned.width, turned.height), size);
    QCOMPARE(turned.pixels.size(), size_t(size.width()) * size_t(size.height()) * 3);
}

// The quarter and half turns take shortcuts; the result must be what the formula gives, pixel
// for pixel, for odd and even sizes; other angles go through the formula itself.
void TestImaging::turnMatchesTheFormula_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<quint32>("fill");
    // 450, -90 and 360 are quarter and full turns written outside 0 to 270, so they must give what
    // 90, 270 and 0 give. The 45 degree row uses a fill with three different bytes, because its
    // empty corners then also check the order of the fill's channels.
    for (double angle : {90.0, 270.0, -90.0, 450.0, 180.0, 0.0, 360.0, 45.0, 30.0, 135.0, 1.0, -200.0})
        QTest::addRow("%g", angle) << angle << quint32(angle == 45.0 ? 0x123456 : 0);
}

void TestImaging::turnMatchesTheFormula()
{
    QFETCH(double, angle);
    QFETCH(quint32, fill);
    // All combinations of odd and even sides occur, since the centre, and with it the line that is
    // lost, depends on them.
    const QList<QSize> sizes{{1, 1}, {2, 1}, {1, 2}, {2, 2}, {4, 2}, {2, 4}, {5, 3}, {3, 5}, {6, 4},
                             {7, 7}, {8, 5}, {64, 37}, {37, 64}, {101, 100}, {100, 101}};
    for (const QSize& size : sizes) {
        const Bitmap24 source
            = noise(size.width(), size.height(), quint32(size.width() * 1000 + size.height()));
        // The result of RotateBmp goes first, so in the message the values before "against" are
        // the actual ones and those after it the expected ones.
        const QString diff
            = firstDifference(RotateBmp(source, angle, fill), turnAsWritten(source, angle, fill));
        QVERIFY2(diff.isEmpty(),
            qPrintable(QStringLiteral("%1x%2: %3").arg(size.width()).arg(size.height()).arg(diff)));
    }
}

void TestImaging::rightThenLeftGivesBackThePicture_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("samePixels");
    QTest::newRow("odd x odd") << 37 << 21 << true; // every pixel survives both turns
    // The right turn never reads column 0 when the width is even, so the picture comes back with
    // that column black. False in this table only means that the pixels are not compared; the size
    // is checked in each row.
    QTest::newRow("even x odd") << 40 << 21 << false;
    QTest::newRow("odd x even") << 37 << 20 << false;
    QTest::newRow("even x even") << 640 << 400 << false;
}

void TestImaging::rightThenLeftGivesBackThePicture()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, samePixels);
    const Bitmap24 source = noise(width, height, 5);
    const Bitmap24 back = RotateBmp(RotateBmp(source, 90, 0), 270, 0);
    QCOMPARE(QSize(back.width, back.height), QSize(width, height));
    if (samePixels)
        QCOMPARE(firstDifference(back, source), QString());
}

// ---------------------------------------------------------------------------------------------
// Grey

void TestImaging::greyLevels_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("grey");
    // The weights 77, 151 and 28 add up to 256, so white stays exactly 255. The shift drops the
    // fraction: red is 76.7 and must give 76, not 77.
    QTest::newRow("white") << 255 << 255 << 255 << 255;
    QTest::newRow("black") << 0 << 0 << 0 << 0;
    QTest::newRow("red") << 255 << 0 << 0 << 76;     // 77 * 255 >> 8
    QTest::newRow("green") << 0 << 255 << 0 << 150;  // 151 * 255 >> 8
    QTest::newRow("blue") << 0 << 0 << 255 << 27;    // 28 * 255 >> 8
    QTest::newRow("mixed") << 10 << 20 << 30 << 18;  // (770 + 3020 + 840) >> 8
}

void TestImaging::greyLevels()
{
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(int, grey);
    Bitmap24 bitmap(1, 1);
    setPixel(bitmap, 0, 0, {r, g, b});
    MakeGrayBitmap(bitmap);
    const Rgb p = pixelAt(bitmap, 0, 0);
    QCOMPARE(p.r, grey);
    QCOMPARE(p.g, grey);
    QCOMPARE(p.b, grey);
}

void TestImaging::greyReachesEveryPixelAndIsStable()
{
    Bitmap24 bitmap = noise(7, 5, 11);
    // A row is 21 bytes long, no multiple of four, so a loop that stops early or steps over the
    // row end would leave these pixels red.
    for (int y = 0; y < 5; ++y)
        setPixel(bitmap, 6, y, {255, 0, 0}); // last pixel of every row
    MakeGrayBitmap(bitmap);
    for (int y = 0; y < 5; ++y) {
        QCOMPARE(pixelAt(bitmap, 6, y).r, 76);
        for (int x = 0; x < 7; ++x) {
            const Rgb p = pixelAt(bitmap, x, y);
            QVERIFY(p.r == p.g && p.g == p.b);
        }
    }
    // For a pixel that is already grey the formula gives v * 256 >> 8 = v, so a second pass must
    // change nothing.
    const Bitmap24 once = bitmap;
    MakeGrayBitmap(bitmap);
    QCOMPARE(firstDifference(bitmap, once), QString());
}

// ---------------------------------------------------------------------------------------------
// Resampling

void TestImaging::stretchAverages_data()
{
    // How the less obvious rows come about: from 3 to 2, the first new pixel takes 0 in full and
    // half of 255, so 127.5 / 1.5 = 85. From 2 to 4, the new centres lie at -0.25, 0.25, 0.75 and
    // 1.25 of the old ones; the outer two take the edge values, the inner two give 63.75 and
    // 191.25, rounded to 64 and 191.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<int>>("values"); // grey levels, rows packed
    QTest::addColumn<int>("newWidth");
    QTest::addColumn<int>("newHeight");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("2x2 to 1x1: the mean") << 2 << 2 << QList<int>{0, 0, 0, 255} << 1 << 1 << QList<int>{64};
    // The second pair averages 150.5 and must give 151, so halves go up here, unlike in the
    // turning code, where 150.5 would become the even 150.
    QTest::newRow("4x1 to 2x1: pairs")
        << 4 << 1 << QList<int> { 10, 20, 100, 201 } << 2 << 1 << QList<int> { 15, 151 };
    // Each new pixel covers one and a half old ones.
    QTest::newRow("3x1 to 2x1: by share") << 3 << 1 << QList<int>{0, 255, 0} << 2 << 1 << QList<int>{85, 85};
    QTest::newRow("1x4 to 1x1: a column")
        << 1 << 4 << QList<int> { 40, 80, 120, 160 } << 1 << 1 << QList<int> { 100 };
    // Enlarging blends neighbours between their centres and repeats the edges.
    QTest::newRow("2x1 to 4x1") << 2 << 1 << QList<int>{0, 255} << 4 << 1 << QList<int>{0, 64, 191, 255};
    QTest::newRow("same size") << 2 << 1 << QList<int>{7, 9} << 2 << 1 << QList<int>{7, 9};
}

void TestImaging::stretchAverages()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<int>, values);
    QFETCH(int, newWidth);
    QFETCH(int, newHeight);
    QFETCH(QList<int>, expected);
    Bitmap24 source(width, height);
    // Blue gets the reversed level, so if red and blue were exchanged, red would no longer equal
    // green and the comparison below would fail.
    for (int i = 0; i < values.size(); ++i)
        setPixel(source, i % width, i / width, {values[i], values[i], 255 - values[i]});
    const Bitmap24 result = StretchBitmap(source, newWidth, newHeight);
    QCOMPARE(QSize(result.width, result.height), QSize(newWidth, newHeight));
    QList<int> got;
    for (int y = 0; y < newHeight; ++y)
        for (int x = 0; x < newWidth; ++x) {
            const Rgb p = pixelAt(result, x, y);
            QCOMPARE(p.r, p.g);
            got << p.r;
        }
    QCOMPARE(got, expected);
}

void TestImaging::stretchKeepsFlatAreasFlat_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("1x1 to 3x2") << QSize(1, 1) << QSize(3, 2);
    QTest::newRow("3x3 to 7x5") << QSize(3, 3) << QSize(7, 5);
    // The ratio is about 2.37, so the old pixels are shared out in fractions. If the shares did
    // not add up to a whole, the flat colour would drift by a level.
    QTest::newRow("640x400 to 270x169") << QSize(640, 400) << QSize(270, 169);
    // One pixel has to gather all 150000 source pixels, which for red makes a sum of 30150000; too
    // narrow a total would overflow.
    QTest::newRow("500x300 to 1x1") << QSize(500, 300) << QSize(1, 1);
    QTest::newRow("10000x2 to 3x2") << QSize(10000, 2) << QSize(3, 2);
}

void TestImaging::stretchKeepsFlatAreasFlat()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    Bitmap24 source(from.width(), from.height());
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            setPixel(source, x, y, {201, 3, 128});
    const Bitmap24 result = StretchBitmap(source, to.width(), to.height());
    QCOMPARE(QSize(result.width, result.height), to);
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x) {
            const Rgb p = pixelAt(result, x, y);
            // An average of equal values is that value, so no tolerance is given. The three
            // channels differ, which also shows any mixing between them.
            QVERIFY2(p.r == 201 && p.g == 3 && p.b == 128,
                qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
}

// Supplies a main without a window system, which QImage does not need. The include that follows
// brings in the moc output, needed because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestImaging)
#include "tst_imaging.moc"
