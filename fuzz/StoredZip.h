#pragma once
// A zip archive whose entries are stored as they are (no compression), built in memory, so
// that a fuzz target can hand the readers XML parts the fuzzer changed freely: a change to a
// compressed entry of a real file mostly breaks its checksum and stops at the zip layer.

#include <QByteArray>
#include <QList>

#include <array>

#include <utility>

namespace vlm::fuzz {

inline quint32 crc32(const QByteArray& data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char b : data)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

inline void put16(QByteArray& out, quint32 v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

inline void put32(QByteArray& out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    QByteArray out;
    QByteArray directory;
    for (const auto& entry : entries) {
        const QByteArray& name = entry.first; // plain references: a lambda below uses them
        const QByteArray& data = entry.second;
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(data);
        auto header = [&](QByteArray& h, bool central) {
            put32(h, central ? 0x02014B50 : 0x04034B50);
            if (central)
                put16(h, 20); // made by
            put16(h, 20);     // needed to extract
            put16(h, 0);      // flags
            put16(h, 0);      // stored
            put16(h, 0);      // time
            put16(h, 0x21);   // date: 1980-01-01
            put32(h, crc);
            put32(h, quint32(data.size()));
            put32(h, quint32(data.size()));
            put16(h, quint32(name.size()));
            put16(h, 0); // extra field
            if (central) {
                put16(h, 0); // comment
                put16(h, 0); // disk
                put16(h, 0); // internal attributes
                put32(h, 0); // external attributes
                put32(h, offset);
            }
            h += name;
        };
        header(out, false);
        out += data;
        header(directory, true);
    }
    const quint32 directoryAt = quint32(out.size());
    out += directory;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryAt);
    put16(out, 0);
    return out;
}

} // namespace vlm::fuzz
