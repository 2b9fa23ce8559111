// Reading .xlsx workbooks: the first sheet named in the workbook part, its cells with the
// shared strings, and each number cell's format from the styles part.

#include "interchange/WorkbookNumberFormat.h"
#include "interchange/WorkbookReaders.h"
#include "interchange/WorkbookXml.h"
#include "interchange/WorkbookZip.h"

#include <QHash>

#include <vector>

namespace vlm {

namespace {

// Characters a spreadsheet cannot keep in XML are written as _xHHHH_.
QString unescapeXString(const QString& s)
{
    // Most texts hold no escape and return here without being rebuilt.
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escape takes seven characters, so the closing underscore at i + 6 must still lie
        // inside the text. Anything that does not fit the pattern is copied as it stands.
        if (s.at(i) == QLatin1Char('_') && i + 6 < s.size() && s.at(i + 1) == QLatin1Char('x')
            && s.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                // Skips six characters, and the loop's own step takes the seventh: "_x0041_B"
                // gives "A", then goes on at "B".
                i += 6;
                continue;
            }
        }
        out += s.at(i);
    }
    return out;
}

// The text of a string item: its t element, or its runs' t elements; phonetic hints left out.
QString stringItemText(const pugi::xml_node& item)
{
    // Unescaping waits until all runs are joined, so it works on the whole text of the item.
    QString out;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (xml::is(c, "t")) {
            out += xml::text(c.child_value());
        } else if (xml::is(c, "r")) {
            if (pugi::xml_node t = xml::child(c, "t"))
                out += xml::text(t.child_value());
        }
    }
    return unescapeXString(out);
}

// "AB12" -> column 28, row 12; false when it is not a cell reference.
bool parseCellRef(const char* ref, int* column, int* row)
{
    // Letters are read as a number in base 26 whose digits run from 1 to 26: "AB" is 1 * 26 + 2 =
    // 28. The limits are tested inside both loops, so a very long reference is refused before the
    // sums can overflow.
    long long col = 0;
    long long r = 0;
    const char* p = ref;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        col = col * 26 + ((*p | 0x20) - 'a' + 1);
        if (col > Worksheet::kMaxColumns)
            return false;
        ++p;
    }
    if (*p == '$')
        ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        if (r > Worksheet::kMaxRows)
            return false;
        ++p;
    }
    if (*p != 0)
        return false;
    // Each output is written only if its part was present. A reference of letters alone, such as
    // "C", succeeds and leaves the caller's row as it was; digits alone fail.
    if (col > 0)
        *column = int(col);
    if (p != digits)
        *row = int(r);
    return col > 0;
}

// Turns a relationship target into a path within the archive. With base "xl",
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and "../a.xml" becomes "a.xml", while
// a leading slash means the base is ignored. A ".." with nothing left to remove has no effect.
QString resolvePartPath(const QString& base, QString target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts = base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& piece : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (piece != QLatin1String("."))
            parts.append(piece);
    }
    return parts.join(QLatin1Char('/'));
}

struct Styles {
    std::vector<QString> formatOfXf; // format code by cell style index
};

// Builds the table that a cell's "s" attribute indexes. Without a styles part it stays empty, and
// number cells are then formatted with an empty format code.
Styles readStyles(const ZipArchive& zip, const QLocale& locale)
{
    Styles styles;
    const std::optional<QByteArray> data = zip.read(QStringLiteral("xl/styles.xml"));
    if (!data)
        return styles;
    pugi::xml_document doc;
    xml::load(doc, *data, QStringLiteral("xl/styles.xml"));
    const pugi::xml_node sheet = xml::child(doc, "styleSheet");
    QHash<int, QString> custom;
    for (pugi::xml_node f = xml::child(xml::child(sheet, "numFmts"), "numFmt"); f; f = f.next_sibling())
        if (xml::is(f, "numFmt"))
            custom.insert(xml::attribute(f, "numFmtId").as_int(), xml::text(xml::attribute(f, "formatCode").value()));
    for (pugi::xml_node xf = xml::child(xml::child(sheet, "cellXfs"), "xf"); xf; xf = xf.next_sibling()) {
        if (!xml::is(xf, "xf"))
            continue;
        const int id = xml::attribute(xf, "numFmtId").as_int();
        // Exactly one entry is added per xf element, because the position is the index. A format
        // code defined in the file takes precedence over the built-in one of the same id.
        styles.formatOfXf.push_back(custom.contains(id) ? custom.value(id) : builtinNumberFormat(id, locale));
    }
    return styles;
}

