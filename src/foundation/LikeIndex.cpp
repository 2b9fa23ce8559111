/*
 * Answers LIKE searches over several columns of a table from a folded copy kept in memory, offered
 * to SQL as a read-only table-valued source. A query passes through xBestIndex to xFilter, which
 * finds or makes the copy for the source text, syncs it, searches it and leaves the row ids in the
 * cursor for the other callbacks to walk. One Connection object is shared by the module callbacks
 * and the SQLite hooks and owns the copies. The hooks only note what changed; the table is read at
 * the next search, so sync() has to run before search().
 */
#include "foundation/LikeIndex.h"

#include "foundation/LikeFunction.h"

#include <QByteArray>
#include <QList>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vlm {

namespace {

constexpr char kFieldEnd = char(0xFF); // never part of folded text

#if defined(__x86_64__) && defined(__GNUC__)
// The same search 32 places at a time, where the processor has AVX2 (the scan of the whole
// copy is the larger half of a search for a rare word).
__attribute__((target("avx2"))) const char* findBytesWide(const char* p, const char* end, const char* needle,
                                                          size_t m)
{
    // Needs m >= 2, since m - 2 below would wrap round for a single byte; findBytes() handles that
    // length itself.
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[m - 1]);
    // The second load ends at p + m - 1 + 32, so that many bytes must be left: with m = 4, 35
    // bytes. Anything shorter goes to memmem below, which keeps the loads inside the block.
    while (end - p >= ptrdiff_t(m - 1 + 32)) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + m - 1));
        // Bit i is set when the needle's first byte stands at p + i and its last at p + i + m - 1.
        unsigned mask
            = unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        // The lowest bit is taken first, so the earliest place wins; search() relies on this to
        // pass over no row.
        while (mask) {
            const int i = __builtin_ctz(mask);
            if (std::memcmp(p + i + 1, needle + 1, m - 2) == 0)
                return p + i;
            // Clears the lowest set bit, the place just refused: 10100 becomes 10000.
            mask &= mask - 1;
        }
        p += 32;
    }
    return static_cast<const char*>(memmem(p, size_t(end - p), needle, m));
}

bool hasAvx2()
{
    // g_wide is set during static initialization, which may come before the runtime has filled in
    // the processor data, so it is asked for here.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
bool g_wide = hasAvx2();
#endif

// The first place at or after p where the needle (m bytes, m > 0) starts, or nullptr. Sixteen
// places are tried at once by their first and last byte, and only where both fit are the bytes
// between compared: two to four times faster than memmem on names and addresses.
const char* findBytes(const char* p, const char* end, const char* needle, size_t m)
{
    // The code below compares m - 2 middle bytes, so a needle of one byte must not reach it.
    if (m == 1)
        return static_cast<const char*>(std::memchr(p, needle[0], size_t(end - p)));
#if defined(__x86_64__) && defined(__GNUC__)
    if (g_wide)
        return findBytesWide(p, end, needle, m);
#endif
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[m - 1]);
    // The same bound as in the wide search with 16 places: for m = 4 at least 19 bytes must
    // remain.
    while (end - p >= ptrdiff_t(m - 1 + 16)) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const int i = __builtin_ctz(mask);
            if (std::memcmp(p + i + 1, needle + 1, m - 2) == 0)
                return p + i;
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    // Takes the tail too short for a full step, or the whole range in a build without SSE2.
    return static_cast<const char*>(memmem(p, size_t(end - p), needle, m));
}

// The folded columns of one table. Each row is a run of fields, each ended by kFieldEnd; a NULL
// column is left out (it matches nothing), an empty one is an empty field.
class TableCopy {
public:
    TableCopy(std::string table, std::vector<std::string> columns)
        : m_table(std::move(table))
        , m_columns(std::move(columns))
    {
    }

    const std::string& table() const { return m_table; }

