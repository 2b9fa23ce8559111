/*
 * Turns dates without a known year from text into a QDate of kYearlessYear and back.
 * parseYearlessDate picks the form by length and separators and takes its digits through digitsAt.
 * yearlessDbText writes the stored text, and shownDateText shortens a stored text for display,
 * using the parser to check it.
 */
#include "foundation/YearlessDate.h"

namespace vlm {

namespace {

// The number written by count digits at from, or -1 when one of them is not a digit.
int digitsAt(const QString& s, qsizetype from, int count)
{
    // Keeps at() below from reading past the end of a short text.
    if (from + count > s.size())
        return -1;
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

} // namespace

QDate parseYearlessDate(const QString& text)
{
    const QString t = text.trimmed();
    int month = -1;
    int day = -1;
    if (t.size() == 7 && t.startsWith(QLatin1String("--")) && t.at(4) == QLatin1Char('-')) {
        month = digitsAt(t, 2, 2);
        day = digitsAt(t, 5, 2);
    } else if (t.size() == 6 && t.startsWith(QLatin1String("--"))) {
        month = digitsAt(t, 2, 2);
        day = digitsAt(t, 4, 2);
    } else if (t.size() == 5 && t.at(2) == QLatin1Char('-')) {
        month = digitsAt(t, 0, 2);
        day = digitsAt(t, 3, 2);
    } else if (t.size() >= 10 && digitsAt(t, 0, 4) == kYearlessYear && t.at(4) == QLatin1Char('-')
               && t.at(7) == QLatin1Char('-') && (t.size() == 10 || t.at(10) == QLatin1Char(' '))) {
        month = digitsAt(t, 5, 2);
        day = digitsAt(t, 8, 2);
    }
    // A failed digitsAt and a text of no known form both leave -1 here. Month 13 or 30 February
    // pass this test and come back as the invalid date yearlessDate builds.
    if (month < 1 || day < 1)
        return {};
    return yearlessDate(month, day);
}

QString yearlessDbText(const QDate& date)
{
    if (!date.isValid())
        return {};
    return yearlessDate(date.month(), date.day()).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString shownDateText(const QString& stored)
{
    if (stored.size() == 7 && stored.startsWith(QLatin1String("--"))) {
        if (const QDate d = parseYearlessDate(stored); d.isValid())
            return d.toString(QStringLiteral("MM-dd"));
    }
    if (stored.size() != 19 || !stored.endsWith(QLatin1String(" 00:00:00")) || stored.at(4) != QLatin1Char('-'))
        return stored;
    // "1604-07-04 00:00:00" gives "07-04"; a day that does not exist, such as 1604-02-30, falls
    // through to the first ten characters.
    if (digitsAt(stored, 0, 4) == kYearlessYear && parseYearlessDate(stored).isValid())
        return stored.mid(5, 5);
    return stored.left(10);
}

} // namespace vlm
