// Reading Excel 97-2003 workbooks (BIFF8) and Excel 5.0/95 ones (BIFF5): the Workbook stream of
// the compound file, its global records (code page, date system, number formats, cell styles,
// shared strings, the sheet list) and the cells of the first worksheet. Numbers are shown in
// their number format, as the spreadsheet shows them. Every length and index the file gives is
// checked against what is there.

#include "interchange/CompoundFile.h"
#include "interchange/TextDecoding.h"
#include "interchange/WorkbookNumberFormat.h"
#include "interchange/WorkbookReaders.h"

#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

namespace vlm {

namespace {

[[noreturn]] void damaged(const char* what)
{
    throw WorkbookError(QStringLiteral("the workbook is damaged (%1)").arg(QString::fromLatin1(what)));
}

// A record's data with checked reads.
struct Bytes {
    const char* data = nullptr;
    qsizetype size = 0;

    quint8 u8(qsizetype at) const
    {
        need(at, 1);
        return quint8(data[at]);
    }
    quint16 u16(qsizetype at) const
    {
        need(at, 2);
        quint16 v;
        std::memcpy(&v, data + at, 2);
        return qFromLittleEndian(v);
    }
    quint32 u32(qsizetype at) const
    {
        need(at, 4);
        quint32 v;
        std::memcpy(&v, data + at, 4);
        return qFromLittleEndian(v);
    }
    double f64(qsizetype at) const
    {
        need(at, 8);
        quint64 bits;
        std::memcpy(&bits, data + at, 8);
        bits = qFromLittleEndian(bits);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    void need(qsizetype at, qsizetype n) const
    {
        if (at < 0 || n < 0 || at + n > size)
            damaged("a record is shorter than its contents");
    }
};

struct Record {
    quint16 type;
    Bytes data;
    qsizetype offset; // of the record header in the stream
};

// The records of a stream, one after another.
class Records {
public:
    explicit Records(const QByteArray& stream)
        : m_stream(stream)
    {
    }
    void seek(qsizetype offset)
    {
        if (offset < 0 || offset > m_stream.size())
            damaged("a sheet lies outside the workbook");
        m_pos = offset;
    }
    bool next(Record& r)
    {
        if (m_pos + 4 > m_stream.size())
            return false;
        const Bytes header{m_stream.constData() + m_pos, 4};
        r.type = header.u16(0);
        const quint16 length = header.u16(2);
        if (m_pos + 4 + length > m_stream.size())
            damaged("a record runs past the end of the workbook");
        r.data = {m_stream.constData() + m_pos + 4, length};
        r.offset = m_pos;
        m_pos += 4 + length;
        return true;
    }
    // The type of the next record, 0 at the end.
    quint16 peekType() const
    {
        if (m_pos + 4 > m_stream.size())
            return 0;
        return Bytes{m_stream.constData() + m_pos, 4}.u16(0);
    }

private:
    const QByteArray& m_stream;
    qsizetype m_pos = 0;
};

// 8-bit texts of BIFF5 files, in the workbook's code page.
class CodePage {
public:
    void set(quint16 cp)
    {
        m_decoder.reset();
        if (cp == 1200 || cp == 367 || cp == 1252 || cp == 0)
            return;
        const QByteArray name = cp == 10000 ? QByteArray("macintosh") : "windows-" + QByteArray::number(cp);
        m_decoder = std::make_unique<QStringDecoder>(name.constData());
        if (!m_decoder->isValid())
            m_decoder = std::make_unique<QStringDecoder>(("CP" + QByteArray::number(cp)).constData());
        if (!m_decoder->isValid())
            m_decoder.reset();
    }
    QString decode(const char* bytes, qsizetype n) const
    {
        if (m_decoder)
            return m_decoder->decode(QByteArrayView(bytes, n));
        return decodeCharset(QByteArrayView(bytes, n), "windows-1252");
    }

private:
    std::unique_ptr<QStringDecoder> m_decoder;
};

QString latin1Chars(const char* bytes, qsizetype n)
{
    return QString::fromLatin1(bytes, n);
}

QString utf16Chars(const char* bytes, qsizetype count)
{
    QString s(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i) {
        quint16 c;
        std::memcpy(&c, bytes + 2 * i, 2);
        s[i] = QChar(qFromLittleEndian(c));
    }
    return s;
}

// A BIFF8 string inside one record at *at: a count of 8 or 16 bits, flags, the characters, and
// the rich-text and phonetic data that may follow (skipped).
QString biff8String(const Bytes& b, qsizetype* at, bool wideCount)
{
    qsizetype p = *at;
    const qsizetype count = wideCount ? b.u16(p) : b.u8(p);
    p += wideCount ? 2 : 1;
    const quint8 flags = b.u8(p++);
    qsizetype runs = 0;
    qsizetype ext = 0;
    if (flags & 0x08) {
        runs = b.u16(p);
        p += 2;
    }
    if (flags & 0x04) {
        ext = b.u32(p);
        p += 4;
    }
    const bool wide = flags & 0x01;
    // A string cut short by the record end keeps what is there.
    const qsizetype available = (b.size - p) / (wide ? 2 : 1);
    const qsizetype n = std::clamp<qsizetype>(count, 0, std::max<qsizetype>(0, available));
    const QString s = wide ? utf16Chars(b.data + p, n) : latin1Chars(b.data + p, n);
    p += n * (wide ? 2 : 1) + runs * 4 + ext;
    *at = std::min(p, b.size);
    return s;
}

QString biff5String(const Bytes& b, qsizetype* at, bool wideCount, const CodePage& cp)
{
    qsizetype p = *at;
    const qsizetype count = wideCount ? b.u16(p) : b.u8(p);
    p += wideCount ? 2 : 1;
    const qsizetype n = std::clamp<qsizetype>(count, 0, std::max<qsizetype>(0, b.size - p));
    const QString s = cp.decode(b.data + p, n);
    *at = p + n;
    return s;
}

// The shared strings: the SST record and its CONTINUE records read as one, where a string's
// characters may go on in the next record, which then starts with the string's flags again.
class SharedStrings {
public:
    void read(const std::vector<Bytes>& parts)
    {
        m_parts = parts;
        m_part = 0;
        m_pos = 8;
        const quint32 unique = parts.front().u32(4);
        // The count is a claim; no more strings are kept than the bytes could hold.
        qsizetype total = 0;
        for (const Bytes& p : parts)
            total += p.size;
        m_strings.reserve(qsizetype(std::min<quint64>(unique, quint64(total / 3 + 1))));
        for (quint32 i = 0; i < unique && !atEnd(); ++i)
            m_strings.append(readString());
    }
    QString at(quint32 index) const { return index < quint32(m_strings.size()) ? m_strings.at(index) : QString(); }

private:
    bool atEnd()
    {
        while (m_part < m_parts.size() && m_pos >= m_parts[m_part].size) {
            ++m_part;
            m_pos = 0;
        }
        return m_part >= m_parts.size();
    }
    quint8 byte()
    {
        if (atEnd())
            damaged("the shared strings end early");
        return m_parts[m_part].u8(m_pos++);
    }
    quint16 word() { return quint16(byte() | (byte() << 8)); }
    quint32 dword() { return quint32(word()) | (quint32(word()) << 16); }
    void skip(quint64 n)
    {
        while (n > 0) {
            if (atEnd())
                damaged("the shared strings end early");
            const qsizetype step = qsizetype(std::min<quint64>(n, quint64(m_parts[m_part].size - m_pos)));
            m_pos += step;
            n -= quint64(step);
        }
    }
    QString readString()
    {
        const qsizetype count = word();
        quint8 flags = byte();
        const qsizetype runs = (flags & 0x08) ? word() : 0;
        const quint64 ext = (flags & 0x04) ? dword() : 0;
        QString s;
        s.reserve(count);
        bool wide = flags & 0x01;
        while (s.size() < count) {
            if (m_pos >= m_parts[m_part].size) {
                // The characters go on in the next record, which begins with fresh flags.
                ++m_part;
                m_pos = 0;
                if (m_part >= m_parts.size())
                    damaged("the shared strings end early");
                wide = m_parts[m_part].u8(m_pos++) & 0x01;
                continue;
            }
            const Bytes& b = m_parts[m_part];
            const qsizetype room = (b.size - m_pos) / (wide ? 2 : 1);
            if (room == 0) {
                m_pos = b.size; // half a character: the rest is in the next record
                continue;
            }
            const qsizetype n = std::min<qsizetype>(room, count - s.size());
            s += wide ? utf16Chars(b.data + m_pos, n) : latin1Chars(b.data + m_pos, n);
            m_pos += n * (wide ? 2 : 1);
        }
        skip(quint64(runs) * 4 + ext);
        return s;
    }

