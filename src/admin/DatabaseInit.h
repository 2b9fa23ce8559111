#pragma once
// Emptying chosen parts of the card database, and the backup copy offered before it. The
// parts are cleared in one transaction: either every ticked part is emptied or, when the
// engine refuses a statement, nothing is.

#include "foundation/Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>

namespace vlm {

// The parts, numbered as the initialisation window lists them.
enum class InitPart { CardTypes = 0, CardsAndImages = 1, ContactNotes = 2, Reminders = 3, GroupMail = 4 };
inline constexpr int kInitPartCount = 5;
using InitParts = std::array<bool, kInitPartCount>;

// The statements that clear the ticked parts, in the order they run: group mail, reminders,
// contact notes, card images and cards, and last the user's categories (the root and the
// trash box stay). Nothing ticked gives no statement.
QStringList initStatements(const InitParts& ticked);

// Runs initStatements(ticked) in one transaction. A statement the engine refuses raises
// DbError with the engine's text, and every table is left as it was.
void initializeDatabase(Database& db, const InitParts& ticked);

// The word the user types to confirm.
bool isInitConfirmation(const QString& typed);

// Where backups go: the program folder's Backup folder (appFolder ends with a separator).
QString backupFolder(const QString& appFolder);
// The file name proposed for a backup taken at that moment before initialising.
QString initBackupFileName(const QDateTime& now);

// Copies the open database's file to target, never leaving a half-written target. Refused
// (false, with the reason in *error) while a transaction is open, since the file may then hold
// changes not yet committed, and when target is the database file itself.
bool backupOpenDatabase(Database& db, const QString& target, QString* error);

} // namespace vlm
