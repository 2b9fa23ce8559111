#include "cards/SearchKeys.h"

#include "foundation/DataSet.h"

namespace vlm {

namespace {

// The blank and the 32 printable ASCII characters that are neither letters nor digits.
bool isBlankOrPunctuation(char16_t c)
{
    return (c >= 32 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

// Only the ASCII digits: digits of other scripts are kept like letters of other scripts.
bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 32 || c.category() == QChar::Other_Control;
}

QString trimBlanksAndControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

template <typename Removed>
QString withoutCharacters(const QString& text, Removed removed)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!removed(c.unicode()))
            out.append(c);
    return out;
}

// A key or name that came out empty is stored as null: the duplicate check compares with
// instr, which finds an empty text inside every other text, while null never matches.
QVariant storedValue(const QString& value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

QString MakeSearchKey(const QString& text, const QString& mode)
{
    const QString m = trimBlanksAndControls(mode).toUpper();
    if (m == QLatin1String("S"))
        return withoutCharacters(text, isBlankOrPunctuation);
    if (m == QLatin1String("N"))
        return withoutCharacters(text, isAsciiDigit);
    if (m == QLatin1String("SN"))
        return withoutCharacters(text, [](char16_t c) { return isBlankOrPunctuation(c) || isAsciiDigit(c); });
    return text;
}

QString composeFullName(const QString& firstName, const QString& lastName)
{
    return trimBlanksAndControls(firstName + QLatin1Char(' ') + lastName);
}

SearchKeyValues computeSearchKeys(const SearchKeySource& card)
{
    const QString sn = QStringLiteral("SN");
    const QString s = QStringLiteral("S");
    SearchKeyValues keys;
    keys.tcName = MakeSearchKey(card.companyName0 + card.companyName1, sn);
    keys.tcAddr = MakeSearchKey(card.companyAddress, sn);
    keys.tName = MakeSearchKey(card.firstName + card.lastName + card.nickName, sn);
    keys.tTel = MakeSearchKey(card.tel0 + card.tel1, s);
    keys.tFax = MakeSearchKey(card.fax0 + card.fax1, s);
    keys.tEmail = MakeSearchKey(card.email0 + card.email1, s);
    keys.tWebsite = MakeSearchKey(card.website, s);
    keys.fullName = composeFullName(card.firstName, card.lastName);
    return keys;
}

void fillSearchKeys(DataSet& card)
{
    // A null field reads as an empty text.
    auto text = [&](const char* field) { return card.text(QLatin1String(field)); };
    const SearchKeyValues keys = computeSearchKeys({text("Firstname"), text("LastName"), text("NickName"),
        text("CompanyName0"), text("CompanyName1"), text("CompanyADD0"), text("Tel0"), text("Tel1"), text("Fax0"),
        text("Fax1"), text("Email0"), text("Email1"), text("Website")});
    // SQLite has no column widths, so a long key is stored whole rather than cut.
    card.setValue(QStringLiteral("TCname"), storedValue(keys.tcName));
    card.setValue(QStringLiteral("TCAddr"), storedValue(keys.tcAddr));
    card.setValue(QStringLiteral("TName"), storedValue(keys.tName));
    card.setValue(QStringLiteral("TTel"), storedValue(keys.tTel));
    card.setValue(QStringLiteral("TFax"), storedValue(keys.tFax));
    card.setValue(QStringLiteral("TEmail"), storedValue(keys.tEmail));
    card.setValue(QStringLiteral("Twebsite"), storedValue(keys.tWebsite));
    card.setValue(QStringLiteral("FullName"), storedValue(keys.fullName));
}

} // namespace vlm
