#pragma once
// What the backup program does to files: tells whether a file is a backup of this program's
// database, copies the program folder's database to a backup file, and puts a backup in its
// place. Every copy holds the folder's database lock, so the database is never copied while a
// program has it open, and goes through copyFileSafely, so no file is left half-written.

#include <QString>

namespace vlm {

// The query a backup must answer: the card table with every column the programs read.
QString backupTestQuery();

// True when path is a database of this program: it opens with key and the test query runs.
// False with the engine's reason otherwise (another password, another kind of file, a card
// table without one of the columns).
bool isValidBackup(const QString& path, const QString& key, QString* reason = nullptr);

// Copies appFolder's VLMDB.vlm to target, replacing target when it exists. False with the
// reason when the database is in use or the copy failed; target is then as it was. A folder
// where no lock file can be made is copied all the same: no program can write its database.
bool backupDatabase(const QString& appFolder, const QString& target, QString* reason = nullptr);

// Replaces appFolder's VLMDB.vlm by a copy of source, after checking source once more with the
// folder's database password, and removes the old database's journal files. False with the
// reason when the database is in use, source is no backup, or the copy failed; VLMDB.vlm is
// then as it was.
bool restoreDatabase(const QString& appFolder, const QString& source, QString* reason = nullptr);

// The journal files the engine may keep beside a database file.
QStringList journalFilesOf(const QString& databaseFile);

} // namespace vlm
