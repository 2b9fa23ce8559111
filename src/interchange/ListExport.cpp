/*
 * Turns the rows of a data set into one file: tab-separated text, a web page, a workbook or
 * vCards. exportList opens the target, hands it to the writer for the chosen format and commits it
 * only when that writer reports success. The text, page and vCard writers stream through Buffered
 * and must flush it themselves, whereas the workbook is built in memory and written in one go. A
 * cancel travels up as a false or empty result, a failed write as an exception or error text, and
 * exportList tells them apart by whether an error text was set.
 */
#include "interchange/ListExport.h"

#include "cards/SearchKeys.h"
#include "foundation/YearlessDate.h"
#include "interchange/VCardColumns.h"
#include "interchange/XlsWriter.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace vlm {

namespace {

// Progress is reported at rows 0, 512, 1024 and so on, so a cancel can stop an export before its
// first row and otherwise takes effect within 512 rows.
constexpr int kProgressEvery = 512;
constexpr qsizetype kFlushBytes = 1 << 20;

// Collects output and hands it to the device in large pieces.
class Buffered {
public:
    explicit Buffered(QIODevice& out)
        : m_out(out)
    {
        // The spare 4096 bytes leave room for a piece that crosses the flush mark, so an ordinary
        // row does not make the buffer grow.
        m_buffer.reserve(kFlushBytes + 4096);
    }
    void append(const QByteArray& b)
    {
        m_buffer += b;
        if (m_buffer.size() >= kFlushBytes)
            flush();
    }
    void append(const QString& s) { append(s.toUtf8()); }
    // Fixed fragments only join the buffer; the size check waits for the next QByteArray or
    // QString piece, or for the closing flush().
    void append(const char* s) { m_buffer += s; }
    // Writers must end with this call, because no destructor writes the remainder. When a writer
    // is cancelled, what is still buffered is simply dropped.
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        // A short write counts as a failure too. The exception passes through the writer and
        // exportList turns it into the outcome's error text.
        if (m_out.write(m_buffer) != m_buffer.size())
            throw std::runtime_error(m_out.errorString().toStdString());
        m_buffer.clear();
    }

private:
    QIODevice& m_out;
    QByteArray m_buffer;
};

// Looks the columns up by name once, so that the row loops work with plain indexes. Entry i
// belongs to columns[i], so both must keep the same order.
struct ColumnIndexes {
    std::vector<int> index; // -1 for a field the data set does not have
    ColumnIndexes(const DataSet& rows, const QList<ExportColumn>& columns)
    {
        for (const ExportColumn& c : columns)
            index.push_back(rows.fieldIndex(c.field));
    }
};

// An empty callback means "go on", so the writers can call this without testing it first.
bool report(const ExportProgress& progress, qint64 done, qint64 total)
{
    return !progress || progress(done, total);
}