    std::vector<Bytes> m_parts;
    size_t m_part = 0;
    qsizetype m_pos = 0;
    QStringList m_strings;
};

double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100 : v;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#ERROR!");
    }
}

class XlsReader {
public:
    XlsReader(const QByteArray& stream, const QLocale& locale)
        : m_records(stream)
        , m_locale(locale)
    {
    }

    Worksheet read()
    {
        readGlobals();
        if (m_firstSheet < 0)
            throw WorkbookError(QStringLiteral("the workbook has no worksheet"));
        m_records.seek(m_firstSheet);
        readSheet();
        m_sheet.finish();
        return std::move(m_sheet);
    }

private:
    void readGlobals()
    {
        Record r;
        if (!m_records.next(r) || (r.type != 0x0809 && r.type != 0x0409 && r.type != 0x0209 && r.type != 0x0009))
            throw WorkbookError(QStringLiteral("it is not an Excel 97-2003 workbook"));
        if (r.type != 0x0809)
            throw WorkbookError(QStringLiteral("it is a workbook of Excel 4 or older, which cannot be read"));
        m_biff8 = r.data.u16(0) == 0x0600;
        while (m_records.next(r) && r.type != 0x000A) {
            switch (r.type) {
            case 0x002F: // FILEPASS
                throw WorkbookError(QStringLiteral("the workbook is protected by a password"));
            case 0x0042: // CODEPAGE
                m_codePage.set(r.data.u16(0));
                break;
            case 0x0022: // DATEMODE
                m_date1904 = r.data.u16(0) == 1;
                break;
            case 0x041E: { // FORMAT
                qsizetype at = 2;
                const QString code =
                    m_biff8 ? biff8String(r.data, &at, true) : biff5String(r.data, &at, false, m_codePage);
                m_formats.insert(r.data.u16(0), code);
                break;
            }
            case 0x00E0: // XF
                m_xfFormats.push_back(r.data.u16(2));
                break;
            case 0x00FC: { // SST and its CONTINUE records
                std::vector<Bytes> parts{r.data};
                while (m_records.peekType() == 0x003C && m_records.next(r))
                    parts.push_back(r.data);
                m_strings.read(parts);
                break;
            }
            case 0x0085: // BOUNDSHEET: the first worksheet (not a chart or macro sheet)
                if (m_firstSheet < 0 && r.data.u8(5) == 0)
                    m_firstSheet = r.data.u32(0);
                break;
            default:
                break;
            }
        }
    }