    // Brings the copy up to date; throws nothing, returns false with the engine's error.
    bool sync(sqlite3* db, qint64 hooksSeen, bool& stale)
    {
        // Read before the table is: if another connection commits in between, the older number is
        // stored and the next sync reads the table once more instead of missing the change.
        const qint64 version = dataVersion(db);
        const qint64 changes = sqlite3_total_changes(db);
        // Changes this connection made that the hook did not report (a DELETE without a
        // condition empties the table at once, for one) leave the count ahead of the hooks.
        const bool unseen = changes - m_changesAtSync > hooksSeen - m_hooksAtSync;
        // Example for unseen: at the last sync 10 changes and 4 hook calls. One reported update
        // gives 11 and 5, and 1 > 1 is false. A delete of 3 rows the hook did not report gives 13
        // and 4, and 3 > 0 forces a rebuild, as no row ids are known.
        if (!m_built || stale || version != m_dataVersion || unseen) {
            if (!rebuild(db))
                return false;
            stale = false;
        } else if (!m_dirty.empty()) {
            if (!reread(db))
                return false;
        }
        m_dirty.clear();
        m_dataVersion = version;
        m_changesAtSync = sqlite3_total_changes(db);
        m_hooksAtSync = hooksSeen;
        return true;
    }

    // Runs inside SQLite's update hook, where the connection must not be used for other
    // statements, so only the id is kept. A row changed many times is read again once.
    void markDirty(qint64 rowid) { m_dirty.insert(rowid); }

    std::vector<qint64> search(QByteArrayView pattern) const
    {
        std::vector<qint64> hits;
        const LikePattern like(pattern);
        // Any field that matches must contain this run, so rows without it are never looked at.
        // For '%ab_cde%' it is 'cde'.
        const QByteArray needle = longestLiteral(pattern);
        const char* base = m_block.constData();
        const auto fieldMatches = [&](const char* from, const char* to) {
            return like.matches(QByteArrayView(from, to - from));
        };
        if (needle.isEmpty()) {
            // Only wildcards: every field is matched in full.
            for (const Entry& e : m_entries) {
                if (!e.live)
                    continue;
                const char* p = base + e.offset;
                const char* end = p + e.length;
                // A row whose columns are all NULL has length 0 and never enters this loop, so not
                // even '%' finds it.
                while (p < end) {
                    const char* fieldEnd = static_cast<const char*>(std::memchr(p, kFieldEnd, size_t(end - p)));
                    if (fieldMatches(p, fieldEnd)) {
                        hits.push_back(e.rowid);
                        // One matching field is enough; going on could list the row twice.
                        break;
                    }
                    p = fieldEnd + 1;
                }
            }
            return hits;
        }
        // "%text%" without wildcards inside: a hit is a match, nothing to check.
        const bool hitIsMatch = pattern.size() == needle.size() + 2 && pattern.startsWith('%') && pattern.endsWith('%')
            && foldForLike(pattern.sliced(1, pattern.size() - 2)) == needle;
        const char* p = base;
        const char* const blockEnd = base + m_block.size();
        while (p < blockEnd) {
            const char* hit = findBytes(p, blockEnd, needle.constData(), size_t(needle.size()));
            if (!hit)
                break;
            // The needle holds no kFieldEnd, so a hit lies within one field and thus within one
            // row.
            const Entry& e = entryAt(quint32(hit - base));
            const char* rowEnd = base + e.offset + e.length;
            // Dead copies stay in the block until compact(), so their text still gives hits that
            // have to be passed over.
            if (!e.live) {
                p = rowEnd;
                continue;
            }
            const char* fieldEnd = static_cast<const char*>(std::memchr(hit, kFieldEnd, size_t(rowEnd - hit)));
            if (hitIsMatch) {
                hits.push_back(e.rowid);
                // Skips the rest of the row, so that a row with several hits is listed once.
                p = rowEnd;
                continue;
            }
            // The full match needs the field from its start, so walk back to the end mark of the
            // field before or to the start of the row.
            const char* fieldStart = hit;
            while (fieldStart > base + e.offset && fieldStart[-1] != kFieldEnd)
                --fieldStart;
            if (fieldMatches(fieldStart, fieldEnd)) {
                hits.push_back(e.rowid);
                p = rowEnd;
            } else {
                // The whole field has just been refused, so further hits in it cannot change the
                // answer; the row's later fields still can.
                p = fieldEnd + 1;
            }
        }
        // The ids come in block order, which is no longer rowid order once rows have been read
        // again; a query that needs an order must ask for it.
        return hits;
    }

private:
    // 16 bytes a row: 1.6 MB at 100,000 cards beside the text itself.
    struct Entry {
        qint64 rowid;
        quint32 offset;
        quint32 length : 31;
        quint32 live : 1;
    };
    static_assert(sizeof(Entry) == 16);

