#pragma once
// What the main program holds while it runs: the lock on its folder's database, and the socket
// on which the backup program asks it to end. One main program runs per program folder; a
// second start brings the running one to the front instead.

#include "foundation/DatabaseLock.h"
#include "foundation/MainProgramLink.h"

#include <QObject>

namespace vlm {

class MainProgramPresence : public QObject {
    Q_OBJECT
public:
    explicit MainProgramPresence(const QString& appFolder, QObject* parent = nullptr);

    enum class Claim {
        Claimed,        // this program holds the folder's database now
        RunningAlready, // the folder's main program runs already (and was asked to come forward)
        Busy,           // another program holds the database (the reason says which)
    };
    // Takes the database lock (waiting a moment for a backup program that looks at it) and
    // listens for requests. When the folder's main program runs already it is asked to come to
    // the front if raiseRunning is true. A folder where no lock can be made is used unlocked,
    // as nothing can copy over its database then either.
    Claim claim(bool raiseRunning, QString* reason = nullptr);

Q_SIGNALS:
    void endRequested();
    void raiseRequested();

private:
    QString m_appFolder;
    DatabaseLock m_lock;
    MainProgramServer m_server;
};

} // namespace vlm
