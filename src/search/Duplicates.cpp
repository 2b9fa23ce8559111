#include "search/Duplicates.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// How the fast check finds the same cards as the SQL condition.
//
// The condition lists card A when some other card B holds A's value (instr(B.x, A.x) > 0) in
// all chosen fields (AND) or in one of them (OR), or when A holds B's values the same way. Put
// as pairs: B "holds" A when the relation holds for the chosen fields; a card is listed exactly
// when it is one side of such a pair. Nulls never take part (instr of a null is null), and
// neither do empty or blank texts (only blanks, tabs and line breaks): instr finds the empty
// text inside every text, which would make a card without a value a double of every card
// with one, so the condition asks for a value that is not blank and the fast check reads
// such values as null.
//
// Per field, the distinct non-null values are put into one Aho-Corasick automaton. Because
// every text searched is itself one of the patterns, reading it walks down its own trie path;
// the values found inside it are the patterns at the nodes of that path (found at its start)
// and those on the dictionary-suffix chains of those nodes (found further in). That gives:
//   - OR: a value takes part when two cards share it, when it has a longer value below its trie
//     node or is a failure target (it lies inside another value), or when a pattern lies on its
//     trie path or suffix chains (it holds another value). Linear in the bytes of the values,
//     however short or common the values are. A field is skipped when every card with a value
//     in it is listed already.
//   - AND: only cards with a value in every chosen field can match, on either side. Among
//     them, the pairs "value inside value" of every field are listed from the automaton. Cards
//     with the same values in all fields form one group (a group of two or more is listed).
//     For each group, the partners that hold it (and then those it holds) are looked for
//     through the one field whose candidate list is shortest, and each candidate is checked
//     on the other fields. The search stops at the first partner, and a group already listed
//     as a partner is not searched again, so the work stays near the size of the data unless
//     short values are held by very many values in every chosen field at once; even then the
//     answer is exact, only slower.
//
// Text is compared as the UTF-8 bytes the database holds, as instr does. instr steps through
// the haystack one character at a time, so it tries a match only where a character begins. For
// valid UTF-8 a byte-wise match can begin nowhere else: the needle begins with an ASCII or a
// lead byte, which is never a continuation byte (10xxxxxx), and it ends with a whole character,
// so every byte occurrence covers whole characters. (The same holds for UTF-16 code units,
// where a pair's two halves come from separate ranges.) Text that is not valid UTF-8 (the
// program never writes any, but the file may hold some) differs in one way only: a needle that
// begins with a continuation byte is found by instr only at the very start of the haystack.
// Such values are left off the suffix chains, so they count only where they are a prefix.
// Values are taken as text: the compared columns have text affinity and the program binds only
// strings to them.

