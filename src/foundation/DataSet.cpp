/*
 * Keeps the result of one SQL query in memory as rows with a cursor and writes changes to single
 * rows back to one table. open() loads either whole rows or, with a paged source, just the keys,
 * whose rows are fetched page by page when first read. Raw numbers index the loaded rows, visible
 * numbers count those that pass the filter, and rawIndex() leads from visible to raw. edit() and
 * append() fill a buffer, setValue() changes it, and post() or cancel() ends that state; moving
 * the cursor to another row posts first.
 */
#include "foundation/DataSet.h"

#include <QRegularExpression>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstring>

namespace vlm {

// Row layout: one type byte per column, then (columns + 1) 32-bit offsets into the data part,
// then the data: int64 and double as 8 raw bytes, text as UTF-8, blobs as their bytes.
namespace {
// The values are stored as single bytes inside each row, so RowReader::read() and encodeRow() must
// write the same ones that rawValue() reads.
enum CellType : char { CellNull = 0, CellInt = 1, CellReal = 2, CellText = 3, CellBlob = 4 };

// Reads a row block in place without copying, so the byte array behind base must outlive the view,
// and cols must equal the number of columns the block was written with. With 3 columns the offsets
// start at byte 3 and the data at byte 3 + 4 * 4 = 19.
struct RowView {
    const char* base;
    int cols;
    CellType type(int c) const { return CellType(base[c]); }
    quint32 offset(int c) const
    {
        quint32 o;
        // Copied rather than read through a pointer, because the offsets follow the type bytes and
        // are not aligned: with 3 columns the first lies at byte 3.
        std::memcpy(&o, base + cols + 4 * c, 4);
        return o;
    }
    const char* data(int c) const { return base + cols + 4 * (cols + 1) + offset(c); }
    // The extra offset after the last column gives that column an end too, so no column needs a
    // special case.
    int size(int c) const { return int(offset(c + 1) - offset(c)); }
};

// NULL equals only NULL. Two numbers are compared as doubles, so 3 equals 3.0; any other pair is
// compared as text, so the number 5 equals the text "5".
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const bool an = a.typeId() == QMetaType::LongLong || a.typeId() == QMetaType::Int || a.typeId() == QMetaType::Double;
    const bool bn = b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Int || b.typeId() == QMetaType::Double;
    if (an && bn)
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}
} // namespace

DataSet::DataSet(Database& db, QObject* parent)
    : QObject(parent)
    , m_db(db)
{
}

DataSet::~DataSet() = default;

// Only stores the text; the rows in memory stay as they are until open() runs the query.
void DataSet::setSql(const QString& sql)
{
    m_sql = sql;
}

// Names the table and key that post(), remove() and refreshCurrent() work on. Whatever is left
// empty here is worked out by ensureBaseTable().
void DataSet::setBaseTable(const QString& table, const QString& keyField)
{
    m_baseTable = table;
    m_keyField = keyField;
}

void DataSet::open()
{
    // A pending edit is dropped, not written. It has to end here, since setCurrent() below would
    // otherwise try to post it against the new rows.
    if (m_state == Edit || m_state == Insert)
        cancel();
    load();
    m_state = Browse;
    rebuildVisible();
    m_current = -1;
    emit rowsReset();
    // Forced, so that afterScroll and dataChange are sent for an empty result as well, where the
    // row stays -1.
    setCurrent(recordCount() > 0 ? 0 : -1, true);
}

// Drops rows, keys and a pending edit without writing it. The SQL, parameters and filter are kept,
// so open() can load the same list again.
void DataSet::close()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_keys.clear();
    m_keys.shrink_to_fit();
    m_filterRows.clear();
    m_filterRowsFields.clear();
    m_filterColumn.clear();
    m_heldPages.clear();
    m_pageStatement.reset();
    m_visible.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_buffer.clear();
    m_current = -1;
    m_bof = m_eof = true;
    // Taken before the state changes, so that closing a closed data set sends no signals.
    const bool wasOpen = m_state != Inactive;
    m_state = Inactive;
    if (wasOpen) {
        emit rowsReset();
        emit dataChange();
    }
}

namespace {
// Copies the statement's current row into one block: the types, sizes and bytes of the
// engine's values are taken once each.
class RowReader {
public:
    // The two work vectors are sized once and reused for each row, which leaves one allocation per
    // row for the block itself.
    explicit RowReader(int cols)
        : m_cols(cols)
        , m_offsets(size_t(cols) + 1)
        , m_cells(size_t(cols))
    {
    }

