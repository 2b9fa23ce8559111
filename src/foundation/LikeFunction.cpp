#include "foundation/LikeFunction.h"

#include <QChar>

#include <sqlcipher/sqlite3.h>

#include <vector>

namespace vlm {

namespace {

constexpr char32_t kInvalid = 0xFFFD;

// Decodes one UTF-8 character at p (advancing p). Malformed bytes count as one character each.
char32_t decodeUtf8(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return kInvalid;
    }
    for (int i = 0; i < extra; ++i) {
        if (p >= end || (*p & 0xC0) != 0x80)
            return kInvalid;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

inline char32_t fold(char32_t cp)
{
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return QChar::toCaseFolded(cp);
}

inline char32_t nextFolded(const unsigned char*& p, const unsigned char* end)
{
    if (*p < 0x80) {
        const unsigned char c = *p++;
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    }
    return fold(decodeUtf8(p, end));
}

struct PatternItem {
    enum Kind : unsigned char { Literal, One, Any } kind;
    char32_t cp;
};
struct Pattern : std::vector<PatternItem> {
    bool asciiContains = false; // "%text%" with an ASCII text: the fast case
};

bool isAsciiContains(const std::vector<PatternItem>& pat);

Pattern compile(QByteArrayView pattern, char32_t escape)
{
    Pattern out;
    out.reserve(size_t(pattern.size()));
    auto p = reinterpret_cast<const unsigned char*>(pattern.data());
    const auto end = p + pattern.size();
    while (p < end) {
        const char32_t cp = decodeUtf8(p, end);
        if (escape && cp == escape && p < end) {
            out.push_back({PatternItem::Literal, fold(decodeUtf8(p, end))});
        } else if (cp == '%') {
            if (out.empty() || out.back().kind != PatternItem::Any)
                out.push_back({PatternItem::Any, 0});
        } else if (cp == '_') {
            out.push_back({PatternItem::One, 0});
        } else {
            out.push_back({PatternItem::Literal, fold(cp)});
        }
    }
    out.asciiContains = isAsciiContains(out);
    return out;
}

// "%text%" with an ASCII text is by far the most common pattern (quick find). For ASCII
// subjects it is a case-blind substring search; any other subject goes the general way, since
// some non-ASCII letters fold to ASCII ones.
enum class Fast { Match, NoMatch, Unsure };

Fast containsAscii(const Pattern& pat, QByteArrayView text)
{
    const size_t m = pat.size() - 2;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = size_t(text.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = t[i];
        if (c >= 0x80)
            return Fast::Unsure;
        if (i + m > n)
            continue; // too close to the end to start a match; still checked for ASCII
        const char32_t lc = (c >= 'A' && c <= 'Z') ? c + 32 : c;
        if (lc != pat[1].cp)
            continue;
        size_t k = 1;
        for (; k < m; ++k) {
            const unsigned char d = t[i + k];
            if (d >= 0x80)
                return Fast::Unsure;
            const char32_t ld = (d >= 'A' && d <= 'Z') ? d + 32 : d;
            if (ld != pat[1 + k].cp)
                break;
        }
        if (k == m)
            return Fast::Match;
    }
    return Fast::NoMatch;
}

bool isAsciiContains(const std::vector<PatternItem>& pat)
{
    if (pat.size() < 3 || pat.front().kind != PatternItem::Any || pat.back().kind != PatternItem::Any)
        return false;
    for (size_t i = 1; i + 1 < pat.size(); ++i)
        if (pat[i].kind != PatternItem::Literal || pat[i].cp >= 0x80)
            return false;
    return true;
}

// Glob matching with one remembered '%': on a mismatch the last '%' takes one more character.
bool matchGeneral(const Pattern& pat, QByteArrayView text)
{
    auto t = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = t + text.size();
    size_t pi = 0;
    const size_t n = pat.size();
    size_t starPi = SIZE_MAX;
    const unsigned char* starT = nullptr;
    while (t < end) {
        if (pi < n && pat[pi].kind == PatternItem::Any) {
            starPi = pi++;
            starT = t;
            if (pi == n)
                return true; // a trailing '%' takes the rest
            continue;
        }
        const char32_t c = nextFolded(t, end);
        if (pi < n && (pat[pi].kind == PatternItem::One || pat[pi].cp == c)) {
            ++pi;
            continue;
        }
        if (starPi == SIZE_MAX)
            return false;
        t = starT;
        nextFolded(t, end);
        starT = t;
        pi = starPi + 1;
    }
    while (pi < n && pat[pi].kind == PatternItem::Any)
        ++pi;
    return pi == n;
}

bool matchCompiled(const Pattern& pat, QByteArrayView text)
{
    if (pat.asciiContains) {
        const Fast f = containsAscii(pat, text);
        if (f != Fast::Unsure)
            return f == Fast::Match;
    }
    return matchGeneral(pat, text);
}

void deletePattern(void* p) { delete static_cast<Pattern*>(p); }

void likeSql(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const unsigned char* patText = sqlite3_value_text(argv[0]);
    const unsigned char* text = sqlite3_value_text(argv[1]);
    if (!patText || !text)
        return; // NULL LIKE anything is NULL
    char32_t escape = 0;
    if (argc == 3) {
        const unsigned char* e = sqlite3_value_text(argv[2]);
        if (!e) {
            sqlite3_result_null(ctx);
            return;
        }
        const int elen = sqlite3_value_bytes(argv[2]);
        const unsigned char* ep = e;
        escape = elen > 0 ? decodeUtf8(ep, e + elen) : 0;
        if (elen == 0 || ep != e + elen) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    // The pattern is usually the same for every row of a query: compile it once.
    auto* pat = static_cast<Pattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!pat) {
        pat = new Pattern(compile(QByteArrayView(reinterpret_cast<const char*>(patText),
                                                 sqlite3_value_bytes(argv[0])),
                                  escape));
        sqlite3_set_auxdata(ctx, 0, pat, deletePattern);
        pat = static_cast<Pattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!pat) {
            // The engine declined to keep it (it dropped it already): compile per row.
            const Pattern local = compile(QByteArrayView(reinterpret_cast<const char*>(patText),
                                                         sqlite3_value_bytes(argv[0])),
                                          escape);
            sqlite3_result_int(ctx, matchCompiled(local, QByteArrayView(reinterpret_cast<const char*>(text),
                                                                        sqlite3_value_bytes(argv[1]))));
            return;
        }
    }
    sqlite3_result_int(ctx, matchCompiled(*pat, QByteArrayView(reinterpret_cast<const char*>(text),
                                                               sqlite3_value_bytes(argv[1]))));
}

// anylike(pattern, v1, v2, ...): 1 when any of the values is like the pattern, the same as
// "v1 like pattern or v2 like pattern or ...", but one call a row instead of one a column.
void anyLikeSql(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 1)
        return;
    const unsigned char* patText = sqlite3_value_text(argv[0]);
    if (!patText)
        return;
    auto* pat = static_cast<Pattern*>(sqlite3_get_auxdata(ctx, 0));
    Pattern local;
    if (!pat) {
        local = compile(QByteArrayView(reinterpret_cast<const char*>(patText), sqlite3_value_bytes(argv[0])), 0);
        sqlite3_set_auxdata(ctx, 0, new Pattern(local), deletePattern);
        pat = &local;
    }
    bool anyNull = false;
    for (int i = 1; i < argc; ++i) {
        const unsigned char* text = sqlite3_value_text(argv[i]);
        if (!text) {
            anyNull = true;
            continue;
        }
        if (matchCompiled(*pat, QByteArrayView(reinterpret_cast<const char*>(text), sqlite3_value_bytes(argv[i])))) {
            sqlite3_result_int(ctx, 1);
            return;
        }
    }
    // As with OR: no match and a NULL among the values gives NULL, otherwise false.
    if (anyNull)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, 0);
}

} // namespace

bool registerLikeFunction(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function(db, "like", 2, flags, nullptr, likeSql, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(db, "like", 3, flags, nullptr, likeSql, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(db, "anylike", -1, flags, nullptr, anyLikeSql, nullptr, nullptr) == SQLITE_OK;
}

bool likeMatch(QByteArrayView patternUtf8, QByteArrayView textUtf8, char32_t escape)
{
    return matchCompiled(compile(patternUtf8, escape), textUtf8);
}

} // namespace vlm
