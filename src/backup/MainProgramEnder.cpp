#include "backup/MainProgramEnder.h"

#include "foundation/DatabaseLock.h"
#include "foundation/MainProgramLink.h"

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace vlm {

namespace {

constexpr int kRequestTimeoutMs = 2000;
constexpr int kAfterSignalMs = 3000;
constexpr int kPollMs = 50;
constexpr int kRetryMs = 200;

// True as soon as nobody holds the database lock, within ms milliseconds.
bool waitForFreeDatabase(const QString& appFolder, int ms, const WaitFunction& wait)
{
    const QDeadlineTimer deadline(ms);
    for (;;) {
        DatabaseLock probe(appFolder);
        if (probe.tryLock(0) == DatabaseLock::Result::Taken)
            return true;
        if (deadline.hasExpired())
            return false;
        const int step = int(qMin<qint64>(kPollMs, qMax<qint64>(1, deadline.remainingTime())));
        if (wait)
            wait(step);
        else
            QThread::msleep(ulong(step));
    }
}

bool signalIfMainProgram(qint64 pid, const QString& appFolder, int signal)
{
    // Checked right before the signal: a process id is never signalled on an old guess.
    if (!isMainProgramOf(pid, appFolder))
        return false;
    return ::kill(pid_t(pid), signal) == 0;
}

} // namespace

std::optional<qint64> runningMainProgram(const QString& appFolder)
{
    DatabaseLock probe(appFolder);
    if (probe.tryLock(0) != DatabaseLock::Result::Held)
        return std::nullopt;
    const DatabaseLock::Holder holder = probe.holder();
    if (!holder.onThisComputer || !isMainProgramOf(holder.pid, appFolder))
        return std::nullopt;
    return holder.pid;
}

bool endMainProgram(const QString& appFolder, qint64 pid, int graceMs, QString* reason,
                    const WaitFunction& wait)
{
    // A main program that has just started holds the lock a moment before it listens, so the
    // request is repeated until it is answered. One that does not answer is still given the
    // grace time: it may be busy.
    const QDeadlineTimer grace(graceMs);
    while (sendMainProgramRequest(appFolder, MainProgramRequest::End, kRequestTimeoutMs) == 0) {
        if (grace.hasExpired() || waitForFreeDatabase(appFolder, kRetryMs, wait))
            break;
    }
    if (waitForFreeDatabase(appFolder, int(qMax<qint64>(0, grace.remainingTime())), wait))
        return true;
    if (signalIfMainProgram(pid, appFolder, SIGTERM) && waitForFreeDatabase(appFolder, kAfterSignalMs, wait))
        return true;
    if (signalIfMainProgram(pid, appFolder, SIGKILL) && waitForFreeDatabase(appFolder, kAfterSignalMs, wait))
        return true;
    DatabaseLock probe(appFolder);
    QString why;
    if (probe.tryLock(0, &why) == DatabaseLock::Result::Taken)
        return true;
    if (reason)
        *reason = why;
    return false;
}

} // namespace vlm
