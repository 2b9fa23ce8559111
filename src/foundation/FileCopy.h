#pragma once
// Copies a file so that the target is never left half-written: the bytes go to a temporary file
// in the target's folder, are flushed to the disk, and only then is that file renamed over the
// target. A failure at any point leaves the old target as it was. Used for database backups,
// restores, and the backup offered before the database is emptied.

#include <QString>

namespace vlm {

// Copies from to to, replacing to when it exists. False with the reason in *error (naming the
// file concerned) when it could not be done; the target is then unchanged.
bool copyFileSafely(const QString& from, const QString& to, QString* error = nullptr);

} // namespace vlm
