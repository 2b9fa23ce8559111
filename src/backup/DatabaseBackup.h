#pragma once
// What the backup program does to files: tells whether a file is a backup of this program's
// database, copies the program folder's database to a backup file, and puts a backup in its
// place. Every copy holds the folder's database lock, so the database is never copied while a
// program has it open, and goes through copyFileSafely, so no file is left half-written.

#include <QString>

#include <optional>

namespace vlm {

// The query a backup must answer: the card table with every column the programs read.
QString backupTestQuery();

// True when path is a database of this program: it opens with key and the test query runs.
// False with the engine's reason otherwise (another password, another kind of file, a card
// table without one of the columns).
bool isValidBackup(const QString& path, const QString& key, QString* reason = nullptr);

// What a key makes of a file: a backup of this program, a file the key does not open (another
// key, or no database at all), or a database that opens but is no backup of this program.
enum class BackupCheck { Valid, WrongKey, NotBackup };
BackupCheck checkBackup(const QString& path, const QString& key, QString* reason = nullptr);

// Resource/deploy.shipped.ini in appFolder: the deploy.ini as the build ships it, copied anew by
// every build. Unlike deploy.ini it is never changed by the program.
QString shippedDeployFile(const QString& appFolder);

// The key the build encrypts the shipped database with (the one every installation starts
// with), as DatabasePassword of section [Deployment] in shippedDeployFile(appFolder). nullopt
// when that file is missing, cannot be read or sets no key: there is no shipped key to try then.
std::optional<QString> shippedDatabaseKey(const QString& appFolder);

// The key that opens the backup at path among the ones this program knows: this installation's
// (appFolder's) and the shipped one (shippedDatabaseKey, when there is one). nullopt when neither opens it; *check then says whether the
// file is no backup at all (NotBackup) or opens with none of the keys (WrongKey).
std::optional<QString> knownBackupKey(const QString& appFolder, const QString& path, BackupCheck* check = nullptr);

// True when the file may be a database encrypted with a key not known here: its length is a
// whole number of pages and its first page looks like random bytes. A text file, a picture or
// an unencrypted database is not.
bool looksLikeEncryptedDatabase(const QString& path);

// The program's own file that path names (through any path, link or second name of the same
// file), as its path in the program folder ("deploy.ini", "Resource/deploy.shipped.ini"); empty
// when it names none. Such a file may never be replaced by a backup or a saved key: deploy.ini
// holds the only copy of the database key, Resource/deploy.shipped.ini the shipped one.
QString ownFileNamedBy(const QString& appFolder, const QString& path);

// Writes the database key of appFolder to target as a deploy.ini of its own (section
// [Deployment], key DatabasePassword), readable and writable by its owner only. False with the
// reason when there is no key or the file cannot be written, or target is one of the program's
// own files.
bool saveDatabaseKey(const QString& appFolder, const QString& target, QString* reason = nullptr);

// Copies appFolder's VLMDB.vlm to target, replacing target when it exists. False with the
// reason when the database is in use or the copy failed; target is then as it was. A folder
// where no lock file can be made is copied all the same: no program can write its database.
bool backupDatabase(const QString& appFolder, const QString& target, QString* reason = nullptr);

// Replaces appFolder's VLMDB.vlm by a copy of source, after checking source once more with
// sourceKey (the folder's own key when empty), and removes the old database's journal files. A
// backup of another key is re-keyed to the folder's key on its way in, so the program opens it.
// False with the reason when the database is in use, source is no backup, or the copy failed;
// VLMDB.vlm is then as it was.
bool restoreDatabase(const QString& appFolder, const QString& source, QString* reason = nullptr,
                     const QString& sourceKey = QString());

// Where a restore of a backup with another key prepares the re-keyed copy, beside VLMDB.vlm.
QString restoreStagingFile(const QString& appFolder);

// The journal files the engine may keep beside a database file.
QStringList journalFilesOf(const QString& databaseFile);

} // namespace vlm
