// The BIFF8 records written: workbook globals (BOF, code page, window, fonts, formats, cell
// styles, sheet list, shared strings with their index), then each worksheet (BOF, dimensions,
// column widths, rows in blocks of 32 with their cells, window, EOF). The compound file has
// 512-byte sectors, its allocation table (extended through DIFAT sectors for large files) and
// a directory with the root entry and the Workbook stream.

#include "interchange/WorkbookNumberFormat.h"
#include "interchange/XlsWriter.h"

#include <QHash>

#include <cmath>
#include <cstring>

namespace vlm {

namespace {

constexpr int kMaxRecordData = 8224;

// Cell style (XF) numbers: 0..14 are the built-in styles, 15 the default cell style.
constexpr quint16 kXfGeneral = 15;
constexpr quint16 kXfDate = 16;
constexpr quint16 kXfDateTime = 17;
constexpr quint16 kXfHeading = 18;
constexpr quint16 kXfWrapped = 19;
constexpr quint16 kFmtDate = 164;
constexpr quint16 kFmtDateTime = 165;

void put16(QByteArray& b, quint32 v)
{
    const char bytes[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    b.append(bytes, 2);
}

void put32(QByteArray& b, quint32 v)
{
    const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    b.append(bytes, 4);
}

void putDouble(QByteArray& b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    put32(b, quint32(bits & 0xFFFFFFFFu));
    put32(b, quint32(bits >> 32));
}

void patch32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = char((v >> (8 * k)) & 0xFF);
}

void record(QByteArray& out, quint16 type, const QByteArray& data)
{
    put16(out, type);
    put16(out, quint32(data.size()));
    out += data;
}

bool fitsOneByte(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

void putChars(QByteArray& b, const QString& s, qsizetype from, qsizetype count, bool compressed)
{
    if (compressed) {
        const qsizetype at = b.size();
        b.resize(at + count);
        char* out = b.data() + at;
        const QChar* in = s.constData() + from;
        for (qsizetype i = 0; i < count; ++i)
            out[i] = char(in[i].unicode());
    } else if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        b.append(reinterpret_cast<const char*>(s.utf16() + from), count * 2);
    } else {
        for (qsizetype i = from; i < from + count; ++i)
            put16(b, s.at(i).unicode());
    }
}

// The start of a cell record: type, length, row, column and cell style.
void cellHeader(QByteArray& b, quint16 type, quint16 length, quint16 row, quint16 column, quint16 xf)
{
    const quint16 fields[] = {type, length, row, column, xf};
    char bytes[10];
    for (int k = 0; k < 5; ++k) {
        bytes[2 * k] = char(fields[k] & 0xFF);
        bytes[2 * k + 1] = char(fields[k] >> 8);
    }
    b.append(bytes, 10);
}

// A string with a one-byte (names) or two-byte (formats) character count.
QByteArray unicodeString(const QString& s, bool wideCount)
{
    QByteArray b;
    if (wideCount)
        put16(b, quint32(s.size()));
    else
        b.append(char(s.size()));
    const bool compressed = fitsOneByte(s);
    b.append(char(compressed ? 0 : 1));
    putChars(b, s, 0, s.size(), compressed);
    return b;
}

QByteArray fontRecord(bool bold)
{
    QByteArray b;
    put16(b, 200);          // 10 points, in twentieths
    put16(b, 0);            // no italic, strike-out or outline
    put16(b, 0x7FFF);       // automatic colour
    put16(b, bold ? 700 : 400);
    put16(b, 0);            // no super- or subscript
    b.append(char(0));      // no underline
    b.append(char(0));      // font family
    b.append(char(0));      // character set
    b.append(char(0));
    b += unicodeString(QStringLiteral("Arial"), false);
    return b;
}

QByteArray xfRecord(quint16 font, quint16 format, bool style, bool wrap, quint8 used)
{
    QByteArray b;
    put16(b, font);
    put16(b, format);
    put16(b, style ? 0xFFF5 : 0x0001); // style: locked, style, no parent; cell: locked, parent 0
    b.append(char(wrap ? 0x28 : 0x20)); // bottom aligned, wrapped text when asked
    b.append(char(0));                  // no rotation
    b.append(char(0));                  // no indent
    b.append(char(used));
    put32(b, 0); // no borders
    put32(b, 0);
    put16(b, 0x20C0); // automatic pattern colours
    return b;
}

// Collects the texts of the cells. A text that repeats in its column is stored once; a column
// whose texts hardly repeat (names, addresses) stops being looked up after a few thousand
// distinct texts, since a table of a million texts would cost more time than the file saves.
struct SharedStrings {
    static constexpr qsizetype kDistinctPerColumn = 4096;
    struct Column {
        QHash<QString, quint32> index;
        bool gaveUp = false;
    };
    std::vector<Column> columns;
    std::vector<QString> strings;
    quint32 total = 0;
    quint32 add(const QString& s, size_t column)
    {
        ++total;
        if (column >= columns.size())
            columns.resize(column + 1);
        Column& c = columns[column];
        if (!c.gaveUp) {
            auto it = c.index.constFind(s);
            if (it != c.index.cend())
                return *it;
            if (c.index.size() >= kDistinctPerColumn) {
                c.gaveUp = true;
                c.index = {};
            } else {
                c.index.insert(s, quint32(strings.size()));
            }
        }
        strings.push_back(s);
        return quint32(strings.size() - 1);
    }
};

// A row waiting for its block to be written: the block's ROW records come before its cells.
struct PendingRow {
    quint16 number;
    quint16 firstColumn;
    quint16 lastColumnPlusOne;
};

struct Sheet {
    QString name;
    int rows = 0;
    int columns = 0;
    std::vector<int> widths;
    QByteArray body; // row blocks and cells
    std::vector<PendingRow> block;
    // Where the current block's ROW records go: room for 32 is kept before its cells, and what
    // a shorter last block does not use is taken out again.
    qsizetype blockStart = -1;
};

} // namespace

XlsCell XlsCell::ofDate(const QDateTime& d, bool withTime)
{
    return ofDateSerial(dateTimeToSpreadsheetSerial(d), withTime);
}

QString XlsWriter::cutText(const QString& text)
{
    if (text.size() <= kMaxTextLength)
        return text;
    const qsizetype keep = text.at(kMaxTextLength - 1).isHighSurrogate() ? kMaxTextLength - 1 : kMaxTextLength;
    return text.left(keep);
}

struct XlsWriter::Impl {
    std::vector<Sheet> sheets;
    SharedStrings sst;

