#pragma once
// Excel 97-2003 workbooks (.xls): BIFF8 worksheets in a compound file. Texts go to the shared
// string table (any Unicode text), numbers and dates are stored as numbers, dates with a date
// format, so a spreadsheet sorts and computes with them.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace vlm {

struct XlsCell {
    enum Kind { Empty, Text, Number, Date, DateTime, Heading };
    Kind kind = Empty;
    QString text;      // Text and Heading
    double number = 0; // Number; for Date and DateTime the day number with the time as fraction

    static XlsCell ofText(const QString& t) { return {Text, t, 0}; }
    static XlsCell ofHeading(const QString& t) { return {Heading, t, 0}; }
    static XlsCell ofNumber(double v) { return {Number, {}, v}; }
    static XlsCell ofDate(const QDateTime& d, bool withTime);
    // A date given as its day number (1900 date system, see dateTimeToSpreadsheetSerial).
    static XlsCell ofDateSerial(double serial, bool withTime) { return {withTime ? DateTime : Date, {}, serial}; }
};

class XlsWriter {
public:
    // The limits of the format.
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    static constexpr int kMaxTextLength = 32767;
    // A text cut to kMaxTextLength characters, without splitting a character that takes two.
    static QString cutText(const QString& text);

    XlsWriter();
    ~XlsWriter();
    XlsWriter(const XlsWriter&) = delete;
    XlsWriter& operator=(const XlsWriter&) = delete;

    // Starts a worksheet; later rows go to it. Names are cut to the 31 characters allowed.
    void addSheet(const QString& name);
    // Appends a row to the current worksheet; raises std::length_error when it is full (see
    // kMaxRows) or the row is wider than kMaxColumns. Texts longer than kMaxTextLength are cut.
    // Whole numbers are stored in the compact integer form.
    void addRow(const std::vector<XlsCell>& cells);
    int rowsInSheet() const;
    // Column widths of the current worksheet, in characters.
    void setColumnWidths(const std::vector<int>& widths);

    // The complete file.
    QByteArray finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The bytes of a compound file (the container .xls files live in) holding one stream, named
// "Workbook". Streams shorter than 4096 bytes are padded to that size.
QByteArray compoundFileWithWorkbook(const QByteArray& workbookStream);

} // namespace vlm