    static qint64 dataVersion(sqlite3* db)
    {
        sqlite3_stmt* st = nullptr;
        qint64 v = -1;
        // data_version changes when another connection commits, not for this connection's own
        // commits; those are followed through the hooks and the change count.
        if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }

    // The longest run of plain characters in the pattern, folded: every matching field holds it.
    static QByteArray longestLiteral(QByteArrayView pattern)
    {
        // Trace for '%ab_cde%': the '%' at 0 ends an empty run, the '_' at 3 ends 'ab', the '%' at
        // 7 ends 'cde', which is longer and replaces it. Of equal runs the first stays.
        QByteArrayView best;
        qsizetype start = 0;
        // Runs one step past the last character so that a run reaching the end of the pattern is
        // counted too.
        for (qsizetype i = 0; i <= pattern.size(); ++i) {
            if (i == pattern.size() || pattern[i] == '%' || pattern[i] == '_') {
                if (i - start > best.size())
                    best = pattern.sliced(start, i - start);
                start = i + 1;
            }
        }
        return foldForLike(best);
    }

    const Entry& entryAt(quint32 offset) const
    {
        // Entries lie in the block in their order: the last one starting at or before offset.
        auto it = std::upper_bound(m_entries.begin(), m_entries.end(), offset,
                                   [](quint32 o, const Entry& e) { return o < e.offset; });
        // Rows of length 0 share their offset with the next row. With offsets 0, 10, 10, 25 and a
        // hit at 12, upper_bound gives the entry at 25 and the one before it is the second 10, the
        // row that has the text. The first entry is at 0, so there is always one before.
        return *(it - 1);
    }

    std::string selectSql(bool oneRow) const
    {
        // The rowid is result column 0, which puts the text columns at 1 and up, as appendRow()
        // counts them.
        std::string sql = "select rowid";
        for (const std::string& c : m_columns)
            sql += ", \"" + c + "\"";
        sql += " from \"" + m_table + "\"";
        // The order by is what lets find() use a binary search on the entries after a rebuild.
        sql += oneRow ? " where rowid = ?1" : " order by rowid";
        return sql;
    }

    void appendRow(sqlite3_stmt* st)
    {
        // The offset is the block's size before the row's text is added; the length is known only
        // afterwards. A row with 'ann', NULL and an empty text, already folded, takes 5 bytes:
        // three letters and two end marks.
        Entry e{sqlite3_column_int64(st, 0), quint32(m_block.size()), 0, 1};
        for (int c = 1; c <= int(m_columns.size()); ++c) {
            // The text is asked for before its byte count, so that the count is that of the UTF-8
            // form.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            if (!text)
                continue;
            appendFoldedForLike(m_block, QByteArrayView(text, sqlite3_column_bytes(st, c)));
            m_block.append(kFieldEnd);
        }
        e.length = quint32(m_block.size()) - e.offset;
        m_entries.push_back(e);
    }

