#include "interchange/ListExport.h"

#include "cards/SearchKeys.h"
#include "interchange/VCardColumns.h"
#include "interchange/XlsWriter.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace vlm {

namespace {

constexpr int kProgressEvery = 512;
constexpr qsizetype kFlushBytes = 1 << 20;

// Collects output and hands it to the device in large pieces.
class Buffered {
public:
    explicit Buffered(QIODevice& out)
        : m_out(out)
    {
        m_buffer.reserve(kFlushBytes + 4096);
    }
    void append(const QByteArray& b)
    {
        m_buffer += b;
        if (m_buffer.size() >= kFlushBytes)
            flush();
    }
    void append(const QString& s) { append(s.toUtf8()); }
    void append(const char* s) { m_buffer += s; }
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        if (m_out.write(m_buffer) != m_buffer.size())
            throw std::runtime_error(m_out.errorString().toStdString());
        m_buffer.clear();
    }

private:
    QIODevice& m_out;
    QByteArray m_buffer;
};

struct ColumnIndexes {
    std::vector<int> index; // -1 for a field the data set does not have
    ColumnIndexes(const DataSet& rows, const QList<ExportColumn>& columns)
    {
        for (const ExportColumn& c : columns)
            index.push_back(rows.fieldIndex(c.field));
    }
};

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
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString htmlText(const QString& s)
{
    QString out = s.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return out;
}

} // namespace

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
    const qsizetype slash = std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? chosen.left(dot) : chosen;
    return stem + QLatin1Char('.') + extension;
}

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
    if (value.isNull())
        return {};
    const QString s = value.toString();
    if (kind == ExportColumn::DateTime && s.size() == 19 && s.endsWith(QLatin1String(" 00:00:00")))
        return s.left(10);
    return s;
}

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
            if (idx.index[size_t(c)] >= 0)
                line += textField(exportText(rows.valueAt(r, idx.index[size_t(c)]), columns.at(c).kind));
        }
        line += QLatin1String("\r\n");
        b.append(line);
    }
    b.flush();
    return report(progress, total, total);
}

bool writeHtmlList(QIODevice& out, const DataSet& rows, const QList<ExportColumn>& columns,
                   const ExportProgress& progress)
{
    const ColumnIndexes idx(rows, columns);
    Buffered b(out);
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
                                  const ExportProgress& progress)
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
    auto startSheet = [&] {
        ++sheets;
        xls.addSheet(sheets == 1 ? QStringLiteral("Business Cards") : QStringLiteral("Business Cards (%1)").arg(sheets));
        xls.setColumnWidths(widths);
        xls.addRow(heading);
    };
    startSheet();
    const int total = rows.recordCount();
    std::vector<XlsCell> cells(size_t(columns.size()));
    for (int r = 0; r < total; ++r) {
        if (r % kProgressEvery == 0 && !report(progress, r, total))
            return std::nullopt;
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
                const double d = v.toDouble(&ok);
                cell = ok && std::isfinite(d) ? XlsCell::ofNumber(d) : XlsCell::ofText(v.toString());
                break;
            }
            case ExportColumn::DateTime: {
                const QDateTime dt = dateTimeFromDb(v);
                const bool ok = dt.isValid() && dt.date() >= QDate(1900, 1, 1);
                cell = ok ? XlsCell::ofDate(dt, dt.time() != QTime(0, 0)) : XlsCell::ofText(v.toString());
                break;
            }
            case ExportColumn::Text:
                cell = XlsCell::ofText(v.toString());
                break;
            }
        }
        xls.addRow(cells);
    }
    if (!report(progress, total, total))
        return std::nullopt;
    return xls.finish();
}

bool writeVCardList(QIODevice& out, const DataSet& rows, Database& db, VCardVersion version,
                    const ExportProgress& progress)
{
    std::vector<int> columns;
    for (const VCardColumn& c : kVCardColumns)
        columns.push_back(rows.fieldIndex(QLatin1String(c.column)));
    const int idsCol = rows.fieldIndex(QStringLiteral("Ids"));
    const int fullCompanyCol = rows.fieldIndex(QStringLiteral("CompanyName1"));
    Statement image(db, QStringLiteral("select BcImage from BcImage where BC_IDs=@Card and BcImage is not null"));
    Buffered b(out);
    const int total = rows.recordCount();
    for (int r = 0; r < total; ++r) {
        if (r % kProgressEvery == 0 && !report(progress, r, total))
            return false;
        VCardCard card;
        for (size_t k = 0; k < columns.size(); ++k)
            if (columns[k] >= 0)
                card.*(kVCardColumns[k].member) = rows.valueAt(r, columns[k]).toString();
        // The full company name stands in for a missing short one.
        if (card.company.isEmpty() && fullCompanyCol >= 0)
            card.company = rows.valueAt(r, fullCompanyCol).toString();
        if (idsCol >= 0) {
            image.bind(QStringLiteral("@Card"), rows.valueAt(r, idsCol));
            if (image.step())
                card.photo = image.value(0).toByteArray();
            image.reset();
        }
        QString fullName = composeFullName(card.firstName, card.lastName);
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
            if (const std::optional<QByteArray> bytes = xlsList(rows, columns, progress)) {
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
        outcome.error = QString::fromStdString(e.what());
        complete = false;
    }
    if (!complete) {
        file.cancelWriting();
        outcome.cancelled = outcome.error.isEmpty();
        return outcome;
    }
    if (!file.commit()) {
        outcome.error = file.errorString();
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

} // namespace vlm
