#include "backup/DatabaseBackup.h"

#include "foundation/DMVLMA.h"
#include "foundation/Database.h"
#include "foundation/DatabaseLock.h"
#include "foundation/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace vlm {

namespace {

// A backup program that only looks whether the main program runs holds the lock for a moment.
constexpr int kLockWaitMs = 2000;

bool failWith(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

bool hasJournal(const QString& databaseFile)
{
    for (const QString& journal : journalFilesOf(databaseFile)) {
        if (QFileInfo(journal).size() > 0)
            return true;
    }
    return false;
}

// A program that died while writing leaves its unfinished change in a journal beside the file;
// the engine undoes it when the file is next opened. Until then the file alone is not a sound
// database, so it is opened (and closed) once before it is copied.
bool settleDatabase(const QString& databaseFile, const QString& key, QString* reason)
{
    if (!hasJournal(databaseFile))
        return true;
    try {
        Database db;
        db.open(databaseFile, key);
        db.close();
        return true;
    } catch (const DbError& e) {
        return failWith(reason, e.message());
    }
}

bool removeJournals(const QString& databaseFile, QString* reason)
{
    for (const QString& journal : journalFilesOf(databaseFile)) {
        QFile f(journal);
        if (f.exists() && !f.remove())
            return failWith(reason, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(journal), f.errorString()));
    }
    return true;
}

// True when the database may be read for a copy: the lock is taken, or no lock file can be made
// in the folder, where no program can write the database either (it opens it read-only).
bool lockForReading(DatabaseLock& lock, QString* reason)
{
    QString why;
    switch (lock.tryLock(kLockWaitMs, &why)) {
    case DatabaseLock::Result::Taken:
    case DatabaseLock::Result::Unavailable:
        return true;
    case DatabaseLock::Result::Held:
        break;
    }
    return failWith(reason, why);
}

bool lockForWriting(DatabaseLock& lock, QString* reason)
{
    return lock.tryLock(kLockWaitMs, reason) == DatabaseLock::Result::Taken;
}

} // namespace

QString backupTestQuery()
{
    return QStringLiteral(
        "select AIM, BField0, BField1, BField2, BField3, Birthday, Card_ID, CardtypeID, "
        "CompanyADD0, CompanyADD1, CompanyName0, CompanyName1, Email0, Email1, Fax0, Fax1, "
        "Firstname, ICQ, Ids, ImportanceLevel, InfoFrom, Lastdate, LastName, LField0, Lfield1, "
        "Lfield2, Lfield3, Memo, MobileNo, Msn, NickName, Other, Pid, QQ, RecState, TargetFlag, "
        "TCAddr, TCname, Tel0, Tel1, TEmail, TFax, TitleID, TName, TTel, Twebsite, UserID, "
        "Website from BusinessCard limit 1");
}

QStringList journalFilesOf(const QString& databaseFile)
{
    return {databaseFile + QStringLiteral("-journal"), databaseFile + QStringLiteral("-wal"),
            databaseFile + QStringLiteral("-shm")};
}

bool isValidBackup(const QString& path, const QString& key, QString* reason)
{
    try {
        Database db;
        db.open(path, key);
        Statement test(db, backupTestQuery());
        test.step();
        return true;
    } catch (const DbError& e) {
        return failWith(reason, e.message());
    }
}

bool backupDatabase(const QString& appFolder, const QString& target, QString* reason)
{
    DatabaseLock lock(appFolder);
    if (!lockForReading(lock, reason))
        return false;
    const QString databaseFile = TDM_VLMA::databaseFile(appFolder);
    if (lock.isLocked() && hasJournal(databaseFile)) {
        QString key;
        try {
            key = databasePassword(appFolder);
        } catch (const DbError& e) {
            return failWith(reason, e.message());
        }
        if (!settleDatabase(databaseFile, key, reason))
            return false;
    }
    return copyFileSafely(databaseFile, target, reason);
}

bool restoreDatabase(const QString& appFolder, const QString& source, QString* reason)
{
    DatabaseLock lock(appFolder);
    if (!lockForWriting(lock, reason))
        return false;
    QString key;
    try {
        key = databasePassword(appFolder);
    } catch (const DbError& e) {
        return failWith(reason, e.message());
    }
    // Checked again under the lock: the file may have changed since the user chose it.
    QString why;
    if (!isValidBackup(source, key, &why))
        return failWith(reason, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source), why));
    const QString databaseFile = TDM_VLMA::databaseFile(appFolder);
    // An unfinished change of the old database is undone first: its journal must not be left
    // for the new file, nor removed while the old file may still need it. An old file that
    // does not open is replaced all the same.
    settleDatabase(databaseFile, key, nullptr);
    if (!removeJournals(databaseFile, reason))
        return false;
    return copyFileSafely(source, databaseFile, reason);
}

} // namespace vlm