    // Works in two passes: the first collects types, sizes and running offsets, the second copies
    // into a block of exactly the right size. An integer and the text "abc" give offsets 0, 8 and
    // 11 behind a header of 2 + 4 * 3 = 14 bytes, 25 bytes in all. The statement must stand on a
    // row, and its value pointers are used before the next step makes them invalid.
    QByteArray read(sqlite3_stmt* h)
    {
        const int cols = m_cols;
        const int header = cols + 4 * (cols + 1);
        quint32 total = 0;
        for (int c = 0; c < cols; ++c) {
            Cell& cell = m_cells[size_t(c)];
            m_offsets[size_t(c)] = total;
            switch (sqlite3_column_type(h, c)) {
            case SQLITE_INTEGER:
                cell = {CellInt, nullptr, 8, sqlite3_column_int64(h, c), 0};
                break;
            case SQLITE_FLOAT:
                cell = {CellReal, nullptr, 8, 0, sqlite3_column_double(h, c)};
                break;
            case SQLITE_TEXT:
                cell = {CellText, sqlite3_column_text(h, c), 0, 0, 0};
                // Asked for after the text itself: sqlite3_column_text() may convert the value to
                // UTF-8, and the size has to be that of the converted bytes.
                cell.size = sqlite3_column_bytes(h, c);
                break;
            case SQLITE_BLOB:
                cell = {CellBlob, sqlite3_column_blob(h, c), 0, 0, 0};
                cell.size = sqlite3_column_bytes(h, c);
                break;
            default:
                cell = {CellNull, nullptr, 0, 0, 0};
                break;
            }
            total += quint32(cell.size);
        }
        m_offsets[size_t(cols)] = total;
        // Needs no clearing, since the types, the offsets and the data together cover the whole
        // block.
        QByteArray row(header + int(total), Qt::Uninitialized);
        char* out = row.data();
        std::memcpy(out + cols, m_offsets.data(), 4 * (size_t(cols) + 1));
        char* data = out + header;
        for (int c = 0; c < cols; ++c) {
            const Cell& cell = m_cells[size_t(c)];
            out[c] = cell.type;
            char* dst = data + m_offsets[size_t(c)];
            if (cell.type == CellInt)
                std::memcpy(dst, &cell.i, 8);
            else if (cell.type == CellReal)
                std::memcpy(dst, &cell.d, 8);
            else if (cell.size > 0)
                std::memcpy(dst, cell.bytes, size_t(cell.size));
        }
        return row;
    }

private:
    struct Cell {
        CellType type;
        const void* bytes;
        int size;
        qint64 i;
        double d;
    };
    int m_cols;
    std::vector<quint32> m_offsets;
    std::vector<Cell> m_cells;
};
} // namespace

// Prepares the query and takes its column names, then reads either all rows or, for a paged
// source, the keys. Without paging the rows are gathered in a local vector first, so an error half
// way leaves the former rows and fields in place.
void DataSet::load()
{
    Statement st(m_db, m_sql);
    // A paged list never steps this statement; its parameters are bound in loadKeys() to the query
    // that does run.
    if (!isPaged())
        st.bindAll(m_params);
    const int cols = st.columnCount();
    QStringList fields;
    QHash<QString, int> index;
    for (int c = 0; c < cols; ++c) {
        const QString name = st.columnName(c);
        fields.append(name);
        index.insert(name.toLower(), c); // a later duplicate name is reached by position only
    }
    // Inserting again from last to first lets the lowest position win, because insert() replaces
    // an entry. Columns Id, Name, id end with "id" at 0.
    for (int c = cols - 1; c >= 0; --c)
        index.insert(fields.at(c).toLower(), c);

    if (isPaged()) {
        // Only the column names are taken from the query; its rows come page by page.
        m_fields = fields;
        m_fieldIndex = index;
        m_buffer.clear();
        // Must come after the fields and their index are set, because it looks up the key column
        // through fieldIndex().
        loadKeys();
        return;
    }

    std::vector<QByteArray> rows;
    RowReader reader(cols);
    sqlite3_stmt* h = st.handle();
    while (st.step())
        rows.push_back(reader.read(h));
    m_fields = fields;
    m_fieldIndex = index;
    m_rows = std::move(rows);
    m_buffer.clear();
}

// Used from the next open(). The source's keysSql must return the key in column 0, followed by the
// fields asked for; its rowsSql needs a %1 where the list of key parameters goes, and must return
// as many columns as the main query.
void DataSet::setPagedSource(PagedSource source)
{
    m_source = std::move(source);
}

// Reads the keys in list order and gives each one an empty row. Everything cached by row number
// belongs to the old list and is dropped with it.
void DataSet::loadKeys()
{
    ensureBaseTable();
    m_keyCol = fieldIndex(m_keyField);
    if (m_keyCol < 0)
        throw DbError(QStringLiteral("The list does not hold the key column %1.").arg(m_keyField));
    Statement st(m_db, m_source.keysSql({}));
    st.bindAll(m_params);
    sqlite3_stmt* h = st.handle();
    std::vector<qint64> keys;
    while (st.step())
        keys.push_back(sqlite3_column_int64(h, 0));
    m_keys = std::move(keys);
    m_rows.clear();
    // An empty byte array means "not read yet"; heldRow() fetches the page when it meets one.
    // m_rows and m_keys must keep the same length and order from here on.
    m_rows.resize(m_keys.size());
    m_heldPages.clear();
    m_filterRows.clear();
    m_filterRowsFields.clear();
    m_filterColumn.clear();
    m_pageStatement.reset();
}

