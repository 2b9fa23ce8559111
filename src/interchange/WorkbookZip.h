#pragma once
// A zip archive held in memory, as .xlsx and .ods files are, read entry by entry with a limit
// on what an entry may unpack to.

#include <QByteArray>
#include <QString>

#include <optional>

typedef struct zip zip_t;

namespace vlm {

class ZipArchive {
public:
    // Raises WorkbookError when the bytes are not a zip archive.
    explicit ZipArchive(const QByteArray& data);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool contains(const QString& name) const;
    // The unpacked entry (names compared without regard to letter case), or nothing when
    // there is no such entry. Raises WorkbookError when the entry is damaged or unpacks to
    // more than maxBytes.
    std::optional<QByteArray> read(const QString& name, qint64 maxBytes = kMaxEntryBytes) const;

    static constexpr qint64 kMaxEntryBytes = 256LL * 1024 * 1024;

private:
    QByteArray m_data; // libzip reads from these bytes for the archive's whole life
    zip_t* m_zip = nullptr;
};

} // namespace vlm
