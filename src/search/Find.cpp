/*
 * Turns the values of a search form into one SQL condition with bound parameters and counts the
 * cards it matches. A constant table ties each text field to its parameter and its columns;
 * trimming and condition building both walk this table, so a new text field needs a row here as
 * well as a member in FindValues. A caller trims the values first with trimmedForSearch(), passes
 * them to findQuery() and may hand the result to countFound(); findQuery() itself does not trim.
 */
#include "search/Find.h"

#include <QStringList>

#include <array>

namespace vlm {

namespace {

// One text field of the form: where its value is kept, the parameter that carries it and the
// columns that may contain it.
struct TextField {
    // A pointer to a member, so one loop can read or write each field as values.*field.value.
    QString FindValues::*value;
    const char* parameter;
    std::array<const char*, 3> columns; // unused places are null
};

// In the order of the form; the category (second) is not a text field.
const std::array<TextField, 16> kTextFields{{
    {&FindValues::cardId, "@CardID", {"cast(Card_ID as text)", nullptr, nullptr}},
    {&FindValues::name, "@PName", {"NickName", "Firstname", "LastName"}},
    {&FindValues::companyName, "@CName", {"CompanyName0", "CompanyName1", nullptr}},
    {&FindValues::address, "@Address", {"CompanyADD0", "CompanyADD1", nullptr}},
    {&FindValues::title, "@Title", {"TitleID", nullptr, nullptr}},
    {&FindValues::memo, "@Memo", {"Memo", nullptr, nullptr}},
    {&FindValues::tel, "@Tel", {"Tel0", "Tel1", nullptr}},
    {&FindValues::fax, "@Fax", {"Fax0", "Fax1", nullptr}},
    {&FindValues::mobile, "@Mobile", {"MobileNo", nullptr, nullptr}},
    {&FindValues::email, "@Email", {"Email0", "Email1", nullptr}},
    {&FindValues::website, "@WebSite", {"Website", nullptr, nullptr}},
    {&FindValues::msn, "@Msn", {"MSN", nullptr, nullptr}},
    {&FindValues::aim, "@Aim", {"AIM", nullptr, nullptr}},
    {&FindValues::icq, "@ICQ", {"ICQ", nullptr, nullptr}},
    {&FindValues::level, "@Level", {"ImportanceLevel", nullptr, nullptr}},
    {&FindValues::infoFrom, "@InfoFrom", {"InfoFrom", nullptr, nullptr}},
}};

bool isBlankOrControl(QChar c)
{
    // The three tests overlap on purpose: up to 0x20 takes the ASCII controls and the space,
    // isSpace() adds the no-break space and other Unicode blanks, and Other_Control adds 0x7F to
    // 0x9F.
    return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control;
}

// "(Tel0 like @Tel or Tel1 like @Tel)": the one parameter serves every column.
QString containsTest(const TextField& field)
{
    QStringList tests;
    for (const char* column : field.columns) {
        if (column)
            tests << QLatin1String(column) + QStringLiteral(" like ") + QLatin1String(field.parameter);
    }
    // The parentheses are needed because And binds tighter than or once the tests are joined.
    return QLatin1Char('(') + tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

bool restrictsCategory(const std::optional<FindCategory>& category)
{
    return category && category->memo != kRootCategoryMemo;
}

QString categoryTest(const FindCategory& category)
{
    // The id is an int, so only a number can enter the text here.
    return QStringLiteral("(Pid=%1)").arg(category.id);
}

} // namespace

QString trimBlanks(const QString& text)
{
    // For "  ab " begin stops at 2 and end at 4, which leaves "ab". In a text of blanks only,
    // begin runs up to end and the result is empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

FindValues trimmedForSearch(FindValues values)
{
    for (const TextField& field : kTextFields) {
        if (field.value != &FindValues::infoFrom)
            values.*field.value = trimBlanks(values.*field.value);
    }
    return values;
}

CardQuery findQuery(const FindValues& values)
{
    QStringList tests;
    CardQuery query;
    for (const TextField& field : kTextFields) {
        // The category comes second, right after the card number.
        if (field.value == &FindValues::name && restrictsCategory(values.category))
            tests << categoryTest(*values.category);
        // The category test is added before this check, so an empty name does not drop it.
        const QString& value = values.*field.value;
        if (value.isEmpty())
            continue;
        tests << containsTest(field);
        query.params.insert(QLatin1String(field.parameter), QLatin1Char('%') + value + QLatin1Char('%'));
    }
    // Card number 1, category 7 and tel 55 give " Where (cast(Card_ID as text) like @CardID) And
    // (Pid=7) And (Tel0 like @Tel or Tel1 like @Tel)", with "%1%" and "%55%" bound.
    if (!tests.isEmpty())
        query.condition = QStringLiteral(" Where ") + tests.join(QStringLiteral(" And "));
    return query;
}

int countFound(Database& db, const CardQuery& query)
{
    return db.scalar(QStringLiteral("select count(*) from BusinessCard a") + query.condition, query.params).toInt();
}

} // namespace vlm