// Reads the filter's columns for the whole list in one query, so that a filter using rawUtf8() on
// them can test each row without loading pages. Does nothing for an unpaged list, or when there is
// no filter or it names no fields.
void DataSet::loadFilterFields()
{
    if (!isPaged() || !m_filter || m_filterFields.isEmpty())
        return;
    // Another letter on the same field reads nothing again.
    if (m_filterRowsFields == m_filterFields && m_filterRows.size() == m_keys.size())
        return;
    m_filterRows.clear();
    m_filterColumn.clear();
    QStringList fields;
    for (const QString& f : m_filterFields) {
        const int col = fieldIndex(f);
        if (col < 0)
            throw DbError(QStringLiteral("Field '%1' not found.").arg(f));
        // Position 0 of these rows is the key, so the first field is at 1. Name each field once:
        // rawUtf8() takes the number of columns from the size of this map.
        m_filterColumn.insert(col, int(fields.size()) + 1);
        fields.append(m_fields.at(col)); // a name of the query, never a typed text
    }
    Statement st(m_db, m_source.keysSql(fields));
    st.bindAll(m_params);
    sqlite3_stmt* h = st.handle();
    RowReader reader(st.columnCount());
    std::vector<qint64> keys;
    std::vector<QByteArray> rows;
    keys.reserve(m_keys.size());
    rows.reserve(m_keys.size());
    while (st.step()) {
        keys.push_back(sqlite3_column_int64(h, 0));
        rows.push_back(reader.read(h));
    }
    // Equal keys in equal order mean that both lists share their row numbers, so the rows can be
    // taken over as they are.
    if (keys == m_keys) {
        m_filterRows = std::move(rows);
    } else {
        // Rows added or deleted here since the keys were read: matched by key, and a row without
        // a match is read from its own columns.
        QHash<qint64, qsizetype> byKey;
        byKey.reserve(qsizetype(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i)
            byKey.insert(keys[i], qsizetype(i));
        // With m_keys 4, 7, 9 and a fresh result of 4, 9, 12, rows 0 and 2 get their match, row 1
        // stays empty and key 12 is ignored.
        m_filterRows.assign(m_keys.size(), QByteArray());
        for (size_t r = 0; r < m_keys.size(); ++r) {
            const auto it = byKey.constFind(m_keys[r]);
            if (it != byKey.constEnd())
                m_filterRows[r] = rows[size_t(it.value())];
        }
    }
    m_filterRowsFields = m_filterFields;
}

// Counts the rows whose bytes are in memory, which for a paged list can be far fewer than
// recordCount().
int DataSet::heldRows() const
{
    int n = 0;
    for (const QByteArray& row : m_rows)
        n += row.isEmpty() ? 0 : 1;
    return n;
}

// The reference points into m_rows: reading other pages may empty that row again, and adding or
// removing rows may move it. Use it before such a call.
const QByteArray& DataSet::heldRow(int rawRow) const
{
    const QByteArray& row = m_rows[size_t(rawRow)];
    if (!row.isEmpty() || !isPaged())
        return row;
    // Rounds down to the first row of the page. If a page had 100 rows, row 250 would load the
    // page starting at 200.
    readPage(rawRow - rawRow % kPageRows);
    return m_rows[size_t(rawRow)];
}

// Fetches the rows of one page by their keys and files them under their row numbers, then empties
// the pages read longest ago. It is const because it only fills a cache, and it can raise DbError
// from a plain read of a value.
void DataSet::readPage(int firstRaw) const
{
    const int cols = int(m_fields.size());
    if (!m_pageStatement) {
        QStringList marks;
        for (int i = 1; i <= kPageRows; ++i)
            marks.append(QStringLiteral("?%1").arg(i));
        m_pageStatement = std::make_unique<Statement>(m_db, m_source.rowsSql.arg(marks.join(QLatin1Char(','))));
        // The blocks are later decoded with the column count of m_fields, so a different count
        // would make each offset wrong.
        if (m_pageStatement->columnCount() != cols) {
            m_pageStatement.reset();
            throw DbError(QStringLiteral("The list's rows do not have the list's columns."));
        }
    }
    const int end = std::min(int(m_keys.size()), firstRaw + kPageRows);
    sqlite3_stmt* h = m_pageStatement->handle();
    // SQLite refuses to bind parameters on a statement that was stepped and not reset, so this
    // comes before the binding.
    sqlite3_reset(h);
    // A last page shorter than the others leaves parameters unused. Clearing makes them NULL
    // instead of keys left over from the page before.
    sqlite3_clear_bindings(h);
    for (int r = firstRaw; r < end; ++r)
        sqlite3_bind_int64(h, r - firstRaw + 1, m_keys[size_t(r)]);
    RowReader reader(cols);
    try {
        while (m_pageStatement->step()) {
            const qint64 key = sqlite3_column_int64(h, m_keyCol);
            QByteArray row;
            // The query may return its rows in any order, so each is placed by its key. The search
            // goes on after a match because a key can occur in the list more than once.
            for (int r = firstRaw; r < end; ++r) {
                if (m_keys[size_t(r)] != key || !m_rows[size_t(r)].isEmpty())
                    continue; // a row posted here since is newer than the one read
                if (row.isEmpty())
                    row = reader.read(h);
                m_rows[size_t(r)] = row;
            }
        }
    } catch (...) {
        // A statement left in mid-result would keep its read of the database open, so it is reset
        // on failure too.
        sqlite3_reset(h);
        throw;
    }
    sqlite3_reset(h);
    // A card deleted elsewhere since the keys were read shows as an empty row with its key.
    for (int r = firstRaw; r < end; ++r) {
        if (!m_rows[size_t(r)].isEmpty())
            continue;
        QVariantList values;
        for (int c = 0; c < cols; ++c)
            values.append(c == m_keyCol ? QVariant(qlonglong(m_keys[size_t(r)])) : QVariant());
        // The placeholder is not an empty byte array, so heldRow() takes the row as read and does
        // not query for it again and again.
        m_rows[size_t(r)] = encodeRow(values);
    }
    m_heldPages.push_back(firstRaw);
    while (int(m_heldPages.size()) > kMaxHeldPages) {
        const int oldest = m_heldPages.front();
        m_heldPages.pop_front();
        if (oldest == firstRaw)
            continue; // read again just now
        const int oldestEnd = std::min(int(m_rows.size()), oldest + kPageRows);
        // The current row stays in memory when its page goes; rawIndex() gives -1 when there is
        // none, which spares nothing.
        for (int r = oldest; r < oldestEnd; ++r)
            if (r != rawIndex(m_current))
                m_rows[size_t(r)] = QByteArray();
    }
}

// Upper and lower case do not matter, since load() stores the names in lower case. An unknown name
// gives -1.
int DataSet::fieldIndex(const QString& name) const { return m_fieldIndex.value(name.toLower(), -1); }

// Counts visible rows. A row being inserted is not included; its number equals this count until it
// is posted.
int DataSet::recordCount() const
{
    return m_filter ? int(m_visible.size()) : int(m_rows.size());
}

// Turns a visible number into an index of m_rows, or -1 when out of range. With m_visible holding
// 2 and 5, visible row 1 is raw row 5 and visible row 2 gives -1.
int DataSet::rawIndex(int visibleRow) const
{
    if (visibleRow < 0 || visibleRow >= recordCount())
        return -1;
    return m_filter ? m_visible[size_t(visibleRow)] : visibleRow;
}

// Tests the rows in raw order, so m_visible stays ascending. The filter receives raw row numbers,
// not visible ones.
void DataSet::rebuildVisible()
{
    m_visible.clear();
    // Has to run before the filter is called, or rawUtf8() would load page after page to answer
    // it.
    loadFilterFields();
    if (!m_filter)
        return;
    for (int r = 0; r < int(m_rows.size()); ++r)
        if (m_filter(*this, r))
            m_visible.push_back(r);
}

// All cursor moves end here. A target out of range is clamped, and -1 stands for an empty list. If
// writing a pending edit fails, the error leaves the cursor where it was, still editing. force
// sends the signals even when the number is unchanged, for when the rows behind it are new.
void DataSet::setCurrent(int visibleRow, bool force)
{
    if (m_state == Edit || m_state == Insert) {
        if (!force && visibleRow == m_current)
            return;
        post(); // moving away from an edited row writes it, as the user expects of a grid
    }
    // Counted after post(), which may have added a row.
    const int count = recordCount();
    if (count == 0)
        visibleRow = -1;
    else
        visibleRow = std::clamp(visibleRow, 0, count - 1);
    if (!force && visibleRow == m_current)
        return;
    m_current = visibleRow;
    emit afterScroll();
    emit dataChange();
}

void DataSet::first()
{
    m_bof = true;
    m_eof = recordCount() == 0;
    setCurrent(0);
}

void DataSet::last()
{
    m_eof = true;
    m_bof = recordCount() == 0;
    setCurrent(recordCount() - 1);
}

// On the first row only the flag is set: the cursor stays, no signal goes out and a pending edit
// is not posted.
void DataSet::prior()
{
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    m_bof = m_eof = false;
    setCurrent(m_current - 1);
}

// m_eof is set by the attempt to go past the last row, not by reaching it, so a loop that runs
// until the end still handles the last row.
void DataSet::next()
{
    if (m_current < 0 || m_current >= recordCount() - 1) {
        m_eof = true;
        return;
    }
    m_bof = m_eof = false;
    setCurrent(m_current + 1);
}

// Clears both end flags, even when the target is the first or last row.
void DataSet::moveTo(int visibleRow)
{
    m_bof = m_eof = false;
    setCurrent(visibleRow);
}

// Returns the visible number of the first match, or -1. On a paged list a search in another column
// than the key may read every page.
int DataSet::findRow(int col, const QVariant& value) const
{
    if (col < 0)
        return -1;
    bool isKey = false;
    const qint64 key = value.toLongLong(&isKey);
    if (isPaged() && col == m_keyCol && isKey) {
        // Found among the keys: no row is read.
        if (!m_filter) {
            const auto it = std::find(m_keys.begin(), m_keys.end(), key);
            return it == m_keys.end() ? -1 : int(it - m_keys.begin());
        }
        for (size_t r = 0; r < m_visible.size(); ++r)
            if (m_keys[size_t(m_visible[r])] == key)
                return int(r);
        return -1;
    }
    for (int r = 0; r < recordCount(); ++r)
        if (sameValue(valueAt(r, col), value))
            return r;
    return -1;
}

// Leaves the cursor alone when nothing matches. A match in another row posts a pending edit on the
// way.
bool DataSet::locate(const QString& field, const QVariant& value)
{
    const int r = findRow(fieldIndex(field), value);
    if (r < 0)
        return false;
    moveTo(r);
    return true;
}

// Reads the stored row and takes no notice of an edit in progress. Indexes out of range give an
// invalid value, as NULL does.
QVariant DataSet::rawValue(int rawRow, int col) const
{
    if (rawRow < 0 || rawRow >= int(m_rows.size()) || col < 0 || col >= m_fields.size())
        return {};
    // Answered from the key list, so asking for keys never loads a page.
    if (isPaged() && col == m_keyCol)
        return QVariant(qlonglong(m_keys[size_t(rawRow)]));
    const RowView v{heldRow(rawRow).constData(), int(m_fields.size())};
    switch (v.type(col)) {
    case CellInt: {
        qint64 x;
        std::memcpy(&x, v.data(col), 8);
        return QVariant(qlonglong(x));
    }
    case CellReal: {
        double x;
        std::memcpy(&x, v.data(col), 8);
        return QVariant(x);
    }
    case CellText:
        return QVariant(QString::fromUtf8(v.data(col), v.size(col)));
    case CellBlob:
        return QVariant(QByteArray(v.data(col), v.size(col)));
    default:
        return {};
    }
}

// Gives the text bytes without building a string; the view is valid only while the row behind it
// stays in memory. NULL and values that are not text give an empty view.
QByteArrayView DataSet::rawUtf8(int rawRow, int col) const
{
    if (rawRow < 0 || rawRow >= int(m_rows.size()) || col < 0 || col >= m_fields.size())
        return {};
    if (!m_filterRows.empty()) {
        const auto it = m_filterColumn.constFind(col);
        const QByteArray& fr = m_filterRows[size_t(rawRow)];
        if (it != m_filterColumn.constEnd() && !fr.isEmpty()) {
            // These rows hold the key plus the filter's fields, so both the column count and the
            // position differ from those of the full row.
            const RowView f{fr.constData(), int(m_filterColumn.size()) + 1};
            if (f.type(it.value()) != CellText)
                return {};
            return QByteArrayView(f.data(it.value()), f.size(it.value()));
        }
    }
    const RowView v{heldRow(rawRow).constData(), int(m_fields.size())};
    if (v.type(col) != CellText)
        return {};
    return QByteArrayView(v.data(col), v.size(col));
}

// The buffer is checked first because a row being inserted has a number past the loaded rows,
// which rawIndex() would answer with -1.
QVariant DataSet::valueAt(int visibleRow, int col) const
{
    if ((m_state == Edit || m_state == Insert) && visibleRow == m_current)
        return m_buffer.value(col);
    return rawValue(rawIndex(visibleRow), col);
}

// Like valueAt(), but decodes only the start of a long text. The result may be longer than
// maxChars, so callers that need an exact length must still cut it.
QVariant DataSet::valueStartAt(int visibleRow, int col, int maxChars) const
{
    if ((m_state == Edit || m_state == Insert) && visibleRow == m_current)
        return m_buffer.value(col);
    const int rawRow = rawIndex(visibleRow);
    if (rawRow < 0 || col < 0 || col >= m_fields.size() || (isPaged() && col == m_keyCol))
        return rawValue(rawRow, col);
    const RowView v{heldRow(rawRow).constData(), int(m_fields.size())};
    if (v.type(col) != CellText)
        return rawValue(rawRow, col);
    // No character takes more than three bytes per UTF-16 unit; the cut goes back to the start
    // of the character it falls in.
    const qsizetype enough = (qsizetype(std::max(maxChars, 0)) + 2) * 3;
    const char* bytes = v.data(col);
    qsizetype size = v.size(col);
    if (size > enough) {
        // For maxChars 10 the limit is 36 bytes. If byte 36 is a continuation byte (bits
        // 10xxxxxx), the cut moves back by at most three, to the lead byte, so no half character
        // is decoded.
        size = enough;
        for (int back = 0; back < 3 && size > 0 && (uchar(bytes[size]) & 0xC0) == 0x80; ++back)
            --size;
    }
    return QVariant(QString::fromUtf8(bytes, size));
}

QString DataSet::textAt(int visibleRow, int col) const
{
    return valueAt(visibleRow, col).toString();
}

bool DataSet::isNullAt(int visibleRow, int col) const { return valueAt(visibleRow, col).isNull(); }

QVariant DataSet::value(int col) const
{
    if (m_state == Edit || m_state == Insert)
        return m_buffer.value(col);
    return valueAt(m_current, col);
}

// Raises DbError for an unknown field, whereas the overload by position returns an invalid value.
QVariant DataSet::value(const QString& field) const
{
    const int col = fieldIndex(field);
    if (col < 0)
        throw DbError(QStringLiteral("Field '%1' not found.").arg(field));
    return value(col);
}

bool DataSet::isNull(const QString& field) const { return value(field).isNull(); }

void DataSet::setValue(const QString& field, const QVariant& v)
{
    const int col = fieldIndex(field);
    if (col < 0)
        throw DbError(QStringLiteral("Field '%1' not found.").arg(field));
    setValue(col, v);
}

// Works on the buffer only; nothing reaches the database before post(). A position out of range is
// ignored.
void DataSet::setValue(int col, const QVariant& v)
{
    requireEditing("set a field");
    if (col < 0 || col >= m_buffer.size())
        return;
    // An equal value is not marked as modified, so post() leaves that column out of its UPDATE.
    // The type counts too: replacing the number 5 by the text "5" is a change, although
    // sameValue() finds them equal.
    if (sameValue(m_buffer[col], v) && m_buffer[col].isNull() == v.isNull()
        && m_buffer[col].typeId() == v.typeId())
        return;
    m_buffer[col] = v;
    m_modified[size_t(col)] = true;
    emit dataChange();
}

QVariantList DataSet::decodeRow(int rawRow) const
{
    QVariantList out;
    out.reserve(m_fields.size());
    for (int c = 0; c < m_fields.size(); ++c)
        out.append(rawValue(rawRow, c));
    return out;
}

// Writes the same layout as RowReader::read(), from values instead of a statement; values needs an
// entry for each field. NULL, 7 and "ab" give the types 0, 1, 3 and the offsets 0, 0, 8, 10, so
// the block has 19 + 10 = 29 bytes. Types without a case of their own are stored as text.
QByteArray DataSet::encodeRow(const QVariantList& values) const
{
    const int cols = int(m_fields.size());
    QByteArray types(cols, CellNull);
    std::vector<quint32> offsets(size_t(cols) + 1, 0);
    QByteArray data;
    for (int c = 0; c < cols; ++c) {
        offsets[size_t(c)] = quint32(data.size());
        const QVariant& v = values.at(c);
        if (v.isNull() || !v.isValid())
            continue;
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            types[c] = CellInt;
            const qint64 x = v.toLongLong();
            data.append(reinterpret_cast<const char*>(&x), 8);
            break;
        }
        case QMetaType::Double: {
            types[c] = CellReal;
            const double x = v.toDouble();
            data.append(reinterpret_cast<const char*>(&x), 8);
            break;
        }
        case QMetaType::QByteArray:
            types[c] = CellBlob;
            data.append(v.toByteArray());
            break;
        case QMetaType::QDateTime:
            types[c] = CellText;
            data.append(dateTimeToDb(v.toDateTime()).toUtf8());
            break;
        default:
            types[c] = CellText;
            data.append(v.toString().toUtf8());
            break;
        }
    }
    offsets[size_t(cols)] = quint32(data.size());
    QByteArray row = types;
    row.append(reinterpret_cast<const char*>(offsets.data()), int(4 * offsets.size()));
    row.append(data);
    return row;
}

