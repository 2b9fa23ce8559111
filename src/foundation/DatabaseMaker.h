#pragma once
// Makes a new encrypted database file from a schema script and an optional seed script.
// Used by the build (the shipped VLMDB.vlm) and by tests.

#include "foundation/Database.h"

#include <QString>

namespace vlm {

// Throws DbError when a script fails or the file exists already.
void makeDatabase(const QString& path, const QString& key, const QString& schemaFile,
                  const QString& seedFile, int pageSize = kCipherPageSize);

} // namespace vlm
