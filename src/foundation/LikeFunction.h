#pragma once
// LIKE that ignores letter case for every letter, not only ASCII ones, so that "müller"
// finds "Müller". '%' matches any run of characters, '_' exactly one.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

struct sqlite3;

namespace vlm {

// Replaces the engine's like() (two and three arguments) on this connection, and adds
// anylike(pattern, v1, v2, ...), true when any value is like the pattern (one call a row for
// searches over many columns), and the likeindex source (LikeIndex.h).
bool registerLikeFunction(sqlite3* db);

// The same matching for code that filters rows in memory. escape 0 means none.
bool likeMatch(QByteArrayView patternUtf8, QByteArrayView textUtf8, char32_t escape = 0);

// A pattern compiled once for matching many texts, as like() does within one statement.
class LikePattern {
public:
    explicit LikePattern(QByteArrayView patternUtf8, char32_t escape = 0);
    ~LikePattern();
    LikePattern(LikePattern&&) noexcept;
    LikePattern& operator=(LikePattern&&) noexcept;
    bool matches(QByteArrayView textUtf8) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};

// The text as LIKE compares it: every character case-folded and written again as UTF-8, a
// malformed byte as U+FFFD. Folding a folded text changes nothing, so a pattern matches the
// folded text exactly when it matches the text itself. The byte 0xFF never occurs in it.
QByteArray foldForLike(QByteArrayView textUtf8);
// Appends the same to out.
void appendFoldedForLike(QByteArray& out, QByteArrayView textUtf8);

} // namespace vlm