void DataSet::requireBrowse(const char* what) const
{
    if (m_state != Browse)
        throw DbError(QStringLiteral("Cannot %1: the data set is not in browse state.").arg(QLatin1String(what)));
}

void DataSet::requireEditing(const char* what) const
{
    if (m_state != Edit && m_state != Insert)
        throw DbError(QStringLiteral("Cannot %1: the data set is not in edit or insert mode.").arg(QLatin1String(what)));
}

// Fills in what setBaseTable() left empty and keeps the result. It must run before code that uses
// m_baseTable or m_keyField.
void DataSet::ensureBaseTable()
{
    if (m_baseTable.isEmpty()) {
        // Takes the first word after FROM, past an opening bracket or quote: "select * from
        // [Cards] c" gives Cards.
        static const QRegularExpression fromRe(QStringLiteral("\\bfrom\\s+\\[?\"?(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const auto m = fromRe.match(m_sql);
        if (!m.hasMatch())
            throw DbError(QStringLiteral("The data set has no table to write to."));
        m_baseTable = m.captured(1);
    }
    if (m_keyField.isEmpty()) {
        const QStringList cols = m_db.tableColumns(m_baseTable);
        if (cols.contains(QLatin1String("ids")))
            m_keyField = QStringLiteral("Ids");
        else if (cols.contains(QLatin1String("id")))
            m_keyField = QStringLiteral("id");
        else
            throw DbError(QStringLiteral("The table %1 has no key column.").arg(m_baseTable));
    }
}

// Calling it again during an edit or insert does nothing, so values already set are kept. The
// state changes last, so a row that cannot be read leaves the data set browsing.
void DataSet::edit()
{
    if (m_state == Edit || m_state == Insert)
        return;
    requireBrowse("edit");
    if (m_current < 0)
        throw DbError(QStringLiteral("Cannot edit: the data set is empty."));
    m_buffer = decodeRow(rawIndex(m_current));
    m_modified.assign(size_t(m_fields.size()), false);
    m_state = Edit;
    emit dataChange();
}

// Starts a row of NULLs in the buffer. Nothing is added to m_rows before post(), and a pending
// edit or insert is posted first.
void DataSet::append()
{
    if (m_state == Edit || m_state == Insert)
        post();
    requireBrowse("append");
    m_buffer.clear();
    for (int c = 0; c < m_fields.size(); ++c)
        m_buffer.append(QVariant());
    m_modified.assign(size_t(m_fields.size()), false);
    // Remembered for cancel(), since m_current is about to point past the loaded rows.
    m_insertReturnRow = m_current;
    m_state = Insert;
    // The new row is shown as the current one, after the loaded rows.
    m_current = recordCount();
    // Sent when the state is already Insert, so a handler can fill in fields with setValue().
    emit afterInsert();
    emit dataChange();
}

void DataSet::cancel()
{
    if (m_state != Edit && m_state != Insert)
        return;
    const bool inserting = m_state == Insert;
    // Set before setCurrent() below, which would post the row if it still found an edit or insert.
    m_state = Browse;
    m_buffer.clear();
    if (inserting) {
        m_current = -1;
        setCurrent(m_insertReturnRow, true);
    } else {
        emit rowUpdated(m_current);
        emit dataChange();
    }
}

// Doubles inner quotes, so a"b becomes "a""b" and the name cannot end early. Names cannot be bound
// as parameters, unlike values.
QString DataSet::quotedName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Writes the buffer with one INSERT or UPDATE, reads the stored row back and puts it into memory.
// If the database refuses, the error leaves before the buffer and state are touched, so the user's
// input is still there to correct or cancel.
void DataSet::post()
{
    if (m_state != Edit && m_state != Insert)
        return;
    ensureBaseTable();
    // Sent before the columns are collected, so values set by a handler are written too.
    emit beforePost();
    const QStringList tableCols = m_db.tableColumns(m_baseTable);
    const int keyCol = fieldIndex(m_keyField);
    const bool inserting = m_state == Insert;

    QStringList names;
    QVariantMap params;
    for (int c = 0; c < m_fields.size(); ++c) {
        // The key is never written: the database assigns it on insert. Columns from joined tables
        // or expressions are not in the base table and are passed over.
        if (c == keyCol || !tableCols.contains(m_fields.at(c).toLower()))
            continue;
        // An insert leaves NULL fields out, so the table's own defaults apply. An update takes the
        // modified fields, including those changed to NULL.
        if (inserting ? m_buffer.at(c).isNull() : !m_modified[size_t(c)])
            continue;
        names.append(m_fields.at(c));
        // Parameters are named by column position, such as @p3, because a column name may hold
        // characters a parameter name cannot.
        params.insert(QStringLiteral("@p%1").arg(c), m_buffer.at(c));
    }

    QVariant key;
    if (inserting) {
        QStringList cols;
        QStringList values;
        for (const QString& n : names) {
            cols.append(quotedName(n));
            values.append(QStringLiteral("@p%1").arg(fieldIndex(n)));
        }
        const QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(m_baseTable))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quotedName(m_baseTable), cols.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
        m_db.exec(sql, params);
        key = QVariant(qlonglong(m_db.lastInsertId()));
    } else {
        if (keyCol < 0)
            throw DbError(QStringLiteral("The data set does not hold the key column %1.").arg(m_keyField));
        key = m_buffer.at(keyCol);
        // With nothing modified no UPDATE runs, but the row is still read back below.
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& n : names)
                sets.append(quotedName(n) + QStringLiteral("=@p%1").arg(fieldIndex(n)));
            params.insert(QStringLiteral("@key"), key);
            m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3=@key")
                          .arg(quotedName(m_baseTable), sets.join(QLatin1Char(',')), quotedName(m_keyField)),
                      params);
        }
    }

    // Columns the database fills (keys, edit dates) are read back into the row.
    refetchRow(key, m_buffer);
    QByteArray row = encodeRow(m_buffer);
    m_buffer.clear();
    // Must precede the filter and setCurrent(): values would still be looked up in the emptied
    // buffer, and setCurrent() would post a second time.
    m_state = Browse;
    if (inserting) {
        // A new row goes to the end whatever the query's sort order, until the next open(). The
        // key and filter lists grow with it, because all three share row numbers.
        m_rows.push_back(std::move(row));
        if (isPaged()) {
            m_keys.push_back(key.toLongLong());
            if (!m_filterRows.empty())
                m_filterRows.emplace_back(); // read from the row itself
        }
        if (m_filter) {
            // A new row that fails the filter is stored but not shown; the cursor then goes to the
            // last row that is visible.
            if (m_filter(*this, int(m_rows.size()) - 1))
                m_visible.push_back(int(m_rows.size()) - 1);
        }
        emit rowsReset();
        m_current = -1;
        setCurrent(recordCount() - 1, true);
    } else {
        const int raw = rawIndex(m_current);
        m_rows[size_t(raw)] = std::move(row);
        // The size test also covers lists without filter rows, where the vector is empty.
        if (size_t(raw) < m_filterRows.size())
            m_filterRows[size_t(raw)] = QByteArray(); // read from the row itself from now on
        emit rowUpdated(m_current);
        emit dataChange();
    }
}

