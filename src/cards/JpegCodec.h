#pragma once
// JPEG through libjpeg directly: any baseline or progressive JPEG (colour, grey, CMYK) is
// decoded to a 24-bit bitmap; bitmaps are encoded at a given quality. A broken or truncated
// file is reported as an error and never ends the program. Data that ends before the picture
// is complete counts as broken: the part that is there is not shown with the rest in grey.
// Damage the library can step over (stray bytes between markers, a corrupt stretch of data)
// still gives a picture. The library's warnings are never printed.

#include "cards/Bitmap.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vlm {

// The decoded picture, or nothing with *error set.
std::optional<Bitmap24> decodeJpeg(const QByteArray& data, QString* error = nullptr);
// The JPEG file's bytes; an empty array with *error set on failure.
QByteArray encodeJpeg(const Bitmap24& bitmap, int quality, QString* error = nullptr);

} // namespace vlm
