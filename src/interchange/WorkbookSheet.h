#pragma once
// The first worksheet of a workbook as the import reads it: for every cell its value as text
// (what the header row is matched by) and the text the spreadsheet displays for it (what is
// stored). Rows and columns count from 1. Only cells holding something are kept, so a sheet
// whose last cell lies far out costs no more than the cells it has.

#include <QString>

#include <stdexcept>
#include <vector>

namespace vlm {

// A file that cannot be read as a workbook; the reason is meant for the user.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString& reason);
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

class Worksheet {
public:
    // More cells than any card list needs; a file claiming more is refused rather than
    // filling the memory.
    static constexpr qsizetype kMaxCells = 5'000'000;
    static constexpr int kMaxRows = 1'048'576;
    static constexpr int kMaxColumns = 16'384;

    // The last row and column that hold a cell; 0 for an empty sheet.
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }
    qsizetype cellCount() const { return m_cellCount; }

    // The encoding a text file was read in ("UTF-8", "Windows-1252", ...); empty for workbooks.
    QString textEncoding() const { return m_textEncoding; }
    void setTextEncoding(const QString& encoding) { m_textEncoding = encoding; }

    QString valueText(int row, int column) const;
    QString displayText(int row, int column) const;

    // Building. Cells may come in any order; a cell set twice keeps its last texts. A cell
    // whose texts are both empty is not kept. Raises WorkbookError beyond the limits above.
    void setCell(int row, int column, const QString& value, const QString& display);
    void setCell(int row, int column, const QString& text) { setCell(row, column, text, text); }
    // Sorts what came out of order; call once after the last setCell.
    void finish();

private:
    struct Cell {
        int column;
        QString value;
        QString display;
    };
    struct Row {
        int number;
        std::vector<Cell> cells;
    };
    const Cell* find(int row, int column) const;

    std::vector<Row> m_rows;
    int m_rowCount = 0;
    int m_columnCount = 0;
    qsizetype m_cellCount = 0;
    bool m_sorted = true;
    QString m_textEncoding;
};

} // namespace vlm