// Reads the current row again from the database, without moving the cursor. Returns false when the
// list is empty or the row is gone, and then keeps the values in memory.
bool DataSet::refreshCurrent()
{
    requireBrowse("refresh the row");
    if (m_current < 0)
        return false;
    ensureBaseTable();
    const int keyCol = fieldIndex(m_keyField);
    if (keyCol < 0)
        throw DbError(QStringLiteral("The data set does not hold the key column %1.").arg(m_keyField));
    const int raw = rawIndex(m_current);
    QVariantList values = decodeRow(raw);
    if (!refetchRow(values.at(keyCol), values))
        return false;
    m_rows[size_t(raw)] = encodeRow(values);
    emit rowUpdated(m_current);
    emit dataChange();
    return true;
}

// Replaces only the values that come from the base table; joined and computed columns keep what
// they had. Returns false, with values unchanged, when no row has this key.
bool DataSet::refetchRow(const QVariant& key, QVariantList& values)
{
    const QStringList tableCols = m_db.tableColumns(m_baseTable);
    QStringList names;
    // Maps the columns of the SELECT back to fields. If the third of Id, Name, GroupName is not in
    // the table, this holds 0 and 1, and values[2] is left alone.
    QList<int> positions;
    for (int c = 0; c < m_fields.size(); ++c) {
        if (tableCols.contains(m_fields.at(c).toLower())) {
            names.append(quotedName(m_fields.at(c)));
            positions.append(c);
        }
    }
    if (names.isEmpty())
        return true;
    Statement st(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE %3=@key")
                           .arg(names.join(QLatin1Char(',')), quotedName(m_baseTable), quotedName(m_keyField)));
    st.bind(QStringLiteral("@key"), key);
    if (!st.step())
        return false;
    for (int i = 0; i < positions.size(); ++i)
        values[positions.at(i)] = st.value(i);
    return true;
}