// Cells refer to these strings by position, so empty items are kept as well. A missing part gives
// an empty list, not an error.
std::vector<QString> readSharedStrings(const ZipArchive& zip, const QString& path)
{
    std::vector<QString> strings;
    const std::optional<QByteArray> data = zip.read(path);
    if (!data)
        return strings;
    pugi::xml_document doc;
    xml::load(doc, *data, path);
    for (pugi::xml_node si = xml::child(xml::child(doc, "sst"), "si"); si; si = si.next_sibling())
        if (xml::is(si, "si"))
            strings.push_back(stringItemText(si));
    return strings;
}

// The paths start out as the usual ones and stay in force where the relationships name no other.
struct SheetPart {
    QString path;
    QString sharedStrings = QStringLiteral("xl/sharedStrings.xml");
    bool date1904 = false;
};

// Finds the first sheet in two steps: the workbook part gives the sheet's relationship id, and the
// relationships part maps that id to a path. Only a missing workbook part or sheet entry raises
// here; without relationships the default paths are returned.
SheetPart firstSheet(const ZipArchive& zip)
{
    SheetPart part;
    part.path = QStringLiteral("xl/worksheets/sheet1.xml");
    const std::optional<QByteArray> workbook = zip.read(QStringLiteral("xl/workbook.xml"));
    if (!workbook)
        throw WorkbookError(QStringLiteral("it holds no Excel workbook part (xl/workbook.xml)"));
    pugi::xml_document doc;
    xml::load(doc, *workbook, QStringLiteral("xl/workbook.xml"));
    const pugi::xml_node wb = xml::child(doc, "workbook");
    const QString date1904 = xml::text(xml::attribute(xml::child(wb, "workbookPr"), "date1904").value());
    part.date1904 = date1904 == QLatin1String("1") || date1904.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const pugi::xml_node sheet = xml::child(xml::child(wb, "sheets"), "sheet");
    if (!sheet)
        throw WorkbookError(QStringLiteral("the workbook has no worksheet"));
    const QString relId = xml::text(xml::attribute(sheet, "id").value());

    const std::optional<QByteArray> rels = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!rels)
        return part;
    pugi::xml_document relDoc;
    xml::load(relDoc, *rels, QStringLiteral("xl/_rels/workbook.xml.rels"));
    for (pugi::xml_node r = xml::child(xml::child(relDoc, "Relationships"), "Relationship"); r; r = r.next_sibling()) {
        if (!xml::is(r, "Relationship"))
            continue;
        const QString target = resolvePartPath(QStringLiteral("xl"), xml::text(xml::attribute(r, "Target").value()));
        const QString type = xml::text(xml::attribute(r, "Type").value());
        // The sheet is matched by its id, the shared strings by the end of their type, so the
        // namespace in front of it may differ.
        if (xml::text(xml::attribute(r, "Id").value()) == relId)
            part.path = target;
        else if (type.endsWith(QLatin1String("/sharedStrings")))
            part.sharedStrings = target;
    }
    return part;
}

} // namespace

