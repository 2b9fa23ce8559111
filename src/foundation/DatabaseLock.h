#pragma once
// The lock on a program folder's database (VLMDB.vlm.lock beside it). The main program holds it
// for its whole run and the backup program while it copies the database, so the file is never
// copied while a program has it open. A lock left behind by a program that died (on this
// computer) is taken over; a lock is never given up because it is old.

#include <QString>

#include <memory>

class QLockFile;

namespace vlm {

class DatabaseLock {
public:
    explicit DatabaseLock(const QString& appFolder);
    ~DatabaseLock(); // releases the lock when held
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    enum class Result {
        Taken,       // this object holds the lock now
        Held,        // another process holds it
        Unavailable, // the lock file cannot be made (no right to write in the folder, ...)
    };
    // Takes the lock, waiting up to timeoutMs for another holder to let go. When it is not
    // taken, *reason says why in words for the user (who holds it, or what failed).
    Result tryLock(int timeoutMs = 0, QString* reason = nullptr);
    void unlock();
    bool isLocked() const;

    // The process that holds the lock, as its lock file tells, after tryLock gave Held: its id
    // (0 when unknown) and whether it runs on this computer.
    struct Holder {
        qint64 pid = 0;
        bool onThisComputer = false;
    };
    Holder holder() const;

    static QString lockFilePath(const QString& appFolder);

private:
    QString describeHolder() const;

    QString m_appFolder;
    std::unique_ptr<QLockFile> m_lock;
};

// True when process pid runs the main program (vlm) of appFolder, judged by the program file the
// process was started from. Processes of other folders, and other programs, give false.
bool isMainProgramOf(qint64 pid, const QString& appFolder);

} // namespace vlm
