/*
 * Turns one table of cells into the bytes of a workbook in four formats, so that a test can
 * compare what each reader makes of the same data. writeWorkbook() picks the builder by format and
 * saves the result; the .xlsx and .ods builders write XML by hand and pack it with zipOf(), the
 * .xls builder uses XlsWriter, and the .csv builder joins text. A cell counts as a number when
 * number is set and as text otherwise, and each builder takes from it only what its format can
 * hold. All but .csv add a second sheet, "Other", whose text must not turn up in an import.
 */
#pragma once
// Small workbooks made by the tests: the same cells written as .xlsx, .ods, .xls and .csv, so
// that one table of cases runs over every reader.

#include "interchange/WorkbookNumberFormat.h"
#include "interchange/XlsWriter.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <zip.h>

#include <optional>

namespace vlm::test {

// One cell: a text, or a number (a date when isDate) with the format an .xlsx file gives it and
// the text an .ods file stores as displayed.
struct FixtureCell {
    QString text;
    // Decides what the cell is: when it is set, the builders ignore text.
    std::optional<double> number;
    // Used by makeXlsx() only.
    QString format;  // format code (empty: general)
    // Used by makeOds() and makeCsv(). Nothing checks it against number and format, so a fixture
    // has to give a text that agrees with them.
    QString display; // what the spreadsheet shows
    // Has meaning only together with number. The .ods and .xls builders look at it; in .xlsx a
    // date is a plain number that only its format code marks as a date.
    bool isDate = false;

