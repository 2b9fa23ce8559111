/*
 * Turns ticked parts into delete statements, runs them in one transaction, and copies the database
 * file to a backup. Clearing goes from initStatements to initializeDatabase, which also empties
 * the merge tables when cards go. The backup is a separate step that clearing does not start, so a
 * caller who wants the old data must finish the copy first.
 */
#include "admin/DatabaseInit.h"

#include "foundation/FileCopy.h"
#include "foundation/MergeTables.h"

#include <QDir>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

namespace vlm {

namespace {

// The enum's number is the index into the array, so InitPart values must stay within
// kInitPartCount.
bool ticked(const InitParts& parts, InitPart part) { return parts[size_t(part)]; }

bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Two names of the same file, whether or not the target exists yet.
bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // Canonical paths see through symbolic links but are empty for a missing file, so both files
    // must exist before they are compared this way.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

} // namespace

QStringList initStatements(const InitParts& parts)
{
    QStringList statements;
    if (ticked(parts, InitPart::GroupMail))
        statements << QStringLiteral("Delete from GroupSendMail");
    if (ticked(parts, InitPart::Reminders))
        statements << QStringLiteral("Delete from AlertList");
    if (ticked(parts, InitPart::ContactNotes))
        statements << QStringLiteral("Delete from ActiveList");
    if (ticked(parts, InitPart::CardsAndImages))
        statements << QStringLiteral("Delete from BcImage") << QStringLiteral("Delete from BusinessCard");
    if (ticked(parts, InitPart::CardTypes))
        statements << QStringLiteral("Delete from CardType where NoteType=0");
    return statements;
}

void initializeDatabase(Database& db, const InitParts& parts)
{
    const QStringList statements = initStatements(parts);
    // With nothing ticked, no transaction is opened at all.
    if (statements.isEmpty())
        return;
    Transaction transaction(db);
    for (const QString& statement : statements)
        db.exec(statement);
    // Merge records hold whole copies of cards and the pairs kept separate name cards: once the
    // cards are gone they could only bring back what the user asked to clear.
    if (ticked(parts, InitPart::CardsAndImages))
        for (const QString& table : mergeTableNames())
            db.exec(QStringLiteral("Delete from ") + table);
    transaction.commit();
}

// The match is exact: "ok" and "OK " with a trailing space are both refused.
bool isInitConfirmation(const QString& typed) { return typed == QLatin1String("OK"); }

QString backupFolder(const QString& appFolder)
{
    return QDir(appFolder).filePath(QStringLiteral("Backup"));
}

QString initBackupFileName(const QDateTime& now)
{
    // A time of 14:07:09 ends the name in -140709, so names sort by time; two backups proposed
    // within the same second get the same name.
    return QStringLiteral("VLMDB-before-initialize-%1.vlm").arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

bool backupOpenDatabase(Database& db, const QString& target, QString* error)
{
    if (!db.isOpen())
        return failWith(error, QStringLiteral("The database is not open."));
    // SQLite reports zero here while a transaction is open on this connection. The handle is asked
    // only after isOpen has passed.
    if (!sqlite3_get_autocommit(db.handle()))
        return failWith(error, QStringLiteral("The database is in the middle of a change; try the backup again."));
    if (sameFile(db.path(), target))
        return failWith(error, QStringLiteral("%1: the backup cannot replace the database itself.")
                                   .arg(QDir::toNativeSeparators(target)));
    return copyFileSafely(db.path(), target, error);
}

} // namespace vlm
