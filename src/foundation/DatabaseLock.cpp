/*
 * Guards a program folder's database by wrapping a QLockFile and puts the reason for a failure
 * into words for the user. A failed tryLock() separates a lock held by someone else from a lock
 * file that cannot be made. In the first case describeHolder() goes from the process id in the
 * lock file to the program behind it, through holder() and the /proc lookup that isMainProgramOf()
 * also uses.
 */
#include "foundation/DatabaseLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

namespace vlm {

namespace {

QString programFileOf(qint64 pid)
{
    // The program file a process was started from, as the kernel keeps it; a program file
    // replaced by an update while it runs is still the same program.
    QString file = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    const QLatin1String replaced(" (deleted)");
    // An updated program shows as "/opt/app/vlm (deleted)"; without the cut it would not equal the
    // path isMainProgramOf() expects.
    if (file.endsWith(replaced))
        file.chop(replaced.size());
    return file;
}

} // namespace

QString DatabaseLock::lockFilePath(const QString& appFolder)
{
    return QDir(appFolder).filePath(QStringLiteral("VLMDB.vlm.lock"));
}

DatabaseLock::DatabaseLock(const QString& appFolder)
    : m_appFolder(appFolder)
    , m_lock(std::make_unique<QLockFile>(lockFilePath(appFolder)))
{
    // The main program holds the lock for hours: only a holder that no longer runs makes it
    // stale, never its age.
    m_lock->setStaleLockTime(0);
}

DatabaseLock::~DatabaseLock() = default;

DatabaseLock::Result DatabaseLock::tryLock(int timeoutMs, QString* reason)
{
    // QLockFile must not be locked twice by the same owner, so a repeated call is answered here.
    if (m_lock->isLocked())
        return Result::Taken;
    if (m_lock->tryLock(timeoutMs))
        return Result::Taken;
    const bool held = m_lock->error() == QLockFile::LockFailedError;
    if (reason) {
        if (held)
            *reason = describeHolder();
        else
            *reason = QStringLiteral("The lock file %1 cannot be made in the program folder.")
                          .arg(QDir::toNativeSeparators(lockFilePath(m_appFolder)));
    }
    return held ? Result::Held : Result::Unavailable;
}

void DatabaseLock::unlock() { m_lock->unlock(); }

bool DatabaseLock::isLocked() const { return m_lock->isLocked(); }

DatabaseLock::Holder DatabaseLock::holder() const
{
    Holder h;
    qint64 pid = 0;
    QString host;
    QString program;
    if (m_lock->getLockInfo(&pid, &host, &program)) {
        h.pid = pid;
        // A process id means something only on its own computer, so describeHolder() checks this
        // before it looks the id up in /proc.
        h.onThisComputer = host == QSysInfo::machineHostName();
    }
    return h;
}

QString DatabaseLock::describeHolder() const
{
    const Holder h = holder();
    if (h.pid <= 0)
        return QStringLiteral("The database is in use by another program.");
    if (!h.onThisComputer)
        return QStringLiteral("The database is in use by a program on another computer "
                              "(process %1).").arg(h.pid);
    if (isMainProgramOf(h.pid, m_appFolder))
        return QStringLiteral("The database is in use by Velmora (process %1).").arg(h.pid);
    const QString program = QFileInfo(programFileOf(h.pid)).fileName();
    if (program.isEmpty())
        return QStringLiteral("The database is in use by process %1.").arg(h.pid);
    return QStringLiteral("The database is in use by %1 (process %2).").arg(program).arg(h.pid);
}

bool isMainProgramOf(qint64 pid, const QString& appFolder)
{
    if (pid <= 0)
        return false;
    const QString running = programFileOf(pid);
    // The kernel's link has symbolic links resolved, so the expected path must be canonical too.
    // It is empty when the file does not exist, and the answer is then false.
    const QString expected = QFileInfo(QDir(appFolder).filePath(QStringLiteral("vlm"))).canonicalFilePath();
    return !running.isEmpty() && !expected.isEmpty() && running == expected;
}

} // namespace vlm
