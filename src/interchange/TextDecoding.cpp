/*
 * Turns bytes into text when their encoding is unknown, only named or mixed. Detection goes from
 * the surest sign to the weakest: a byte order mark, the zero-byte pattern of UTF-16, valid UTF-8,
 * and last Windows-1252, which accepts any byte. decodeTextByLine makes the same checks on the
 * whole text and chooses line by line only when all of them fail. decodeCharset and decodeTextAs
 * start from a given name and fall back to guessing when it cannot be used.
 */
#include "interchange/TextDecoding.h"

#include <QStringDecoder>

namespace vlm {

namespace {

// The characters Windows-1252 puts at 0x80..0x9F; the five unassigned codes keep their value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWindows1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Byte 0x93 takes entry 19, the opening quote U+201C; bytes outside 0x80 to 0x9F equal
        // their code points. Each byte gives exactly one character, so this cannot fail.
        d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

QString decodeUtf16(QByteArrayView bytes, bool littleEndian)
{
    QStringDecoder decoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    return decoder.decode(bytes);
}

// UTF-16 without a mark: most text is ASCII, so every other byte is zero.
int utf16Guess(QByteArrayView bytes)
{
    // Looks at no more than the first 4096 bytes, rounded down to whole pairs. Fewer than two
    // pairs are too little to judge.
    const qsizetype n = std::min<qsizetype>(bytes.size() & ~qsizetype(1), 4096);
    if (n < 4)
        return 0;
    qsizetype zeroEven = 0;
    qsizetype zeroOdd = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        zeroEven += bytes[i] == 0;
        zeroOdd += bytes[i + 1] == 0;
    }
    const qsizetype pairs = n / 2;
    // At least 40 % of the pairs must have a zero on one side and fewer than 10 % on the other.
    // "Hi" with CR LF in little-endian has 4 pairs, 4 odd zeros and no even ones: 40 >= 16 and 0 <
    // 4.
    if (zeroOdd * 10 >= pairs * 4 && zeroEven * 10 < pairs)
        return 1; // little-endian
    if (zeroEven * 10 >= pairs * 4 && zeroOdd * 10 < pairs)
        return 2; // big-endian
    return 0;
}

bool sameName(QByteArrayView a, const char* b)
{
    return QByteArray(a.data(), a.size()).trimmed().compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Checks strictly, since decodeUnknownText falls back to Windows-1252 on this answer. Empty input
// is valid.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        // Lead bytes 0xC0 and 0xC1 could only begin over-long forms, so two-byte sequences need no
        // further check for that. The mask keeps the lead byte's own value bits.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is invalid.
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Over-long forms, surrogates and values beyond Unicode are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

DecodedText decodeUnknownText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {QString::fromUtf8(bytes.sliced(3)), QStringLiteral("UTF-8")};
    if (bytes.startsWith("\xFF\xFE"))
        return {decodeUtf16(bytes.sliced(2), true), QStringLiteral("UTF-16LE")};
    if (bytes.startsWith("\xFE\xFF"))
        return {decodeUtf16(bytes.sliced(2), false), QStringLiteral("UTF-16BE")};
    // Has to come before the UTF-8 test, because ASCII text stored as UTF-16 consists of zeros and
    // bytes below 0x80 and would pass as UTF-8.
    if (const int guess = utf16Guess(bytes))
        return {decodeUtf16(bytes, guess == 1), guess == 1 ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE")};
    if (isValidUtf8(bytes))
        return {QString::fromUtf8(bytes), QStringLiteral("UTF-8")};
    return {decodeWindows1252(bytes), QStringLiteral("Windows-1252")};
}

QString decodeCharset(QByteArrayView bytes, QByteArrayView charset, bool* known)
{
    // known may be null. It stays true when the named charset was used and turns false once the
    // result is a guess.
    if (known)
        *known = true;
    // Text labelled ASCII is read as UTF-8, which gives the same result for true ASCII and also
    // accepts longer characters.
    if (sameName(charset, "UTF-8") || sameName(charset, "UTF8") || sameName(charset, "US-ASCII")
        || sameName(charset, "ASCII"))
        return QString::fromUtf8(bytes);
    if (sameName(charset, "WINDOWS-1252") || sameName(charset, "CP1252") || sameName(charset, "CP-1252"))
        return decodeWindows1252(bytes);
    if (!charset.trimmed().isEmpty()) {
        QStringDecoder decoder(QByteArray(charset.data(), charset.size()).trimmed().constData());
        if (decoder.isValid()) {
            // The decoder does its work when the result becomes a QString, so hasError() can be
            // asked only afterwards. Bytes that do not fit the named charset go on to the guess
            // below.
            const QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    if (known)
        *known = false;
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decodeWindows1252(bytes);
}

// ---------------------------------------------------------------------------------------------
// Text files of unknown encoding, line by line

namespace {

bool startsWithMark(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// Each line (ending after a line feed or carriage return) in the encoding that fits it.
DecodedText decodeLines(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    bool utf8 = false;
    bool cp1252 = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        // The line end stays with its line, so no character is lost. CR LF is split after the CR,
        // and the LF becomes a short ASCII line of its own.
        if (end < bytes.size())
            ++end;
        const QByteArrayView line = bytes.sliced(start, end - start);
        bool ascii = true;
        for (char c : line)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        // ASCII lines read the same in both encodings, so they do not influence the name reported.
        if (ascii) {
            text += QLatin1StringView(line.data(), line.size());
        } else if (isValidUtf8(line)) {
            text += QString::fromUtf8(line);
            utf8 = true;
        } else {
            text += decodeWindows1252(line);
            cp1252 = true;
        }
        start = end;
    }
    return {text, utf8 && cp1252 ? QString::fromLatin1(kUtf8AndWindows1252)
                  : utf8         ? QStringLiteral("UTF-8")
                                 : QStringLiteral("Windows-1252")};
}

} // namespace

DecodedText decodeTextByLine(QByteArrayView bytes)
{
    // UTF-16 must be caught before splitting, since cutting at single bytes would tear its pairs
    // apart. Text that reaches decodeLines is invalid UTF-8 as a whole and so has at least one
    // Windows-1252 line.
    if (startsWithMark(bytes) || utf16Guess(bytes) || isValidUtf8(bytes))
        return decodeUnknownText(bytes);
    return decodeLines(bytes);
}

QStringList textEncodingChoices()
{
    // These five are offered on every system and must be spelled exactly as decodeTextAs compares
    // them, since that comparison heeds letter case.
    QStringList choices{QStringLiteral("UTF-8"), QString::fromLatin1(kUtf8AndWindows1252),
                        QStringLiteral("Windows-1252"), QStringLiteral("UTF-16LE"), QStringLiteral("UTF-16BE")};
    // Code pages of other scripts, offered where the system can convert them.
    for (const char* name : {"ISO-8859-15", "Windows-1250", "Windows-1251", "Windows-1253", "Windows-1254",
                             "Windows-1257", "KOI8-R", "Shift_JIS", "EUC-JP", "GB18030", "Big5", "EUC-KR"}) {
        if (QStringDecoder(name).isValid())
            choices.append(QString::fromLatin1(name));
    }
    return choices;
}

// Only the mark that belongs to the chosen encoding is removed, so it does not end up as a
// character at the start of the text.
QString decodeTextAs(QByteArrayView bytes, const QString& encoding)
{
    if (encoding == QLatin1String("UTF-8"))
        return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    if (encoding == QLatin1String("UTF-16LE"))
        return decodeUtf16(bytes.startsWith("\xFF\xFE") ? bytes.sliced(2) : bytes, true);
    if (encoding == QLatin1String("UTF-16BE"))
        return decodeUtf16(bytes.startsWith("\xFE\xFF") ? bytes.sliced(2) : bytes, false);
    if (encoding == QLatin1String("Windows-1252"))
        return decodeWindows1252(bytes);
    if (encoding == QLatin1String(kUtf8AndWindows1252))
        return decodeLines(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes).text;
    QStringDecoder decoder(encoding.toLatin1().constData());
    // A name the system cannot convert leads to automatic detection instead of an empty text.
    if (!decoder.isValid())
        return decodeTextByLine(bytes).text;
    return decoder.decode(bytes);
}

} // namespace vlm
