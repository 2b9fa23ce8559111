#pragma once
// Writing the card list as it is shown (its cards in order, its visible columns in their
// places, under their captions) to an Excel 97-2003 workbook, a tab-separated text file or a
// web page, or the listed cards to a vCard file. A file is written under a temporary name and
// put in place only when it is complete, so a cancelled or failed export leaves nothing behind
// and an existing file of that name untouched.

#include "foundation/DataSet.h"
#include "foundation/Database.h"
#include "interchange/VCard.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vlm {

enum class ListExportFormat { Excel, Text, Html, VCard4, VCard3 };

struct ExportColumn {
    enum Kind { Text, Number, DateTime };
    QString field;
    QString caption;
    Kind kind = Text;
    int width = 12; // in characters, for the spreadsheet's column
};

// "xls", "txt", "html" or "vcf".
QString exportExtension(ListExportFormat format);

// The name the file is written under: the part of the file name (not of its folder) after its
// last dot is replaced by the extension, which is added when the name has no dot.
QString exportFileName(const QString& chosen, const QString& extension);

// Column kinds by the table's declared column types (names in lower case): whole numbers and
// date-times; every other column is text.
QHash<QString, ExportColumn::Kind> columnKinds(Database& db, const QString& table);

// A value as the list shows it: a date-time without its time of day when that is midnight.
QString exportText(const QVariant& value, ExportColumn::Kind kind);

// The heading a list column gets in a file, which has no band row above its headings: the
// company's two names, captioned "Abbreviate Name" and "Full Name" under the list's "Company"
// band, become "Company" and "Company Full Name" (which is also what the spreadsheet import's
// shipped mapping looks for, so an exported list imports again as it was). Other columns keep
// their caption.
QString exportHeading(const QString& field, const QString& caption);

// Long exports report now and then how far they are; returning false cancels.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

// The writers take the rows the data set shows (its filter applied), first to last. Each
// returns false when cancelled.
bool writeTextList(QIODevice& out, const DataSet& rows, const QList<ExportColumn>& columns,
                   const ExportProgress& progress = {});
bool writeHtmlList(QIODevice& out, const DataSet& rows, const QList<ExportColumn>& columns,
                   const ExportProgress& progress = {});
// A workbook with a heading row; past 65,536 rows the list goes on in further worksheets, each
// with its own heading row. Dates the workbook can hold as dates (from 1900 on) are dates,
// earlier ones the list's text. Texts longer than a cell holds are cut; each cut text is named
// in cut ("Ann Lee" (card 12): Notes). Nothing when cancelled.
std::optional<QByteArray> xlsList(const DataSet& rows, const QList<ExportColumn>& columns,
                                  const ExportProgress& progress = {}, QStringList* cut = nullptr);
// Every listed card with its image (read from db), whatever columns are shown.
bool writeVCardList(QIODevice& out, const DataSet& rows, Database& db, VCardVersion version,
                    const ExportProgress& progress = {});

struct ExportOutcome {
    QString path;           // the file written (or that would have been)
    bool written = false;
    bool cancelled = false;
    QString error;          // why it was not written
    QStringList cutTexts;   // the texts cut to fit a spreadsheet cell (see xlsList)
};

// Writes the file at exportFileName(chosen, extension of the format).
ExportOutcome exportList(const QString& chosen, ListExportFormat format, const DataSet& rows,
                         const QList<ExportColumn>& columns, Database& db, const ExportProgress& progress = {});

} // namespace vlm