namespace vlm {

namespace {

struct FieldInfo {
    DuplicateField field;
    const char* entry;
    const char* column;
};

// In the order of DuplicateField and of the window's field list.
constexpr std::array<FieldInfo, 9> kFieldInfo{{
    {DuplicateField::Name, "Name", "Tname"},
    {DuplicateField::CompanyName, "Company Name", "Tcname"},
    {DuplicateField::CompanyAddress, "Company Address", "TCAddr"},
    {DuplicateField::Tel, "Tel", "TTel"},
    {DuplicateField::Fax, "Fax", "TFax"},
    {DuplicateField::Email, "Email", "TEmail"},
    {DuplicateField::Msn, "MSN", "Msn"},
    {DuplicateField::Icq, "ICQ", "ICQ"},
    {DuplicateField::Aim, "AIM", "AIM"},
}};

const char* const kConditionTemplate = "Exists(Select 1 From BusinessCard Where @CONDITION_A@ And IDs<>A.IDs)  Or  "
                                       "Exists(Select 1 From BusinessCard Where @CONDITION_B@ And IDs<>A.IDs)";

const FieldInfo& infoFor(DuplicateField field)
{
    return kFieldInfo[size_t(field)];
}

// The characters that make a value blank; the fast check reads the same set (isBlank).
const char* const kBlankChars = "char(32,9,10,13)";

// The other card's value holds A's, which is not blank.
QString otherHoldsTest(const QString& column)
{
    return QStringLiteral("(instr(%1,A.%1)>0 and trim(A.%1,%2)<>'')").arg(column, QLatin1String(kBlankChars));
}

// A's value holds the other card's, which is not blank.
QString ownHoldsTest(const QString& column)
{
    return QStringLiteral("(instr(A.%1,%1)>0 and trim(%1,%2)<>'')").arg(column, QLatin1String(kBlankChars));
}

// Empty, or nothing but blanks, tabs and line breaks.
bool isBlank(const char* text, int size)
{
    for (int i = 0; i < size; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

DuplicateFields withoutRepeats(const DuplicateFields& fields)
{
    DuplicateFields out;
    for (DuplicateField f : fields)
        if (!out.contains(f))
            out.append(f);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Progress and cancelling

struct CheckCancelled { };

// Work is counted in stages of one unit per card: reading the cards; for each field collecting
// its values, building its automaton and using it; with AND, matching the groups of cards.
class ProgressReporter {
public:
    ProgressReporter(const DuplicateProgress& callback, qint64 cardCount, int stages)
        : m_callback(callback)
        , m_stageSize(std::max<qint64>(cardCount, 1))
        , m_total(m_stageSize * stages)
        , m_step(std::max<qint64>(m_total / 200, 1))
    {
    }

    // Work inside the current stage; never runs past its end.
    void advance(qint64 units = 1)
    {
        m_done = std::min(m_done + units, (m_stage + 1) * m_stageSize);
        if (m_done - m_reported >= m_step)
            report();
    }
    void completeStage()
    {
        ++m_stage;
        m_done = std::min(m_stage * m_stageSize, m_total);
        if (m_done - m_reported >= m_step)
            report();
    }
    void finish()
    {
        m_done = m_total;
        report();
    }
    void report()
    {
        m_reported = m_done;
        // The callback takes int; scale down the (rare) totals that do not fit.
        const qint64 scale = m_total / std::numeric_limits<int>::max() + 1;
        if (m_callback && !m_callback(int(m_done / scale), int(m_total / scale)))
            throw CheckCancelled{};
    }

private:
    const DuplicateProgress& m_callback;
    qint64 m_stageSize;
    qint64 m_total;
    qint64 m_step;
    qint64 m_stage = 0;
    qint64 m_done = 0;
    qint64 m_reported = 0;
};

// ---------------------------------------------------------------------------------------------
// The compared columns as loaded

using Bytes = std::string_view;

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// instr(haystack, needle) > 0 for two texts: a match counts at the start and where a UTF-8
// character begins; an empty needle is found in every text.
bool instrFinds(Bytes haystack, Bytes needle)
{
    for (size_t from = 0;; ++from) {
        from = haystack.find(needle, from);
        if (from == Bytes::npos)
            return false;
        if (from == 0 || !isContinuationByte(haystack[from]))
            return true;
    }
}

class LoadedColumn {
public:
    void appendNull()
    {
        m_begin.push_back(0);
        m_length.push_back(-1);
    }
    void append(const char* data, int size)
    {
        m_begin.push_back(m_text.size());
        m_length.push_back(size);
        m_text.append(data, size_t(size));
    }
    bool isNull(int card) const { return m_length[size_t(card)] < 0; }
    Bytes value(int card) const { return {m_text.data() + m_begin[size_t(card)], size_t(m_length[size_t(card)])}; }

private:
    std::string m_text;
    std::vector<size_t> m_begin;
    std::vector<int> m_length; // -1 for null
};

struct CardTable {
    std::vector<qint64> ids;
    std::vector<LoadedColumn> columns; // one per chosen field
    int size() const { return int(ids.size()); }
};

CardTable loadCards(Database& db, const DuplicateFields& fields, ProgressReporter& progress)
{
    QString sql = QStringLiteral("select Ids");
    for (DuplicateField f : fields)
        sql += QStringLiteral(", ") + QLatin1String(infoFor(f).column);
    sql += QStringLiteral(" from BusinessCard");

    CardTable cards;
    cards.columns.resize(size_t(fields.size()));
    Statement st(db, sql);
    sqlite3_stmt* h = st.handle();
    while (st.step()) {
        cards.ids.push_back(sqlite3_column_int64(h, 0));
        for (int c = 0; c < int(fields.size()); ++c) {
            LoadedColumn& column = cards.columns[size_t(c)];
            if (sqlite3_column_type(h, c + 1) == SQLITE_NULL) {
                column.appendNull();
                continue;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(h, c + 1));
            const int size = sqlite3_column_bytes(h, c + 1);
            if (!text || isBlank(text, size))
                column.appendNull(); // a blank value is no value: it is never a double
            else
                column.append(text, size);
        }
        progress.advance();
    }
    progress.completeStage();
    return cards;
}

// ---------------------------------------------------------------------------------------------
// Distinct values of one column

struct DistinctValues {
    std::vector<Bytes> values; // each non-null value once, in byte order
    std::vector<int> cardCount; // cards holding each value
    std::vector<int> ofCard; // the value of each card, -1 for null
    int size() const { return int(values.size()); }
};

// taken: the cards to consider (all when empty); the others count as null.
DistinctValues collectDistinct(const LoadedColumn& column, int cardCount, const std::vector<char>& taken = {})
{
    std::vector<int> cards;
    cards.reserve(size_t(cardCount));
    for (int c = 0; c < cardCount; ++c)
        if (!column.isNull(c) && (taken.empty() || taken[size_t(c)]))
            cards.push_back(c);
    std::sort(cards.begin(), cards.end(), [&](int a, int b) { return column.value(a) < column.value(b); });

    DistinctValues d;
    d.ofCard.assign(size_t(cardCount), -1);
    for (size_t i = 0; i < cards.size(); ++i) {
        const Bytes v = column.value(cards[i]);
        if (i == 0 || v != d.values.back()) {
            d.values.push_back(v);
            d.cardCount.push_back(0);
        }
        ++d.cardCount.back();
        d.ofCard[size_t(cards[i])] = d.size() - 1;
    }
    return d;
}

// ---------------------------------------------------------------------------------------------
// The automaton

class ContainmentAutomaton {
public:
    // sortedValues: distinct, in byte order.
    explicit ContainmentAutomaton(const std::vector<Bytes>& sortedValues)
    {
        m_rootChild.fill(-1);
        buildTrie(sortedValues);
        linkFailures();
    }

    // Some other value holds this one.
    bool isInsideAnother(int value) const
    {
        const int node = m_patternNode[size_t(value)];
        return m_childCount[size_t(node)] > 0 || (isChainOutput(node) && (m_flags[size_t(node)] & FailTarget));
    }

    // This value holds some other value.
    bool holdsAnother(int value) const
    {
        const int node = m_patternNode[size_t(value)];
        return (m_flags[size_t(node)] & OutputAbove) || m_dictLink[size_t(node)] >= 0;
    }

    // Calls visit(v) once for every other value that the value (whose bytes are text) holds.
    // seenFor is scratch space of one int per value, -1 or an earlier value's id.
    template <typename Visit>
    void forEachValueInside(int value, Bytes text, std::vector<int>& seenFor, Visit visit) const
    {
        seenFor[size_t(value)] = value;
        auto report = [&](int pattern) {
            seenFor[size_t(pattern)] = value;
            visit(pattern);
        };
        // A suffix chain depends on its first pattern only, so a chain can stop at a pattern
        // already reported for this value.
        auto reportChain = [&](int node) {
            for (; node >= 0 && seenFor[size_t(m_pattern[size_t(node)])] != value; node = m_dictLink[size_t(node)])
                report(m_pattern[size_t(node)]);
        };
        int node = kRoot;
        for (size_t depth = 0;; ++depth) {
            const int atStart = m_pattern[size_t(node)];
            if (atStart >= 0 && seenFor[size_t(atStart)] != value)
                report(atStart);
            reportChain(m_dictLink[size_t(node)]);
            if (depth == text.size())
                break;
            node = child(node, static_cast<unsigned char>(text[depth]));
        }
    }

private:
    static constexpr int kRoot = 0;
    enum Flag : std::uint8_t { FailTarget = 1, OutputAbove = 2 };

    int addNode(unsigned char label, int parent)
    {
        m_label.push_back(label);
        m_parent.push_back(parent);
        m_childStart.push_back(0);
        m_childCount.push_back(0);
        m_pattern.push_back(-1);
        return int(m_label.size()) - 1;
    }

    void reserveNodes(size_t n)
    {
        m_label.reserve(n);
        m_parent.reserve(n);
        m_childStart.reserve(n);
        m_childCount.reserve(n);
        m_pattern.reserve(n);
    }

    // The trie is built one depth at a time, so nodes are numbered breadth first: a node's
    // failure target and parent come before it, and the children of a node are consecutive
    // and in byte order, because the values arrive sorted and values with a common prefix
    // are neighbours.
    void buildTrie(const std::vector<Bytes>& values)
    {
        // A compact copy in sorted order: each depth reads the values front to back.
        std::string text;
        std::vector<size_t> start;
        start.reserve(values.size());
        for (Bytes v : values) {
            start.push_back(text.size());
            text.append(v);
        }
        auto byteAt
            = [&](int value, size_t depth) { return static_cast<unsigned char>(text[start[size_t(value)] + depth]); };

        reserveNodes(text.size() + 1);
        addNode(0, -1);
        m_patternNode.assign(values.size(), kRoot);
        m_startsMidCharacter.resize(values.size());
        std::vector<int> nodeOf(values.size(), kRoot);
        std::vector<int> longer; // values longer than the current depth, in sorted order
        for (size_t i = 0; i < values.size(); ++i) {
            m_startsMidCharacter[i] = !values[i].empty() && isContinuationByte(values[i].front());
            if (values[i].empty())
                m_pattern[kRoot] = int(i);
            else
                longer.push_back(int(i));
        }
        for (size_t depth = 0; !longer.empty(); ++depth) {
            int lastParent = -1;
            int lastLabel = -1;
            int node = -1;
            size_t kept = 0;
            for (int v : longer) {
                const int parent = nodeOf[size_t(v)];
                const unsigned char label = byteAt(v, depth);
                if (parent != lastParent || label != lastLabel) {
                    node = addChild(parent, label);
                    lastParent = parent;
                    lastLabel = label;
                }
                nodeOf[size_t(v)] = node;
                if (values[size_t(v)].size() == depth + 1) {
                    m_pattern[size_t(node)] = v;
                    m_patternNode[size_t(v)] = node;
                } else {
                    longer[kept++] = v;
                }
            }
            longer.resize(kept);
        }
    }

    int addChild(int parent, unsigned char label)
    {
        const int node = addNode(label, parent);
        if (m_childCount[size_t(parent)]++ == 0)
            m_childStart[size_t(parent)] = node;
        if (parent == kRoot)
            m_rootChild[label] = node;
        return node;
    }

    int child(int node, unsigned char label) const
    {
        if (node == kRoot)
            return m_rootChild[label];
        const auto first = m_label.begin() + m_childStart[size_t(node)];
        const auto last = first + m_childCount[size_t(node)];
        const auto it = std::lower_bound(first, last, label);
        return it != last && *it == label ? int(it - m_label.begin()) : -1;
    }

    // A pattern that may be reported where it does not begin the text.
    bool isChainOutput(int node) const
    {
        const int p = m_pattern[size_t(node)];
        return p >= 0 && !m_startsMidCharacter[size_t(p)];
    }

    int failureOf(int parentFailure, unsigned char label) const
    {
        for (int g = parentFailure;; g = m_fail[size_t(g)]) {
            const int c = child(g, label);
            if (c >= 0)
                return c;
            if (g == kRoot)
                return kRoot;
        }
    }

    // In node order, which is breadth first: parents and failure targets are done first.
    void linkFailures()
    {
        const size_t n = m_label.size();
        m_fail.assign(n, kRoot);
        m_dictLink.assign(n, -1);
        m_flags.assign(n, 0);
        for (size_t v = 1; v < n; ++v) {
            const int u = m_parent[v];
            const int f = u == kRoot ? kRoot : failureOf(m_fail[size_t(u)], m_label[v]);
            m_fail[v] = f;
            m_flags[size_t(f)] |= FailTarget;
            m_dictLink[v] = isChainOutput(f) ? f : m_dictLink[size_t(f)];
            if ((m_flags[size_t(u)] & OutputAbove) || m_pattern[size_t(u)] >= 0 || m_dictLink[size_t(u)] >= 0)
                m_flags[v] |= OutputAbove;
        }
        m_parent = {};
    }

    std::vector<unsigned char> m_label;
    std::vector<int> m_parent; // only while linking
    std::vector<int> m_childStart;
    std::vector<std::uint16_t> m_childCount;
    std::vector<int> m_pattern; // the value ending at the node, or -1
    std::vector<int> m_fail; // longest proper suffix that is a node
    std::vector<int> m_dictLink; // longest proper suffix that is a chain output, or -1
    std::vector<std::uint8_t> m_flags;
    std::vector<int> m_patternNode;
    std::vector<bool> m_startsMidCharacter;
    std::array<int, 256> m_rootChild{};
};

// ---------------------------------------------------------------------------------------------
// OR: a card is listed when one of its values takes part in any pair

bool anyUnlistedValue(const LoadedColumn& column, const std::vector<char>& listed)
{
    for (size_t c = 0; c < listed.size(); ++c)
        if (!listed[c] && !column.isNull(int(c)))
            return true;
    return false;
}

void markCardsWithSharedOrContainedValue(
    const LoadedColumn& column, std::vector<char>& listed, ProgressReporter& progress)
{
    const int cardCount = int(listed.size());
    // Only cards with a value in the field can be added by it.
    if (!anyUnlistedValue(column, listed)) {
        for (int stage = 0; stage < 3; ++stage)
            progress.completeStage();
        return;
    }
    const DistinctValues d = collectDistinct(column, cardCount);
    progress.completeStage();
    const ContainmentAutomaton automaton(d.values);
    progress.completeStage();
    std::vector<char> valueListed(size_t(d.size()));
    for (int v = 0; v < d.size(); ++v)
        valueListed[size_t(v)]
            = d.cardCount[size_t(v)] > 1 || automaton.isInsideAnother(v) || automaton.holdsAnother(v);
    for (int c = 0; c < cardCount; ++c) {
        const int v = d.ofCard[size_t(c)];
        if (v >= 0 && valueListed[size_t(v)])
            listed[size_t(c)] = 1;
    }
    progress.completeStage();
}

// ---------------------------------------------------------------------------------------------
// AND

// Rows of int lists in one block.
struct IntLists {
    std::vector<int> start{0};
    std::vector<int> items;
    int rows() const { return int(start.size()) - 1; }
    const int* begin(int row) const { return items.data() + start[size_t(row)]; }
    const int* end(int row) const { return items.data() + start[size_t(row) + 1]; }
    int count(int row) const { return start[size_t(row) + 1] - start[size_t(row)]; }
};

// The lists of row -> items turned round into item -> rows.
IntLists transposed(const IntLists& lists, int itemCount)
{
    IntLists out;
    out.start.assign(size_t(itemCount) + 1, 0);
    for (int item : lists.items)
        ++out.start[size_t(item) + 1];
    for (int i = 0; i < itemCount; ++i)
        out.start[size_t(i) + 1] += out.start[size_t(i)];
    out.items.resize(lists.items.size());
    std::vector<int> fill(out.start.begin(), out.start.end() - 1);
    for (int row = 0; row < lists.rows(); ++row)
        for (const int* it = lists.begin(row); it != lists.end(row); ++it)
            out.items[size_t(fill[size_t(*it)]++)] = row;
    return out;
}

struct FieldPairs {
    DistinctValues values;
    IntLists inside; // per value: the other values it holds
    IntLists around; // per value: the other values that hold it
};

FieldPairs listContainedValues(
    const LoadedColumn& column, const std::vector<char>& complete, ProgressReporter& progress)
{
    const int cardCount = int(complete.size());
    FieldPairs f;
    f.values = collectDistinct(column, cardCount, complete);
    progress.completeStage();
    {
        const ContainmentAutomaton automaton(f.values.values);
        progress.completeStage();
        std::vector<int> seenFor(size_t(f.values.size()), -1);
        for (int v = 0; v < f.values.size(); ++v) {
            automaton.forEachValueInside(
                v, f.values.values[size_t(v)], seenFor, [&](int inner) { f.inside.items.push_back(inner); });
            f.inside.start.push_back(int(f.inside.items.size()));
            progress.advance();
        }
    }
    f.around = transposed(f.inside, f.values.size());
    progress.completeStage();
    return f;
}

// Cards with a value in every chosen field, grouped by equal values.
struct ValueGroups {
    int fieldCount = 0;
    std::vector<int> values; // fieldCount value ids per group
    std::vector<int> cardCount; // per group
    std::vector<int> ofCard; // the group of each card, -1 when a field is null
    int size() const { return int(cardCount.size()); }
    int value(int group, int field) const { return values[size_t(group) * size_t(fieldCount) + size_t(field)]; }
};

ValueGroups groupEqualCards(const std::vector<FieldPairs>& fields, int cardCount)
{
    ValueGroups g;
    g.fieldCount = int(fields.size());
    auto valueOf = [&](int card, int field) { return fields[size_t(field)].values.ofCard[size_t(card)]; };
    std::vector<int> cards;
    for (int c = 0; c < cardCount; ++c) {
        bool complete = true;
        for (int f = 0; f < g.fieldCount && complete; ++f)
            complete = valueOf(c, f) >= 0;
        if (complete)
            cards.push_back(c);
    }
    auto compare = [&](int a, int b) {
        for (int f = 0; f < g.fieldCount; ++f)
            if (valueOf(a, f) != valueOf(b, f))
                return valueOf(a, f) < valueOf(b, f) ? -1 : 1;
        return 0;
    };
    std::sort(cards.begin(), cards.end(), [&](int a, int b) { return compare(a, b) < 0; });
    g.ofCard.assign(size_t(cardCount), -1);
    for (size_t i = 0; i < cards.size(); ++i) {
        if (i == 0 || compare(cards[i - 1], cards[i]) != 0) {
            for (int f = 0; f < g.fieldCount; ++f)
                g.values.push_back(valueOf(cards[i], f));
            g.cardCount.push_back(0);
        }
        ++g.cardCount.back();
        g.ofCard[size_t(cards[i])] = g.size() - 1;
    }
    return g;
}

class AllFieldsMatcher {
public:
    AllFieldsMatcher(const std::vector<FieldPairs>& fields, const ValueGroups& groups)
        : m_fields(fields)
        , m_groups(groups)
    {
        for (int f = 0; f < groups.fieldCount; ++f)
            indexField(f);
    }

    // Marks every group that has a partner group, or more than one card.
    std::vector<char> listedGroups(ProgressReporter& progress) const
    {
        std::vector<char> listed(size_t(m_groups.size()));
        for (int x = 0; x < m_groups.size(); ++x) {
            progress.advance();
            if (listed[size_t(x)])
                continue;
            if (m_groups.cardCount[size_t(x)] > 1) {
                listed[size_t(x)] = 1;
                continue;
            }
            int partner = findPartner(x, Towards::Holders);
            if (partner < 0)
                partner = findPartner(x, Towards::Held);
            if (partner >= 0)
                listed[size_t(x)] = listed[size_t(partner)] = 1;
        }
        return listed;
    }

    // Calls visit(y) once for every group y other than x whose values hold x's in every
    // field (equal in some of them at most, never in all: those cards form one group).
    template <typename Visit>
    void forEachHolder(int x, Visit visit) const
    {
        const int f = cheapestField(x, Towards::Holders);
        const FieldPairs& pairs = m_fields[size_t(f)];
        const int v = m_groups.value(x, f);
        auto visitIn = [&](int value) {
            const IntLists& groupsWith = m_index[size_t(f)].groupsWith;
            for (const int* y = groupsWith.begin(value); y != groupsWith.end(value); ++y)
                if (*y != x && agreesOnOtherFields(x, *y, f, Towards::Holders))
                    visit(*y);
        };
        visitIn(v);
        for (const int* w = pairs.around.begin(v); w != pairs.around.end(v); ++w)
            visitIn(*w);
    }

private:
    enum class Towards { Holders, Held };

    struct FieldIndex {
        IntLists groupsWith; // per value: the groups that have it
        std::vector<qint64> holdersCost; // per value: groups whose value equals or holds it
        std::vector<qint64> heldCost; // per value: groups whose value equals or lies inside it
    };

    void indexField(int f)
    {
        const FieldPairs& pairs = m_fields[size_t(f)];
        IntLists valueOfGroup;
        for (int x = 0; x < m_groups.size(); ++x) {
            valueOfGroup.items.push_back(m_groups.value(x, f));
            valueOfGroup.start.push_back(int(valueOfGroup.items.size()));
        }
        FieldIndex index;
        index.groupsWith = transposed(valueOfGroup, pairs.values.size());
        index.holdersCost = candidateCounts(index.groupsWith, pairs.around);
        index.heldCost = candidateCounts(index.groupsWith, pairs.inside);
        m_index.push_back(std::move(index));
    }

    static std::vector<qint64> candidateCounts(const IntLists& groupsWith, const IntLists& related)
    {
        std::vector<qint64> cost(size_t(groupsWith.rows()));
        for (int v = 0; v < groupsWith.rows(); ++v) {
            qint64 sum = groupsWith.count(v);
            for (const int* w = related.begin(v); w != related.end(v); ++w)
                sum += groupsWith.count(*w);
            cost[size_t(v)] = sum;
        }
        return cost;
    }

    int cheapestField(int x, Towards towards) const
    {
        int best = 0;
        qint64 bestCost = std::numeric_limits<qint64>::max();
        for (int f = 0; f < m_groups.fieldCount; ++f) {
            const FieldIndex& index = m_index[size_t(f)];
            const int v = m_groups.value(x, f);
            const qint64 cost = towards == Towards::Holders ? index.holdersCost[size_t(v)] : index.heldCost[size_t(v)];
            if (cost < bestCost) {
                best = f;
                bestCost = cost;
            }
        }
        return best;
    }

    // A group other than x that agrees with x in every field, the containment going the same
    // way in all of them; -1 when there is none.
    int findPartner(int x, Towards towards) const
    {
        const int f = cheapestField(x, towards);
        const FieldPairs& pairs = m_fields[size_t(f)];
        const IntLists& related = towards == Towards::Holders ? pairs.around : pairs.inside;
        const int v = m_groups.value(x, f);
        int found = candidateIn(x, v, f, towards);
        for (const int* w = related.begin(v); found < 0 && w != related.end(v); ++w)
            found = candidateIn(x, *w, f, towards);
        return found;
    }

    int candidateIn(int x, int value, int field, Towards towards) const
    {
        const IntLists& groupsWith = m_index[size_t(field)].groupsWith;
        for (const int* y = groupsWith.begin(value); y != groupsWith.end(value); ++y)
            if (*y != x && agreesOnOtherFields(x, *y, field, towards))
                return *y;
        return -1;
    }

    bool agreesOnOtherFields(int x, int y, int skippedField, Towards towards) const
    {
        for (int f = 0; f < m_groups.fieldCount; ++f) {
            const int a = m_groups.value(x, f);
            const int b = m_groups.value(y, f);
            if (f == skippedField || a == b)
                continue;
            const std::vector<Bytes>& values = m_fields[size_t(f)].values.values;
            const bool agrees = towards == Towards::Holders ? instrFinds(values[size_t(b)], values[size_t(a)])
                                                            : instrFinds(values[size_t(a)], values[size_t(b)]);
            if (!agrees)
                return false;
        }
        return true;
    }

    const std::vector<FieldPairs>& m_fields;
    const ValueGroups& m_groups;
    std::vector<FieldIndex> m_index;
};

// With AND only the cards with a value in every field take part (a null never matches): the
// contained values of each field among them, and the groups of cards equal in every field.
struct AllFieldsValues {
    std::vector<FieldPairs> fields;
    ValueGroups groups;
};
AllFieldsValues valuesOfCompleteCards(const CardTable& cards, ProgressReporter& progress)
{
    std::vector<char> complete(size_t(cards.size()), 1);
    for (const LoadedColumn& column : cards.columns)
        for (int c = 0; c < cards.size(); ++c)
            if (column.isNull(c))
                complete[size_t(c)] = 0;
    AllFieldsValues out;
    for (const LoadedColumn& column : cards.columns)
        out.fields.push_back(listContainedValues(column, complete, progress));
    out.groups = groupEqualCards(out.fields, cards.size());
    return out;
}

void markCardsWithDoubleInAllFields(const CardTable& cards, std::vector<char>& listed, ProgressReporter& progress)
{
    // The values of cards without a value in some field need not be looked at, on either side.
    const auto [fields, groups] = valuesOfCompleteCards(cards, progress);
    const std::vector<char> listedGroups = AllFieldsMatcher(fields, groups).listedGroups(progress);
    for (int c = 0; c < cards.size(); ++c) {
        const int g = groups.ofCard[size_t(c)];
        if (g >= 0 && listedGroups[size_t(g)])
            listed[size_t(c)] = 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Links: enough pairs to connect every card with those the check pairs it with

// Collects the links and keeps which cards they connect so far.
class LinkCollector {
public:
    LinkCollector(const CardTable& cards, QList<DuplicateLink>& out)
        : m_cards(cards)
        , m_out(out)
        , m_parent(size_t(cards.size()))
    {
        for (size_t i = 0; i < m_parent.size(); ++i)
            m_parent[i] = int(i);
    }
    void link(int a, int b, quint32 fields)
    {
        m_out.append({m_cards.ids[size_t(a)], m_cards.ids[size_t(b)], fields});
        a = root(a);
        b = root(b);
        if (a != b)
            m_parent[size_t(std::max(a, b))] = std::min(a, b);
    }
    int root(int card)
    {
        while (m_parent[size_t(card)] != card) {
            m_parent[size_t(card)] = m_parent[size_t(m_parent[size_t(card)])];
            card = m_parent[size_t(card)];
        }
        return card;
    }
    // Every card with a value in the column is connected with every other already.
    bool allConnected(const LoadedColumn& column)
    {
        int first = -1;
        for (int c = 0; c < m_cards.size(); ++c) {
            if (column.isNull(c))
                continue;
            if (first < 0)
                first = root(c);
            else if (root(c) != first)
                return false;
        }
        return true;
    }

private:
    const CardTable& m_cards;
    QList<DuplicateLink>& m_out;
    std::vector<int> m_parent;
};

// For a field whose cards are connected already: one link through it, when two cards share a
// value, so that their group still names the field. False when no value is shared (the field
// may still pair cards by containment; the caller then links it in full).
bool linkOneSharedValue(const LoadedColumn& column, int cardCount, quint32 bit, LinkCollector& links)
{
    std::unordered_map<Bytes, int> firstCard;
    firstCard.reserve(size_t(cardCount));
    for (int c = 0; c < cardCount; ++c) {
        if (column.isNull(c))
            continue;
        const auto [it, added] = firstCard.emplace(column.value(c), c);
        if (!added) {
            links.link(it->second, c, bit);
            return true;
        }
    }
    return false;
}

// OR: per field, the cards sharing a value form a chain, and one card of each value is linked
// with one card of every value inside it.
void linkCardsByOneField(
    const LoadedColumn& column, int cardCount, quint32 bit, LinkCollector& links, ProgressReporter& progress)
{
    const DistinctValues d = collectDistinct(column, cardCount);
    progress.completeStage();
    std::vector<int> firstCard(size_t(d.size()), -1);
    for (int c = 0; c < cardCount; ++c) {
        const int v = d.ofCard[size_t(c)];
        if (v < 0)
            continue;
        if (firstCard[size_t(v)] < 0)
            firstCard[size_t(v)] = c;
        else
            links.link(firstCard[size_t(v)], c, bit);
    }
    const ContainmentAutomaton automaton(d.values);
    progress.completeStage();
    std::vector<int> seenFor(size_t(d.size()), -1);
    for (int v = 0; v < d.size(); ++v) {
        if (automaton.holdsAnother(v))
            automaton.forEachValueInside(v, d.values[size_t(v)], seenFor,
                [&](int inner) { links.link(firstCard[size_t(v)], firstCard[size_t(inner)], bit); });
        progress.advance();
    }
    progress.completeStage();
}

// AND: the cards with equal values in every field form a chain, and one card of each such
// group is linked with one card of every group whose values hold its own in every field.
void linkCardsByAllFields(const CardTable& cards, quint32 bits, LinkCollector& links, ProgressReporter& progress)
{
    const auto [fields, groups] = valuesOfCompleteCards(cards, progress);
    std::vector<int> firstCard(size_t(groups.size()), -1);
    for (int c = 0; c < cards.size(); ++c) {
        const int g = groups.ofCard[size_t(c)];
        if (g < 0)
            continue;
        if (firstCard[size_t(g)] < 0)
            firstCard[size_t(g)] = c;
        else
            links.link(firstCard[size_t(g)], c, bits);
    }
    const AllFieldsMatcher matcher(fields, groups);
    for (int x = 0; x < groups.size(); ++x) {
        progress.advance();
        matcher.forEachHolder(x, [&](int y) { links.link(firstCard[size_t(x)], firstCard[size_t(y)], bits); });
    }
}

// A value as the check reads it: blank counts as none.
std::optional<std::string> comparedValue(const QString& value)
{
    if (value.isNull())
        return std::nullopt;
    std::string bytes = value.toStdString();
    if (isBlank(bytes.data(), int(bytes.size())))
        return std::nullopt;
    return bytes;
}

} // namespace

const QStringList& duplicateEntries()
{
    static const QStringList entries = [] {
        QStringList out;
        for (const FieldInfo& info : kFieldInfo)
            out << QLatin1String(info.entry);
        return out;
    }();
    return entries;
}

std::optional<DuplicateField> duplicateFieldForEntry(const QString& entry)
{
    const QString upper = entry.toUpper();
    for (const FieldInfo& info : kFieldInfo)
        if (upper == QString::fromLatin1(info.entry).toUpper())
            return info.field;
    return std::nullopt;
}

QString duplicateColumn(DuplicateField field)
{
    return QLatin1String(infoFor(field).column);
}

QString duplicateCondition(const DuplicateFields& fields, bool useAnd)
{
    if (fields.isEmpty())
        return {};
    const QString linker = useAnd ? QStringLiteral(" And ") : QStringLiteral(" or ");
    QStringList conditionA;
    QStringList conditionB;
    for (DuplicateField f : fields) {
        conditionA << otherHoldsTest(duplicateColumn(f));
        conditionB << ownHoldsTest(duplicateColumn(f));
    }
    QString where = QLatin1String(kConditionTemplate);
    where.replace(QStringLiteral("@CONDITION_A@"), QLatin1Char('(') + conditionA.join(linker) + QLatin1Char(')'));
    where.replace(QStringLiteral("@CONDITION_B@"), QLatin1Char('(') + conditionB.join(linker) + QLatin1Char(')'));
    return where;
}

namespace {
// Loads the chosen fields of every card with progress and hands them to the work; nullopt when
// the user cancels. Both the listing and the links read the cards the same way.
template <typename Result, typename Work>
std::optional<Result> runCheck(
    Database& db, const DuplicateFields& chosen, bool useAnd, const DuplicateProgress& progress, Work work)
{
    const qint64 cardCount = db.scalar(QStringLiteral("select count(*) from BusinessCard")).toLongLong();
    ProgressReporter reporter(progress, cardCount, 1 + 3 * int(chosen.size()) + (useAnd ? 1 : 0));
    try {
        reporter.report();
        const CardTable cards = loadCards(db, chosen, reporter);
        Result result = work(cards, reporter);
        reporter.finish();
        return result;
    } catch (const CheckCancelled&) {
        return std::nullopt;
    }
}
} // namespace

std::optional<QList<qint64>> findCardsWithDoubles(
    Database& db, const DuplicateFields& fields, bool useAnd, const DuplicateProgress& progress)
{
    const DuplicateFields chosen = withoutRepeats(fields);
    if (chosen.isEmpty())
        return QList<qint64>{};
    return runCheck<QList<qint64>>(db, chosen, useAnd, progress, [&](const CardTable& cards, ProgressReporter& reporter) {
        std::vector<char> listed(size_t(cards.size()));
        if (useAnd) {
            markCardsWithDoubleInAllFields(cards, listed, reporter);
        } else {
            for (const LoadedColumn& column : cards.columns)
                markCardsWithSharedOrContainedValue(column, listed, reporter);
        }
        QList<qint64> ids;
        for (int c = 0; c < cards.size(); ++c)
            if (listed[size_t(c)])
                ids.append(cards.ids[size_t(c)]);
        std::sort(ids.begin(), ids.end());
        return ids;
    });
}

QString duplicateListCondition(Database& db, const QList<qint64>& ids)
{
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS DupIds(Ids INTEGER PRIMARY KEY)"));
    Transaction transaction(db);
    db.exec(QStringLiteral("delete from DupIds"));
    Statement insert(db, QStringLiteral("insert or ignore into DupIds (Ids) values (@Ids)"));
    for (qint64 id : ids) {
        insert.reset();
        insert.bind(QStringLiteral("Ids"), id);
        insert.step();
    }
    transaction.commit();
    return QStringLiteral("a.Ids in (select Ids from DupIds)");
}

std::optional<QList<DuplicateLink>> findDuplicateLinks(
    Database& db, const DuplicateFields& fields, bool useAnd, const DuplicateProgress& progress)
{
    const DuplicateFields chosen = withoutRepeats(fields);
    if (chosen.isEmpty())
        return QList<DuplicateLink>{};
    return runCheck<QList<DuplicateLink>>(db, chosen, useAnd, progress, [&](const CardTable& cards, ProgressReporter& reporter) {
        QList<DuplicateLink> out;
        LinkCollector links(cards, out);
        if (useAnd) {
            quint32 bits = 0;
            for (DuplicateField f : chosen)
                bits |= duplicateFieldBit(f);
            linkCardsByAllFields(cards, bits, links, reporter);
        } else {
            for (int c = 0; c < int(chosen.size()); ++c) {
                const LoadedColumn& column = cards.columns[size_t(c)];
                const quint32 bit = duplicateFieldBit(chosen[c]);
                // A field can add no connection when its cards are connected already: one link
                // then only tells that the field pairs them.
                if (c > 0 && links.allConnected(column) && linkOneSharedValue(column, cards.size(), bit, links)) {
                    for (int stage = 0; stage < 3; ++stage)
                        reporter.completeStage();
                    continue;
                }
                linkCardsByOneField(column, cards.size(), bit, links, reporter);
            }
        }
        return out;
    });
}

quint32 duplicatePairFields(
    const QStringList& first, const QStringList& second, const DuplicateFields& fields, bool useAnd)
{
    quint32 firstHolds = 0; // fields where the first card's value holds the second's
    quint32 secondHolds = 0;
    quint32 all = 0;
    for (int i = 0; i < int(fields.size()); ++i) {
        const quint32 bit = duplicateFieldBit(fields[i]);
        all |= bit;
        const std::optional<std::string> a = comparedValue(first.value(i));
        const std::optional<std::string> b = comparedValue(second.value(i));
        if (!a || !b)
            continue;
        if (instrFinds(*a, *b))
            firstHolds |= bit;
        if (instrFinds(*b, *a))
            secondHolds |= bit;
    }
    if (all == 0)
        return 0;
    if (useAnd)
        return firstHolds == all || secondHolds == all ? all : 0;
    return firstHolds | secondHolds;
}

} // namespace vlm
