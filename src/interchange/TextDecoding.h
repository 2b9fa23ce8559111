#pragma once
// Turning bytes from files of other programs into text: byte-order marks, UTF-16 without a
// mark, UTF-8, and the Windows code page older address books and spreadsheets still write.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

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

// Text files whose encoding nobody states, such as comma-separated exports: one stray byte
// must not turn every other line into mojibake, and the user can choose another encoding.

// The encoding of a text read line by line, some lines in one encoding and some in the other.
inline constexpr char kUtf8AndWindows1252[] = "UTF-8 and Windows-1252, by line";

// As decodeUnknownText, except that a text which is not valid UTF-8 throughout (and has no
// byte-order mark) is decoded line by line: a line that is valid UTF-8 as UTF-8, any other as
// Windows-1252. The encoding is then kUtf8AndWindows1252 when both kinds of line occur (lines
// of ASCII alone count for neither).
DecodedText decodeTextByLine(QByteArrayView bytes);

// The encodings a user can choose for such a text: the automatic ones first, then those of
// other code pages the system can convert.
QStringList textEncodingChoices();

// Bytes in one of the encodings textEncodingChoices() names (a byte-order mark of the encoding
// is dropped). An encoding the system cannot convert reads as decodeTextByLine does.
QString decodeTextAs(QByteArrayView bytes, const QString& encoding);

} // namespace vlm
