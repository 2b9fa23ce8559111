// Reading OpenDocument spreadsheets (.ods): the first table of content.xml. The file keeps the
// text each cell displays beside its value, so no number format has to be applied here.

#include "interchange/WorkbookReaders.h"
#include "interchange/WorkbookXml.h"
#include "interchange/WorkbookZip.h"

#include <algorithm>

namespace vlm {

namespace {

// Nesting deeper than any writer produces is refused rather than followed.
constexpr int kMaxDepth = 64;

void appendParagraphText(const pugi::xml_node& node, QString& out, int depth = 0)
{
    if (depth > kMaxDepth)
        throw WorkbookError(QStringLiteral("the text of a cell is nested too deeply"));
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            out += xml::text(c.value());
        } else if (xml::is(c, "s")) {
            const int count = std::clamp(xml::attribute(c, "c").as_int(1), 1, 1000);
            out += QString(count, QLatin1Char(' '));
        } else if (xml::is(c, "tab")) {
            out += QLatin1Char('\t');
        } else if (xml::is(c, "line-break")) {
            out += QLatin1Char('\n');
        } else if (xml::is(c, "note") || xml::is(c, "annotation") || xml::is(c, "ruby-text")) {
            continue; // notes are not part of what the cell shows
        } else if (c.type() == pugi::node_element) {
            appendParagraphText(c, out, depth + 1);
        }
    }
}

// What the cell shows: its paragraphs, one a line.
QString displayedText(const pugi::xml_node& cell)
{
    QString out;
    bool first = true;
    for (pugi::xml_node c = cell.first_child(); c; c = c.next_sibling()) {
        if (!xml::is(c, "p"))
            continue;
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        appendParagraphText(c, out);
    }
    return out;
}

QString valueText(const pugi::xml_node& cell, const QString& display)
{
    const QString type = xml::text(xml::attribute(cell, "value-type").value());
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency"))
        return xml::text(xml::attribute(cell, "value").value());
    if (type == QLatin1String("date"))
        return xml::text(xml::attribute(cell, "date-value").value());
    if (type == QLatin1String("time"))
        return xml::text(xml::attribute(cell, "time-value").value());
    if (type == QLatin1String("boolean"))
        return xml::text(xml::attribute(cell, "boolean-value").value()) == QLatin1String("true") ? QStringLiteral("TRUE")
                                                                                               : QStringLiteral("FALSE");
    if (type == QLatin1String("string")) {
        const pugi::xml_attribute v = xml::attribute(cell, "string-value");
        return v ? xml::text(v.value()) : display;
    }
    return display;
}

class TableReader {
public:
    explicit TableReader(Worksheet& sheet)
        : m_sheet(sheet)
    {
    }

    // Rows may sit in header-row, row-group and rows elements at any depth.
    void readRows(const pugi::xml_node& parent, int depth = 0)
    {
        if (depth > kMaxDepth)
            throw WorkbookError(QStringLiteral("the row groups are nested too deeply"));
        for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
            if (xml::is(n, "table-row"))
                readRow(n);
            else if (xml::is(n, "table-header-rows") || xml::is(n, "table-row-group") || xml::is(n, "table-rows"))
                readRows(n, depth + 1);
        }
    }

private:
    // A repeat count as the file gives it, held to 1 .. limit + 1: more than the sheet's edge
    // says nothing more, and counts near the 64-bit maximum must not overflow what they are
    // added to.
    static long long repeatCount(const pugi::xml_node& node, const char* name, long long limit)
    {
        return std::clamp(xml::attribute(node, name).as_llong(1), 1LL, limit + 1);
    }

    void readRow(const pugi::xml_node& row)
    {
        const long long repeat = repeatCount(row, "number-rows-repeated", Worksheet::kMaxRows);
        struct Cell {
            int column;
            QString value;
            QString display;
        };
        std::vector<Cell> cells;
        long long column = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!xml::is(c, "table-cell") && !xml::is(c, "covered-table-cell"))
                continue;
            const long long cellRepeat = repeatCount(c, "number-columns-repeated", Worksheet::kMaxColumns);
            const QString display = displayedText(c);
            const QString value = valueText(c, display);
            if (!display.isEmpty() || !value.isEmpty()) {
                for (long long k = 0; k < cellRepeat; ++k) {
                    if (column + k + 1 > Worksheet::kMaxColumns)
                        throw WorkbookError(QStringLiteral("a row is wider than %1 columns").arg(Worksheet::kMaxColumns));
                    cells.push_back({int(column + k + 1), value, display});
                }
            }
            column += cellRepeat;
            if (column > Worksheet::kMaxColumns)
                break; // empty cells repeated to the sheet's edge
        }
        if (cells.empty()) {
            // Empty rows may pad the table to the sheet's edge and beyond; a row with cells
            // after them is refused below.
            m_row = std::min(m_row + repeat, Worksheet::kMaxRows + 1LL);
            return;
        }
        for (long long k = 0; k < repeat; ++k) {
            ++m_row;
            if (m_row > Worksheet::kMaxRows)
                throw WorkbookError(QStringLiteral("the table is longer than %1 rows").arg(Worksheet::kMaxRows));
            for (const Cell& cell : cells)
                m_sheet.setCell(int(m_row), cell.column, cell.value, cell.display);
        }
    }

    Worksheet& m_sheet;
    long long m_row = 0;
};

} // namespace

Worksheet readOds(const QByteArray& data)
{
    const ZipArchive zip(data);
    const std::optional<QByteArray> content = zip.read(QStringLiteral("content.xml"));
    if (!content)
        throw WorkbookError(QStringLiteral("it holds no OpenDocument content part (content.xml)"));
    pugi::xml_document doc;
    xml::load(doc, *content, QStringLiteral("content.xml"));
    const pugi::xml_node spreadsheet =
        xml::child(xml::child(xml::child(doc, "document-content"), "body"), "spreadsheet");
    if (!spreadsheet)
        throw WorkbookError(QStringLiteral("the document is not a spreadsheet"));
    const pugi::xml_node table = xml::child(spreadsheet, "table");
    if (!table)
        throw WorkbookError(QStringLiteral("the workbook has no worksheet"));
    Worksheet sheet;
    TableReader(sheet).readRows(table);
    sheet.finish();
    return sheet;
}

} // namespace vlm
