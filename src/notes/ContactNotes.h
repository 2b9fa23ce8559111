#pragma once
// What the contact notes of a card do to the database and to files, without windows: the note
// lists (which never carry the attached files' bytes, so a card with many large attachments
// opens at once), reading a file to attach, storing and fetching the bytes of one note, saving
// them out whole or not at all, and the temporary copy that is opened on the desktop.

#include "foundation/Database.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

namespace vlm::ContactNotes {

// The column that gives the stored attachment's length in bytes (null when none) in the lists.
inline const QString kFileBytesField = QStringLiteral("FileBytes");

// The notes of one card, oldest first, as the main window lists them; parameter @CustId.
QString panelQuery();
// The notes of one card in the note editor (the database's own order); parameter @CustId.
QString editorQuery();
QVariantMap cardParams(qint64 custId);

// The largest file one note can hold: what one stored value may be, and what the 32-bit size
// column can count.
qint64 maxAttachmentBytes(Database& db);

// A file read for attaching: its bytes exactly as on disk, or why it could not be read.
struct FileRead {
    bool ok = false;
    QByteArray bytes;
    QString error; // the message for the user when not ok
};
// Reads the whole file; a missing or unreadable file, a folder, or one larger than maxBytes is
// refused with a message naming the file.
FileRead readFileToAttach(const QString& path, qint64 maxBytes);

// The stored bytes of a note's attachment; an invalid QVariant when it has none.
QVariant storedAttachment(Database& db, qint64 noteIds);
// Stores bytes as the note's attachment; an invalid QVariant removes it.
void storeAttachment(Database& db, qint64 noteIds, const QVariant& bytes);

// Writes bytes to path through a temporary file that replaces path only when complete, so a
// failure never leaves a half-written file; false with the system's reason in *error.
bool saveAttachmentAs(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Writes bytes to a fresh file named after the attachment (its last path part, whatever
// separator the path uses) in a folder of this run's own below the system's temporary folder,
// and returns its path; empty (with *error) when it cannot be written.
QString temporaryCopy(const QByteArray& bytes, const QString& attachedName, QString* error = nullptr);

// A size in the pattern "###,###,##0 Byte": digits grouped in threes by the locale's thousands
// separator, then " Byte".
QString sizeText(qint64 bytes);

} // namespace vlm::ContactNotes
