#pragma once
// Reading the first worksheet of a workbook file: Excel 2007 and later (.xlsx), OpenDocument
// (.ods), Excel 97-2003 and 5.0/95 (.xls) and comma-separated text (.csv). Each reader raises
// WorkbookError with a reason a user can act on; none trusts the file's sizes or counts.

#include "interchange/WorkbookSheet.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

namespace vlm {

enum class WorkbookFormat { Xlsx, Ods, Xls, Csv };

// The format of a file, from its first bytes (a zip archive is told apart by its contents);
// text that is none of the others is read as CSV.
WorkbookFormat detectWorkbookFormat(const QByteArray& data);

// The readers. Displayed texts use the locale's decimal point, grouping, names and short date.
Worksheet readXlsx(const QByteArray& data, const QLocale& locale = QLocale());
Worksheet readOds(const QByteArray& data);
Worksheet readXls(const QByteArray& data, const QLocale& locale = QLocale());
// textEncoding: one of textEncodingChoices(), or empty to find it from the text (a file that is
// not valid UTF-8 throughout is then read line by line); the sheet tells which was used.
Worksheet readCsv(const QByteArray& data, const QString& textEncoding = {});

// Reads the file in whichever format it has; textEncoding applies to text files only. Files
// larger than kMaxWorkbookBytes are refused.
Worksheet readWorkbookFile(const QString& path, const QLocale& locale = QLocale(), const QString& textEncoding = {});
inline constexpr qint64 kMaxWorkbookBytes = 512LL * 1024 * 1024;

// The separator a CSV text uses: ',', ';', tab or '|' (',' when nothing tells).
QChar detectCsvSeparator(const QString& text);

} // namespace vlm
