#include "foundation/MainProgramPresence.h"

namespace vlm {

namespace {
// The backup program holds the lock only for a moment while it looks whether the main program
// runs; a copy in progress takes longer and is reported.
constexpr int kLockWaitMs = 3000;
constexpr int kRequestTimeoutMs = 3000;
} // namespace

MainProgramPresence::MainProgramPresence(const QString& appFolder, QObject* parent)
    : QObject(parent)
    , m_appFolder(appFolder)
    , m_lock(appFolder)
    , m_server(appFolder)
{
    connect(&m_server, &MainProgramServer::endRequested, this, &MainProgramPresence::endRequested);
    connect(&m_server, &MainProgramServer::raiseRequested, this, &MainProgramPresence::raiseRequested);
}

MainProgramPresence::Claim MainProgramPresence::claim(bool raiseRunning, QString* reason)
{
    DatabaseLock::Result result = m_lock.tryLock(0, reason);
    if (result == DatabaseLock::Result::Held) {
        const DatabaseLock::Holder holder = m_lock.holder();
        if (holder.onThisComputer && isMainProgramOf(holder.pid, m_appFolder)) {
            if (raiseRunning)
                sendMainProgramRequest(m_appFolder, MainProgramRequest::Raise, kRequestTimeoutMs);
            if (reason)
                *reason = QStringLiteral("Velmora is running already (process %1).").arg(holder.pid);
            return Claim::RunningAlready;
        }
        result = m_lock.tryLock(kLockWaitMs, reason);
    }
    switch (result) {
    case DatabaseLock::Result::Held:
        return Claim::Busy;
    case DatabaseLock::Result::Unavailable:
        return Claim::Claimed;
    case DatabaseLock::Result::Taken:
        break;
    }
    // Without the socket the program still works; the backup program then ends it by its
    // process after asking the user.
    if (!m_server.listen())
        qWarning("Velmora: the backup program cannot reach this program");
    return Claim::Claimed;
}

} // namespace vlm
