#pragma once
// The program password. One row of [User], the one whose UserId is 'ADMIN', carries it in
// User_Pass: empty (or no such row) means that no password is set; otherwise the value is
// libsodium's Argon2id string ("$argon2id$..." with its own salt and limits). A non-empty value
// without that marker is a plain password kept by an earlier installation: it is compared as it
// stands and replaced by its hash once it has been entered correctly.
//
// Typed passwords are handed over as QString; their UTF-8 bytes are wiped with sodium_memzero
// as soon as they have been used.

#include <QByteArray>
#include <QString>

namespace vlm {

class Database;

// Every stored hash starts with this text.
inline constexpr char kPasswordHashMarker[] = "$argon2id$";

// What User_Pass gets for password: empty for an empty password, else a new Argon2id hash with
// a new random salt (so the same password never gives the same text twice). Raises
// std::runtime_error when the memory for hashing cannot be had.
QString passwordStoredForm(const QString& password);

// True when stored is a hash (starts with the marker), false for a plain or empty value.
bool isPasswordHash(const QString& stored);

// True when typed is the password kept as stored: its hash for a marked value, exactly the
// same text for a plain one (letter case counts). An empty stored value matches nothing.
bool passwordMatches(const QString& typed, const QString& stored);

// User_Pass of the 'ADMIN' row; a null string when there is no such row.
QString storedProgramPassword(Database& db);

// True when a password is set: the 'ADMIN' row exists and its User_Pass is not empty.
bool programPasswordIsSet(Database& db);

// The login check: true when typed matches the stored password. A plain stored value that
// matched is replaced by its hash before this returns, unless the database is read-only.
bool checkProgramPassword(Database& db, const QString& typed);

// Stores newPassword (empty removes the password) in the 'ADMIN' row; a missing row is made
// with User_Name 'ADMIN' and Right_Type '99999'. One statement: a failure leaves the stored
// password as it was.
void setProgramPassword(Database& db, const QString& newPassword);

// Overwrites the bytes with zeros and empties the array.
void wipe(QByteArray& bytes);
// Overwrites the characters with zeros when this string is their only copy, and empties it.
void wipe(QString& text);

} // namespace vlm
