#pragma once
// The deployment settings file deploy.ini beside the programs, and the database key it holds.
//
// deploy.ini is read literally: a value is the text after the first "=" of its line up to the
// end of the line, nothing quoted, escaped or split. Section and key names ignore letter case;
// lines starting with ";" or "#" are comments. The file is written readable by its owner only.
//
// The shipped file holds the key the build encrypts the shipped database with, marked
// "KeyOrigin=shipped". On the first start the program replaces it by a random key of its own
// (ensureInstallationKey), so that no two installations share a published key:
//   1. the new key is written to deploy.ini.newkey beside it;
//   2. the database is re-keyed (one transaction);
//   3. deploy.ini is rewritten with the new key and "KeyOrigin=installation";
//   4. deploy.ini.newkey is removed.
// A crash at any point leaves a database that one of the two stored keys opens, and the next
// start finishes the work (openWithDeploymentKey).

#include <QString>
#include <optional>

namespace vlm {

class Database;

inline const QString kDeployFileName = QStringLiteral("deploy.ini");
inline const QString kDeploySection = QStringLiteral("Deployment");
inline const QString kPasswordKey = QStringLiteral("DatabasePassword");
inline const QString kKeyOriginKey = QStringLiteral("KeyOrigin");

QString deployFile(const QString& appFolder);
// deploy.ini.newkey: the key a re-key in progress moves to.
QString pendingKeyFile(const QString& appFolder);

// The value of the key in the section, literally; nullopt when the file, the section or the key
// is missing. A file that exists but cannot be read (no permission, not text in UTF-8 or
// UTF-16) raises DbError naming the file and the reason.
std::optional<QString> readDeployValue(const QString& file, const QString& section, const QString& key);

// Sets keys of the section, keeping every other line as it is; the new file replaces the old one
// only once it is complete and on the disk, readable by its owner only. Raises DbError on failure.
void writeDeployValues(const QString& file, const QString& section, const QList<QPair<QString, QString>>& values);

// The key given in the environment variable VLM_DATABASE_PASSWORD (set and not empty). It is
// taken out of the environment the first time it is asked for and kept in memory for the run,
// so that no program this one starts (the desktop's file opener, the backup program) inherits
// it; the programs ask for it first thing.
std::optional<QString> environmentKey();

// Whether the key comes from the environment variable VLM_DATABASE_PASSWORD (environmentKey()).
bool keyFromEnvironment();

// Opens the folder's database with its key (as databasePassword()), finishing a re-key that a
// crash interrupted. readOnly opens it without writing (nothing is finished then).
void openWithDeploymentKey(Database& db, const QString& appFolder, bool readOnly);

// Re-keys the database with a random key of this installation when deploy.ini still holds the
// shipped key (and the key does not come from the environment). Does nothing otherwise.
void ensureInstallationKey(Database& db, const QString& appFolder);

} // namespace vlm
