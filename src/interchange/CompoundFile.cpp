// The compound file format: a 512-byte header, sectors of 512 or 4096 bytes, a sector
// allocation table (its sectors listed in the header and in DIFAT sectors), a directory of
// 128-byte entries, and a mini stream of 64-byte sectors for streams below the cut-off size.

#include "interchange/CompoundFile.h"

#include "interchange/WorkbookSheet.h"

#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace vlm {

namespace {

// Pulls one named stream out of a compound file held in memory. The Reader constructor checks the
// header, then loads the allocation table first, because the directory and the mini allocation
// table are themselves chains that can be followed only through it. A lookup then scans the
// directory for a name, and the entry's size decides whether its bytes come from regular sectors
// or from the mini stream. Damage met on the way ends the read with a WorkbookError, while a name
// that is not there gives an empty optional.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
// Sector numbers above this are markers, not positions, so they must never reach sectorOffset().
constexpr quint32 kMaxRegular = 0xFFFFFFFA;

[[noreturn]] void damaged(const char* what)
{
    throw WorkbookError(QStringLiteral("the workbook is damaged (%1)").arg(QString::fromLatin1(what)));
}

// Not inlined: GCC then follows an empty array's path past the size check and warns of a read
// outside it, which the check rules out.
[[gnu::noinline]] quint32 u32(const QByteArray& b, qsizetype at)
{
    // The bytes are copied out because the offset need not be aligned for a quint32; the
    // conversion then makes the result the same on big-endian machines.
    if (at < 0 || at + 4 > b.size())
        damaged("a field lies beyond the end of the file");
    quint32 v;
    std::memcpy(&v, b.constData() + at, 4);
    return qFromLittleEndian(v);
}

[[gnu::noinline]] quint16 u16(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        damaged("a field lies beyond the end of the file");
    quint16 v;
    std::memcpy(&v, b.constData() + at, 2);
    return qFromLittleEndian(v);
}

// Holds the file by reference, so the QByteArray must outlive the Reader. The streams it returns
// are copies of their own.
class Reader {
public:
    explicit Reader(const QByteArray& file)
        : m_file(file)
    {
        if (file.size() < 512 || !file.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            throw WorkbookError(QStringLiteral("it is not an Excel 97-2003 workbook"));
        const quint16 shift = u16(file, 30);
        if (shift != 9 && shift != 12)
            damaged("unknown sector size");
        m_sectorSize = qsizetype(1) << shift;
        m_miniCutoff = u32(file, 56);
        // Counts the sectors after the header, with a partly filled last one counted as whole:
        // 1300 bytes with 512-byte sectors give 1299 / 512 = 2. This count bounds the sector
        // numbers and the loop guards below, so it must be set before any chain is read.
        m_sectorCount = quint32(std::max<qsizetype>(0, (file.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize));
        readAllocationTable();
        m_directory = chain(u32(file, 48), -1);
        m_miniFat = chain(u32(file, 60), -1);
    }

    std::optional<QByteArray> stream(const QStringList& names)
    {
        const qsizetype entries = m_directory.size() / 128;
        if (entries == 0)
            damaged("no directory");
        // The names are asked for in the order given, whatever order the directory lists them in.
        for (const QString& wanted : names)
            if (const std::optional<qsizetype> i = entryNamed(wanted, entries))
                return streamOf(*i);
        return std::nullopt;
    }

private:
    // Goes through the entries as a flat list, without regard to the storage a stream belongs to;
    // the first match wins. Only complete 128-byte entries are counted, which keeps the direct
    // access to the type byte in range.
    std::optional<qsizetype> entryNamed(const QString& wanted, qsizetype entries) const
    {
        for (qsizetype i = 0; i < entries; ++i) {
            const qsizetype at = i * 128;
            const quint8 type = quint8(m_directory[at + 66]);
            if (type != 2) // a stream
                continue;
            const quint16 nameBytes = u16(m_directory, at + 64);
            QString name;
            // The length is in bytes and is capped at the 64-byte name field; a zero character
            // ends the name earlier.
            for (qsizetype k = 0; k + 1 < std::min<qsizetype>(nameBytes, 64); k += 2) {
                const quint16 c = u16(m_directory, at + k);
                if (c == 0)
                    break;
                name += QChar(c);
            }
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
        }
        return std::nullopt;
    }

    QByteArray streamOf(qsizetype entry) const
    {
        const qsizetype at = entry * 128;
        const quint32 start = u32(m_directory, at + 116);
        const quint32 size = u32(m_directory, at + 120);
        if (size < m_miniCutoff)
            return miniStream(start, size);
        return chain(start, size);
    }

    // The header takes up the place of one sector, hence the + 1: with 512-byte sectors, sector 2
    // starts at byte 1536.
    qsizetype sectorOffset(quint32 sector) const { return qsizetype(sector + 1) * m_sectorSize; }

    void readAllocationTable()
    {
        const quint32 fatSectors = u32(m_file, 44);
        if (fatSectors > m_sectorCount)
            damaged("more allocation sectors than the file has");
        std::vector<quint32> fatList;
        for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i)
            fatList.push_back(u32(m_file, 76 + 4 * i));
        quint32 difat = u32(m_file, 68);
        // The last number in a DIFAT sector links to the next one, so a 512-byte sector lists 127
        // allocation sectors. With the 109 in the header, one such sector is enough for up to 236.
        const qsizetype perDifat = m_sectorSize / 4 - 1;
        quint32 guard = 0;
        while (fatList.size() < fatSectors && difat <= kMaxRegular) {
            if (++guard > m_sectorCount)
                damaged("a loop in the DIFAT chain");
            const qsizetype at = sectorOffset(difat);
            for (qsizetype k = 0; k < perDifat && fatList.size() < fatSectors; ++k)
                fatList.push_back(u32(m_file, at + 4 * k));
            difat = u32(m_file, at + 4 * perDifat);
        }
        m_fat.reserve(fatList.size() * size_t(m_sectorSize / 4));
        // The order of the list matters: m_fat is indexed by sector number, and each entry names
        // the sector that follows. With 128 entries per sector, the link of sector 130 is entry 2
        // of the second allocation sector.
        for (quint32 s : fatList) {
            if (s > kMaxRegular || s >= m_sectorCount)
                damaged("an allocation sector outside the file");
            const qsizetype at = sectorOffset(s);
            for (qsizetype k = 0; k < m_sectorSize / 4; ++k)
                m_fat.push_back(u32(m_file, at + 4 * k));
        }
    }

    // The bytes of the chain starting at start; size < 0: the whole chain.
    QByteArray chain(quint32 start, qint64 size) const
    {
        QByteArray out;
        if (size > m_file.size())
            damaged("a stream larger than the file");
        quint32 sector = start;
        quint32 guard = 0;
        while (sector != kEndOfChain && sector != kFree) {
            if (sector > kMaxRegular || sector >= m_fat.size() || sector >= m_sectorCount)
                damaged("a sector outside the file");
            // A chain without a loop cannot visit more sectors than the file has, so a higher
            // count proves a loop.
            if (++guard > m_sectorCount)
                damaged("a loop in a sector chain");
            const qsizetype at = sectorOffset(sector);
            // The last sector of the file may be cut short; only the bytes present are taken.
            const qsizetype n = std::min<qsizetype>(m_sectorSize, m_file.size() - at);
            if (n <= 0)
                damaged("a sector beyond the end of the file");
            out.append(m_file.constData() + at, n);
            if (size >= 0 && out.size() >= size)
                break;
            sector = m_fat[sector];
        }
        if (size >= 0) {
            if (out.size() < size)
                damaged("a stream shorter than its size");
            out.truncate(qsizetype(size));
        }
        return out;
    }

    QByteArray miniStream(quint32 start, quint32 size) const
    {
        // The root entry holds the mini stream in regular sectors.
        const quint32 rootStart = u32(m_directory, 116);
        const QByteArray mini = chain(rootStart, -1);
        QByteArray out;
        quint32 sector = start;
        quint32 guard = 0;
        const quint32 miniSectors = quint32(m_miniFat.size() / 4);
        // The size ends this loop, not an end marker: 100 bytes take two mini sectors, and the 128
        // bytes collected are cut to 100. A chain that ends too early yields a marker, which fails
        // the range check.
        while (out.size() < qsizetype(size)) {
            if (sector >= miniSectors || ++guard > miniSectors)
                damaged("a mini sector outside the mini stream");
            const qsizetype at = qsizetype(sector) * 64;
            if (at + 64 > mini.size())
                damaged("a mini sector beyond the mini stream");
            out.append(mini.constData() + at, 64);
            sector = u32(m_miniFat, qsizetype(sector) * 4);
        }
        out.truncate(qsizetype(size));
        return out;
    }

    const QByteArray& m_file;
    qsizetype m_sectorSize = 512;
    quint32 m_miniCutoff = 4096;
    quint32 m_sectorCount = 0;
    std::vector<quint32> m_fat;
    QByteArray m_directory;
    QByteArray m_miniFat;
};

} // namespace

std::optional<QByteArray> compoundFileStream(const QByteArray& file, const QStringList& names)
{
    return Reader(file).stream(names);
}

} // namespace vlm
