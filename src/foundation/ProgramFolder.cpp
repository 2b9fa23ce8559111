/*
 * Finds the program's folder from the /proc/self/exe link, working in raw bytes until the path is
 * known to survive the trip through QString. The folder is worked out once and kept, while the
 * file name is read again at each call.
 */
#include "foundation/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace vlm {

namespace {

QByteArray executableBytes()
{
    QByteArray buffer(PATH_MAX + 1, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), size_t(buffer.size()) - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminator and returns the length, so the buffer is cut to it.
    buffer.truncate(int(n));
    return buffer;
}

} // namespace

QString folderForExecutableBytes(const QByteArray& exePath)
{
    const int slash = exePath.lastIndexOf('/');
    if (slash < 0)
        return {};
    // For "/vlm" the slash is at 0 and left(0) would be empty, so the root is named explicitly.
    const QByteArray folder = slash == 0 ? QByteArray("/") : exePath.left(slash);
    const QString name = QFile::decodeName(folder);
    if (QFile::encodeName(name) == folder)
        return name;
    // The bytes have no faithful QString: keep the folder open and name it by its descriptor.
    // The descriptor lives as long as the program.
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

QString programFolder()
{
    static const QString folder = [] {
        const QString f = folderForExecutableBytes(executableBytes());
        return f.isEmpty() ? QCoreApplication::applicationDirPath() : f;
    }();
    return folder;
}

QString programFile()
{
    const QByteArray exe = executableBytes();
    const QString name = QFile::decodeName(exe.mid(exe.lastIndexOf('/') + 1));
    return programFolder() + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("vlm") : name);
}

} // namespace vlm