    static constexpr qsizetype kRowRecord = 20;
    static constexpr qsizetype kBlockRows = 32;

    void startBlock(Sheet& s)
    {
        s.blockStart = s.body.size();
        s.body.append(QByteArray(kRowRecord * kBlockRows, '\0'));
    }

    void flushBlock(Sheet& s)
    {
        if (s.blockStart < 0)
            return;
        char* rows = s.body.data() + s.blockStart;
        for (const PendingRow& r : s.block) {
            const quint16 fields[] = {0x0208, 16, r.number, r.firstColumn, r.lastColumnPlusOne,
                                      0x00FF, 0, 0, 0x0100, kXfGeneral}; // ROW, default height
            for (int k = 0; k < 10; ++k) {
                rows[2 * k] = char(fields[k] & 0xFF);
                rows[2 * k + 1] = char(fields[k] >> 8);
            }
            rows += kRowRecord;
        }
        const qsizetype unused = kRowRecord * (kBlockRows - qsizetype(s.block.size()));
        if (unused > 0)
            s.body.remove(s.blockStart + kRowRecord * qsizetype(s.block.size()), unused);
        s.blockStart = -1;
        s.block.clear();
    }

    QByteArray sheetStream(Sheet& s, bool first)
    {
        flushBlock(s);
        QByteArray out;
        QByteArray bof;
        put16(bof, 0x0600);
        put16(bof, 0x0010); // worksheet
        put16(bof, 0x0DBB);
        put16(bof, 0x07CC);
        put32(bof, 0);
        put32(bof, 6);
        record(out, 0x0809, bof);
        QByteArray defWidth;
        put16(defWidth, 10);
        record(out, 0x0055, defWidth); // DEFCOLWIDTH
        for (size_t c = 0; c < s.widths.size() && c < size_t(kMaxColumns); ++c) {
            QByteArray ci;
            put16(ci, quint32(c));
            put16(ci, quint32(c));
            put16(ci, quint32(std::clamp(s.widths[c], 1, 255) * 256));
            put16(ci, kXfGeneral);
            put16(ci, 0);
            put16(ci, 0);
            record(out, 0x007D, ci); // COLINFO
        }
        QByteArray dim;
        put32(dim, 0);
        put32(dim, quint32(s.rows));
        put16(dim, 0);
        put16(dim, quint32(s.columns));
        put16(dim, 0);
        record(out, 0x0200, dim); // DIMENSIONS
        out += s.body;
        QByteArray window;
        // Grid lines, headings, zeros, outline symbols; only the first sheet is selected and shown.
        put16(window, first ? 0x06B6 : 0x00B6);
        put16(window, 0);
        put16(window, 0);
        put32(window, 0x40);
        put16(window, 0);
        put16(window, 0);
        put32(window, 0);
        record(out, 0x023E, window); // WINDOW2
        record(out, 0x000A, {});       // EOF
        return out;
    }