// During an insert this only discards the new row. Otherwise the database row goes first, so if
// that fails the rows in memory are unchanged.
void DataSet::remove()
{
    if (m_state == Insert) {
        cancel();
        return;
    }
    if (m_state == Edit)
        cancel();
    requireBrowse("delete");
    if (m_current < 0)
        throw DbError(QStringLiteral("Cannot delete: the data set is empty."));
    ensureBaseTable();
    const int keyCol = fieldIndex(m_keyField);
    if (keyCol < 0)
        throw DbError(QStringLiteral("The data set does not hold the key column %1.").arg(m_keyField));
    const QVariant key = value(keyCol);
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2=@key").arg(quotedName(m_baseTable), quotedName(m_keyField)),
              {{QStringLiteral("@key"), key}});
    const int raw = rawIndex(m_current);
    // Rows, keys and filter rows are erased at the same index, since one left behind would pair
    // each later row with the wrong key.
    m_rows.erase(m_rows.begin() + raw);
    if (isPaged()) {
        m_keys.erase(m_keys.begin() + raw);
        if (!m_filterRows.empty())
            m_filterRows.erase(m_filterRows.begin() + raw);
    }
    if (m_filter) {
        // The remaining raw numbers above the deleted one move down: removing raw row 4 from 1, 4,
        // 6 leaves 1, 5.
        m_visible.erase(m_visible.begin() + m_current);
        for (int& r : m_visible)
            if (r > raw)
                --r;
    }
    // The following row moves up to this number and becomes current; after deleting the last row,
    // setCurrent() clamps to the new last one.
    const int keep = m_current;
    emit rowsReset();
    m_current = -1;
    setCurrent(keep, true);
}

// f is called with raw row numbers and decides which rows are visible. fields names the columns it
// reads, which a paged list loads ahead for all rows.
void DataSet::setFilter(Filter f, const QStringList& fields)
{
    m_filter = std::move(f);
    m_filterFields = fields;
    applyFilterChange();
}

void DataSet::clearFilter()
{
    if (!m_filter)
        return;
    m_filter = nullptr;
    m_filterFields.clear();
    applyFilterChange();
}

void DataSet::applyFilterChange()
{
    // A closed data set just keeps the filter, and open() applies it.
    if (m_state == Inactive)
        return;
    if (m_state == Edit || m_state == Insert)
        post();
    rebuildVisible();
    emit rowsReset();
    m_current = -1;
    // The old visible number means nothing under the new filter, so the cursor goes to the first
    // row, or to -1 when none passes.
    setCurrent(0, true);
}

} // namespace vlm
