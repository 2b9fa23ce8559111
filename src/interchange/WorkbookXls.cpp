// Reading Excel 97-2003 workbooks (.xls, and the older BIFF forms) through FreeXL. FreeXL gives
// each cell's value with its kind (text, whole number, number, date, date and time, time) but
// not its number format, so numbers show in the general format and dates in the short date.

#include "interchange/WorkbookNumberFormat.h"
#include "interchange/WorkbookReaders.h"

#include <QFile>

#include <freexl.h>

namespace vlm {

namespace {

QString freexlReason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file does not exist or cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("there is not enough memory to read it");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return QStringLiteral("it is not an Excel 97-2003 workbook");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("it holds no Excel workbook");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("its texts use a character set that cannot be read");
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
        return QStringLiteral("the workbook has no worksheet");
    default:
        return QStringLiteral("the workbook is damaged (error %1)").arg(code);
    }
}

class Handle {
public:
    explicit Handle(const QString& path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            if (m_handle)
                freexl_close(m_handle);
            m_handle = nullptr;
            throw WorkbookError(freexlReason(rc));
        }
    }
    ~Handle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

// "2024-03-15", "2024-03-15 14:30:00" or "14:30:00" as FreeXL gives them.
QString dateDisplay(const char* text, unsigned char type, const QLocale& locale)
{
    const QString s = QString::fromUtf8(text);
    if (type == FREEXL_CELL_DATE) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? shortDateText(d, locale) : s;
    }
    if (type == FREEXL_CELL_DATETIME) {
        const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? shortDateTimeText(dt, locale) : s;
    }
    const QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
    return t.isValid() ? locale.toString(t, QStringLiteral("H:mm:ss")) : s;
}

} // namespace

Worksheet readXls(const QString& path, const QLocale& locale)
{
    const Handle xls(path);
    unsigned int password = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
        && password == FREEXL_BIFF_OBFUSCATED)
        throw WorkbookError(QStringLiteral("the workbook is protected by a password"));
    const int rc = freexl_select_active_worksheet(xls.get(), 0);
    if (rc != FREEXL_OK)
        throw WorkbookError(freexlReason(rc));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK)
        throw WorkbookError(QStringLiteral("the size of the first worksheet cannot be read"));
    rows = std::min<unsigned int>(rows, Worksheet::kMaxRows);

    Worksheet sheet;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls.get(), r, c, &cell) != FREEXL_OK)
                continue;
            QString value;
            QString display;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                value = display = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                value = numberValueText(cell.value.double_value);
                display = generalNumberText(cell.value.double_value, locale);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                value = display = QString::fromUtf8(cell.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                value = QString::fromUtf8(cell.value.text_value);
                display = dateDisplay(cell.value.text_value, cell.type, locale);
                break;
            default:
                continue;
            }
            sheet.setCell(int(r) + 1, int(c) + 1, value, display);
        }
    }
    sheet.finish();
    return sheet;
}

} // namespace vlm
