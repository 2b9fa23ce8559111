// Reading comma-separated text: the encoding (line by line where the lines differ) and the
// separator are found from the text itself; quoted fields may hold separators, quotes (doubled)
// and line breaks.

#include "interchange/TextDecoding.h"
#include "interchange/WorkbookReaders.h"

#include <array>
#include <map>

namespace vlm {

namespace {

// Splits text into records of fields. Stops after maxRecords records when that is positive.
template <typename Emit>
void parseCsv(const QString& text, QChar separator, Emit onRecord, int maxRecords = 0)
{
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    int records = 0;
    QStringList fields;
    QString field;
    bool any = false; // the record has begun
    while (i < n) {
        const QChar c = p[i];
        if (c == QLatin1Char('"') && field.isEmpty()) {
            // A quoted field runs to the quote that is not doubled.
            ++i;
            while (i < n) {
                if (p[i] == QLatin1Char('"')) {
                    if (i + 1 < n && p[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // Line breaks inside a field become the program's own, a single line feed.
                if (p[i] == QLatin1Char('\r')) {
                    field += QLatin1Char('\n');
                    i += (i + 1 < n && p[i + 1] == QLatin1Char('\n')) ? 2 : 1;
                    continue;
                }
                field += p[i++];
            }
            any = true;
            continue;
        }
        if (c == separator) {
            fields.append(field);
            field.clear();
            any = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n'))
                ++i;
            ++i;
            fields.append(field);
            field.clear();
            onRecord(fields);
            fields.clear();
            any = false;
            if (maxRecords > 0 && ++records >= maxRecords)
                return;
            continue;
        }
        field += c;
        any = true;
        ++i;
    }
    if (any || !field.isEmpty()) {
        fields.append(field);
        onRecord(fields);
    }
}

} // namespace

QChar detectCsvSeparator(const QString& text)
{
    const std::array<QChar, 4> candidates{QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char('|')};
    QChar best = QLatin1Char(',');
    double bestScore = 0;
    for (QChar sep : candidates) {
        std::map<qsizetype, int> widths;
        int records = 0;
        parseCsv(text, sep, [&](const QStringList& f) {
            if (f.size() == 1 && f.front().isEmpty())
                return; // blank line
            ++widths[f.size()];
            ++records;
        }, 50);
        if (records == 0)
            continue;
        // The most common width, weighted by how many records share it; one field says nothing.
        qsizetype width = 1;
        int count = 0;
        for (const auto& [w, c] : widths)
            if (c > count || (c == count && w > width)) {
                width = w;
                count = c;
            }
        if (width < 2)
            continue;
        const double score = double(count) / records * 1000.0 + double(width);
        if (score > bestScore) {
            bestScore = score;
            best = sep;
        }
    }
    return best;
}

Worksheet readCsv(const QByteArray& data, const QString& textEncoding)
{
    DecodedText decoded;
    if (textEncoding.isEmpty())
        decoded = decodeTextByLine(data);
    else
        decoded = {decodeTextAs(data, textEncoding), textEncoding};
    QString text = std::move(decoded.text);
    // Pictures, archives and other binary files are not text, whatever their name says.
    qsizetype control = 0;
    const qsizetype sample = std::min<qsizetype>(text.size(), 4096);
    for (qsizetype i = 0; i < sample; ++i) {
        const char16_t c = text.at(i).unicode();
        control += c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n';
    }
    if (control * 100 > sample)
        throw WorkbookError(QStringLiteral("it is neither a workbook nor a text file"));
    text.replace(QChar(0), QChar(u' ')); // a zero character would end the text elsewhere
    QChar separator;
    // A first line "sep=;" names the separator, as spreadsheets write it.
    if (text.startsWith(QLatin1String("sep="), Qt::CaseInsensitive) && text.size() >= 5
        && (text.size() == 5 || text.at(5) == QLatin1Char('\r') || text.at(5) == QLatin1Char('\n'))) {
        separator = text.at(4);
        qsizetype end = 5;
        if (end < text.size() && text.at(end) == QLatin1Char('\r'))
            ++end;
        if (end < text.size() && text.at(end) == QLatin1Char('\n'))
            ++end;
        text.remove(0, end);
    } else {
        separator = detectCsvSeparator(text);
    }
    Worksheet sheet;
    sheet.setTextEncoding(decoded.encoding);
    int row = 0;
    parseCsv(text, separator, [&](const QStringList& fields) {
        ++row;
        if (row > Worksheet::kMaxRows)
            throw WorkbookError(QStringLiteral("the file has more than %1 lines").arg(Worksheet::kMaxRows));
        for (qsizetype c = 0; c < fields.size(); ++c) {
            if (c + 1 > Worksheet::kMaxColumns)
                throw WorkbookError(QStringLiteral("a line has more than %1 fields").arg(Worksheet::kMaxColumns));
            sheet.setCell(row, int(c) + 1, fields.at(c));
        }
    });
    sheet.finish();
    return sheet;
}

} // namespace vlm
