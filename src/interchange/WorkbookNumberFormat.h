#pragma once
// The text a spreadsheet displays for a number: its number format (built-in or the format code
// stored in the file) applied to the value, dates and times included, with the decimal point,
// digit grouping, month and day names and short date of the given locale (the system's in the
// program).

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace vlm {

// The format code of a built-in format number, or an empty text for a number that has none.
// 14 and 22 follow the locale's short date, as spreadsheets do.
QString builtinNumberFormat(int id, const QLocale& locale = QLocale());

// The displayed text of value under formatCode; an empty code or "General" gives the general
// format. date1904: the workbook counts days from 1904 rather than from 1900.
QString formatSpreadsheetNumber(double value, const QString& formatCode, bool date1904 = false,
                                const QLocale& locale = QLocale());

// The general format: at most eleven characters, scientific notation for very large or small
// numbers.
QString generalNumberText(double value, const QLocale& locale = QLocale());

// A number as the header row reads it: the value itself, up to fifteen significant digits.
QString numberValueText(double value);

// True when the code shows a date or a time.
bool isDateTimeFormat(const QString& formatCode);

// Day number (with the time of day as its fraction) and date-time, 1900 date system; an invalid
// date-time for a number that names no day between 1900 and 9999.
QDateTime spreadsheetSerialToDateTime(double serial, bool date1904 = false);
double dateTimeToSpreadsheetSerial(const QDateTime& dateTime);

// The locale's short date with a four-digit year (as a date cell of format 14 shows), and with
// the time of day (format 22).
QString shortDateText(const QDate& date, const QLocale& locale = QLocale());
QString shortDateTimeText(const QDateTime& dateTime, const QLocale& locale = QLocale());

} // namespace vlm
