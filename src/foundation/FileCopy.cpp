/*
 * Copies a file so that the target name shows either its former content or the complete copy. The
 * data goes to a temporary file beside the target, is forced to disk, and takes the target's name
 * by a rename. Errors return false with a text naming the path concerned.
 */
#include "foundation/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vlm {

namespace {

bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The rename is only lasting once the folder's entry is on the disk too.
void syncFolder(const QString& folder)
{
    // A failure here is not reported, as the copy already has its final name.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool copyFileSafely(const QString& from, const QString& to, QString* error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("%1: %2").arg(native(from), source.errorString()));
    const QFileInfo target(to);
    if (target.isDir())
        return failWith(error, QStringLiteral("%1: is a folder").arg(native(to)));
    const QString folder = target.absolutePath();

    // The temporary file must share the target's folder because rename() does not work across file
    // systems.
    QTemporaryFile temp(QDir(folder).filePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!temp.open())
        return failWith(error, QStringLiteral("%1: %2").arg(native(folder), temp.errorString()));

    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(buffer.data(), buffer.size());
        if (n < 0)
            return failWith(error, QStringLiteral("%1: %2").arg(native(from), source.errorString()));
        if (n == 0)
            break;
        // A short write, as on a full disk, counts as failure.
        if (temp.write(buffer.constData(), n) != n)
            return failWith(error, QStringLiteral("%1: %2").arg(native(to), temp.errorString()));
    }
    // flush() hands Qt's buffer to the system and fsync() forces it to disk; both must come before
    // the rename, or a power cut could leave the target's name on incomplete data.
    if (!temp.flush() || ::fsync(temp.handle()) != 0)
        return failWith(error, QStringLiteral("%1: %2").arg(native(to), temp.errorString()));
    // The copy keeps the source's permissions (a database readable by its owner only stays so).
    temp.setPermissions(source.permissions());

    const QByteArray tempName = QFile::encodeName(temp.fileName());
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    // POSIX rename() replaces an existing target in one step, while QFile::rename() refuses when
    // the target exists.
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        return failWith(error, QStringLiteral("%1: %2").arg(native(to), QString::fromLocal8Bit(std::strerror(errno))));
    temp.setAutoRemove(false); // it has the target's name now
    syncFolder(folder);
    return true;
}

} // namespace vlm
