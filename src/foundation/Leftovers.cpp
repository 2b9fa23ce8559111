/*
 * Ties each temporary folder of attachment copies to a process id in its name, so that a later run
 * can tell whose it was. The sweep lists candidates by prefix, then narrows them by exact name, by
 * process and by what is on the disk before deleting. The template and the sweep's pattern must
 * change together.
 */
#include "foundation/Leftovers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace vlm {

namespace {

const QString kPrefix = QStringLiteral("velmora-attachments-");

// True while process pid exists, whoever runs it: a folder is kept while its id is in use.
bool processRuns(qint64 pid)
{
    // Signal 0 delivers nothing and only checks; EPERM means the process exists but belongs to
    // someone else.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString attachmentCopiesTemplate()
{
    return QDir::temp().filePath(kPrefix + QString::number(QCoreApplication::applicationPid())
                                 + QStringLiteral("-XXXXXX"));
}

int sweepAttachmentCopies()
{
    static const QRegularExpression name(QStringLiteral("^velmora-attachments-([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$"));
    const QDir temp = QDir::temp();
    int removed = 0;
    const QStringList entries = temp.entryList({kPrefix + QLatin1Char('*')},
                                               QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch m = name.match(entry);
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid == QCoreApplication::applicationPid() || processRuns(pid))
            continue;
        const QString path = temp.filePath(entry);
        // lstat does not follow links, so a link to a folder fails the S_ISDIR test and is left
        // alone.
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace vlm
