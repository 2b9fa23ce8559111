/*
 * Collects cells into rows in the order they arrive, then makes them findable by binary search.
 * setCell appends to the last row and clears m_sorted as soon as a row or column does not ascend.
 * finish uses that flag: it returns at once for ordered input, and otherwise sorts, merges rows of
 * the same number and drops overwritten cells. find and the two text getters depend on that order,
 * so finish has to run before they are used.
 */
#include "interchange/WorkbookSheet.h"

#include <algorithm>

namespace vlm {

WorkbookError::WorkbookError(const QString& reason)
    : std::runtime_error(reason.toStdString())
    , m_reason(reason)
{
}

void Worksheet::setCell(int row, int column, const QString& value, const QString& display)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw WorkbookError(QStringLiteral("a cell lies outside the worksheet (row %1, column %2)").arg(row).arg(column));
    // The range check comes first, so even an empty cell out of bounds raises; an empty one within
    // bounds leaves the row and column counts untouched.
    if (value.isEmpty() && display.isEmpty())
        return;
    if (m_cellCount >= kMaxCells)
        throw WorkbookError(QStringLiteral("the worksheet holds more than %L1 cells").arg(kMaxCells));
    // Only the last row is looked at: rows arriving as 1, 2, 1 make three entries, which finish
    // later merges into two.
    if (m_rows.empty() || m_rows.back().number != row) {
        if (!m_rows.empty() && m_rows.back().number > row)
            m_sorted = false;
        m_rows.push_back({row, {}});
    }
    std::vector<Cell>& cells = m_rows.back().cells;
    // Equality counts as disorder too, so that a column set twice in a row makes finish run and
    // remove the duplicate.
    if (!cells.empty() && cells.back().column >= column)
        m_sorted = false;
    cells.push_back({column, value, display});
    ++m_cellCount;
    m_rowCount = std::max(m_rowCount, row);
    m_columnCount = std::max(m_columnCount, column);
}

void Worksheet::finish()
{
    if (m_sorted)
        return;
    // Stable sorts keep the order cells came in, so the last of two for one place wins.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.number < b.number; });
    std::vector<Row> merged;
    for (Row& r : m_rows) {
        if (!merged.empty() && merged.back().number == r.number) {
            auto& cells = merged.back().cells;
            cells.insert(cells.end(), std::make_move_iterator(r.cells.begin()), std::make_move_iterator(r.cells.end()));
        } else {
            merged.push_back(std::move(r));
        }
    }
    // Counted afresh, since setCell also counted the duplicates dropped below.
    m_cellCount = 0;
    for (Row& r : merged) {
        std::stable_sort(r.cells.begin(), r.cells.end(), [](const Cell& a, const Cell& b) { return a.column < b.column; });
        std::vector<Cell> unique;
        unique.reserve(r.cells.size());
        for (Cell& c : r.cells) {
            if (!unique.empty() && unique.back().column == c.column)
                unique.back() = std::move(c);
            else
                unique.push_back(std::move(c));
        }
        r.cells = std::move(unique);
        m_cellCount += qsizetype(r.cells.size());
    }
    m_rows = std::move(merged);
    m_sorted = true;
}

const Worksheet::Cell* Worksheet::find(int row, int column) const
{
    // lower_bound may stop at the next higher row, hence the check for an exact match.
    auto r = std::lower_bound(m_rows.begin(), m_rows.end(), row, [](const Row& a, int n) { return a.number < n; });
    if (r == m_rows.end() || r->number != row)
        return nullptr;
    auto c = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                              [](const Cell& a, int n) { return a.column < n; });
    if (c == r->cells.end() || c->column != column)
        return nullptr;
    return &*c;
}

QString Worksheet::valueText(int row, int column) const
{
    const Cell* c = find(row, column);
    return c ? c->value : QString();
}

QString Worksheet::displayText(int row, int column) const
{
    const Cell* c = find(row, column);
    return c ? c->display : QString();
}

} // namespace vlm