// A text field in a tab-separated line: quoted when it holds a tab, a line break or starts
// with a quote, so that every card stays one record.
QString textField(const QString& s)
{
    if (!s.contains(QLatin1Char('\t')) && !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r'))
        && !s.startsWith(QLatin1Char('"')))
        return s;
    QString q = s;
    // Inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
    // as well. "Al" Lee becomes """Al"" Lee", while 5" pipe has its quote further in and was
    // returned unchanged above.
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The day number of a stored date-time ("yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss"), read without
// the general date parser, which would cost more than the rest of a row; nothing for other
// texts and for days before 1900, which a spreadsheet cannot show as dates.
std::optional<double> storedDateSerial(const QString& s, bool* withTime)
{
    // Only 10 characters (a date) or 19 (date and time) are accepted, which also keeps the fixed
    // positions read below within the text.
    if (s.size() != 10 && s.size() != 19)
        return std::nullopt;
    int digits[14];
    int n = 0;
    static constexpr int kPositions[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    for (int p : kPositions) {
        // A 10-character text ends the loop after eight digits. digits[8] to digits[13] then stay
        // unset and may be read only when the size is 19.
        if (p >= s.size())
            break;
        const char16_t c = s.at(p).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits[n++] = c - u'0';
    }
    auto number = [&](int from, int count) {
        int v = 0;
        for (int k = from; k < from + count; ++k)
            v = v * 10 + digits[k];
        return v;
    };
    if (s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
        return std::nullopt;
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    if (!date.isValid() || date < QDate(1900, 1, 1))
        return std::nullopt;
    int seconds = 0;
    if (s.size() == 19) {
        const int h = number(8, 2);
        const int m = number(10, 2);
        const int sec = number(12, 2);
        if (s.at(10) != QLatin1Char(' ') || s.at(13) != QLatin1Char(':') || s.at(16) != QLatin1Char(':') || h > 23
            || m > 59 || sec > 59)
            return std::nullopt;
        seconds = (h * 60 + m) * 60 + sec;
    }
    *withTime = seconds != 0;
    // Counting from 30 December 1899 makes 1 March 1900 day 61. Earlier days move down by one: 1
    // January 1900 goes from 2 to 1 and 28 February from 60 to 59, which leaves 60 for the day
    // that never was. The time is added as a fraction of a day, so 2024-01-01 12:00:00 gives
    // 45292.5.
    double days = double(QDate(1899, 12, 30).daysTo(date));
    if (date < QDate(1900, 3, 1))
        days -= 1; // the 29 February 1900 that spreadsheets count
    return days + seconds / 86400.0;
}

// A card as a message names it: its name (the person's, else the company's) and its number.
QString cardLabel(const DataSet& rows, int row)
{
    // A field the data set lacks reads as empty, just like a blank value, so the fallbacks below
    // cover both. simplified() also turns line breaks into spaces, which keeps the label on one
    // line.
    auto text = [&](const char* field) {
        const int i = rows.fieldIndex(QLatin1String(field));
        return i < 0 ? QString() : rows.valueAt(row, i).toString().simplified();
    };
    QString name;
    for (const char* field : {"FullName", "CompanyName1", "CompanyName0"})
        if (name.isEmpty())
            name = text(field);
    const QString number = text("Card_ID");
    // The ellipsis takes the 60th place, so a shortened name is exactly 60 characters long.
    if (name.size() > 60)
        name = name.left(59) + QChar(0x2026);
    if (name.isEmpty())
        return number.isEmpty() ? QStringLiteral("the card in row %1").arg(row + 1) : QStringLiteral("card %1").arg(number);
    // Both values go in through one arg() call, so a "%2" inside a card's name is not mistaken for
    // the place of the number.
    return number.isEmpty() ? QStringLiteral("\"%1\"").arg(name) : QStringLiteral("\"%1\" (card %2)").arg(name, number);
}

// A value as page text: markup characters escaped, line breaks as <br>.
QString htmlText(const QString& s)
{
    // Finds the first character that needs work; the part before it is then copied in one piece.
    qsizetype i = 0;
    for (; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        if (u == u'<' || u == u'>' || u == u'&' || u == u'"' || u == u'\'' || u == u'\n' || u == u'\r')
            break;
    }
    if (i == s.size())
        return s; // most values: nothing to escape, nothing copied
    QString out = s.left(i);
    out.reserve(s.size() + 16);
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        switch (c.unicode()) {
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'&': out += QLatin1String("&amp;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        // A carriage return followed by a line feed is one line break, so the line feed is
        // skipped; either one alone gives a break as well.
        case u'\r':
            if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("<br>");
            break;
        case u'\n': out += QLatin1String("<br>"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

// Both vCard versions leave the switch and share the extension returned at the end.
QString exportExtension(ListExportFormat format)
{
    switch (format) {
    case ListExportFormat::Excel:
        return QStringLiteral("xls");
    case ListExportFormat::Text:
        return QStringLiteral("txt");
    case ListExportFormat::Html:
        return QStringLiteral("html");
    case ListExportFormat::VCard4:
    case ListExportFormat::VCard3:
        break;
    }
    return QStringLiteral("vcf");
}

QString exportFileName(const QString& chosen, const QString& extension)
{
    // A dot counts only when it stands after the last slash of either kind. "C:/a.b/cards" has its
    // slash at 6 and its dot at 4, so it keeps its whole name and becomes "C:/a.b/cards.xls";
    // "list.old.txt" becomes "list.old.xls".
    const qsizetype slash = std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? chosen.left(dot) : chosen;
    return stem + QLatin1Char('.') + extension;
}

// Keys are lower case, so a field name must be lowered before it is looked up here. A table SQLite
// does not know yields no rows and therefore an empty result.
QHash<QString, ExportColumn::Kind> columnKinds(Database& db, const QString& table)
{
    QHash<QString, ExportColumn::Kind> kinds;
    Statement info(db, QStringLiteral("pragma table_info(%1)").arg(table));
    while (info.step()) {
        const QString type = info.value(2).toString().toUpper();
        kinds.insert(info.value(1).toString().toLower(), type.contains(QLatin1String("INT")) ? ExportColumn::Number
                                                             : type.contains(QLatin1String("DATE")) ? ExportColumn::DateTime
                                                                                                     : ExportColumn::Text);
    }
    return kinds;
}

QString exportText(const QVariant& value, ExportColumn::Kind kind)
{
    // Null gives an empty text for every kind, so the date formatting below never sees it.
    if (value.isNull())
        return {};
    const QString s = value.toString();
    if (kind == ExportColumn::DateTime)
        return shownDateText(s); // as the list shows it: no midnight, no year that stands for none
    return s;
}

QString exportHeading(const QString& field, const QString& caption)
{
    // Field names are compared without regard to letter case; the caption passed in is ignored for
    // these two fields.
    if (field.compare(QLatin1String("CompanyName0"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Company");
    if (field.compare(QLatin1String("CompanyName1"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Company Full Name");
    return caption;
}

// Expects out to be open for writing. The heading line is written even when there are no rows, and
// Buffered makes the text UTF-8.
bool writeTextList(QIODevice& out, const DataSet& rows, const QList<ExportColumn>& columns,
                   const ExportProgress& progress)
{
    const ColumnIndexes idx(rows, columns);
    Buffered b(out);
    QStringList heading;
    for (const ExportColumn& c : columns)
        heading.append(textField(c.caption));
    b.append(heading.join(QLatin1Char('\t')) + QLatin1String("\r\n"));
    const int total = rows.recordCount();
    QString line;
    for (int r = 0; r < total; ++r) {
        if (r % kProgressEvery == 0 && !report(progress, r, total))
            return false;
        line.clear();
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (c > 0)
                line += QLatin1Char('\t');
            // A field the data set lacks leaves its place empty but keeps its tab, so later values
            // stay under their headings.
            if (idx.index[size_t(c)] >= 0)
                line += textField(exportText(rows.valueAt(r, idx.index[size_t(c)]), columns.at(c).kind));
        }
        line += QLatin1String("\r\n");
        b.append(line);
    }
    // Flushing comes before the last report, so completion is announced only once everything has
    // been handed to the device. The callback can still cancel at that point, and the output then
    // counts as incomplete.
    b.flush();
    return report(progress, total, total);
}

bool writeHtmlList(QIODevice& out, const DataSet& rows, const QList<ExportColumn>& columns,
                   const ExportProgress& progress)
{
    const ColumnIndexes idx(rows, columns);
    Buffered b(out);
    // The charset declared here has to agree with Buffered, which encodes QString pieces as UTF-8.
    b.append("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Business Cards</title>\n"
             "<style>\ntable { border-collapse: collapse; font-family: sans-serif; font-size: 10pt; }\n"
             "th, td { border: 1px solid #9aa7b5; padding: 2px 6px; text-align: left; vertical-align: top; }\n"
             "th { background: #dfe7f1; }\n</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>");
    for (const ExportColumn& c : columns)
        b.append(QLatin1String("<th>") + htmlText(c.caption) + QLatin1String("</th>"));
    b.append("</tr>\n</thead>\n<tbody>\n");
    const int total = rows.recordCount();
    QString line;
    for (int r = 0; r < total; ++r) {
        if (r % kProgressEvery == 0 && !report(progress, r, total))
            return false;
        line = QStringLiteral("<tr>");
        for (qsizetype c = 0; c < columns.size(); ++c) {
            // The cell is written even for a missing or null field, so each row has as many cells
            // as the heading.
            line += QLatin1String("<td>");
            if (idx.index[size_t(c)] >= 0)
                line += htmlText(exportText(rows.valueAt(r, idx.index[size_t(c)]), columns.at(c).kind));
            line += QLatin1String("</td>");
        }
        line += QLatin1String("</tr>\n");
        b.append(line);
    }
    b.append("</tbody>\n</table>\n</body>\n</html>\n");
    b.flush();
    return report(progress, total, total);
}

std::optional<QByteArray> xlsList(const DataSet& rows, const QList<ExportColumn>& columns,
                                  const ExportProgress& progress, QStringList* cut)
{
    const ColumnIndexes idx(rows, columns);
    XlsWriter xls;
    std::vector<XlsCell> heading;
    std::vector<int> widths;
    for (const ExportColumn& c : columns) {
        heading.push_back(XlsCell::ofHeading(c.caption));
        widths.push_back(c.width);
    }
    int sheets = 0;
    // Every sheet gets the widths and the heading again. The first is named "Business Cards", the
    // second "Business Cards (2)", so names do not clash within the workbook.
    auto startSheet = [&] {
        ++sheets;
        xls.addSheet(sheets == 1 ? QStringLiteral("Business Cards") : QStringLiteral("Business Cards (%1)").arg(sheets));
        xls.setColumnWidths(widths);
        xls.addRow(heading);
    };
    startSheet();
    const int total = rows.recordCount();
    // One row of cells is reused for the whole list. Each cell is therefore reset before the
    // checks that may skip it; otherwise a null value would show what the card above had there.
    std::vector<XlsCell> cells(size_t(columns.size()));
    for (int r = 0; r < total; ++r) {
        if (r % kProgressEvery == 0 && !report(progress, r, total))
            return std::nullopt;
        // Checked before a card is added, so a further sheet is begun only when there is a card to
        // put on it.
        if (xls.rowsInSheet() >= XlsWriter::kMaxRows)
            startSheet();
        for (qsizetype c = 0; c < columns.size(); ++c) {
            XlsCell& cell = cells[size_t(c)];
            cell = XlsCell();
            if (idx.index[size_t(c)] < 0)
                continue;
            const QVariant v = rows.valueAt(r, idx.index[size_t(c)]);
            if (v.isNull())
                continue;
            switch (columns.at(c).kind) {
            case ExportColumn::Number: {
                bool ok = false;
                // SQLite can hold text in a column declared as a whole number. A value such as
                // "12a" is kept as text instead of turning into 0, and so are infinities and NaN.
                const double d = v.toDouble(&ok);
                cell = ok && std::isfinite(d) ? XlsCell::ofNumber(d) : XlsCell::ofText(v.toString());
                break;
            }
            case ExportColumn::DateTime: {
                bool withTime = false;
                // withTime is filled in only when a serial comes back, and it is used only in that
                // case.
                const std::optional<double> serial = storedDateSerial(v.toString(), &withTime);
                cell = serial ? XlsCell::ofDateSerial(*serial, withTime)
                              : XlsCell::ofText(exportText(v, ExportColumn::DateTime));
                break;
            }
            case ExportColumn::Text:
                cell = XlsCell::ofText(v.toString());
                break;
            }
            // Tested on the finished cell, so numbers and dates that fell back to text are covered
            // too. This only records the name; the whole text still goes to the XlsWriter.
            if (cut && cell.kind == XlsCell::Text && cell.text.size() > XlsWriter::kMaxTextLength)
                cut->append(QStringLiteral("%1: %2").arg(cardLabel(rows, r), columns.at(c).caption));
        }
        xls.addRow(cells);
    }
    // The last chance to cancel comes before finish(), so a cancelled export never assembles the
    // workbook's bytes.
    if (!report(progress, total, total))
        return std::nullopt;
    return xls.finish();
}

bool writeVCardList(QIODevice& out, const DataSet& rows, Database& db, VCardVersion version,
                    const ExportProgress& progress)
{
    // Runs parallel to kVCardColumns: entry k is the data set's column for the card member named
    // by kVCardColumns[k], or -1 when there is none and the member keeps its default.
    std::vector<int> columns;
    for (const VCardColumn& c : kVCardColumns)
        columns.push_back(rows.fieldIndex(QLatin1String(c.column)));
    const int idsCol = rows.fieldIndex(QStringLiteral("Ids"));
    Statement image(db, QStringLiteral("select BcImage from BcImage where BC_IDs=@Card and BcImage is not null"));
    // One read transaction for all the lookups: each on its own would take and drop the file's
    // locks again, which costs more than the lookup.
    Transaction reading(db);
    Buffered b(out);
    const int total = rows.recordCount();
    for (int r = 0; r < total; ++r) {
        if (r % kProgressEvery == 0 && !report(progress, r, total))
            return false;
        VCardCard card;
        for (size_t k = 0; k < columns.size(); ++k)
            if (columns[k] >= 0)
                card.*(kVCardColumns[k].member) = rows.valueAt(r, columns[k]).toString();
        // The image is looked up by the card's Ids value; without that column the cards are
        // written without photos.
        if (idsCol >= 0) {
            image.bind(QStringLiteral("@Card"), rows.valueAt(r, idsCol));
            if (image.step())
                card.photo = image.value(0).toByteArray();
            // SQLite refuses new values for a statement that is still delivering rows, so it is
            // reset before the next card binds its own. The photo has been taken out by then.
            image.reset();
        }
        // The first non-empty text wins: the stored full name, the one composed from first and
        // last name, the company, then the two e-mail fields. When all are empty, vcardText
        // receives an empty name.
        QString fullName = card.fullName.isEmpty() ? composeFullName(card.firstName, card.lastName) : card.fullName;
        for (const QString* fallback : {&card.company, &card.email0, &card.email1})
            if (fullName.isEmpty())
                fullName = *fallback;
        b.append(vcardText(card, fullName, version));
    }
    b.flush();
    return report(progress, total, total);
}

ExportOutcome exportList(const QString& chosen, ListExportFormat format, const DataSet& rows,
                         const QList<ExportColumn>& columns, Database& db, const ExportProgress& progress)
{
    ExportOutcome outcome;
    outcome.path = exportFileName(chosen, exportExtension(format));
    // Until commit() the data goes to a temporary file beside the target, so each early return
    // below leaves an existing file as it was.
    QSaveFile file(outcome.path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    bool complete = false;
    try {
        switch (format) {
        case ListExportFormat::Text:
            complete = writeTextList(file, rows, columns, progress);
            break;
        case ListExportFormat::Html:
            complete = writeHtmlList(file, rows, columns, progress);
            break;
        case ListExportFormat::Excel:
            // An empty result means the callback cancelled: complete stays false and no error is
            // set. A short write sets the error text, so it is not taken for a cancel.
            if (const std::optional<QByteArray> bytes = xlsList(rows, columns, progress, &outcome.cutTexts)) {
                complete = file.write(*bytes) == bytes->size();
                if (!complete)
                    outcome.error = file.errorString();
            }
            break;
        case ListExportFormat::VCard4:
        case ListExportFormat::VCard3:
            complete = writeVCardList(file, rows, db,
                                      format == ListExportFormat::VCard4 ? VCardVersion::V4 : VCardVersion::V3, progress);
            break;
        }
    } catch (const std::exception& e) {
        // Catches the write failures thrown by Buffered::flush, along with other standard
        // exceptions raised while the rows are read or formatted.
        outcome.error = QString::fromStdString(e.what());
        complete = false;
    }
    if (!complete) {
        file.cancelWriting();
        // A writer that stops without an error text can only have been cancelled, so every failure
        // path has to set one.
        outcome.cancelled = outcome.error.isEmpty();
        return outcome;
    }
    // Putting the file in place can itself fail, for instance when the target cannot be replaced,
    // so written is set only after this succeeds.
    if (!file.commit()) {
        outcome.error = file.errorString();
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

} // namespace vlm