// The workbook part is read first because it tells where the sheet and the shared strings are.
// Strings and styles must be loaded before the cells, which hold only indexes into them.
Worksheet readXlsx(const QByteArray& data, const QLocale& locale)
{
    const ZipArchive zip(data);
    const SheetPart part = firstSheet(zip);
    const std::vector<QString> shared = readSharedStrings(zip, part.sharedStrings);
    const Styles styles = readStyles(zip, locale);

    const std::optional<QByteArray> sheetData = zip.read(part.path);
    if (!sheetData)
        throw WorkbookError(QStringLiteral("the first worksheet (%1) is missing").arg(part.path));
    pugi::xml_document doc;
    xml::load(doc, *sheetData, part.path);

    Worksheet sheet;
    const pugi::xml_node rows = xml::child(xml::child(doc, "worksheet"), "sheetData");
    int rowNumber = 0;
    for (pugi::xml_node row = rows.first_child(); row; row = row.next_sibling()) {
        if (!xml::is(row, "row"))
            continue;
        const unsigned long long r = xml::attribute(row, "r").as_ullong(0);
        // A row without a number, or with 0, follows the one before it: after row 7 comes 8. Huge
        // numbers are cut to one past the limit, which fits an int and is still refused by
        // setCell.
        rowNumber = r > 0 ? int(std::min<unsigned long long>(r, Worksheet::kMaxRows + 1ULL)) : rowNumber + 1;
        int column = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!xml::is(c, "c"))
                continue;
            int cellRow = rowNumber;
            // A cell without a reference sits one column after the previous cell. A reference
            // replaces the count, so a cell following "C5" without its own lands in column 4. A
            // row given in the reference applies to that cell alone.
            ++column;
            if (const pugi::xml_attribute ref = xml::attribute(c, "r"))
                if (!parseCellRef(ref.value(), &column, &cellRow))
                    throw WorkbookError(QStringLiteral("a cell has the reference \"%1\"").arg(xml::text(ref.value())));
            const QString type = xml::text(xml::attribute(c, "t").value());
            const pugi::xml_node v = xml::child(c, "v");
            const char* raw = v.child_value();
            QString value;
            QString display;
            if (type == QLatin1String("s")) {
                const unsigned long long index = QByteArray(raw).trimmed().toULongLong();
                // An index past the end gives an empty text, and setCell then keeps no cell.
                value = index < shared.size() ? shared[size_t(index)] : QString();
                display = value;
            } else if (type == QLatin1String("inlineStr")) {
                value = stringItemText(xml::child(c, "is"));
                display = value;
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                value = unescapeXString(xml::text(raw));
                display = value;
            } else if (type == QLatin1String("b")) {
                value = QByteArray(raw).trimmed() == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                // A missing v element would otherwise read as FALSE; clearing both texts makes
                // setCell drop the cell.
                display = v ? value : QString();
                value = display;
            } else if (v) {
                const unsigned long long xf = xml::attribute(c, "s").as_ullong(0);
                // A style index outside the table falls back to an empty format code.
                const QString format = xf < styles.formatOfXf.size() ? styles.formatOfXf[size_t(xf)] : QString();
                double number = 0;
                bool ok = false;
                // Dates written as ISO text are turned into a serial number so that they pass
                // through the same number formatting as other cells.
                if (type == QLatin1String("d")) {
                    const QDateTime dt = QDateTime::fromString(xml::text(raw).trimmed(), Qt::ISODate);
                    ok = dt.isValid();
                    number = ok ? dateTimeToSpreadsheetSerial(dt) : 0;
                } else {
                    number = QByteArray(raw).trimmed().toDouble(&ok);
                }
                if (ok) {
                    // A date keeps its ISO text as the value; only its display comes from the
                    // serial number.
                    value = type == QLatin1String("d") ? xml::text(raw).trimmed() : numberValueText(number);
                    display = format == QLatin1String("@") ? value
                                                            : formatSpreadsheetNumber(number, format, part.date1904, locale);
                } else {
                    // Content that does not parse as a number or date is kept as written, in both
                    // texts.
                    value = display = xml::text(raw);
                }
            }
            sheet.setCell(cellRow, column, value, display);
        }
    }
    // Cell references may put cells out of order, so the sheet has to be finished before anyone
    // looks cells up in it.
    sheet.finish();
    return sheet;
}

} // namespace vlm
