#pragma once
// LIKE that ignores letter case for every letter, not only ASCII ones, so that "müller"
// finds "Müller". '%' matches any run of characters, '_' exactly one.

#include <QByteArrayView>

struct sqlite3;

namespace vlm {

// Replaces the engine's like() (two and three arguments) on this connection, and adds
// anylike(pattern, v1, v2, ...), true when any value is like the pattern (one call a row for
// searches over many columns).
bool registerLikeFunction(sqlite3* db);

// The same matching for code that filters rows in memory. escape 0 means none.
bool likeMatch(QByteArrayView patternUtf8, QByteArrayView textUtf8, char32_t escape = 0);

} // namespace vlm
