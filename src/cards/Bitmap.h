#pragma once
// A plain 24-bit bitmap (rows from the top, three bytes a pixel in R, G, B order, rows packed
// without padding) and the picture operations on it: turning, greying, resampling.

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <vector>

namespace vlm {

struct Bitmap24 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 3 bytes

    Bitmap24() = default;
    Bitmap24(int w, int h); // filled with black
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const Bitmap24&) const = default;
    std::uint8_t* row(int y) { return pixels.data() + size_t(y) * size_t(width) * 3; }
    const std::uint8_t* row(int y) const { return pixels.data() + size_t(y) * size_t(width) * 3; }

    // Conversions for display and for pictures loaded through Qt (BMP files).
    QImage toImage() const;
    static Bitmap24 fromImage(const QImage& image);
};

// Rounds to the nearest integer, halves to the even neighbour.
long long roundHalfEven(long double v);

// A new bitmap holding the source turned by angle degrees (90 turns the top edge to the left
// edge), positions no source pixel reaches filled with fillRgb (0xRRGGBB).
Bitmap24 RotateBmp(const Bitmap24& source, double angle, std::uint32_t fillRgb = 0);
// Grey levels in place: g = (77 R + 151 G + 28 B) >> 8 in all three channels.
void MakeGrayBitmap(Bitmap24& bitmap);
// A new bitmap of exactly width x height holding the whole source, pixels averaged when
// reducing.
Bitmap24 StretchBitmap(const Bitmap24& source, int width, int height);

} // namespace vlm