    // Writes the shared strings in SST and CONTINUE records, and the EXTSST index over them.
    void writeSharedStrings(QByteArray& out)
    {
        const quint32 unique = quint32(sst.strings.size());
        const quint32 perBucket = std::max<quint32>(8, (unique + 127) / 128);
        struct Bucket {
            quint32 streamPos;
            quint16 offsetInRecord;
        };
        std::vector<Bucket> buckets;

        qsizetype recStart = out.size();
        put16(out, 0x00FC);
        put16(out, 0);
        put32(out, sst.total);
        put32(out, unique);
        auto used = [&] { return out.size() - recStart - 4; };
        auto closeRecord = [&] {
            const qsizetype len = used();
            out[recStart + 2] = char(len & 0xFF);
            out[recStart + 3] = char((len >> 8) & 0xFF);
        };
        auto startContinue = [&] {
            closeRecord();
            recStart = out.size();
            put16(out, 0x003C);
            put16(out, 0);
        };
        for (quint32 i = 0; i < unique; ++i) {
            const QString& s = sst.strings[i];
            const bool compressed = fitsOneByte(s);
            const int charBytes = compressed ? 1 : 2;
            // The count and flags stay together with at least the first character; the rest
            // goes on in as many CONTINUE records as it needs (up to five for 32,767 characters
            // outside Latin-1), each starting with the string's flags again. A text that fits
            // in two records when it starts a record of its own does so: some readers (FreeXL
            // among them) follow a text over two records but not further.
            const qsizetype firstRoom = std::max<qsizetype>(0, kMaxRecordData - used() - 3) / charBytes;
            const qsizetype freshRoom = (kMaxRecordData - 3) / charBytes;
            const qsizetype nextRoom = (kMaxRecordData - 1) / charBytes;
            const bool fitsTwoFresh = s.size() <= freshRoom + nextRoom;
            if (used() + 3 + (s.isEmpty() ? 0 : charBytes) > kMaxRecordData
                || (fitsTwoFresh && s.size() > firstRoom + nextRoom))
                startContinue();
            if (i % perBucket == 0)
                buckets.push_back({quint32(out.size()), quint16(out.size() - recStart)});
            put16(out, quint32(s.size()));
            out.append(char(compressed ? 0 : 1));
            qsizetype written = 0;
            while (written < s.size()) {
                qsizetype room = (kMaxRecordData - used()) / charBytes;
                if (room <= 0) {
                    startContinue();
                    out.append(char(compressed ? 0 : 1)); // the rest of the string's flags
                    room = (kMaxRecordData - used()) / charBytes;
                }
                const qsizetype n = std::min(room, s.size() - written);
                putChars(out, s, written, n, compressed);
                written += n;
            }
        }
        closeRecord();

        QByteArray ext;
        put16(ext, perBucket);
        for (const Bucket& b : buckets) {
            put32(ext, b.streamPos);
            put16(ext, b.offsetInRecord);
            put16(ext, 0);
        }
        record(out, 0x00FF, ext); // EXTSST
    }
};

XlsWriter::XlsWriter()
    : d(std::make_unique<Impl>())
{
}

XlsWriter::~XlsWriter() = default;

void XlsWriter::addSheet(const QString& name)
{
    if (!d->sheets.empty())
        d->flushBlock(d->sheets.back());
    Sheet s;
    // Characters a sheet name may not hold are replaced.
    QString clean = name.left(31);
    for (QChar& c : clean)
        if (QStringLiteral(":\\/?*[]").contains(c))
            c = QLatin1Char('_');
    s.name = clean.isEmpty() ? QStringLiteral("Sheet%1").arg(d->sheets.size() + 1) : clean;
    d->sheets.push_back(std::move(s));
}

int XlsWriter::rowsInSheet() const { return d->sheets.empty() ? 0 : d->sheets.back().rows; }

void XlsWriter::setColumnWidths(const std::vector<int>& widths)
{
    if (d->sheets.empty())
        addSheet(QString());
    d->sheets.back().widths = widths;
}

void XlsWriter::addRow(const std::vector<XlsCell>& cells)
{
    if (d->sheets.empty())
        addSheet(QString());
    Sheet& s = d->sheets.back();
    if (s.rows >= kMaxRows)
        throw std::length_error("the worksheet is full");
    if (cells.size() > size_t(kMaxColumns))
        throw std::length_error("the row is too wide");
    PendingRow row{quint16(s.rows), 0, 0};
    if (s.blockStart < 0)
        d->startBlock(s);
    QByteArray& out = s.body;
    const quint16 r = quint16(s.rows);
    bool any = false;
    for (size_t c = 0; c < cells.size(); ++c) {
        const XlsCell& cell = cells[c];
        const quint16 col = quint16(c);
        switch (cell.kind) {
        case XlsCell::Empty:
            continue;
        case XlsCell::Text:
        case XlsCell::Heading: {
            if (cell.text.isEmpty())
                continue;
            const bool wrapped = cell.text.contains(QLatin1Char('\n'));
            const QString text = cutText(cell.text);
            cellHeader(out, 0x00FD, 10, r, col, // LABELSST
                       cell.kind == XlsCell::Heading ? kXfHeading : wrapped ? kXfWrapped : kXfGeneral);
            put32(out, d->sst.add(text, c));
            break;
        }
        case XlsCell::Number:
            if (std::isfinite(cell.number) && cell.number == std::floor(cell.number) && std::fabs(cell.number) < (1 << 29)) {
                // Whole numbers in the compact form, which readers give back as integers.
                cellHeader(out, 0x027E, 10, r, col, kXfGeneral); // RK
                put32(out, (quint32(qint32(cell.number)) << 2) | 0x2);
            } else {
                cellHeader(out, 0x0203, 14, r, col, kXfGeneral); // NUMBER
                putDouble(out, cell.number);
            }
            break;
        case XlsCell::Date:
        case XlsCell::DateTime:
            cellHeader(out, 0x0203, 14, r, col, cell.kind == XlsCell::Date ? kXfDate : kXfDateTime);
            putDouble(out, cell.number);
            break;
        }
        if (!any)
            row.firstColumn = col;
        row.lastColumnPlusOne = quint16(c + 1);
        any = true;
    }
    s.rows += 1;
    s.columns = std::max(s.columns, int(cells.size()));
    if (any) {
        s.block.push_back(row);
        if (qsizetype(s.block.size()) == Impl::kBlockRows)
            d->flushBlock(s);
    }
}

QByteArray XlsWriter::finish()
{
    if (d->sheets.empty())
        addSheet(QString());
    std::vector<QByteArray> sheetStreams;
    for (Sheet& s : d->sheets)
        sheetStreams.push_back(d->sheetStream(s, sheetStreams.empty()));

    QByteArray g;
    QByteArray bof;
    put16(bof, 0x0600);
    put16(bof, 0x0005); // workbook globals
    put16(bof, 0x0DBB);
    put16(bof, 0x07CC);
    put32(bof, 0);
    put32(bof, 6);
    record(g, 0x0809, bof);
    QByteArray two;
    put16(two, 0x04B0);
    record(g, 0x00E1, two); // INTERFACEHDR
    record(g, 0x0042, two); // CODEPAGE: UTF-16
    QByteArray zero;
    put16(zero, 0);
    record(g, 0x0161, zero); // DSF
    record(g, 0x0040, zero); // BACKUP
    record(g, 0x008D, zero); // HIDEOBJ
    QByteArray window;
    put16(window, 0x0168);
    put16(window, 0x001E);
    put16(window, 0x4000);
    put16(window, 0x2000);
    put16(window, 0x0038);
    put16(window, 0);
    put16(window, 0);
    put16(window, 1);
    put16(window, 0x0258);
    record(g, 0x003D, window); // WINDOW1
    record(g, 0x0022, zero);   // DATEMODE: 1900
    QByteArray one;
    put16(one, 1);
    record(g, 0x000E, one); // PRECISION
    record(g, 0x00DA, zero); // BOOKBOOL
    // Fonts 0..3 are the default font; number 4 is never used, so the bold font is number 5.
    for (int f = 0; f < 4; ++f)
        record(g, 0x0031, fontRecord(false));
    record(g, 0x0031, fontRecord(true));
    const std::pair<quint16, QString> formats[] = {{kFmtDate, QStringLiteral("yyyy\\-mm\\-dd")},
                                                   {kFmtDateTime, QStringLiteral("yyyy\\-mm\\-dd\\ hh:mm:ss")}};
    for (const auto& [id, code] : formats) {
        QByteArray f;
        put16(f, id);
        f += unicodeString(code, true);
        record(g, 0x041E, f); // FORMAT
    }
    record(g, 0x00E0, xfRecord(0, 0, true, false, 0));
    for (int i = 1; i < 15; ++i)
        record(g, 0x00E0, xfRecord(0, 0, true, false, 0xF4));
    record(g, 0x00E0, xfRecord(0, 0, false, false, 0));
    record(g, 0x00E0, xfRecord(0, kFmtDate, false, false, 0x04));
    record(g, 0x00E0, xfRecord(0, kFmtDateTime, false, false, 0x04));
    record(g, 0x00E0, xfRecord(5, 0, false, false, 0x08));
    record(g, 0x00E0, xfRecord(0, 0, false, true, 0x10));
    QByteArray style;
    put16(style, 0x8000); // built-in style of XF 0
    style.append(char(0)); // "Normal"
    style.append(char(0xFF));
    record(g, 0x0293, style); // STYLE
    std::vector<qsizetype> sheetOffsetAt;
    for (const Sheet& s : d->sheets) {
        QByteArray b;
        sheetOffsetAt.push_back(g.size() + 4);
        put32(b, 0); // the sheet's position, filled in below
        put16(b, 0); // visible worksheet
        b += unicodeString(s.name, false);
        record(g, 0x0085, b); // BOUNDSHEET
    }
    QByteArray country;
    put16(country, 1);
    put16(country, 1);
    record(g, 0x008C, country); // COUNTRY
    d->writeSharedStrings(g);
    record(g, 0x000A, {}); // EOF

    quint32 position = quint32(g.size());
    for (size_t i = 0; i < sheetStreams.size(); ++i) {
        patch32(g, sheetOffsetAt[i], position);
        position += quint32(sheetStreams[i].size());
    }
    QByteArray stream = g;
    for (const QByteArray& s : sheetStreams)
        stream += s;
    return compoundFileWithWorkbook(stream);
}

QByteArray compoundFileWithWorkbook(const QByteArray& workbookStream)
{
    constexpr quint32 kSector = 512;
    constexpr quint32 kFree = 0xFFFFFFFF;
    constexpr quint32 kEnd = 0xFFFFFFFE;
    constexpr quint32 kFatSect = 0xFFFFFFFD;
    constexpr quint32 kDifSect = 0xFFFFFFFC;
    constexpr quint32 kPerSector = kSector / 4;

    QByteArray stream = workbookStream;
    // Shorter streams would belong in the mini stream; padding keeps to one kind of sector.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    const quint32 streamSectors = quint32((stream.size() + kSector - 1) / kSector);
    const quint32 dirSectors = 1;
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    for (;;) {
        const quint32 total = streamSectors + dirSectors + fatSectors + difatSectors;
        const quint32 needFat = (total + kPerSector - 1) / kPerSector;
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + kPerSector - 2) / (kPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirStart = streamSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + fatSectors;
    const quint32 totalSectors = difatStart + difatSectors;

    std::vector<quint32> fat(size_t(fatSectors) * kPerSector, kFree);
    for (quint32 s = 0; s < streamSectors; ++s)
        fat[s] = s + 1 < streamSectors ? s + 1 : kEnd;
    fat[dirStart] = kEnd;
    for (quint32 s = 0; s < fatSectors; ++s)
        fat[fatStart + s] = kFatSect;
    for (quint32 s = 0; s < difatSectors; ++s)
        fat[difatStart + s] = kDifSect;

    QByteArray out;
    out.reserve(qsizetype(kSector) * (totalSectors + 1));
    // Header
    out += QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out += QByteArray(16, '\0'); // class id
    put16(out, 0x003E);
    put16(out, 0x0003); // version 3: 512-byte sectors
    put16(out, 0xFFFE); // little-endian
    put16(out, 9);      // sector size 2^9
    put16(out, 6);      // mini sector size 2^6
    out += QByteArray(6, '\0');
    put32(out, 0); // directory sectors (always 0 in version 3)
    put32(out, fatSectors);
    put32(out, dirStart);
    put32(out, 0);    // transactions
    put32(out, 4096); // mini stream cut-off
    put32(out, kEnd); // no mini allocation table
    put32(out, 0);
    put32(out, difatSectors ? difatStart : kEnd);
    put32(out, difatSectors);
    for (quint32 i = 0; i < 109; ++i)
        put32(out, i < fatSectors ? fatStart + i : kFree);

    out += stream;
    if (out.size() % kSector)
        out.append(QByteArray(kSector - out.size() % kSector, '\0'));

    // Directory: root entry, the Workbook stream, two unused entries.
    auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            put16(e, c.unicode());
        put16(e, 0);
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, name.isEmpty() ? 0 : quint32((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1)); // black
        put32(e, kFree);   // left sibling
        put32(e, kFree);   // right sibling
        put32(e, child);
        e.append(QByteArray(16 + 4 + 8 + 8, '\0')); // class id, state, times
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        out += e;
    };
    entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    entry(QStringLiteral("Workbook"), 2, kFree, 0, quint32(stream.size()));
    entry(QString(), 0, kFree, 0, 0);
    entry(QString(), 0, kFree, 0, 0);

    for (quint32 v : fat)
        put32(out, v);
    // DIFAT sectors: 127 further FAT sector numbers each, then the next DIFAT sector.
    for (quint32 k = 0; k < difatSectors; ++k) {
        for (quint32 i = 0; i < kPerSector - 1; ++i) {
            const quint32 fatIndex = 109 + k * (kPerSector - 1) + i;
            put32(out, fatIndex < fatSectors ? fatStart + fatIndex : kFree);
        }
        put32(out, k + 1 < difatSectors ? difatStart + k + 1 : kEnd);
    }
    return out;
}

} // namespace vlm
