#include "backup/DatabaseBackup.h"

#include "foundation/DMVLMA.h"
#include "foundation/Database.h"
#include "foundation/DatabaseLock.h"
#include "foundation/Deployment.h"
#include "foundation/FileCopy.h"
#include "foundation/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr int kNotADatabase = 26; // the engine's code for a key that does not open a file

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The path of a file that may not exist yet: its folder resolved through links.
QString resolvedPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

bool sameFile(const QString& a, const QString& b)
{
    if (resolvedPath(a) == resolvedPath(b))
        return true;
    // Two names of one file (a hard link) are the same file too.
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A backup made with another key: copied beside the database, re-keyed there, and only then put
// in the database's place, so a restore ended at any moment leaves the old database or the new
// one, whole.
bool restoreWithNewKey(const QString& appFolder, const QString& source, const QString& sourceKey,
                       const QString& key, QString* reason)
{
    const QString staging = restoreStagingFile(appFolder);
    QFile::remove(staging);
    for (const QString& journal : journalFilesOf(staging))
        QFile::remove(journal);
    if (!copyFileSafely(source, staging, reason))
        return false;
    try {
        Database db;
        db.open(staging, sourceKey);
        db.rekey(key);
        db.close();
    } catch (const DbError& e) {
        QFile::remove(staging);
        return failWith(reason, QStringLiteral("%1: %2").arg(native(source), e.message()));
    }
    const QString databaseFile = TDM_VLMA::databaseFile(appFolder);
    if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(databaseFile).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(staging);
        return failWith(reason, QStringLiteral("%1: %2").arg(native(databaseFile), why));
    }
    syncFolder(QFileInfo(databaseFile).absolutePath());
    return true;
}

} // namespace

BackupCheck checkBackup(const QString& path, const QString& key, QString* reason)
{
    try {
        Database db;
        // Only looked at: a backup the user chose is never changed by the check.
        db.openReadOnly(path, key);
        Statement test(db, backupTestQuery());
        test.step();
        return BackupCheck::Valid;
    } catch (const DbError& e) {
        if (reason)
            *reason = e.message();
        return e.code() == kNotADatabase ? BackupCheck::WrongKey : BackupCheck::NotBackup;
    }
}

QString shippedDeployFile(const QString& appFolder)
{
    return QDir(appFolder).filePath(QStringLiteral("Resource/deploy.shipped.ini"));
}

std::optional<QString> shippedDatabaseKey(const QString& appFolder)
{
    std::optional<QString> key;
    try {
        key = readDeployValue(shippedDeployFile(appFolder), kDeploySection, kPasswordKey);
    } catch (const DbError&) {
        // Only one more key to try: a copy that cannot be read leaves the others and the key question.
        return std::nullopt;
    }
    if (key && key->isEmpty())
        return std::nullopt;
    return key;
}

std::optional<QString> knownBackupKey(const QString& appFolder, const QString& path, BackupCheck* check)
{
    QStringList keys;
    try {
        keys << databasePassword(appFolder);
    } catch (const DbError&) {
        // Without a key of this installation only the shipped one is left to try.
    }
    if (const std::optional<QString> shipped = shippedDatabaseKey(appFolder); shipped && !keys.contains(*shipped))
        keys << *shipped;
    for (const QString& key : keys) {
        const BackupCheck result = checkBackup(path, key);
        if (result == BackupCheck::WrongKey)
            continue;
        if (check)
            *check = result;
        // A file that opens but holds no cards of this program is no backup, whatever the key.
        return result == BackupCheck::Valid ? std::optional<QString>(key) : std::nullopt;
    }
    if (check)
        *check = BackupCheck::WrongKey;
    return std::nullopt;
}

bool looksLikeEncryptedDatabase(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    // Database pages are at least 512 bytes and a power of two long.
    if (size < 1024 || size % 512 != 0)
        return false;
    const QByteArray first = f.read(1024);
    if (first.size() != 1024 || first.startsWith("SQLite format 3"))
        return false;
    // An encrypted page looks random: 1,024 random bytes show about 250 of the 256 values,
    // text or a picture's header far fewer.
    std::array<bool, 256> seen{};
    int distinct = 0;
    for (const char c : first) {
        bool& s = seen[size_t(quint8(c))];
        if (!s) {
            s = true;
            ++distinct;
        }
    }
    return distinct >= 200;
}

QString ownFileNamedBy(const QString& appFolder, const QString& path)
{
    const QString database = TDM_VLMA::databaseFile(appFolder);
    QStringList own{deployFile(appFolder), pendingKeyFile(appFolder), shippedDeployFile(appFolder), database,
                    DatabaseLock::lockFilePath(appFolder), restoreStagingFile(appFolder),
                    settingsFileFor(QDir(appFolder).filePath(QStringLiteral("vlm"))),
                    QDir(appFolder).filePath(QStringLiteral("vlm")),
                    QDir(appFolder).filePath(QStringLiteral("basekeep"))};
    own << journalFilesOf(database);
    for (const QString& file : own)
        if (sameFile(path, file))
            return QDir(appFolder).relativeFilePath(file);
    return QString();
}

bool saveDatabaseKey(const QString& appFolder, const QString& target, QString* reason)
{
    const QString own = ownFileNamedBy(appFolder, target);
    if (!own.isEmpty())
        return failWith(reason, QStringLiteral("%1 is Velmora's own file %2.").arg(native(target), own));
    QString key;
    try {
        key = databasePassword(appFolder);
    } catch (const DbError& e) {
        return failWith(reason, e.message());
    }
    const QByteArray text = "; The database key of a Velmora installation, saved by its backup program. A backup\n"
                            "; made there opens only with it: the restore asks for this file or the key.\n"
                            "[Deployment]\nDatabasePassword="
                          + key.toUtf8() + "\n";
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return failWith(reason, QStringLiteral("%1: %2").arg(native(target), out.errorString()));
    // Readable by its owner only from the start, as deploy.ini is.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (out.write(text) != text.size() || !out.flush() || ::fsync(out.handle()) != 0 || !out.commit())
        return failWith(reason, QStringLiteral("%1: %2").arg(native(target), out.errorString()));
    return true;
}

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
    return checkBackup(path, key, reason) == BackupCheck::Valid;
}

QString restoreStagingFile(const QString& appFolder)
{
    return TDM_VLMA::databaseFile(appFolder) + QStringLiteral(".restoring");
}

bool backupDatabase(const QString& appFolder, const QString& target, QString* reason)
{
    const QString own = ownFileNamedBy(appFolder, target);
    if (!own.isEmpty())
        return failWith(reason, QStringLiteral("%1 is Velmora's own file %2.").arg(native(target), own));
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

bool restoreDatabase(const QString& appFolder, const QString& source, QString* reason, const QString& sourceKey)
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
    const QString fileKey = sourceKey.isEmpty() ? key : sourceKey;
    // Checked again under the lock: the file may have changed since the user chose it.
    QString why;
    if (checkBackup(source, fileKey, &why) != BackupCheck::Valid)
        return failWith(reason, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source), why));
    const QString databaseFile = TDM_VLMA::databaseFile(appFolder);
    // An unfinished change of the old database is undone first: its journal must not be left
    // for the new file, nor removed while the old file may still need it. An old file that
    // does not open is replaced all the same.
    settleDatabase(databaseFile, key, nullptr);
    if (!removeJournals(databaseFile, reason))
        return false;
    if (fileKey != key)
        return restoreWithNewKey(appFolder, source, fileKey, key, reason);
    return copyFileSafely(source, databaseFile, reason);
}

} // namespace vlm