    // Left implicit, as is the next constructor, so that tables can be written as nested braces of
    // plain strings.
    FixtureCell(const char* t) : text(QString::fromUtf8(t)) {}
    FixtureCell(const QString& t) : text(t) {}
    static FixtureCell num(double v, const QString& format, const QString& display)
    {
        // The braces matter: with QString() in their place this line would declare a function.
        FixtureCell c(QString{});
        c.number = v;
        c.format = format;
        c.display = display;
        return c;
    }
    static FixtureCell date(const QDate& d, const QString& format, const QString& display)
    {
        // Taken at midnight, so the serial number is whole and carries no time of day.
        FixtureCell c = num(dateTimeToSpreadsheetSerial(QDateTime(d, QTime(0, 0))), format, display);
        c.isDate = true;
        return c;
    }
};
using FixtureRows = QList<QList<FixtureCell>>;

// Quotes are escaped too, which the format codes need because they are written inside an
// attribute: 0 "kg" becomes 0 &quot;kg&quot;.
inline QString xmlEscaped(const QString& s) { return s.toHtmlEscaped(); }

// A zip archive with the given entries, in memory.
inline QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries)
{
    // libzip writes to a path here, so the archive takes a detour through a temporary folder that
    // is removed when the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixture.zip"));
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return {};
    // Keeps the data of the entries alive until zip_close(): libzip does not copy the buffers it
    // is given and reads them only then. Growing the list is harmless, since a moved QByteArray
    // keeps its characters at the same address.
    QList<QByteArray> keep = {};
    for (const auto& [name, data] : entries) {
        keep.append(data);
        // The final 0 tells libzip not to free the buffer, which belongs to the list.
        zip_source_t* src = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written only here, so the file can be read back only after this call.
    zip_close(z);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline QString columnLetters(int column)
{
    QString name;
    // Counts from 1 and has no digit for zero, hence the subtraction at each step. For 28, 27 % 26
    // gives B and 27 / 26 leaves 1, which gives A: "AB". 26 gives "Z", and 0 gives an empty name.
    while (column > 0) {
        name.prepend(QChar(u'A' + (column - 1) % 26));
        column = (column - 1) / 26;
    }
    return name;
}

inline QByteArray makeXlsx(const FixtureRows& rows)
{
    // A text's position in this list is the number its cells refer to, so entries may only be
    // appended.
    QStringList shared;
    QStringList formats; // custom format codes, numbered from 164
    QString sheet = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    for (int r = 0; r < rows.size(); ++r) {
        sheet += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            const FixtureCell& cell = rows[r][c];
            // Loops count from 0 and references from 1: row 0, column 1 is "B1".
            const QString ref = columnLetters(c + 1) + QString::number(r + 1);
            // A cell with neither number nor text is left out altogether, so a reader has to place
            // the cells by their reference and not by counting them.
            if (cell.number) {
                int style = 0;
                if (!cell.format.isEmpty()) {
                    if (!formats.contains(cell.format))
                        formats.append(cell.format);
                    // Style 0 is the general format, so the first custom format becomes style 1,
                    // which the style sheet below maps to format 164.
                    style = int(formats.indexOf(cell.format)) + 1;
                }
                // 17 significant digits are enough to read back exactly the same double.
                sheet += QStringLiteral("<c r=\"%1\" s=\"%2\"><v>%3</v></c>")
                             .arg(ref)
                             .arg(style)
                             .arg(QString::number(*cell.number, 'g', 17));
            } else if (!cell.text.isEmpty()) {
                // Equal texts share one entry, so several cells may carry the same index.
                if (!shared.contains(cell.text))
                    shared.append(cell.text);
                sheet += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(shared.indexOf(cell.text));
            }
        }
        sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");

    QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                                 "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    // Written in list order, since the cells refer to these entries by position. The preserve
    // attribute keeps leading and trailing spaces.
    for (const QString& s : shared)
        sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(xmlEscaped(s));
    sst += QStringLiteral("</sst>");

    QString styles = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
                                    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>");
    // Lower numbers belong to the formats built into the file format, so custom ones start at 164.
    for (int i = 0; i < formats.size(); ++i)
        styles += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(164 + i).arg(xmlEscaped(formats[i]));
    // This first entry is style 0. The loop after it must run in the same order as the list of
    // formats, or cells would point at the wrong format.
    styles += QStringLiteral("</numFmts><cellXfs><xf numFmtId=\"0\"/>");
    for (int i = 0; i < formats.size(); ++i)
        styles += QStringLiteral("<xf numFmtId=\"%1\"/>").arg(164 + i);
    styles += QStringLiteral("</cellXfs></styleSheet>");

    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Cards\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/>"
        "</sheets></workbook>";
    // The relationships are not in sheet order: the first one listed belongs to "Other". The first
    // sheet is found only by following its r:id, rId1, to first.xml.
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/other.xml\"/>"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/first.xml\"/>"
        "<Relationship Id=\"rId3\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>";
    // A second worksheet the import must not read.
    const QByteArray other = "<?xml version=\"1.0\"?><worksheet "
                             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Other sheet</t></is></c></row>"
                             "</sheetData></worksheet>";
    return zipOf({{QStringLiteral("[Content_Types].xml"), QByteArray("<?xml version=\"1.0\"?><Types/>")},
                  {QStringLiteral("xl/workbook.xml"), workbook},
                  {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
                  {QStringLiteral("xl/worksheets/first.xml"), sheet.toUtf8()},
                  {QStringLiteral("xl/worksheets/other.xml"), other},
                  {QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8()},
                  {QStringLiteral("xl/styles.xml"), styles.toUtf8()}});
}

inline QByteArray makeOds(const FixtureRows& rows)
{
    QString body;
    for (const QList<FixtureCell>& row : rows) {
        body += QStringLiteral("<table:table-row>");
        for (const FixtureCell& cell : row) {
            if (cell.number && cell.isDate) {
                // Unlike .xlsx, this format stores a date as ISO text, so the serial is turned
                // back into a date. Only the day is written; a time of day would be dropped.
                const QDateTime dt = spreadsheetSerialToDateTime(*cell.number);
                body += QStringLiteral("<table:table-cell office:value-type=\"date\" office:date-value=\"%1\">"
                                       "<text:p>%2</text:p></table:table-cell>")
                            .arg(dt.date().toString(Qt::ISODate), xmlEscaped(cell.display));
            } else if (cell.number) {
                // Holds both the exact value and the displayed text, which may differ by rounding,
                // so a test can tell which of them a reader takes.
                body += QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\">"
                                       "<text:p>%2</text:p></table:table-cell>")
                            .arg(QString::number(*cell.number, 'g', 17), xmlEscaped(cell.display));
            } else if (cell.text.isEmpty()) {
                // Cells carry no reference here and their place follows from counting, so an empty
                // one has to be written to keep the later columns in position.
                body += QStringLiteral("<table:table-cell/>");
            } else {
                QString paragraphs;
                // A line break inside a cell is stored as separate paragraphs: "a\nb" becomes two,
                // which a reader has to join again.
                for (const QString& line : cell.text.split(QLatin1Char('\n')))
                    paragraphs += QStringLiteral("<text:p>%1</text:p>").arg(xmlEscaped(line));
                body += QStringLiteral("<table:table-cell office:value-type=\"string\">%1</table:table-cell>")
                            .arg(paragraphs);
            }
        }
        // Writers pad rows with empty cells to the sheet's edge.
        body += QStringLiteral("<table:table-cell table:number-columns-repeated=\"16370\"/></table:table-row>");
    }
    // Together with the cells repeated inside it, this one element stands for over 17 billion
    // empty cells, so a reader that expanded repetitions blindly would run out of memory.
    body += QStringLiteral("<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
                           "table:number-columns-repeated=\"16384\"/></table:table-row>");
    const QString content =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                       "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
                       "<office:spreadsheet><table:table table:name=\"Cards\">%1</table:table>"
                       "<table:table table:name=\"Other\"><table:table-row><table:table-cell "
                       "office:value-type=\"string\"><text:p>Other sheet</text:p></table:table-cell>"
                       "</table:table-row></table:table></office:spreadsheet></office:body>"
                       "</office:document-content>")
            .arg(body);
    return zipOf({{QStringLiteral("mimetype"), QByteArray("application/vnd.oasis.opendocument.spreadsheet")},
                  {QStringLiteral("content.xml"), content.toUtf8()}});
}

inline QByteArray makeXls(const FixtureRows& rows)
{
    XlsWriter xls;
    // The sheet has to be started before its rows are added; the rows after the second addSheet()
    // belong to "Other".
    xls.addSheet(QStringLiteral("Cards"));
    for (const QList<FixtureCell>& row : rows) {
        std::vector<XlsCell> cells;
        for (const FixtureCell& cell : row) {
            // Dates are tested first because they have a number as well. Format codes and
            // displayed texts are not passed on to this format.
            if (cell.number && cell.isDate)
                cells.push_back(XlsCell::ofDate(spreadsheetSerialToDateTime(*cell.number), false));
            else if (cell.number)
                cells.push_back(XlsCell::ofNumber(*cell.number));
            else
                cells.push_back(XlsCell::ofText(cell.text));
        }
        xls.addRow(cells);
    }
    xls.addSheet(QStringLiteral("Other"));
    // The same text as on the second sheet of the .xlsx and .ods files, so one check can cover all
    // three.
    xls.addRow({XlsCell::ofText(QStringLiteral("Other sheet"))});
    return xls.finish();
}

// Semicolon-separated, as spreadsheets in many countries write it; numbers as displayed.
inline QByteArray makeCsv(const FixtureRows& rows)
{
    QString out;
    for (const QList<FixtureCell>& row : rows) {
        QStringList fields;
        for (const FixtureCell& cell : row) {
            // The file has no types, so a number or date survives only in its displayed form.
            QString t = cell.number ? cell.display : cell.text;
            // Fields holding a separator, a quote or a line break are put in quotes, with inner
            // quotes doubled: a;b becomes "a;b", and 5" becomes "5""".
            if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')))
                t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
            fields.append(t);
        }
        // Each record ends in CR LF, the last one included, while a line break within a quoted
        // field stays a bare LF.
        out += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

// Writes the rows as a file of the format ("xlsx", "ods", "xls", "csv") in dir; returns its path.
inline QString writeWorkbook(const QString& dir, const QString& format, const FixtureRows& rows,
                             const QString& baseName = QStringLiteral("cards"))
{
    // The format doubles as the file's extension, as in cards.xlsx. The folder must exist already,
    // since opening a file does not create it.
    const QString path = QDir(dir).filePath(baseName + QLatin1Char('.') + format);
    QByteArray data;
    // The comparison is exact, and any name other than these three gets CSV content, whatever the
    // extension.
    if (format == QLatin1String("xlsx"))
        data = makeXlsx(rows);
    else if (format == QLatin1String("ods"))
        data = makeOds(rows);
    else if (format == QLatin1String("xls"))
        data = makeXls(rows);
    else
        data = makeCsv(rows);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The file is flushed and closed when f goes out of scope, so it is complete by the time the
    // caller has the path.
    f.write(data);
    return path;
}

} // namespace vlm::test