    bool rebuild(sqlite3* db)
    {
        // The old copy is let go before the table is read, so that two copies of the text need not
        // be in memory together.
        m_block.clear();
        m_block.squeeze();
        m_entries.clear();
        m_entries.shrink_to_fit();
        m_position.clear();
        m_dead = 0;
        m_sorted = 0;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, selectSql(false).c_str(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            appendRow(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            return false;
        // Gives back the spare room left by growing row by row.
        m_block.squeeze();
        m_entries.shrink_to_fit();
        m_sorted = m_entries.size();
        m_built = true;
        return true;
    }

    // The rows changed since the last search: the old copy is marked dead and the row, when it
    // still exists, is added at the end.
    bool reread(sqlite3* db)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, selectSql(true).c_str(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        for (qint64 rowid : m_dirty) {
            // The entry is changed before appendRow(), which may move m_entries and leave this
            // pointer dangling.
            if (Entry* old = find(rowid)) {
                old->live = 0;
                m_dead += old->length;
                m_position.erase(rowid);
            }
            sqlite3_bind_int64(st, 1, rowid);
            const int rc = sqlite3_step(st);
            // A deleted row gives SQLITE_DONE instead: its old entry is dead and no new one is
            // added.
            if (rc == SQLITE_ROW) {
                appendRow(st);
                // The new entry lies behind the sorted part, where the binary search does not
                // look, so its place is noted here.
                m_position[rowid] = m_entries.size() - 1;
            } else if (rc != SQLITE_DONE) {
                sqlite3_finalize(st);
                return false;
            }
            // A statement has to be reset before the next rowid can be bound to it.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // Limits the dead text searched for nothing and the size of the map. In a block of
        // 1,000,000 bytes, 250,001 dead ones start a compaction.
        if (m_dead > size_t(m_block.size()) / 4 || m_position.size() > 4096)
            compact();
        return true;
    }

    Entry* find(qint64 rowid)
    {
        const auto moved = m_position.find(rowid);
        if (moved != m_position.end())
            return &m_entries[moved->second];
        // Rows not changed since the copy was made lie in rowid order at its start.
        const auto end = m_entries.begin() + ptrdiff_t(m_sorted);
        auto it = std::lower_bound(m_entries.begin(), end, rowid, [](const Entry& e, qint64 r) { return e.rowid < r; });
        // A row read again or deleted leaves its dead entry in the sorted part, so finding the
        // rowid there is not enough.
        return it != end && it->rowid == rowid && it->live ? &*it : nullptr;
    }

    // Drops the dead copies and puts the rows back in rowid order.
    void compact()
    {
        std::vector<Entry> live;
        live.reserve(m_entries.size());
        for (const Entry& e : m_entries)
            if (e.live)
                live.push_back(e);
        // No rowid has more than one live entry, because reread() kills the old one before it adds
        // another.
        std::sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) { return a.rowid < b.rowid; });
        QByteArray block;
        block.reserve(m_block.size() - qsizetype(m_dead));
        for (Entry& e : live) {
            const quint32 offset = quint32(block.size());
            // Copies from the old block by the old offset; only then may the offset be
            // overwritten, and the old block has to live until the loop ends.
            block.append(m_block.constData() + e.offset, e.length);
            e.offset = offset;
        }
        m_block = std::move(block);
        m_entries = std::move(live);
        // Every row is in the sorted part again, so none needs a noted place.
        m_position.clear();
        m_dead = 0;
        m_sorted = m_entries.size();
    }

    std::string m_table;
    std::vector<std::string> m_columns;
    QByteArray m_block;
    std::vector<Entry> m_entries;
    size_t m_sorted = 0; // how many entries at the start are in rowid order
    // The value is an index into m_entries, not a pointer, so it stays right when the vector
    // grows.
    std::unordered_map<qint64, size_t> m_position; // rows read again since, by rowid
    // Bytes of m_block that belong to dead entries.
    size_t m_dead = 0;
    std::unordered_set<qint64> m_dirty;
    bool m_built = false;
    qint64 m_dataVersion = -1;
    // Taken together with m_hooksAtSync: sync() compares how far each has moved since, not the
    // totals.
    qint64 m_changesAtSync = 0;
    qint64 m_hooksAtSync = 0;
};

// What likeindex keeps for one connection.
struct Connection {
    sqlite3* db = nullptr;
    std::map<std::string, std::unique_ptr<TableCopy>> copies; // by source text
    qint64 hooks = 0;
    bool stale = false; // a transaction was rolled back: what was read inside it may be gone

    static void updated(void* self, int, const char*, const char* table, sqlite3_int64 rowid)
    {
        auto* c = static_cast<Connection*>(self);
        // Counted for every table, copied or not, because sqlite3_total_changes() counts them all
        // as well.
        ++c->hooks;
        // Several copies may read the same table with different columns, so the search does not
        // stop at the first. SQLite compares table names without regard to case, and so does this.
        for (auto& [source, copy] : c->copies)
            if (sqlite3_stricmp(copy->table().c_str(), table) == 0)
                copy->markDirty(rowid);
    }
    static void rolledBack(void* self) { static_cast<Connection*>(self)->stale = true; }

