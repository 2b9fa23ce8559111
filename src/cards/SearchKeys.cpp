/*
 * Turns the texts of a card into punctuation-free keys for comparison and a composed full name,
 * and writes them back into the card's row. Data runs one way: the column list names the source
 * fields, a reader callback fills a plain struct from them, the keys are computed from that
 * struct, and each result is paired with its target column. Because the callback is the only link
 * to the source, the computation itself needs no data set. The column list and the struct are tied
 * together by position alone, so they must change together.
 */
#include "cards/SearchKeys.h"

#include "foundation/DataSet.h"

namespace vlm {

namespace {

// The blank and the 32 printable ASCII characters that are neither letters nor digits.
bool isBlankOrPunctuation(char16_t c)
{
    // The gaps between the four ranges are the digits (48 to 57), the capitals (65 to 90) and the
    // small letters (97 to 122). Control characters such as tab (9) fall outside and stay in the
    // key.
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
    // For a text of blanks only, begin reaches end, the second loop does not run and the result is
    // empty.
    return text.mid(begin, end - begin);
}

// The test sees one UTF-16 unit at a time. Surrogates lie far above the ASCII ranges tested here,
// so a pair is never split.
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
    // A mode of " sn " counts as "SN", but "S N" matches nothing because inner blanks stay.
    const QString m = trimBlanksAndControls(mode).toUpper();
    if (m == QLatin1String("S"))
        return withoutCharacters(text, isBlankOrPunctuation);
    if (m == QLatin1String("N"))
        return withoutCharacters(text, isAsciiDigit);
    if (m == QLatin1String("SN"))
        return withoutCharacters(text, [](char16_t c) { return isBlankOrPunctuation(c) || isAsciiDigit(c); });
    return text;
}

namespace {
// Han, kana and Hangul: names in these scripts are written family name first, with no blank.
bool isEastAsianScript(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Characters beyond U+FFFF, such as rarer Han, take two units and must be joined before
        // their script can be looked up.
        switch (QChar::script(text.at(i).isHighSurrogate() && i + 1 < text.size()
                                  ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                  : char32_t(text.at(i).unicode()))) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
            return true;
        default:
            break;
        }
    }
    return false;
}
} // namespace

QString composeFullName(const QString& firstName, const QString& lastName)
{
    // One such character in either name decides the order: first name "Anna" with last name "山田"
    // gives "山田Anna".
    if (isEastAsianScript(lastName) || isEastAsianScript(firstName))
        return trimBlanksAndControls(trimBlanksAndControls(lastName) + trimBlanksAndControls(firstName));
    // The outer trim also drops the joining blank when one name is missing, and leaves an empty
    // text when both are.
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
    // Digits must survive here: "12-34" and "56" give "123456", whereas mode "SN" would leave
    // nothing.
    keys.tTel = MakeSearchKey(card.tel0 + card.tel1, s);
    keys.tFax = MakeSearchKey(card.fax0 + card.fax1, s);
    keys.tEmail = MakeSearchKey(card.email0 + card.email1, s);
    keys.tWebsite = MakeSearchKey(card.website, s);
    keys.fullName = composeFullName(card.firstName, card.lastName);
    return keys;
}

const QStringList& searchKeySourceColumns()
{
    static const QStringList columns{QStringLiteral("Firstname"),    QStringLiteral("LastName"),
                                     QStringLiteral("NickName"),     QStringLiteral("CompanyName0"),
                                     QStringLiteral("CompanyName1"), QStringLiteral("CompanyADD0"),
                                     QStringLiteral("Tel0"),         QStringLiteral("Tel1"),
                                     QStringLiteral("Fax0"),         QStringLiteral("Fax1"),
                                     QStringLiteral("Email0"),       QStringLiteral("Email1"),
                                     QStringLiteral("Website")};
    return columns;
}

SearchKeySource searchKeySource(const std::function<QString(const QString& column)>& text)
{
    const QStringList& c = searchKeySourceColumns();
    // Filled by position: c[5], CompanyADD0, lands in companyAddress. Reordering either side would
    // put texts into the wrong keys without a compile error.
    return {text(c[0]), text(c[1]), text(c[2]), text(c[3]), text(c[4]), text(c[5]), text(c[6]),
            text(c[7]), text(c[8]), text(c[9]), text(c[10]), text(c[11]), text(c[12])};
}

QList<std::pair<QString, QVariant>> searchKeyColumnValues(const SearchKeySource& card)
{
    const SearchKeyValues keys = computeSearchKeys(card);
    // SQLite has no column widths, so a long key is stored whole rather than cut.
    return {{QStringLiteral("TCname"), storedValue(keys.tcName)},
            {QStringLiteral("TCAddr"), storedValue(keys.tcAddr)},
            {QStringLiteral("TName"), storedValue(keys.tName)},
            {QStringLiteral("TTel"), storedValue(keys.tTel)},
            {QStringLiteral("TFax"), storedValue(keys.tFax)},
            {QStringLiteral("TEmail"), storedValue(keys.tEmail)},
            {QStringLiteral("Twebsite"), storedValue(keys.tWebsite)},
            {QStringLiteral("FullName"), storedValue(keys.fullName)}};
}

void fillSearchKeys(DataSet& card)
{
    // All source texts are read before the first key is written. Nothing is posted here, so the
    // row stays pending for the caller.
    const SearchKeySource source = searchKeySource([&](const QString& column) { return card.text(column); });
    for (const auto& [column, value] : searchKeyColumnValues(source))
        card.setValue(column, value);
}

} // namespace vlm
