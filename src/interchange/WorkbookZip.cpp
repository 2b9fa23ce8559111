/*
 * Opens a zip archive held in memory through libzip and unpacks its entries into byte arrays. The
 * constructor either ends with an open handle or throws, so the lookups by name and the reads need
 * no check of their own.
 */
#include "interchange/WorkbookZip.h"

#include "interchange/WorkbookSheet.h"

#include <zip.h>

namespace vlm {

ZipArchive::ZipArchive(const QByteArray& data)
    : m_data(data)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays owned by m_data.
    zip_source_t* source = zip_source_buffer_create(m_data.constData(), zip_uint64_t(m_data.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw WorkbookError(QStringLiteral("the file could not be opened as a zip archive"));
    }
    m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!m_zip) {
        // Only a successful open takes over the source; after a failure it must be freed here.
        zip_source_free(source);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw WorkbookError(QStringLiteral("the file is not a valid zip archive (%1)").arg(why));
    }
    zip_error_fini(&error);
}

ZipArchive::~ZipArchive()
{
    // Closes without writing anything back and releases the source along with the archive.
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipArchive::contains(const QString& name) const
{
    return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

std::optional<QByteArray> ZipArchive::read(const QString& name, qint64 maxBytes) const
{
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    // An entry that declares too large a size is refused before any unpacking; one without a known
    // size goes on to the loop's check.
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)
        && st.size > zip_uint64_t(maxBytes))
        throw WorkbookError(QStringLiteral("the part %1 is too large").arg(name));
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        throw WorkbookError(QStringLiteral("the part %1 cannot be unpacked (%2)")
                                .arg(name, QString::fromUtf8(zip_strerror(m_zip))));
    QByteArray out;
    // The stored size is a claim; what is read is limited on its own.
    const qint64 expected = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
    // A declared 200 MiB passes the default limit but reserves only 64 MiB; append grows the array
    // if more data really comes.
    out.reserve(qsizetype(std::min<qint64>(expected, 64LL * 1024 * 1024)));
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            // The message is copied first because zip_fclose frees the file's error state.
            const QString why = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            throw WorkbookError(QStringLiteral("the part %1 is damaged (%2)").arg(name, why));
        }
        if (n == 0)
            break;
        // Checked before appending, so out never exceeds maxBytes; exactly maxBytes is accepted.
        if (out.size() + n > maxBytes) {
            zip_fclose(file);
            throw WorkbookError(QStringLiteral("the part %1 is too large").arg(name));
        }
        out.append(buffer, qsizetype(n));
    }
    zip_fclose(file);
    return out;
}

} // namespace vlm