    TableCopy* copyFor(const std::string& source)
    {
        // The key is the exact text: 'T:a,b' and 'T:b,a' get a copy each.
        auto it = copies.find(source);
        if (it != copies.end())
            return it->second.get();
        // "Table:col1,col2,..."; names are the program's own, never typed text.
        const size_t colon = source.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 >= source.size())
            return nullptr;
        std::vector<std::string> columns;
        size_t from = colon + 1;
        // Trace for 'Card:name,mail': from 5 the comma is at 9, giving 'name'; from 10 there is
        // none, so the size 14 stands in and gives 'mail'; 15 ends the loop. The <= also catches a
        // trailing comma: 'Card:name,' comes back with from = 10 = size and is refused as an empty
        // name.
        while (from <= source.size()) {
            const size_t comma = std::min(source.find(',', from), source.size());
            if (comma == from)
                return nullptr;
            columns.push_back(source.substr(from, comma - from));
            from = comma + 1;
        }
        // selectSql() puts the names between double quotes, and one inside a name would end it
        // early.
        for (const std::string& name : columns)
            if (name.find('"') != std::string::npos)
                return nullptr;
        if (source.find('"') != std::string::npos)
            return nullptr;
        auto copy = std::make_unique<TableCopy>(source.substr(0, colon), std::move(columns));
        // The map holds the copy by pointer, so this address stays good when other sources are
        // added.
        TableCopy* raw = copy.get();
        copies.emplace(source, std::move(copy));
        return raw;
    }
};

void deleteConnection(void* p)
{
    auto* c = static_cast<Connection*>(p);
    // The hooks carry c as their argument, so they are taken off before it is deleted.
    sqlite3_update_hook(c->db, nullptr, nullptr);
    sqlite3_rollback_hook(c->db, nullptr, nullptr);
    delete c;
}

struct IndexTable {
    // Must stay the first member: SQLite sees only the base, and the callbacks cast its address
    // back to the whole struct. The same holds for IndexCursor.
    sqlite3_vtab base;
    // Not owned: all tables of one database connection share it, and deleteConnection() frees it.
    Connection* connection;
};

struct IndexCursor {
    sqlite3_vtab_cursor base;
    std::vector<qint64> rows;
    size_t at = 0;
};

// The numbers follow the column order in the declaration in xConnect().
enum Column { ColId = 0, ColPattern = 1, ColSource = 2 };

int xConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**)
{
    // HIDDEN keeps pattern and source out of 'select *' and lets them also be given as arguments,
    // likeindex(pattern, source).
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(id INTEGER, pattern HIDDEN, source HIDDEN)");
    if (rc != SQLITE_OK)
        return rc;
    auto* t = new IndexTable{};
    t->connection = static_cast<Connection*>(aux);
    *out = &t->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* t)
{
    delete reinterpret_cast<IndexTable*>(t);
    return SQLITE_OK;
}

int xBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    int pattern = -1, source = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (c.iColumn == ColPattern)
            pattern = i;
        else if (c.iColumn == ColSource)
            source = i;
    }
    // idxNum stays 0 here, which xFilter() answers with an error if the plan is run all the same.
    if (pattern < 0 || source < 0) {
        info->estimatedCost = 1e99; // unusable without both
        return SQLITE_OK;
    }
    // argvIndex counts from 1, so the pattern arrives in xFilter() as argv[0] and the source as
    // argv[1].
    info->aConstraintUsage[pattern].argvIndex = 1;
    // Asks SQLite not to test the condition again: xColumn() gives NULL for both hidden columns,
    // and such a test would refuse every row.
    info->aConstraintUsage[pattern].omit = 1;
    info->aConstraintUsage[source].argvIndex = 2;
    info->aConstraintUsage[source].omit = 1;
    info->idxNum = 1;
    info->estimatedCost = 100;
    info->estimatedRows = 100;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    *out = &(new IndexCursor{})->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* c)
{
    delete reinterpret_cast<IndexCursor*>(c);
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* cur, int idxNum, const char*, int argc, sqlite3_value** argv)
{
    auto* c = reinterpret_cast<IndexCursor*>(cur);
    auto* table = reinterpret_cast<IndexTable*>(cur->pVtab);
    // SQLite may filter one cursor many times, for instance once for each outer row of a join, so
    // the last result is dropped first.
    c->rows.clear();
    c->at = 0;
    const auto fail = [table](const char* text) {
        // SQLite frees this message itself, so it has to come from sqlite3_mprintf(), and an
        // earlier one is freed before it is replaced.
        sqlite3_free(table->base.zErrMsg);
        table->base.zErrMsg = sqlite3_mprintf("%s", text);
        return SQLITE_ERROR;
    };
    if (idxNum != 1 || argc != 2)
        return fail("likeindex needs a pattern and a source");
    // The source is checked before the pattern, so a bad source is an error even when the pattern
    // is NULL.
    const auto* sourceText = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!sourceText)
        return fail("likeindex needs a source");
    Connection* conn = table->connection;
    TableCopy* copy = conn->copyFor(std::string(sourceText, size_t(sqlite3_value_bytes(argv[1]))));
    if (!copy)
        return fail("likeindex: the source is 'Table:column,column,...'");
    const auto* patternText = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!patternText)
        return SQLITE_OK; // LIKE NULL matches nothing
    if (!copy->sync(conn->db, conn->hooks, conn->stale)) {
        sqlite3_free(table->base.zErrMsg);
        table->base.zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(conn->db));
        return SQLITE_ERROR;
    }
    // The ids are held by the cursor, so a copy that is rebuilt or compacted while the rows are
    // being read does not disturb it.
    c->rows = copy->search(QByteArrayView(patternText, sqlite3_value_bytes(argv[0])));
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* cur)
{
    ++reinterpret_cast<IndexCursor*>(cur)->at;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* cur)
{
    auto* c = reinterpret_cast<IndexCursor*>(cur);
    // SQLite asks this after xFilter() and each xNext(), and reads a row only when it is false;
    // xColumn() and xRowid() index without a check because of that.
    return c->at >= c->rows.size();
}

int xColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int col)
{
    auto* c = reinterpret_cast<IndexCursor*>(cur);
    if (col == ColId)
        sqlite3_result_int64(ctx, c->rows[c->at]);
    else
        sqlite3_result_null(ctx);
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid)
{
    auto* c = reinterpret_cast<IndexCursor*>(cur);
    *rowid = c->rows[c->at];
    return SQLITE_OK;
}

const sqlite3_module kModule = {
    1,           // iVersion
    nullptr,     // xCreate: eponymous only
    xConnect,    xBestIndex, xDisconnect,
    nullptr,     // xDestroy
    xOpen,       xClose,     xFilter,     xNext, xEof, xColumn, xRowid,
    nullptr,     // xUpdate: read-only
    nullptr,     nullptr,    nullptr,     nullptr, nullptr, nullptr,
    nullptr,     nullptr,    nullptr,
};

} // namespace

bool useWideSearch(bool wide)
{
#if defined(__x86_64__) && defined(__GNUC__)
    // Asking for wide steps on a processor without AVX2 must leave them off, as the instructions
    // would end the program. The setting holds for all connections of the process.
    g_wide = wide && hasAvx2();
    return g_wide;
#else
    Q_UNUSED(wide);
    return false;
#endif
}

bool registerLikeIndex(sqlite3* db)
{
    // From the call below on, SQLite owns this object and frees it through deleteConnection().
    auto* conn = new Connection;
    conn->db = db;
    if (sqlite3_create_module_v2(db, "likeindex", &kModule, conn, deleteConnection) != SQLITE_OK)
        return false; // the engine has called deleteConnection already
    // A connection has one update hook and one rollback hook. Setting another on it later replaces
    // these, and changed rows are then no longer marked.
    sqlite3_update_hook(db, &Connection::updated, conn);
    sqlite3_rollback_hook(db, &Connection::rolledBack, conn);
    return true;
}

} // namespace vlm
