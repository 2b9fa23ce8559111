#pragma once
// Turning bytes from files of other programs into text: byte-order marks, UTF-16 without a
// mark, UTF-8, and the Windows code page older address books and spreadsheets still write.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vlm {

struct DecodedText {
    QString text;
    QString encoding; // "UTF-8", "UTF-16LE", "UTF-16BE" or "Windows-1252"
};

// True when the bytes are well-formed UTF-8 (plain ASCII included).
bool isValidUtf8(QByteArrayView bytes);

// Text of unknown encoding: a byte-order mark decides when there is one (and is dropped), then
// UTF-16 recognised by its zero bytes, then UTF-8 when the bytes are valid UTF-8, else
// Windows-1252.
DecodedText decodeUnknownText(QByteArrayView bytes);

// Bytes in a named character set (as a CHARSET parameter names it, letter case ignored).
// UTF-8 and Windows-1252 are always known; other names go through the system's converters.
// An unknown name decodes as UTF-8 when the bytes are valid UTF-8, else as Windows-1252, and
// sets *known to false.
QString decodeCharset(QByteArrayView bytes, QByteArrayView charset, bool* known = nullptr);

} // namespace vlm
