/*
 * Loads a workbook file whole into memory, under a size limit, and picks its reader by the content
 * rather than the file name; a failure to open or read it surfaces as WorkbookError.
 */
#include "interchange/WorkbookReaders.h"
#include "interchange/WorkbookZip.h"

#include <QFile>

namespace vlm {

WorkbookFormat detectWorkbookFormat(const QByteArray& data)
{
    if (data.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return WorkbookFormat::Xls;
    if (data.startsWith("PK\x03\x04") || data.startsWith("PK\x05\x06")) {
        try {
            const ZipArchive zip(data);
            // An archive with both parts, or with neither, counts as .xlsx; only content.xml
            // without xl/workbook.xml makes it OpenDocument.
            if (!zip.contains(QStringLiteral("xl/workbook.xml")) && zip.contains(QStringLiteral("content.xml")))
                return WorkbookFormat::Ods;
        } catch (const WorkbookError&) {
            // Reading it as .xlsx reports what is wrong with it.
        }
        return WorkbookFormat::Xlsx;
    }
    return WorkbookFormat::Csv;
}

Worksheet readWorkbookFile(const QString& path, const QLocale& locale, const QString& textEncoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    if (file.size() > kMaxWorkbookBytes)
        throw WorkbookError(QStringLiteral("the file is larger than %L1 MB").arg(kMaxWorkbookBytes / (1024 * 1024)));
    const QByteArray data = file.read(kMaxWorkbookBytes + 1);
    // A failed read() can return an empty array, which detection would take for CSV, so the error
    // state is checked before the data is used.
    if (file.error() != QFileDevice::NoError)
        throw WorkbookError(QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    switch (detectWorkbookFormat(data)) {
    case WorkbookFormat::Xls:
        return readXls(data, locale);
    case WorkbookFormat::Xlsx:
        return readXlsx(data, locale);
    case WorkbookFormat::Ods:
        return readOds(data);
    case WorkbookFormat::Csv:
        break;
    }
    return readCsv(data, textEncoding);
}

} // namespace vlm
