#include "foundation/LikeFunction.h"

#include "foundation/LikeIndex.h"

#include <QChar>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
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

// A pattern is cut at its '%' into segments of literal characters and '_'. Segments have a
// fixed length, so the leftmost place each one fits, after the one before it, is the right one
// to take; only the first and the last segment may be tied to the ends of the text. Each
// segment is looked for with the shift-and method: one pass over the text, each character
// costing one step per 64 pattern characters, however the text and the pattern repeat
// themselves. Matching therefore takes time in proportion to the text (times the segment length
// over 64), never to text length times pattern length.

constexpr char32_t kOne = 0xFFFFFFFF; // '_': any one character

struct Segment {
    std::vector<char32_t> items; // folded characters, kOne for '_'
    int words = 0;               // 64-bit words a state takes
    std::vector<quint64> ascii;  // 128 masks of words each
    std::vector<char32_t> otherChars; // sorted
    std::vector<quint64> otherMasks;  // words each, in the order of otherChars
    std::vector<quint64> wild;        // the '_' positions: what any other character matches

    size_t size() const { return items.size(); }

    const quint64* maskOf(char32_t c) const
    {
        if (c < 128)
            return &ascii[size_t(c) * size_t(words)];
        const auto it = std::lower_bound(otherChars.begin(), otherChars.end(), c);
        if (it != otherChars.end() && *it == c)
            return &otherMasks[size_t(it - otherChars.begin()) * size_t(words)];
        return wild.data();
    }

    void build()
    {
        words = int((items.size() + 63) / 64);
        wild.assign(size_t(words), 0);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == kOne)
                wild[i / 64] |= quint64(1) << (i % 64);
        ascii.assign(128 * size_t(words), 0);
        for (int c = 0; c < 128; ++c)
            std::copy(wild.begin(), wild.end(), ascii.begin() + ptrdiff_t(c) * words);
        for (char32_t c : items)
            if (c != kOne && c >= 128)
                otherChars.push_back(c);
        std::sort(otherChars.begin(), otherChars.end());
        otherChars.erase(std::unique(otherChars.begin(), otherChars.end()), otherChars.end());
        otherMasks.assign(otherChars.size() * size_t(words), 0);
        for (size_t k = 0; k < otherChars.size(); ++k)
            std::copy(wild.begin(), wild.end(), otherMasks.begin() + ptrdiff_t(k) * words);
        for (size_t i = 0; i < items.size(); ++i) {
            const char32_t c = items[i];
            if (c == kOne)
                continue;
            quint64* m = const_cast<quint64*>(maskOf(c));
            m[i / 64] |= quint64(1) << (i % 64);
        }
    }

    bool matchesAt(const char32_t* t) const
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] != kOne && items[i] != t[i])
                return false;
        return true;
    }
};

struct Pattern {
    std::vector<Segment> segments;
    bool anchoredStart = true;
    bool anchoredEnd = true;
    // "%text%" with an ASCII text (quick find): ASCII subjects are searched as they are, without
    // decoding. Any other subject goes the general way, since some non-ASCII letters fold to
    // ASCII ones.
    bool asciiContains = false;
};

Pattern compile(QByteArrayView pattern, char32_t escape)
{
    Pattern out;
    std::vector<std::vector<char32_t>> parts(1);
    bool sawAny = false;
    auto p = reinterpret_cast<const unsigned char*>(pattern.data());
    const auto end = p + pattern.size();
    bool first = true;
    while (p < end) {
        const char32_t cp = decodeUtf8(p, end);
        if (escape && cp == escape && p < end) {
            parts.back().push_back(fold(decodeUtf8(p, end)));
        } else if (cp == '%') {
            if (first)
                out.anchoredStart = false;
            sawAny = true;
            if (!parts.back().empty())
                parts.emplace_back();
        } else if (cp == '_') {
            parts.back().push_back(kOne);
        } else {
            parts.back().push_back(fold(cp));
        }
        first = false;
    }
    if (sawAny && parts.back().empty())
        out.anchoredEnd = false;
    for (auto& part : parts) {
        if (part.empty())
            continue;
        Segment seg;
        seg.items = std::move(part);
        seg.build();
        out.segments.push_back(std::move(seg));
    }
    out.asciiContains = !out.anchoredStart && !out.anchoredEnd && out.segments.size() == 1
        && std::all_of(out.segments[0].items.begin(), out.segments[0].items.end(),
                       [](char32_t c) { return c < 0x80 || c == kOne; });
    return out;
}

