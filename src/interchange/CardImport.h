#pragma once
// Adding cards from outside: the rows of a worksheet through the stored column mapping, and the
// contacts of an address-book file. Each import runs in one transaction. A value that cannot
// be stored stops it; the cards stored before that row stay, and the message says which row,
// column and value stopped it. A cancelled import stores nothing. Every new card gets its full
// name and search keys from the routine the card editor uses, and blank values are stored as
// nulls.

#include "foundation/Database.h"
#include "interchange/VCard.h"
#include "interchange/WorkbookSheet.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace vlm {

// One row of the mapping list (ImportOption rows with RecType 0).
struct ImportMappingRow {
    qint64 ids = 0;
    QString targetCaption; // F_Tar_Caption
    QString targetName;    // F_Tar_Name
    QString sourceCaption; // F_Scr_Caption
    QString sourceName;    // F_Scr_Name
    int orderId = 0;
    bool edited = false;
};

// The mapping list as the import window edits it: changes stay in memory until save().
class ImportMapping {
public:
    static QString query();
    void load(Database& db);
    int rowCount() const { return int(m_rows.size()); }
    const ImportMappingRow& row(int i) const { return m_rows.at(size_t(i)); }
    // Gives the row a source (its caption and the header text it is found by); empty texts
    // take the source away.
    void assign(int i, const QString& caption, const QString& name);
    void empty(int i) { assign(i, QString(), QString()); }
    bool hasEdits() const;
    // Writes the edited rows in one transaction; an emptied source is stored as null.
    void save(Database& db);

private:
    std::vector<ImportMappingRow> m_rows;
};

// The card columns a mapping row may name as its target, in the order of the import's card
// query; a target name is looked up among them without regard to letter case.
const QStringList& importTargetColumns();

// A mapping row turned into positions: target column (index into importTargetColumns()) and
// source column (1 = A); source 0 means no header matched.
struct ImportEntry {
    int mappingRow;
    int target;
    int source;
    QString targetCaption; // for messages
};

// Resolves the mapping against the worksheet's header row: mapping rows in order, as many as
// there are target columns; a row without a source name, or whose target names no column, is
// left out; the source is the leftmost column whose header, trimmed, equals the source name
// exactly.
std::vector<ImportEntry> resolveMapping(const ImportMapping& mapping, const Worksheet& sheet);

// Long imports report now and then how far they are; returning false cancels.
using ImportProgress = std::function<bool(qint64 done, qint64 total)>;

struct ImportOutcome {
    int stored = 0;         // cards stored (and kept)
    bool cancelled = false; // the user cancelled: nothing was stored
    QString error;          // why the import stopped early; empty when it did not
    int skipped = 0;        // entries left out: group entries of an address book
    int keptInNotes = 0;    // values with no field of their own, kept as lines in the notes
};

// Which of day and month comes first in a numeric date with the year last ("01/02/1960").
// A date where one of them is above 12 is read the only way it can be, whatever the order;
// Automatic takes the order of the locale's short date, day first where it has no numeric one.
enum class DateOrder { Automatic, DayMonthYear, MonthDayYear };

// What the dates of the columns mapped to date fields say about their order: dates that read
// only day first, only month first, or either way as two different days.
struct DateOrderSurvey {
    bool dayFirstSeen = false;
    bool monthFirstSeen = false;
    bool ambiguous = false;
};
DateOrderSurvey surveyDateOrder(Database& db, const Worksheet& sheet, const std::vector<ImportEntry>& entries);

// Imports worksheet rows 2, 3, ... up to the first row whose mapped cells are all empty.
// Dates are read as yyyy-MM-dd, as day, month and year in the order given (see DateOrder), or
// in the locale's forms, each with or without the time.
ImportOutcome importWorksheet(Database& db, const Worksheet& sheet, const std::vector<ImportEntry>& entries,
                              const ImportProgress& progress = {}, const QLocale& locale = QLocale(),
                              DateOrder dateOrder = DateOrder::Automatic);

// Imports every contact in order, with its photo as the card's image and its formatted name as
// the full name; group entries are skipped.
ImportOutcome importVCards(Database& db, const QList<VCardContact>& contacts, const ImportProgress& progress = {});

// A date and time as a user or a spreadsheet writes it: yyyy-MM-dd, day, month and year in the
// order given, or the locale's forms.
std::optional<QDateTime> parseDateTimeText(const QString& text, const QLocale& locale = QLocale(),
                                           DateOrder order = DateOrder::Automatic);

// "A", "B", ... "Z", "AA" for columns 1, 2, ...
QString spreadsheetColumnName(int column);

} // namespace vlm
