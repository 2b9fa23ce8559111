/*
 * Appends worksheet rows and vCard contacts to the BusinessCard table. A worksheet's stored column
 * mapping is loaded and resolved against the header row; the resulting entries steer both the
 * survey of its date order and the import. Cell texts are converted to the kind of their column,
 * dates by a numeric reading, then one with month names, then a list of formats; vCard values are
 * stored as they come. Both imports fill a CardInserter card by card inside one transaction: a
 * cancel discards everything, while a refused value or a database error ends the import and keeps
 * the cards before it.
 */
#include "interchange/CardImport.h"

#include "cards/Bitmap.h"
#include "cards/CardEditing.h"
#include "cards/JpegCodec.h"
#include "cards/SearchKeys.h"
#include "foundation/YearlessDate.h"
#include "interchange/VCardColumns.h"

#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

namespace vlm {

namespace {

// Rows or contacts between two progress calls. A cancel is noticed at these calls and at the final
// one, so up to 255 more items may be worked through after the button is pressed.
constexpr int kProgressEvery = 256;

// A value the column cannot hold; the reason completes "it is ...".
struct ValueRefused {
    // Completes the sentence in importWorksheet()'s message, so it has no capital and no full
    // stop.
    QString reason;
};

// An empty text counts as blank too, as the loop then finds nothing to object to.
bool isBlank(const QString& s)
{
    for (QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

std::optional<qlonglong> parseWholeNumber(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    bool ok = false;
    qlonglong v = t.toLongLong(&ok);
    if (ok)
        return v;
    v = locale.toLongLong(t, &ok);
    if (ok)
        return v;
    double d = t.toDouble(&ok);
    if (!ok)
        d = locale.toDouble(t, &ok);
    // A fractional notation is accepted when its value is whole: "12.0" gives 12 and "1e3" gives
    // 1000, but "12.5" gives nothing. The bound lies below the largest qlonglong (about 9.22e18),
    // because casting a larger double would be undefined.
    if (ok && std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e18)
        return static_cast<qlonglong>(d);
    // Lets a yes/no column be filled from words; they are known in English only, in any letter
    // case.
    static const QStringList yes{QStringLiteral("true"), QStringLiteral("yes")};
    static const QStringList no{QStringLiteral("false"), QStringLiteral("no")};
    if (yes.contains(t.toLower()))
        return 1;
    if (no.contains(t.toLower()))
        return 0;
    return std::nullopt;
}

// The card table's columns with their declared kinds, and one prepared statement that appends
// a card with all of them.
class CardInserter {
public:
    enum Kind { Text, Integer, DateTime };

    explicit CardInserter(Database& db)
        : m_db(db)
    {
        // Reads the columns from the table itself, so the insert below fits whatever columns the
        // database has. In SQLite's table_info, value 1 is the name and value 2 the declared type.
        Statement info(db, QStringLiteral("pragma table_info(BusinessCard)"));
        while (info.step()) {
            const QString name = info.value(1).toString();
            if (name.compare(QLatin1String("Ids"), Qt::CaseInsensitive) == 0)
                continue; // the key is the database's to give
            // The declared type decides how setText() converts: INTEGER contains "INT", DATETIME
            // contains "DATE", and a type with neither, such as VARCHAR(50), is kept as text.
            const QString type = info.value(2).toString().toUpper();
            m_columns.append(name);
            m_kinds.push_back(type.contains(QLatin1String("INT")) ? Integer
                                  : type.contains(QLatin1String("DATE")) ? DateTime
                                                                          : Text);
        }
        // The parameters are named by position, @p0, @p1 and so on, so that insert() can bind them
        // by index. The statement names all columns but the key; one without a value is therefore
        // written as null, and a default declared in the table does not come into play.
        QStringList params;
        for (int i = 0; i < m_columns.size(); ++i)
            params.append(QStringLiteral("@p%1").arg(i));
        m_paramNames = params;
        m_insert = std::make_unique<Statement>(
            db, QStringLiteral("insert into BusinessCard (%1) values (%2)")
                    .arg(m_columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        m_values.resize(size_t(m_columns.size()));
        m_cardNumber = column(QStringLiteral("Card_ID"));
    }

    // -1 for a column the table does not have (or the key).
    int column(const QString& name) const
    {
        // Letter case is ignored, so the spellings in importTargetColumns() and kVCardColumns need
        // not match the table's exactly.
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QString columnName(int i) const { return m_columns.at(i); }
    // Accepts the -1 that column() gives for an unknown name and answers false. columnName() and
    // setText() need a real index.
    bool holdsDates(int i) const { return i >= 0 && m_kinds[size_t(i)] == DateTime; }

    // Has to run before each card is filled: blank texts leave a column untouched, so a value of
    // the card before would otherwise slip into the next one.
    void clear() { std::fill(m_values.begin(), m_values.end(), QVariant()); }

    // Stores a text from a file, converted to the column's kind; a blank text leaves the
    // column as it is. Raises ValueRefused when the text does not convert.
    void setText(int col, const QString& text, const QLocale& locale, DateOrder dateOrder)
    {
        if (isBlank(text))
            return;
        // The locale matters to numbers and dates, dateOrder to dates alone; a text column takes
        // the cell's text unchanged, outer spaces included.
        switch (m_kinds[size_t(col)]) {
        case Text:
            m_values[size_t(col)] = text;
            break;
        case Integer: {
            const std::optional<qlonglong> v = parseWholeNumber(text, locale);
            if (!v)
                throw ValueRefused{QStringLiteral("not a whole number")};
            m_values[size_t(col)] = *v;
            break;
        }
        case DateTime: {
            // Tried before the full date parser, so a text that counts as a yearless date never
            // gets a year from one of the later formats.
            if (const QDate yearless = parseYearlessDate(text); yearless.isValid()) {
                m_values[size_t(col)] = yearlessDbText(yearless); // a birthday without its year
                break;
            }
            const std::optional<QDateTime> v = parseDateTimeText(text, locale, dateOrder);
            if (!v)
                throw ValueRefused{QStringLiteral("not a date and time")};
            // Written out field by field with leading zeros, independent of the locale: 5 March
            // 2024, 9:07 becomes "2024-03-05 09:07:00". The fixed widths also make such texts sort
            // in the order of time.
            const QDate d = v->date();
            const QTime t = v->time();
            m_values[size_t(col)] = QStringLiteral("%1-%2-%3 %4:%5:%6")
                                        .arg(d.year(), 4, 10, QLatin1Char('0'))
                                        .arg(d.month(), 2, 10, QLatin1Char('0'))
                                        .arg(d.day(), 2, 10, QLatin1Char('0'))
                                        .arg(t.hour(), 2, 10, QLatin1Char('0'))
                                        .arg(t.minute(), 2, 10, QLatin1Char('0'))
                                        .arg(t.second(), 2, 10, QLatin1Char('0'));
            break;
        }
        }
    }

    // Stores a value as it is (null for a blank text).
    void setStored(int col, const QString& value)
    {
        // Takes the -1 of column() for a column the table lacks and drops the value. Unlike
        // setText() it does not convert to the column's kind.
        if (col >= 0 && !isBlank(value))
            m_values[size_t(col)] = value;
    }

    // Appends the card with its search keys, and with a full name composed from the first and
    // last name where the file gave none; returns its key. A card without a number gets the
    // next one, as the card editor gives it, so imported cards line up after the others.
    qint64 insert()
    {
        // The search keys are worked out from the values set so far, so all setText() and
        // setStored() calls for the card must come before this. A column the table lacks is read
        // as an empty text.
        const SearchKeySource source = searchKeySource([&](const QString& c) {
            const int i = column(c);
            return i < 0 ? QString() : m_values[size_t(i)].toString();
        });
        // A full name the file gives is kept; only a missing one is composed.
        for (const auto& [name, value] : searchKeyColumnValues(source))
            if (const int i = column(name); i >= 0
                && !(name.compare(QLatin1String("FullName"), Qt::CaseInsensitive) == 0
                     && !isBlank(m_values[size_t(i)].toString())))
                m_values[size_t(i)] = value;
        if (m_cardNumber >= 0) {
            // The editor's next number is read once; later cards of the import count on from it.
            if (m_nextCardNumber < 0)
                m_nextCardNumber = CardEditing::nextCardNumber(m_db);
            // A number the file gives is kept, and one at or above the counter moves the counter
            // past it, so a later card without a number cannot be given the same one. With 120
            // next, a card numbered 150 makes 151 the next; a card numbered 40 changes nothing.
            QVariant& number = m_values[size_t(m_cardNumber)];
            if (number.isNull())
                number = m_nextCardNumber++;
            else if (number.toLongLong() >= m_nextCardNumber)
                m_nextCardNumber = number.toLongLong() + 1;
        }
        // Binds all columns again for each card, the null ones too, so nothing stays bound from
        // the card before.
        for (int i = 0; i < m_columns.size(); ++i)
            m_insert->bind(m_paramNames.at(i), m_values[size_t(i)]);
        m_insert->step();
        // Makes the prepared statement ready to be bound and run for the next card.
        m_insert->reset();
        return m_db.lastInsertId();
    }

private:
    // Held by reference: the database must outlive the inserter.
    Database& m_db;
    // Index of Card_ID in m_columns, or -1 when the table has no such column; insert() then gives
    // no numbers.
    int m_cardNumber = -1;
    // Below zero until the first insert() has asked the card editor for the next number. The count
    // lives in this object, so one inserter has to serve the whole import.
    qlonglong m_nextCardNumber = -1;
    // m_columns, m_paramNames, m_kinds and m_values run in parallel: an index returned by column()
    // is valid in all four.
    QStringList m_columns;
    QStringList m_paramNames;
    std::vector<Kind> m_kinds;
    std::vector<QVariant> m_values;
    std::unique_ptr<Statement> m_insert;
};

// The sentence is true only because the callers commit the transaction before they return it to
// the user.
QString storedSoFar(int stored)
{
    return stored == 1 ? QStringLiteral("The card before it has been stored.")
                       : QStringLiteral("The %1 cards before it have been stored.").arg(stored);
}

// The picture as the card image keeps it: JPEG bytes. Other pictures are converted; what is
// not a picture is left out.
QByteArray cardImage(const QByteArray& photo)
{
    if (photo.isEmpty())
        return {};
    // A JPEG that can be decoded is kept byte for byte, which spares it the loss of a second
    // compression. The two leading bytes are the JPEG start marker; data that has them but does
    // not decode still gets a try through QImage below.
    if (photo.startsWith("\xFF\xD8") && decodeJpeg(photo))
        return photo;
    const QImage image = QImage::fromData(photo);
    if (image.isNull())
        return {};
    return encodeJpeg(Bitmap24::fromImage(image), 90);
}

} // namespace

// load() reads the selected columns by position, so their order here and the indexes there must
// change together. The sorting by OrderID settles which row an index means in assign() and
// resolveMapping().
QString ImportMapping::query()
{
    return QStringLiteral("select ids, F_Tar_Caption, F_Tar_Name, F_Scr_Caption, F_Scr_Name, OrderId from ImportOption "
                          "where RecType=0 order by OrderID");
}

void ImportMapping::load(Database& db)
{
    // Loading starts afresh: edits not saved before are dropped, and the new rows count as
    // unedited.
    m_rows.clear();
    Statement select(db, query());
    while (select.step())
        m_rows.push_back({select.value(0).toLongLong(), select.value(1).toString(), select.value(2).toString(),
                          select.value(3).toString(), select.value(4).toString(), select.value(5).toInt(), false});
}

void ImportMapping::assign(int i, const QString& caption, const QString& name)
{
    // at() raises std::out_of_range for an index outside the rows; a negative one turns into a
    // huge size_t and is caught as well. The row counts as edited even when the same texts are
    // assigned again.
    ImportMappingRow& r = m_rows.at(size_t(i));
    r.sourceCaption = caption;
    r.sourceName = name;
    r.edited = true;
}

bool ImportMapping::hasEdits() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const ImportMappingRow& r) { return r.edited; });
}

void ImportMapping::save(Database& db)
{
    if (!hasEdits())
        return;
    // All edited rows are saved together or not at all: an error on the way leaves this function
    // before the commit.
    Transaction t(db);
    Statement update(db, QStringLiteral("update ImportOption set F_Scr_Caption=@Caption, F_Scr_Name=@Name where ids=@Ids"));
    // A cleared assignment is stored as null, not as an empty text.
    auto nullWhenEmpty = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    for (const ImportMappingRow& r : m_rows) {
        if (!r.edited)
            continue;
        update.bind(QStringLiteral("@Caption"), nullWhenEmpty(r.sourceCaption));
        update.bind(QStringLiteral("@Name"), nullWhenEmpty(r.sourceName));
        update.bind(QStringLiteral("@Ids"), r.ids);
        update.step();
        update.reset();
    }
    t.commit();
    // The marks are cleared only after the commit. When saving fails they stay, so hasEdits()
    // still answers true and save() can be called again.
    for (ImportMappingRow& r : m_rows)
        r.edited = false;
}

// ImportEntry::target is a position in this list, and resolveMapping() takes no more mapping rows
// than it has names. Ids is in the list although CardInserter leaves the key out;
// importWorksheet() refuses a value mapped to it.
const QStringList& importTargetColumns()
{
    // The columns of the import's card query, in its order; a computed full name follows the
    // stored one, so the name FullName finds the stored column.
    static const QStringList columns = QStringLiteral(
        "Ids,Card_ID,CardtypeID,NickName,Firstname,LastName,FullName,CompanyName0,CompanyName1,CompanyADD0,"
        "CompanyADD1,TitleID,Tel0,Tel1,Fax1,Fax0,MobileNo,Email0,Email1,Website,Birthday,Memo,BField0,BField1,"
        "BField2,BField3,Msn,ICQ,AIM,QQ,Other,LField0,Lfield1,Lfield2,Lfield3,UserID,Lastdate,FullName,TCname,"
        "TCAddr,TName,TTel,TFax,TEmail,Twebsite,ImportanceLevel,TargetFlag,InfoFrom,Pid,RecState,Zipcode0,Zipcode1")
                                           .split(QLatin1Char(','));
    return columns;
}

std::vector<ImportEntry> resolveMapping(const ImportMapping& mapping, const Worksheet& sheet)
{
    const QStringList& targets = importTargetColumns();
    std::vector<ImportEntry> entries;
    const int rows = std::min<int>(mapping.rowCount(), int(targets.size()));
    // Rows without a source name and rows whose target is not in the list yield no entry. The
    // index i goes into the entry, so a caller can find the mapping row again.
    for (int i = 0; i < rows; ++i) {
        const ImportMappingRow& r = mapping.row(i);
        if (r.sourceName.trimmed().isEmpty())
            continue;
        // The search stops at the first match, which is what makes a name that occurs twice mean
        // its first position.
        int target = -1;
        for (int t = 0; t < targets.size() && target < 0; ++t)
            if (targets.at(t).toUpper() == r.targetName.toUpper())
                target = t;
        if (target < 0)
            continue;
        // Worksheet columns count from 1, so 0 stands for a source name the header row does not
        // have. Such an entry is still returned, which lets the caller see it; the survey and the
        // import pass over it. The header is trimmed and then compared with letter case; of two
        // equal headers the leftmost is taken.
        int source = 0;
        for (int c = 1; c <= sheet.columnCount() && source == 0; ++c)
            if (sheet.valueText(1, c).trimmed() == r.sourceName)
                source = c;
        entries.push_back({i, target, source, r.targetCaption});
    }
    return entries;
}

QString spreadsheetColumnName(int column)
{
    QString name;
    // The letters form a count without a zero, hence the minus one in both steps. Column 28: 27 %
    // 26 = 1 gives B, 27 / 26 = 1 goes on and gives A, so the name is "AB". Column 26 gives "Z"
    // and ends there. Zero or less gives an empty name.
    while (column > 0) {
        const int rem = (column - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        column = (column - 1) / 26;
    }
    return name;
}

namespace {

// Numbers separated by single non-digit characters: "2024-03-15 14:30", "3/15/2024 2:30 PM".
struct NumericParts {
    // The first count entries are filled. separator[k] stands between value[k] and value[k + 1].
    int value[6] = {};
    QChar separator[6];
    int count = 0;
    // How many digits each number was written with, leading zeros included: this tells a year
    // written "2003" from one written "03", which the value alone cannot.
    int digits[6] = {};
    bool pm = false;
    bool am = false;
};

std::optional<NumericParts> numericParts(const QString& t)
{
    // "3/15/2024 2:30 PM" gives the values 3, 15, 2024, 2, 30 with 1, 2, 4, 1, 2 digits, the
    // separators slash, slash, space, colon, and pm set. The text must be simplified beforehand,
    // since two spaces in a row are not accepted.
    NumericParts p;
    qsizetype i = 0;
    const qsizetype n = t.size();
    QString rest;
    while (i < n && p.count < 6) {
        int v = 0;
        int d = 0;
        // Five digits at most keep v far from overflowing. In a longer run the sixth digit ends up
        // as a separator, which is why the date checks refuse a letter or digit between the first
        // numbers.
        while (i < n && t.at(i).unicode() >= u'0' && t.at(i).unicode() <= u'9' && d < 5) {
            v = v * 10 + (t.at(i).unicode() - u'0');
            ++i;
            ++d;
        }
        if (d == 0)
            return std::nullopt;
        p.value[p.count] = v;
        p.digits[p.count] = d;
        ++p.count;
        if (i == n)
            return p;
        const QChar sep = t.at(i++);
        // A space followed by something other than a digit starts the tail of the text, and that
        // tail may only be AM or PM.
        if (sep == QLatin1Char(' ') && i < n && !t.at(i).isDigit()) {
            rest = t.mid(i);
            break;
        }
        p.separator[p.count - 1] = sep;
    }
    if (rest.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0)
        p.pm = true;
    else if (rest.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0)
        p.am = true;
    else
        return std::nullopt;
    return p;
}

// The order of day, month and year in the locale's short date ("M/d/yy": month, day, year),
// or nothing when it is not three numbers.
std::optional<std::array<char, 3>> shortDateOrder(const QLocale& locale)
{
    // Goes through the format and notes a letter when it differs from the one noted last, so
    // "dd.MM.yyyy" gives d, M, y. Separators and other characters are skipped. A fourth change of
    // letter, fewer than three, or a month written as a name ("MMM") gives nothing.
    std::array<char, 3> order{};
    int k = 0;
    for (QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        const char letter = c == QLatin1Char('d') ? 'd' : c == QLatin1Char('M') ? 'M' : c == QLatin1Char('y') ? 'y' : 0;
        if (!letter || (k > 0 && order[size_t(k - 1)] == letter))
            continue;
        if (k == 3)
            return std::nullopt;
        order[size_t(k++)] = letter;
    }
    if (k != 3 || locale.dateFormat(QLocale::ShortFormat).contains(QLatin1String("MMM")))
        return std::nullopt;
    return order;
}

// Day and month of a numeric date whose year comes last ("17/12/1960", "12.17.60"): a number
// above 12 can only be the day, which settles the order; otherwise the order given is used.
struct DayMonth {
    int day, month;
};
std::optional<DayMonth> dayAndMonth(int first, int second, DateOrder order)
{
    // 17 and 12 can only be 17 December, as can 12 and 17; 13 and 14 fit neither way and give
    // nothing.
    if (first > 12 && second <= 12)
        return DayMonth{first, second};
    if (second > 12 && first <= 12)
        return DayMonth{second, first};
    if (first > 12)
        return std::nullopt;
    // Both numbers could be the month here: 3 and 4 are 4 March with the month first and 3 April
    // otherwise. The caller has replaced Automatic by the locale's order before this point.
    return order == DateOrder::MonthDayYear ? DayMonth{second, first} : DayMonth{first, second};
}

// The numeric parts of a date whose year comes last, when the text is one.
bool isYearLastDate(const NumericParts& p)
{
    // Three numbers are a date alone, five or six a date with a time; four would leave an hour
    // without minutes. Both separators must be the same, so "3/4-2024" is no date. The survey and
    // the parser share this test and so agree on which texts have an order to settle.
    return (p.count == 3 || p.count >= 5) && p.digits[0] <= 2 && p.digits[1] <= 2
        && (p.digits[2] == 2 || p.digits[2] == 4) && p.separator[0] == p.separator[1]
        && !p.separator[0].isLetterOrNumber();
}

const std::optional<std::array<char, 3>>& cachedShortDateOrder(const QLocale& locale)
{
    static thread_local QString cachedLocale;
    static thread_local std::optional<std::array<char, 3>> cachedOrder;
    // Working out the order for each cell would be wasted effort, so the last answer is kept per
    // thread. The format is part of the key because the user can change the date format while the
    // locale's name stays the same. The reference returned changes its content when the same
    // thread asks for another locale.
    if (cachedLocale != locale.name() + locale.dateFormat(QLocale::ShortFormat)) {
        cachedLocale = locale.name() + locale.dateFormat(QLocale::ShortFormat);
        cachedOrder = shortDateOrder(locale);
    }
    return cachedOrder;
}

// The order the locale's short date gives when it is numeric with the year last; day first
// otherwise (the C locale writes no numeric date), as most of the world writes it.
DateOrder localeDateOrder(const QLocale& locale)
{
    const std::optional<std::array<char, 3>>& order = cachedShortDateOrder(locale);
    return order && (*order)[0] == 'M' ? DateOrder::MonthDayYear : DateOrder::DayMonthYear;
}

// The numeric forms without the general date parser, which is slow enough to halve the speed
// of an import: yyyy-MM-dd, and day, month and year in either order (see dayAndMonth), each
// with an optional time of day.
std::optional<QDateTime> numericDateTime(const QString& t, const QLocale& locale, DateOrder order)
{
    // Nothing returned from here does not refuse the text yet: parseDateTimeText() goes on with
    // its other readings.
    const std::optional<NumericParts> p = numericParts(t);
    if (!p || p->count < 3 || p->count == 4)
        return std::nullopt;
    int y = 0, m = 0, d = 0;
    // Four leading digits settle the matter whatever the order asked for: year, month, day, as in
    // "2024-03-15" or "2024/3/15".
    if (p->digits[0] == 4 && p->separator[0] == p->separator[1] && !p->separator[0].isLetterOrNumber()) {
        y = p->value[0];
        m = p->value[1];
        d = p->value[2];
    } else if (const std::optional<std::array<char, 3>>& local = cachedShortDateOrder(locale);
               order == DateOrder::Automatic && local && (*local)[0] == 'y') {
        // A locale that writes a short year first ("yy/MM/dd").
        if (p->separator[0] != p->separator[1] || p->separator[0].isLetterOrNumber() || p->digits[0] > 2)
            return std::nullopt;
        // Each number goes to the variable that the locale's letter at its place names: with
        // "yy/MM/dd", "80/03/15" gives y = 80, m = 3, d = 15, and the next line makes the year
        // 1980.
        for (int k = 0; k < 3; ++k)
            ((*local)[size_t(k)] == 'd' ? d : (*local)[size_t(k)] == 'M' ? m : y) = p->value[k];
        y += y < 30 ? 2000 : 1900;
    } else {
        if (!isYearLastDate(*p))
            return std::nullopt;
        // An order chosen by the caller goes before the locale's, and a number above 12 goes
        // before both: "12.17.60" is 17 December 1960 either way.
        const std::optional<DayMonth> dm = dayAndMonth(
            p->value[0], p->value[1], order == DateOrder::Automatic ? localeDateOrder(locale) : order);
        if (!dm)
            return std::nullopt;
        d = dm->day;
        m = dm->month;
        y = p->value[2];
        // The years 00 to 29 become 2000 to 2029, and 30 to 99 become 1930 to 1999.
        if (p->digits[2] == 2)
            y += y < 30 ? 2000 : 1900; // as spreadsheets read two-digit years
    }
    // QDate knows the lengths of the months, so 31 April or a month 13 is turned away here.
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    int h = 0, min = 0, sec = 0;
    if (p->count >= 5) {
        if (p->separator[2] != QLatin1Char(' ') && p->separator[2] != QLatin1Char('T'))
            return std::nullopt;
        h = p->value[3];
        min = p->value[4];
        sec = p->count == 6 ? p->value[5] : 0;
        if (p->pm || p->am) {
            if (h < 1 || h > 12)
                return std::nullopt;
            // The remainder turns 12 into 0 first, so 12 AM is 0, 12 PM is 12 and 2 PM is 14.
            h = h % 12 + (p->pm ? 12 : 0);
        }
    } else if (p->pm || p->am) {
        // AM or PM after a date without a time makes no sense.
        return std::nullopt;
    }
    const QTime time(h, min, sec);
    if (!time.isValid())
        return std::nullopt;
    // The time as written: no time zone applies to a value stored as local time.
    return QDateTime(date, time, Qt::UTC);
}

// Month and weekday names as the locale and English write them, long and short, compared
// without letter case and without a closing point ("März", "mar.", "Mar").
struct DateWords {
    // The locale the words were collected for; empty until the first call.
    std::optional<QLocale> locale;
    QHash<QString, int> months;
    QSet<QString> weekdays;
};

QString dateWordKey(QStringView word)
{
    // Drops one closing point, so an abbreviation is found with or without it. Both the table and
    // the words looked up in it must go through this function.
    if (word.endsWith(QLatin1Char('.')))
        word.chop(1);
    return word.toString().toCaseFolded();
}

const DateWords& dateWords(const QLocale& locale)
{
    static thread_local DateWords words;
    // Collecting the names takes many locale calls, so the table is kept per thread and built anew
    // only when the locale changes. The reference returned is good until the same thread asks for
    // another locale.
    if (!words.locale || *words.locale != locale) {
        words = {};
        words.locale = locale;
        // The locale's names come last, so they win over an English name spelt the same.
        for (const QLocale& l : {QLocale::c(), locale}) {
            // The standalone forms are added because some languages inflect a month's name inside
            // a date and write it differently on its own.
            for (int m = 1; m <= 12; ++m)
                for (const QLocale::FormatType f : {QLocale::LongFormat, QLocale::ShortFormat}) {
                    words.months.insert(dateWordKey(l.monthName(m, f)), m);
                    words.months.insert(dateWordKey(l.standaloneMonthName(m, f)), m);
                }
            for (int d = 1; d <= 7; ++d)
                for (const QLocale::FormatType f : {QLocale::LongFormat, QLocale::ShortFormat}) {
                    words.weekdays.insert(dateWordKey(l.dayName(d, f)));
                    words.weekdays.insert(dateWordKey(l.standaloneDayName(d, f)));
                }
        }
    }
    return words;
}

// Dates written with a month name, read without the general date parser (which costs about a
// millisecond a value in some locales): "15 March 1980", "15-Mar-80", "15. März 1980",
// "March 15, 1980", "Saturday, March 15, 1980", "1980-Mar-15", each with an optional time of
// day ("14:30", "2:30:05 PM"). Month names in the locale's language or in English. Nothing for
// any other text, which the general parser then tries.
std::optional<QDateTime> monthNameDateTime(const QString& t, const QLocale& locale)
{
    // The separators are not kept, apart from the colon: afterColon is what later tells minutes
    // and seconds from the numbers of the date. A word's text is a view into the string being read
    // and must not outlive it.
    struct Token {
        bool word = false;
        int value = 0;
        int digits = 0;
        QStringView text;
        bool afterColon = false;
    };
    // Eight is the longest form there is: weekday, three parts of the date, hours, minutes,
    // seconds and AM or PM. Anything after an eighth token makes the text unreadable here.
    std::array<Token, 8> tokens;
    int count = 0;
    bool colon = false;
    bool hasWord = false;
    const qsizetype n = t.size();
    // The loop header does not advance i; each branch has to, or return.
    for (qsizetype i = 0; i < n;) {
        const QChar c = t.at(i);
        if (count == int(tokens.size()))
            return std::nullopt;
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            Token& tok = tokens[size_t(count++)];
            tok.afterColon = colon;
            // The limit of five digits guards against overflow; the rest of a longer run becomes a
            // token of its own, and the later checks on digits and order then turn the text away.
            while (i < n && t.at(i).unicode() >= u'0' && t.at(i).unicode() <= u'9' && tok.digits < 5) {
                tok.value = tok.value * 10 + (t.at(i).unicode() - u'0');
                ++tok.digits;
                ++i;
            }
            colon = false;
        } else if (c.isLetter()) {
            const qsizetype start = i;
            while (i < n && t.at(i).isLetter())
                ++i;
            if (i < n && t.at(i) == QLatin1Char('.'))
                ++i; // an abbreviation's point
            Token& tok = tokens[size_t(count++)];
            tok.word = true;
            tok.text = QStringView(t).sliced(start, i - start);
            tok.afterColon = colon;
            hasWord = true;
            colon = false;
        } else if (c == QLatin1Char(':')) {
            // A colon needs a token directly before the pair and a token right after it: "::", a
            // leading colon and "14: 30" are all refused.
            if (colon || count == 0)
                return std::nullopt;
            colon = true;
            ++i;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('/')
                   || c == QLatin1Char('.')) {
            if (colon)
                return std::nullopt;
            ++i;
        } else {
            return std::nullopt;
        }
    }
    // A text without a word has no month name and is not for this function; a colon at the very
    // end has nothing after it.
    if (!hasWord || colon)
        return std::nullopt;

    const DateWords& words = dateWords(locale);
    int k = 0;
    // The weekday is skipped without comparing it with the date. For "Saturday, March 15, 1980
    // 2:30 PM" k becomes 1, the date is read from March, 15 and 1980, and the time from 2, 30 and
    // PM.
    if (tokens[0].word && words.weekdays.contains(dateWordKey(tokens[0].text)))
        ++k; // the weekday of a long date
    if (count - k < 3)
        return std::nullopt;
    const Token* a = &tokens[size_t(k)];
    const Token* b = &tokens[size_t(k + 1)];
    const Token* c = &tokens[size_t(k + 2)];
    if (a->afterColon || b->afterColon || c->afterColon)
        return std::nullopt;
    const Token* dayTok = nullptr;
    const Token* monthTok = nullptr;
    const Token* yearTok = nullptr;
    // Has to be tested before the next branch, which has the same pattern of words and numbers and
    // would take 1980 for the day.
    if (!a->word && b->word && !c->word && a->digits == 4) {
        yearTok = a; // 1980-Mar-15
        monthTok = b;
        dayTok = c;
    } else if (!a->word && b->word && !c->word) {
        dayTok = a; // 15 March 1980
        monthTok = b;
        yearTok = c;
    } else if (a->word && !b->word && !c->word) {
        monthTok = a; // March 15, 1980
        dayTok = b;
        yearTok = c;
    } else {
        return std::nullopt;
    }
    // A word that is no month name in the locale or in English ends the attempt, as does a day of
    // three or more digits.
    const auto month = words.months.constFind(dateWordKey(monthTok->text));
    if (month == words.months.constEnd() || dayTok->digits > 2)
        return std::nullopt;
    int year = yearTok->value;
    // Years have one, two or four digits: "80" becomes 1980 and "29" becomes 2029, while three or
    // five digits are refused.
    if (yearTok->digits <= 2)
        year += year < 30 ? 2000 : 1900; // as spreadsheets read two-digit years
    else if (yearTok->digits != 4)
        return std::nullopt;
    const QDate date(year, *month, dayTok->value);
    if (!date.isValid())
        return std::nullopt;

    // The time of day: hours, minutes after a colon, seconds after another, AM or PM.
    k += 3;
    int h = 0, m = 0, sec = 0;
    if (k < count) {
        const Token& hours = tokens[size_t(k)];
        // An hour alone is not accepted; minutes must follow it after a colon and with two digits,
        // so "9:5" is refused.
        if (hours.word || hours.afterColon || hours.digits > 2 || k + 1 >= count)
            return std::nullopt;
        const Token& minutes = tokens[size_t(k + 1)];
        if (minutes.word || !minutes.afterColon || minutes.digits != 2)
            return std::nullopt;
        h = hours.value;
        m = minutes.value;
        k += 2;
        // A number here must be seconds, again after a colon and with two digits; a word goes on
        // to the check for AM or PM.
        if (k < count && !tokens[size_t(k)].word) {
            if (!tokens[size_t(k)].afterColon || tokens[size_t(k)].digits != 2)
                return std::nullopt;
            sec = tokens[size_t(k)].value;
            ++k;
        }
        if (k < count) {
            const QStringView marker = tokens[size_t(k)].text;
            const bool pm = marker.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0
                            || marker.compare(locale.pmText(), Qt::CaseInsensitive) == 0;
            const bool am = marker.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0
                            || marker.compare(locale.amText(), Qt::CaseInsensitive) == 0;
            // The marker must be the last token and the hour must fit a twelve-hour clock, so
            // "14:30 PM" is refused.
            if ((!am && !pm) || h < 1 || h > 12 || k + 1 != count)
                return std::nullopt;
            h = h % 12 + (pm ? 12 : 0);
        }
    }
    const QTime time(h, m, sec);
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<QDateTime> parseDateTimeText(const QString& text, const QLocale& locale, DateOrder order)
{
    // Trims the text and turns runs of white space into single spaces, which the readers below
    // count on.
    const QString t = text.simplified();
    if (t.isEmpty())
        return std::nullopt;
    // The quick readings come first because they settle the usual forms at little cost. The order
    // chosen for day and month matters to this one alone.
    if (const std::optional<QDateTime> fast = numericDateTime(t, locale, order))
        return fast;
    if (const std::optional<QDateTime> named = monthNameDateTime(t, locale))
        return named;
    // Matches exactly two y and leaves "yyyy" alone, so "M/d/yy" becomes "M/d/yyyy". The
    // four-digit form stands before the original in the list, and the first format that fits wins.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    QString shortDate4 = shortDate;
    shortDate4.replace(twoDigitYear, QStringLiteral("yyyy"));
    const QStringList dates{QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/MM/dd"), shortDate4, shortDate,
                            locale.dateFormat(QLocale::LongFormat), QStringLiteral("d-MMM-yyyy"),
                            QStringLiteral("d-MMM-yy"), QStringLiteral("d MMMM yyyy"), QStringLiteral("MMMM d, yyyy"),
                            QStringLiteral("d.M.yyyy")};
    const QStringList times{QString(), QStringLiteral("H:mm"), QStringLiteral("H:mm:ss"), QStringLiteral("h:mm AP"),
                            QStringLiteral("h:mm:ss AP"), locale.timeFormat(QLocale::ShortFormat),
                            locale.timeFormat(QLocale::LongFormat)};
    // Ten dates, each alone or with six times after a space or a T, make 130 formats, and each is
    // tried in the locale and in English. A text that is no date can therefore cost 260 attempts.
    for (const QString& d : dates) {
        for (const QString& tm : times) {
            for (const QString& sep : {QStringLiteral(" "), QStringLiteral("T")}) {
                if (tm.isEmpty() && sep == QLatin1String("T"))
                    continue;
                const QString format = tm.isEmpty() ? d : d + sep + tm;
                QDateTime dt = locale.toDateTime(t, format);
                if (!dt.isValid())
                    dt = QLocale::c().toDateTime(t, format);
                if (!dt.isValid())
                    continue;
                // A two-digit year means 1930 to 2029, as spreadsheets read it.
                if (format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"))
                    && dt.date().year() < 1930)
                    dt = dt.addYears(100);
                return dt;
            }
        }
    }
    return std::nullopt;
}

DateOrderSurvey surveyDateOrder(Database& db, const Worksheet& sheet, const std::vector<ImportEntry>& entries)
{
    DateOrderSurvey survey;
    // Serves here only to tell which columns hold dates; nothing is inserted.
    CardInserter cards(db);
    std::vector<int> sources;
    for (const ImportEntry& e : entries)
        if (e.source > 0 && cards.holdsDates(cards.column(importTargetColumns().at(e.target))))
            sources.push_back(e.source);
    // A source column mapped to several date columns is read once per row.
    std::sort(sources.begin(), sources.end());
    sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
    for (int row = 2; row <= sheet.rowCount(); ++row) {
        for (int source : sources) {
            // Takes the text the way parseDateTimeText() will see it in the import. Dates with the
            // year first or with a month name have no order to settle and are passed over.
            const std::optional<NumericParts> p = numericParts(sheet.displayText(row, source).simplified());
            if (!p || !isYearLastDate(*p))
                continue;
            const int first = p->value[0];
            const int second = p->value[1];
            // 17/12 shows that the day comes first, 12/17 that the month does, and 3/4 leaves it
            // open. 5/5 means the same day either way and marks nothing. A sheet may set more than
            // one of the flags.
            if (first > 12 && second <= 12)
                survey.dayFirstSeen = true;
            else if (second > 12 && first <= 12)
                survey.monthFirstSeen = true;
            else if (first != second && first >= 1 && second >= 1 && first <= 12 && second <= 12)
                survey.ambiguous = true;
        }
    }
    return survey;
}

ImportOutcome importWorksheet(Database& db, const Worksheet& sheet, const std::vector<ImportEntry>& entries,
                              const ImportProgress& progress, const QLocale& locale, DateOrder dateOrder)
{
    ImportOutcome outcome;
    CardInserter cards(db);
    // The column is looked up once per entry instead of once per cell. The pointer leads into the
    // caller's entries, which must stay unchanged during the import.
    struct Target {
        int column; // in the inserter, -1 for one that cannot be written
        int source;
        const ImportEntry* entry;
    };
    std::vector<Target> targets;
    for (const ImportEntry& e : entries)
        if (e.source > 0)
            targets.push_back({cards.column(importTargetColumns().at(e.target)), e.source, &e});

    Transaction transaction(db);
    // Row 1 holds the headers and is not counted; an empty sheet gives 0 instead of -1.
    const qint64 total = std::max(0, sheet.rowCount() - 1);
    for (int row = 2; row <= sheet.rowCount(); ++row) {
        // The first call comes before row 2 is read, with 0 done. No progress function at all
        // means the import cannot be cancelled.
        if (progress && (row - 2) % kProgressEvery == 0 && !progress(row - 2, total)) {
            outcome.cancelled = true;
            outcome.stored = 0;
            return outcome; // the transaction rolls back
        }
        cards.clear();
        bool hasData = false;
        for (const Target& t : targets) {
            const QString text = sheet.displayText(row, t.source);
            if (isBlank(text))
                continue;
            hasData = true;
            // A refused value ends the import before cards.insert() is reached, so no part of this
            // row is stored, while the commit keeps the rows before it. In row 5, with rows 2 to 4
            // stored, the message ends with "The 3 cards before it have been stored."
            try {
                if (t.column < 0)
                    throw ValueRefused{QStringLiteral("a column no value can be written to")};
                cards.setText(t.column, text, locale, dateOrder);
            } catch (const ValueRefused& refused) {
                // The texts go into one arg() call, which fills their places in a single pass;
                // with separate calls a "%5" inside a cell would be taken for a place to fill.
                outcome.error = QStringLiteral("Row %1, column %2 (\"%3\"): the value \"%4\" cannot be stored as %5: "
                                               "it is %6. The import stopped there. %7")
                                    .arg(row)
                                    .arg(spreadsheetColumnName(t.source), sheet.valueText(1, t.source).trimmed(), text,
                                         t.entry->targetCaption, refused.reason, storedSoFar(outcome.stored));
                transaction.commit();
                return outcome;
            }
        }
        // The first row with nothing in the mapped columns counts as the end of the table, even
        // when other columns have text or more rows follow. The cards read up to there are
        // committed below.
        if (!hasData)
            break;
        try {
            cards.insert();
        } catch (const DbError& e) {
            outcome.error = QStringLiteral("Row %1 could not be stored: %2 The import stopped there. %3")
                                .arg(row)
                                .arg(e.message(), storedSoFar(outcome.stored));
            transaction.commit();
            return outcome;
        }
        ++outcome.stored;
    }
    // The last chance to cancel: it still discards all cards, as nothing has been committed yet.
    if (progress && !progress(total, total)) {
        outcome.cancelled = true;
        outcome.stored = 0;
        return outcome;
    }
    transaction.commit();
    return outcome;
}

ImportOutcome importVCards(Database& db, const QList<VCardContact>& contacts, const ImportProgress& progress)
{
    ImportOutcome outcome;
    CardInserter cards(db);
    // Runs parallel to kVCardColumns, so that index k below means the same column in both; -1
    // marks one the table does not have.
    std::vector<int> columns;
    for (const VCardColumn& c : kVCardColumns)
        columns.push_back(cards.column(QLatin1String(c.column)));
    Statement image(db, QStringLiteral("insert into BcImage (BC_IDs, BcImage) values (@Card, @Image)"));

    Transaction transaction(db);
    const qint64 total = contacts.size();
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (progress && i % kProgressEvery == 0 && !progress(i, total)) {
            outcome.cancelled = true;
            outcome.stored = 0;
            return outcome;
        }
        const VCardContact& contact = contacts.at(i);
        // Ends the import at the current contact: it composes the message, commits the cards
        // before it and returns a copy of the outcome for the caller to pass on.
        auto stop = [&](const QString& why) {
            outcome.error = QStringLiteral("The import stopped at \"%1\" (line %2): %3. %4")
                                .arg(contact.displayName())
                                .arg(contact.line)
                                .arg(why, storedSoFar(outcome.stored));
            transaction.commit();
            return outcome;
        };
        if (contact.isGroup()) {
            ++outcome.skipped; // a group or distribution list names contacts, it is none
            continue;
        }
        VCardCard card;
        try {
            // The whole contact is converted before anything of it is stored, so a VCardError
            // leaves no half-filled card behind.
            card = cardFromVCard(contact);
        } catch (const VCardError& e) {
            return stop(e.reason());
        }
        outcome.keptInNotes += int(card.keptInNotes.size());
        cards.clear();
        // Each table entry holds a pointer to a member of VCardCard, which picks the value that
        // belongs in its column.
        for (size_t k = 0; k < std::size(kVCardColumns); ++k)
            cards.setStored(columns[k], card.*(kVCardColumns[k].member));
        try {
            // The new key links the picture to its card. A contact without a picture, or with data
            // that is not one, gets no row in BcImage.
            const qint64 ids = cards.insert();
            const QByteArray jpeg = cardImage(card.photo);
            if (!jpeg.isEmpty()) {
                image.bind(QStringLiteral("@Card"), ids);
                image.bind(QStringLiteral("@Image"), jpeg);
                image.step();
                image.reset();
            }
        } catch (const DbError& e) {
            return stop(e.message());
        }
        ++outcome.stored;
    }
    // As with worksheets, a cancel at this point still discards everything, pictures included, and
    // the count goes back to 0.
    if (progress && !progress(total, total)) {
        outcome.cancelled = true;
        outcome.stored = 0;
        return outcome;
    }
    transaction.commit();
    return outcome;
}

} // namespace vlm