// The leftmost place at or after from where the segment fits, or -1. next(i) gives the folded
// character at i.
template <typename Next>
ptrdiff_t findSegment(const Segment& seg, size_t n, size_t from, Next next)
{
    const size_t m = seg.size();
    if (m == 0)
        return ptrdiff_t(from);
    const int words = seg.words;
    const quint64 top = quint64(1) << ((m - 1) % 64);
    const size_t topWord = (m - 1) / 64;
    if (words == 1) {
        quint64 d = 0;
        for (size_t i = from; i < n; ++i) {
            d = ((d << 1) | 1) & seg.maskOf(next(i))[0];
            if (d & top)
                return ptrdiff_t(i + 1 - m);
        }
        return -1;
    }
    quint64 state[16] = {};
    std::vector<quint64> big;
    quint64* d = state;
    if (words > 16) {
        big.assign(size_t(words), 0);
        d = big.data();
    }
    for (size_t i = from; i < n; ++i) {
        const quint64* mask = seg.maskOf(next(i));
        for (int w = words - 1; w > 0; --w)
            d[w] = ((d[w] << 1) | (d[w - 1] >> 63)) & mask[w];
        d[0] = ((d[0] << 1) | 1) & mask[0];
        if (d[topWord] & top)
            return ptrdiff_t(i + 1 - m);
    }
    return -1;
}

// The text decoded into folded characters, in a buffer kept for the next call on this thread.
const std::vector<char32_t>& foldedText(QByteArrayView text)
{
    thread_local std::vector<char32_t> buffer;
    buffer.clear();
    auto t = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = t + text.size();
    while (t < end)
        buffer.push_back(nextFolded(t, end));
    return buffer;
}

bool matchGeneral(const Pattern& pat, QByteArrayView text)
{
    const std::vector<char32_t>& folded = foldedText(text);
    const char32_t* t = folded.data();
    const size_t n = folded.size();
    const auto& segs = pat.segments;
    if (segs.empty())
        return !(pat.anchoredStart && pat.anchoredEnd) || n == 0; // "%" takes anything, "" nothing
    size_t pos = 0;
    size_t k = 0;
    if (pat.anchoredStart) {
        const Segment& s = segs[0];
        if (s.size() > n || !s.matchesAt(t))
            return false;
        pos = s.size();
        k = 1;
        if (segs.size() == 1 && pat.anchoredEnd)
            return pos == n;
    }
    const size_t free = pat.anchoredEnd ? segs.size() - 1 : segs.size();
    auto at = [t](size_t i) { return t[i]; };
    for (; k < free; ++k) {
        const ptrdiff_t i = findSegment(segs[k], n, pos, at);
        if (i < 0)
            return false;
        pos = size_t(i) + segs[k].size();
    }
    if (pat.anchoredEnd) {
        const Segment& s = segs.back();
        return n >= pos + s.size() && s.matchesAt(t + (n - s.size()));
    }
    return true;
}

enum class Fast { Match, NoMatch, Unsure };

Fast containsAscii(const Pattern& pat, QByteArrayView text)
{
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = size_t(text.size());
    bool nonAscii = false;
    auto at = [t, &nonAscii](size_t i) -> char32_t {
        const unsigned char c = t[i];
        if (c >= 0x80)
            nonAscii = true;
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    };
    const ptrdiff_t found = findSegment(pat.segments[0], n, 0, at);
    if (nonAscii)
        return Fast::Unsure; // met before the match ended, or on the way to no match
    if (found >= 0)
        return Fast::Match;
    return Fast::NoMatch;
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
        && sqlite3_create_function(db, "anylike", -1, flags, nullptr, anyLikeSql, nullptr, nullptr) == SQLITE_OK
        && registerLikeIndex(db);
}

bool likeMatch(QByteArrayView patternUtf8, QByteArrayView textUtf8, char32_t escape)
{
    return matchCompiled(compile(patternUtf8, escape), textUtf8);
}

struct LikePattern::Compiled {
    Pattern pattern;
};

LikePattern::LikePattern(QByteArrayView patternUtf8, char32_t escape)
    : m_compiled(std::make_unique<Compiled>(Compiled{compile(patternUtf8, escape)}))
{
}
LikePattern::~LikePattern() = default;
LikePattern::LikePattern(LikePattern&&) noexcept = default;
LikePattern& LikePattern::operator=(LikePattern&&) noexcept = default;

bool LikePattern::matches(QByteArrayView textUtf8) const { return matchCompiled(m_compiled->pattern, textUtf8); }

void appendFoldedForLike(QByteArray& out, QByteArrayView textUtf8)
{
    auto p = reinterpret_cast<const unsigned char*>(textUtf8.data());
    const auto end = p + textUtf8.size();
    while (p < end) {
        const char32_t c = nextFolded(p, end);
        // Every value the decoder gives (up to 21 bits) in its shortest form, so that equal
        // characters are equal bytes and a search for bytes finds whole characters.
        if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | ((c >> 18) & 0x07)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }
}

QByteArray foldForLike(QByteArrayView textUtf8)
{
    QByteArray out;
    out.reserve(textUtf8.size());
    appendFoldedForLike(out, textUtf8);
    return out;
}

} // namespace vlm