    QString formatOf(quint16 xf) const
    {
        if (xf >= m_xfFormats.size())
            return {};
        const quint16 id = m_xfFormats[xf];
        return m_formats.contains(id) ? m_formats.value(id) : builtinNumberFormat(id, m_locale);
    }

    void number(const Bytes& b, qsizetype xfAt, double v, int row, int col)
    {
        const QString code = formatOf(b.u16(xfAt));
        const QString display = code == QLatin1String("@") ? numberValueText(v)
                                                           : formatSpreadsheetNumber(v, code, m_date1904, m_locale);
        m_sheet.setCell(row + 1, col + 1, numberValueText(v), display);
    }

    void text(int row, int col, const QString& s) { m_sheet.setCell(row + 1, col + 1, s); }

    QString cellString(const Bytes& b, qsizetype at)
    {
        return m_biff8 ? biff8String(b, &at, true) : biff5String(b, &at, true, m_codePage);
    }

    void readSheet()
    {
        Record r;
        if (!m_records.next(r) || r.type != 0x0809)
            damaged("the first sheet does not start where the sheet list says");
        int formulaRow = -1;
        int formulaCol = -1;
        while (m_records.next(r) && r.type != 0x000A) {
            const Bytes& b = r.data;
            switch (r.type) {
            case 0x00FD: // LABELSST
                text(b.u16(0), b.u16(2), m_strings.at(b.u32(6)));
                break;
            case 0x0204: // LABEL
            case 0x00D6: // RSTRING
                text(b.u16(0), b.u16(2), cellString(b, 6));
                break;
            case 0x0203: // NUMBER
                number(b, 4, b.f64(6), b.u16(0), b.u16(2));
                break;
            case 0x027E: // RK
                number(b, 4, rkValue(b.u32(6)), b.u16(0), b.u16(2));
                break;
            case 0x00BD: { // MULRK: several RK cells of one row
                const int row = b.u16(0);
                int col = b.u16(2);
                for (qsizetype at = 4; at + 6 <= b.size - 2; at += 6, ++col)
                    number(b, at, rkValue(b.u32(at + 2)), row, col);
                break;
            }
            case 0x0205: { // BOOLERR
                const quint8 value = b.u8(6);
                text(b.u16(0), b.u16(2),
                     b.u8(7) ? errorText(value) : (value ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
                break;
            }
            case 0x0006: { // FORMULA: its last result
                const int row = b.u16(0);
                const int col = b.u16(2);
                if (b.u16(12) != 0xFFFF) {
                    number(b, 4, b.f64(6), row, col);
                } else if (b.u8(6) == 0) {
                    formulaRow = row; // the text follows in a STRING record
                    formulaCol = col;
                } else if (b.u8(6) == 1) {
                    text(row, col, b.u8(8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                } else if (b.u8(6) == 2) {
                    text(row, col, errorText(b.u8(8)));
                }
                break;
            }
            case 0x0207: // STRING: the text result of the formula before it
                if (formulaRow >= 0)
                    text(formulaRow, formulaCol, cellString(b, 0));
                formulaRow = -1;
                break;
            default:
                break;
            }
        }
    }

    Records m_records;
    QLocale m_locale;
    Worksheet m_sheet;
    CodePage m_codePage;
    SharedStrings m_strings;
    QHash<quint16, QString> m_formats;
    std::vector<quint16> m_xfFormats;
    qint64 m_firstSheet = -1;
    bool m_biff8 = true;
    bool m_date1904 = false;
};

} // namespace

Worksheet readXls(const QByteArray& data, const QLocale& locale)
{
    // Excel 97 and later could save a workbook for Excel 5.0/95 as well: the file then holds
    // both streams, and the old one has lost every character outside its code page.
    const std::optional<QByteArray> stream =
        compoundFileStream(data, {QStringLiteral("Workbook"), QStringLiteral("Book")});
    if (!stream)
        throw WorkbookError(QStringLiteral("it holds no Excel workbook"));
    return XlsReader(*stream, locale).read();
}

} // namespace vlm
