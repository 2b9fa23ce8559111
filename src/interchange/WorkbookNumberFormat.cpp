/*
 * Turns spreadsheet numbers into the text a cell shows, following format codes such as #,##0.00 or
 * yyyy-mm-dd, and converts between day serials and dates. A code is split at its semicolons into
 * sections, each is broken into tokens, and the value's sign or the sections' conditions choose
 * the one to use. That section is then drawn as a date, as a number or as fixed text. Digits come
 * from one decimal rounding routine, which the general format shares, so that a value rounds alike
 * in both. Dates are shown by way of serials and format codes too, so the locale's short date
 * takes the same path as a cell's. Nothing is kept between calls.
 */
#include "interchange/WorkbookNumberFormat.h"

#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace vlm {

namespace {

// Commas, slashes and points stay bare kinds here, because their meaning depends on the tokens
// around them: renderNumber decides whether a comma groups, scales or is plain text, while
// renderDate writes it as it stands.
enum class Tok { Literal, Digit, Point, Comma, Percent, Exponent, DatePart, Elapsed, AmPm, General, At, Slash };

struct Token {
    Tok kind;
    QString text;  // Literal: the text; Digit: 0 # ?; DatePart/Elapsed: y m d h s f; AmPm: as written
    int count = 0; // DatePart/Elapsed: letters in the run (f: digits of the second's fraction)
    bool minutes = false; // DatePart m standing for minutes
};

// The test a section may carry in brackets, such as [>=100]. An operator not listed in holds,
// including the empty one of a default Condition, accepts every value, so look at
// Section::hasCondition before relying on the answer.
struct Condition {
    QString op;
    double operand = 0;
    bool holds(double v) const
    {
        if (op == QLatin1String(">"))
            return v > operand;
        if (op == QLatin1String(">="))
            return v >= operand;
        if (op == QLatin1String("<"))
            return v < operand;
        if (op == QLatin1String("<="))
            return v <= operand;
        if (op == QLatin1String("=") || op == QLatin1String("=="))
            return v == operand;
        if (op == QLatin1String("<>") || op == QLatin1String("!="))
            return v != operand;
        return true;
    }
};

struct Section {
    std::vector<Token> tokens;
    bool hasCondition = false;
    Condition condition;
    // One date, elapsed-time or AM/PM token makes the whole section a date. Zeros and points
    // beside it are then drawn by renderDate and no longer act as number placeholders.
    bool isDate() const
    {
        for (const Token& t : tokens)
            if (t.kind == Tok::DatePart || t.kind == Tok::Elapsed || t.kind == Tok::AmPm)
                return true;
        return false;
    }
    // The middle of 0;;0 has no tokens. Such a section hides the number: formatSpreadsheetNumber
    // returns an empty text for it.
    bool isEmpty() const { return tokens.empty(); }
};

// Cuts a format code at the semicolons that stand outside quotes and brackets. Quotes, backslashes
// and brackets stay in the pieces because tokenize has to read them again. The result has at least
// one element, an empty one for an empty code, and 0;;0 keeps its empty middle section, since
// sections are told apart by place.
QStringList splitSections(const QString& code)
{
    QStringList out;
    QString current;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // The escaped character is copied along with its backslash, so that \; does not split and
        // \" does not open a quotation.
        if (c == QLatin1Char('\\') && !quoted && i + 1 < code.size()) {
            current += c;
            current += code.at(++i);
            continue;
        }
        if (c == QLatin1Char('"') && !bracket)
            quoted = !quoted;
        else if (c == QLatin1Char('[') && !quoted)
            bracket = true;
        else if (c == QLatin1Char(']') && !quoted)
            bracket = false;
        if (c == QLatin1Char(';') && !quoted && !bracket) {
            out.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    out.append(current);
    return out;
}

// Near the end of s, mid returns fewer characters than asked for and the comparison fails, so
// callers need no length check of their own.
bool startsWithCi(const QString& s, qsizetype at, const char* what)
{
    const QLatin1String w(what);
    return s.mid(at, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

// Reads one section from left to right into tokens, then goes over the tokens again to tell
// minutes from months. The order of the branches matters: General, AM/PM and A/P are tested before
// the single date letters, otherwise the M of AM/PM would be read as a month. Branches that take
// several characters leave i on the last of them, because the loop itself steps once more.
Section tokenize(const QString& code)
{
    Section sec;
    // Neighbouring literals are joined into one token, so code that looks at the next or previous
    // token does not meet a row of single characters.
    auto literal = [&](const QString& text) {
        if (!sec.tokens.empty() && sec.tokens.back().kind == Tok::Literal)
            sec.tokens.back().text += text;
        else
            sec.tokens.push_back({Tok::Literal, text});
    };
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code.at(i);
        const char16_t u = c.unicode();
        const char16_t lower = c.toLower().unicode();
        if (u == u'"') {
            // A quotation that is never closed takes the rest of the code; i then becomes n and
            // the loop ends.
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            literal(code.mid(i + 1, (end < 0 ? n : end) - i - 1));
            i = end < 0 ? n : end;
        } else if (u == u'\\') {
            if (i + 1 < n)
                literal(QString(code.at(++i)));
        } else if (u == u'_') {
            // An underscore asks for a space as wide as the character after it. In plain text that
            // is one blank, and the character itself is skipped so that the bracket in _) is not
            // shown.
            literal(QStringLiteral(" "));
            ++i;
        } else if (u == u'*') {
            ++i; // a fill character; a fixed text has no width to fill
        } else if (u == u'[') {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end;
            static const QRegularExpression elapsed(QStringLiteral("^([hH]+|[mM]+|[sS]+)$"));
            static const QRegularExpression condition(QStringLiteral("^(<=|>=|<>|<|>|=)\\s*(-?[0-9.]+)$"));
            // A currency mark keeps the text between the dollar sign and the dash: [$€-407] has
            // its dash at index 2, so one character, the €, becomes a literal. A mark without a
            // currency, such as [$-409], adds only an empty literal.
            if (inside.startsWith(QLatin1Char('$'))) {
                const qsizetype dash = inside.indexOf(QLatin1Char('-'));
                literal(inside.mid(1, dash < 0 ? -1 : dash - 1));
            } else if (elapsed.match(inside).hasMatch()) {
                // The bracketed pattern admits one repeated letter, so the first letter names the
                // unit and the length gives the width: [hh] becomes h with count 2.
                sec.tokens.push_back({Tok::Elapsed, inside.left(1).toLower(), int(inside.size())});
            } else if (const auto m = condition.match(inside); m.hasMatch()) {
                sec.hasCondition = true;
                sec.condition = {m.captured(1), m.captured(2).toDouble()};
            } // colours and locale marks change nothing in the text
        } else if (startsWithCi(code, i, "General")) {
            sec.tokens.push_back({Tok::General, {}});
            i += 6;
        } else if (u == u'0' || u == u'#' || u == u'?') {
            sec.tokens.push_back({Tok::Digit, QString(c)});
        } else if (u == u'.') {
            // After seconds, zeros give the second's fraction.
            const Token* prev = nullptr;
            // Literals are skipped on the way back, so the point is judged by the nearest token
            // that has a meaning. In mm:ss.00 that is the seconds, and the point and its two zeros
            // become one f token with count 2. In 0.00 it is a digit, and the point stays a
            // decimal point.
            for (auto it = sec.tokens.rbegin(); it != sec.tokens.rend(); ++it)
                if (it->kind != Tok::Literal) {
                    prev = &*it;
                    break;
                }
            qsizetype zeros = 0;
            while (i + 1 + zeros < n && code.at(i + 1 + zeros) == QLatin1Char('0'))
                ++zeros;
            if (prev && (prev->kind == Tok::DatePart || prev->kind == Tok::Elapsed) && prev->text == QLatin1String("s")
                && zeros > 0) {
                // The time is held in milliseconds, so at most three digits are shown. Further
                // zeros are still consumed below, otherwise they would appear as digits after the
                // fraction.
                sec.tokens.push_back({Tok::DatePart, QStringLiteral("f"), int(std::min<qsizetype>(zeros, 3))});
                i += zeros;
            } else {
                sec.tokens.push_back({Tok::Point, {}});
            }
        } else if (u == u',') {
            sec.tokens.push_back({Tok::Comma, {}});
        } else if (u == u'%') {
            sec.tokens.push_back({Tok::Percent, {}});
        } else if ((u == u'E' || u == u'e') && i + 1 < n
                   && (code.at(i + 1) == QLatin1Char('+') || code.at(i + 1) == QLatin1Char('-'))) {
            // The token keeps the sign because E+ shows a plus for positive exponents and E- does
            // not. An E without a sign after it is ordinary text.
            sec.tokens.push_back({Tok::Exponent, QString(code.at(i + 1))});
            ++i;
        } else if (u == u'@') {
            sec.tokens.push_back({Tok::At, {}});
        } else if (u == u'/') {
            sec.tokens.push_back({Tok::Slash, {}});
        } else if (startsWithCi(code, i, "AM/PM")) {
            sec.tokens.push_back({Tok::AmPm, code.mid(i, 5)});
            i += 4;
        } else if (startsWithCi(code, i, "A/P")) {
            sec.tokens.push_back({Tok::AmPm, code.mid(i, 3)});
            i += 2;
        } else if (lower == u'y' || lower == u'm' || lower == u'd' || lower == u'h' || lower == u's') {
            qsizetype run = 1;
            while (i + run < n && code.at(i + run).toLower().unicode() == lower)
                ++run;
            sec.tokens.push_back({Tok::DatePart, QString(QChar(lower)), int(run)});
            i += run - 1;
        } else {
            literal(QString(c));
        }
    }
    // m and mm stand for minutes right after hours or right before seconds.
    for (size_t k = 0; k < sec.tokens.size(); ++k) {
        // Only the nearest date or elapsed token on either side counts; literals and slashes
        // between them are passed over. In yyyy-mm-dd hh:mm the first mm has y before it and d
        // after it and stays a month, while the second has h before it and means minutes. In mm:ss
        // nothing comes before, and the s after it decides. Three or more letters are left as a
        // month name.
        Token& t = sec.tokens[k];
        if (t.kind != Tok::DatePart || t.text != QLatin1String("m") || t.count > 2)
            continue;
        for (size_t p = k; p-- > 0;) {
            const Token& q = sec.tokens[p];
            if (q.kind == Tok::DatePart || q.kind == Tok::Elapsed) {
                t.minutes = q.text == QLatin1String("h");
                break;
            }
        }
        for (size_t f = k + 1; !t.minutes && f < sec.tokens.size(); ++f) {
            const Token& q = sec.tokens[f];
            if (q.kind == Tok::DatePart || q.kind == Tok::Elapsed) {
                t.minutes = q.text == QLatin1String("s");
                break;
            }
        }
    }
    return sec;
}

// Chooses the section for value; *absolute is set when the section shows the value without
// its sign.
const Section* chooseSection(const std::vector<Section>& sections, double value, bool* absolute)
{
    *absolute = false;
    const size_t n = sections.size();
    if (n == 0)
        return nullptr;
    // A condition on the first section replaces the choice by sign. If it fails, a second section
    // without a condition takes the remaining values. With conditions on both, a value that meets
    // neither goes to the third section, or to the second when there is no third.
    if (sections[0].hasCondition) {
        if (sections[0].condition.holds(value))
            return &sections[0];
        if (n >= 2 && sections[1].hasCondition) {
            if (sections[1].condition.holds(value))
                return &sections[1];
            return n >= 3 ? &sections[2] : &sections[1];
        }
        *absolute = n >= 2 && value < 0;
        return n >= 2 ? &sections[1] : &sections[0];
    }
    if (n == 1 || (value > 0) || (value == 0 && n == 2))
        return &sections[0];
    // The section for negative numbers brings its own sign, so the caller must drop the minus: -5
    // under 0;(0) shows (5), not -(5).
    if (value < 0) {
        *absolute = true;
        return &sections[1];
    }
    // A NaN would fail the comparisons above and arrive here even with two sections, reading past
    // the end. The value must therefore be finite, which formatSpreadsheetNumber checks before
    // calling.
    return &sections[2]; // zero, three or four sections
}

// Width is a minimum: 7 in width 2 gives 07, while 123 in width 2 stays 123.
QString padded(long long v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

QString hashes() { return QStringLiteral("########"); }

// Plain numbers instead of a QDate, because day 0 of January 1900 and 29 February 1900 must be
// shown and QDate cannot hold either. The default object is the invalid one.
struct DayParts {
    int year = 0, month = 0, day = 0, weekday = 0; // weekday 1 = Monday .. 7 = Sunday
    bool valid = false;
};

// Converts a whole day serial to its calendar parts. In the 1900 system the base date shifts by
// one around day 60, so that real dates line up on both sides: day 59 is 31 December 1899 plus 59,
// 28 February 1900, and day 61 is 30 December 1899 plus 61, 1 March 1900. The 1904 system counts
// from 0 on 1 January 1904 and needs no such step.
DayParts dayParts(long long days, bool date1904)
{
    DayParts p;
    QDate d;
    if (date1904) {
        d = QDate(1904, 1, 1).addDays(days);
    } else if (days == 0) {
        return {1900, 1, 0, 6, true}; // what spreadsheets show for day 0
    } else if (days == 60) {
        return {1900, 2, 29, 3, true}; // the day 1900 did not have, kept by spreadsheets
    } else if (days < 60) {
        d = QDate(1899, 12, 31).addDays(days);
    } else {
        d = QDate(1899, 12, 30).addDays(days);
    }
    if (!d.isValid() || d.year() > 9999 || days < 0)
        return p;
    return {d.year(), d.month(), d.day(), d.dayOfWeek(), true};
}

// Draws a date section in two passes: the first finds how finely the seconds are shown and whether
// the clock has twelve hours, the second writes the tokens. Both facts must be known beforehand,
// since an AM/PM at the end also changes the hour at the start.
QString renderDate(const Section& sec, double value, bool date1904, const QLocale& locale)
{
    // The range is checked first because converting a NaN or a huge double to long long is
    // undefined. The exact end of the calendar, the year 9999, is left to dayParts.
    if (value < 0 || !std::isfinite(value) || value > 2958466.0)
        return hashes();
    int fractionDigits = 0;
    bool twelveHour = false;
    for (const Token& t : sec.tokens) {
        if (t.kind == Tok::DatePart && t.text == QLatin1String("f"))
            fractionDigits = std::max(fractionDigits, t.count);
        if (t.kind == Tok::AmPm)
            twelveHour = true;
    }
    long long days = static_cast<long long>(std::floor(value));
    const double fraction = value - double(days);
    // The time is rounded once, to the finest unit shown, before it is split. A carry then runs
    // through seconds, minutes, hours and day alike: 1.999999 under h:mm:ss is 86399.9 seconds
    // into day 1, rounds to 86400 and becomes 0:00:00 of day 2. With ss.00 the unit is 10 ms, and
    // the same value shows 23:59:59.91.
    long long unit = 1000;
    for (int k = 0; k < fractionDigits; ++k)
        unit /= 10;
    long long ms = std::llround(fraction * 86400000.0 / double(unit)) * unit;
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        ++days;
    }
    const DayParts dp = dayParts(days, date1904);
    if (!dp.valid)
        return hashes();
    const long long hour = ms / 3600000;
    const long long minute = ms / 60000 % 60;
    const long long second = ms / 1000 % 60;
    const long long millis = ms % 1000;
    // Elapsed hours include the whole days, so 1.5 under [h]:mm shows 36:00, and under [m] it
    // shows 2160.
    const long long totalHours = days * 24 + hour;

    QString out;
    for (const Token& t : sec.tokens) {
        switch (t.kind) {
        case Tok::Literal:
            out += t.text;
            break;
        case Tok::Elapsed: {
            long long v = totalHours;
            if (t.text == QLatin1String("m"))
                v = totalHours * 60 + minute;
            else if (t.text == QLatin1String("s"))
                v = (totalHours * 60 + minute) * 60 + second;
            out += padded(v, std::min(t.count, 2));
            break;
        }
        case Tok::AmPm: {
            const bool pm = hour >= 12;
            const QString& w = t.text;
            // The text is cut from the format as written, which keeps its case: am/pm gives am or
            // pm. Three characters mean the short form.
            if (w.size() == 3) // A/P
                out += pm ? w.at(2) : w.at(0);
            else
                out += pm ? w.mid(3, 2) : w.left(2);
            break;
        }
        case Tok::DatePart: {
            const QChar letter = t.text.at(0);
            if (letter == QLatin1Char('y')) {
                // One or two letters show the last two digits of the year; longer runs show at
                // least four digits.
                out += t.count <= 2 ? padded(dp.year % 100, 2) : padded(dp.year, 4);
            } else if (letter == QLatin1Char('m') && t.minutes) {
                out += padded(minute, t.count >= 2 ? 2 : 1);
            } else if (letter == QLatin1Char('m')) {
                // One or two letters give the number, three the short name, five the first letter
                // of the name, and four or more than five the full name.
                if (t.count <= 2)
                    out += padded(dp.month, t.count);
                else if (t.count == 3)
                    out += locale.monthName(dp.month, QLocale::ShortFormat);
                else if (t.count == 5)
                    out += locale.monthName(dp.month, QLocale::LongFormat).left(1);
                else
                    out += locale.monthName(dp.month, QLocale::LongFormat);
            } else if (letter == QLatin1Char('d')) {
                if (t.count <= 2)
                    out += padded(dp.day, t.count);
                else
                    out += locale.dayName(dp.weekday, t.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            } else if (letter == QLatin1Char('h')) {
                long long h = hour;
                // Hours 0 and 12 both read 12 on a twelve-hour clock; 13 reads 1.
                if (twelveHour)
                    h = hour % 12 == 0 ? 12 : hour % 12;
                out += padded(h, t.count >= 2 ? 2 : 1);
            } else if (letter == QLatin1Char('s')) {
                out += padded(second, t.count >= 2 ? 2 : 1);
            } else if (letter == QLatin1Char('f')) {
                // The point is written here because tokenize took it into the f token. The
                // milliseconds were already rounded to the digits shown, so cutting them loses
                // nothing: 910 with count 2 gives 91.
                out += locale.decimalPoint() + padded(millis, 3).left(t.count);
            }
            break;
        }
        case Tok::Point:
            out += locale.decimalPoint();
            break;
        case Tok::Comma:
            out += QLatin1Char(',');
            break;
        case Tok::Slash:
            out += QLatin1Char('/');
            break;
        case Tok::Percent:
            out += QLatin1Char('%');
            break;
        case Tok::Digit:
            // Digit placeholders have no number to show in a date section: a 0 is written as it
            // is, while # and ? vanish.
            out += t.text == QLatin1String("0") ? QStringLiteral("0") : QString();
            break;
        default:
            break;
        }
    }
    return out;
}

// Puts a separator wherever the number of digits still to come is a multiple of three: 1234567
// gets one before the 2 and one before the 5. The text must consist of integer digits alone, since
// a sign or a point would be counted as a digit.
QString groupDigits(const QString& digits, const QLocale& locale)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += locale.groupSeparator();
        out += digits.at(i);
    }
    return out;
}

// Digits of a non-negative value with exactly `decimals` digits after the point, as integer
// and fraction part. Rounded as spreadsheets round what they show: the value is first taken to
// fifteen significant digits, and that decimal number is rounded half away from zero. Rounding
// the binary value itself would show 2.675 (held as 2.67499999...) with two decimals as 2.67.
void fixedDigits(double value, int decimals, QString* integer, QString* fraction)
{
    decimals = std::clamp(decimals, 0, 30);
    value = std::fabs(value);
    // Zero has no leading digit to count from, so it is answered here. A value that is not finite
    // also yields zero digits; callers that must show it differently check beforehand.
    if (value == 0 || !std::isfinite(value)) {
        *integer = QStringLiteral("0");
        *fraction = QString(decimals, QLatin1Char('0'));
        return;
    }
    // d.dddddddddddddde[+-]x: fifteen significant digits and the power of ten of the first.
    const QString sci = QString::number(value, 'e', 14);
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(1) + sci.mid(2, e - 2);
    int point = sci.mid(e + 1).toInt() + 1; // digits before the decimal point (may be <= 0)
    // For 2.675 with two decimals the digits are 267500000000000, point is 1 and keep is 3. The
    // digit at index 3 is 5, so 267 goes up to 268, which splits into 2 and 68.
    const int keep = point + decimals;      // digits that are shown
    // With 0.0004 and two decimals, point is -3 and keep is -1, so the first digit lies too far
    // right to round up. At keep 0 it still can: 0.006 drops its only digit, carries a 1 and gives
    // 0.01.
    if (keep < 0) {
        digits.clear(); // below half of the last shown place
    } else if (keep < digits.size()) {
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            qsizetype k = digits.size() - 1;
            for (; k >= 0 && digits.at(k) == QLatin1Char('9'); --k)
                digits[k] = QLatin1Char('0');
            if (k >= 0) {
                digits[k] = QChar(digits.at(k).unicode() + 1);
            } else {
                // The carry passed the first digit, so the number gains a place: 9.995 with two
                // decimals turns 999 into 000, then 1000, and point moves from 1 to 2, giving
                // 10.00. Without the step in point it would read 1.000.
                digits.prepend(QLatin1Char('1'));
                ++point;
            }
        }
    } else {
        // Places beyond the fifteen significant digits are filled with zeros.
        digits += QString(keep - digits.size(), QLatin1Char('0'));
    }
    // The missing zeros between the point and the first digit are put back: 0.05 with three
    // decimals has digits 50 and point -1, so one zero goes in front and the fraction is 050.
    if (digits.isEmpty() || point <= 0) {
        // Every shown digit lies after the point.
        const QString after = QString(std::max(0, -point), QLatin1Char('0')) + digits;
        *integer = QStringLiteral("0");
        *fraction = (after + QString(decimals, QLatin1Char('0'))).left(decimals);
        return;
    }
    *integer = digits.left(point);
    *fraction = digits.mid(point);
}

// The same as one text with a point: "2.68".
QString fixedText(double value, int decimals)
{
    // The separator is a plain point whatever the locale; stripZeros looks for it, and
    // withLocalePoint replaces it afterwards.
    QString integer;
    QString fraction;
    fixedDigits(value, decimals, &integer, &fraction);
    return fraction.isEmpty() ? integer : integer + QLatin1Char('.') + fraction;
}

// Draws a number section. It finds the point and the exponent, gives the commas their roles,
// scales and rounds the value, and hands its digits to the placeholders as pieces; a last pass
// writes the tokens in order. Pieces are indexed by token, so literals between placeholders keep
// their places. The work is done on the absolute value, and the minus is added at the end if
// showMinus asks for it.
QString renderNumber(const Section& sec, double value, bool showMinus, const QLocale& locale)
{
    const auto& toks = sec.tokens;
    const size_t n = toks.size();
    // A fraction format shows the number as the general format does.
    bool digitsBefore = false;
    for (const Token& t : toks) {
        if (t.kind == Tok::Digit)
            digitsBefore = true;
        // The slash counts as a fraction bar only after a digit placeholder. The general text then
        // replaces the whole section, literals included, so 0.5 under # ?/? shows 0.5.
        if (t.kind == Tok::Slash && digitsBefore)
            return generalNumberText(showMinus ? value : std::fabs(value), locale);
    }

    size_t point = n;
    size_t exponent = n;
    for (size_t k = 0; k < n; ++k) {
        if (toks[k].kind == Tok::Point && point == n && exponent == n)
            point = k;
        if (toks[k].kind == Tok::Exponent && exponent == n)
            exponent = k;
    }
    // Without a point or an exponent this is n, and every digit placeholder belongs to the integer
    // part.
    const size_t intEnd = std::min(point, exponent);

    // Roles of the commas: grouping between integer digits, scaling after the last digit.
    enum class CommaRole { Literal, Grouping, Scaling };
    std::vector<CommaRole> commaRole(n, CommaRole::Literal);
    bool grouping = false;
    int scaleThousands = 0;
    for (size_t k = 0; k < n; ++k) {
        if (toks[k].kind != Tok::Comma)
            continue;
        bool digitBefore = false;
        for (size_t p = k; p-- > 0;) {
            if (toks[p].kind == Tok::Digit || toks[p].kind == Tok::Point) {
                digitBefore = true;
                break;
            }
            if (toks[p].kind != Tok::Comma)
                break;
        }
        bool digitAfter = false;
        // For a comma before the point, only integer placeholders count as coming after it. In
        // 0,.0 none do, so the comma scales and 1500 shows as 1.5; in #,##0 some do, and the comma
        // groups.
        const size_t limit = k < intEnd ? intEnd : (exponent > k ? exponent : n);
        for (size_t f = k + 1; f < limit; ++f)
            if (toks[f].kind == Tok::Digit)
                digitAfter = true;
        if (k < intEnd && digitAfter) {
            bool digitEarlier = false;
            for (size_t p = 0; p < k; ++p)
                digitEarlier = digitEarlier || toks[p].kind == Tok::Digit;
            if (digitEarlier) {
                commaRole[k] = CommaRole::Grouping;
                grouping = true;
            }
        } else if (digitBefore && !digitAfter) {
            // Each such comma divides by a thousand. The look back passes over other commas, so
            // both in 0,, count and 1234567 shows as 1.
            commaRole[k] = CommaRole::Scaling;
            ++scaleThousands;
        }
    }

    double v = std::fabs(value);
    for (const Token& t : toks)
        if (t.kind == Tok::Percent)
            v *= 100;
    for (int k = 0; k < scaleThousands; ++k)
        v /= 1000;
    // Percent signs multiply by 100 each and can push a very large value past the range of a
    // double.
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!");

    std::vector<size_t> intPos;
    std::vector<size_t> fracPos;
    std::vector<size_t> expPos;
    for (size_t k = 0; k < n; ++k) {
        if (toks[k].kind != Tok::Digit)
            continue;
        if (k < intEnd)
            intPos.push_back(k);
        else if (k < exponent)
            fracPos.push_back(k);
        else
            expPos.push_back(k);
    }

    QString intDigits;
    QString fracDigits;
    int exp = 0;
    const int decimals = int(fracPos.size());
    // The exponent is chosen so that the mantissa fills the integer placeholders. With a # or ?
    // among several of them it moves in steps of their number: 12345 under ##0.0E+0 gets exponent
    // 3 and shows 12.3E+3. Under 0.00E+00 the exponent is 4 and the text is 1.23E+04.
    if (exponent < n) {
        const int intCount = std::max<int>(1, int(intPos.size()));
        bool engineering = false;
        for (size_t k : intPos)
            engineering = engineering || toks[k].text != QLatin1String("0");
        engineering = engineering && intCount > 1;
        auto exponentFor = [&](double x) {
            if (x == 0)
                return 0;
            const int e = int(std::floor(std::log10(x)));
            if (engineering)
                return int(std::floor(double(e) / intCount)) * intCount;
            return e - (intCount - 1);
        };
        exp = exponentFor(v);
        double mantissa = v == 0 ? 0 : v / std::pow(10.0, exp);
        if (!std::isfinite(mantissa))
            return generalNumberText(value, locale); // beyond what the format's digits can show
        fixedDigits(mantissa, decimals, &intDigits, &fracDigits);
        // Rounding can carry into one more digit: 9.99 shown as 10.0 becomes 1.00E+1.
        if (v != 0 && intDigits.size() > intCount) {
            // The mantissa is divided again from v instead of moving the point in rounded digits.
            // 999.96 under ##0.0E+0 first rounds to 1000.0, one digit too many; with exponent 3 it
            // becomes 1.0E+3.
            exp += engineering ? intCount : 1;
            mantissa = v / std::pow(10.0, exp);
            fixedDigits(mantissa, decimals, &intDigits, &fracDigits);
        }
    } else {
        if (v >= 1e300)
            return generalNumberText(value, locale);
        fixedDigits(v, decimals, &intDigits, &fracDigits);
    }

    bool anyZeroPlaceholder = false;
    int zeroPlaceholders = 0;
    for (size_t k : intPos)
        if (toks[k].text == QLatin1String("0")) {
            anyZeroPlaceholder = true;
            ++zeroPlaceholders;
        }
    // A lone zero before the point appears only where a 0 placeholder demands it: 0.5 under #.##
    // shows .5, and 0 under # shows nothing.
    if (intDigits == QLatin1String("0") && !anyZeroPlaceholder)
        intDigits.clear();

    // What each integer placeholder shows; the first takes any digits left over.
    std::vector<QString> piece(n);
    // With grouping, the first placeholder receives the whole integer and the others stay empty.
    // Zeros are filled in before grouping so that they are separated too: 12 under 0,000 shows
    // 0,012.
    if (grouping && !intPos.empty()) {
        QString digits = intDigits;
        while (digits.size() < zeroPlaceholders)
            digits.prepend(QLatin1Char('0'));
        piece[intPos.front()] = groupDigits(digits, locale);
    } else {
        // Without grouping the digits are dealt from the right, which lets literals stand between
        // them: 5551234 under 000-0000 shows 555-1234. Digits left over go in front of the first
        // placeholder, so 12345 under 0-00 shows 123-45 and no digit is lost.
        qsizetype di = intDigits.size() - 1;
        for (size_t j = intPos.size(); j-- > 0;) {
            const size_t k = intPos[j];
            if (di >= 0)
                piece[k] = intDigits.at(di--);
            else if (toks[k].text == QLatin1String("0"))
                piece[k] = QStringLiteral("0");
            else if (toks[k].text == QLatin1String("?"))
                piece[k] = QStringLiteral(" ");
        }
        if (di >= 0 && !intPos.empty())
            piece[intPos.front()].prepend(intDigits.left(di + 1));
    }
    // fixedDigits limits the decimals it returns, so placeholders beyond that number are filled
    // with 0 here instead of being read past the end.
    for (size_t j = 0; j < fracPos.size(); ++j)
        piece[fracPos[j]] = j < size_t(fracDigits.size()) ? QString(fracDigits.at(qsizetype(j))) : QStringLiteral("0");
    // Trailing zeros are removed from the right until a digit other than zero or a 0 placeholder
    // stops it: 1.5 under 0.0## loses two zeros and shows 1.5. A ? leaves a blank instead, which
    // keeps columns aligned.
    for (size_t j = fracPos.size(); j-- > 0;) {
        const size_t k = fracPos[j];
        if (piece[k] != QLatin1String("0") || toks[k].text == QLatin1String("0"))
            break;
        piece[k] = toks[k].text == QLatin1String("?") ? QStringLiteral(" ") : QString();
    }
    if (!expPos.empty()) {
        int zeros = 0;
        for (size_t k : expPos)
            zeros += toks[k].text == QLatin1String("0");
        QString digits = QString::number(std::abs(exp));
        while (digits.size() < std::max(zeros, 1))
            digits.prepend(QLatin1Char('0'));
        // The first exponent placeholder takes all the digits; the number of 0 placeholders is
        // only a minimum width.
        piece[expPos.front()] = digits;
    }

    QString out;
    bool pointWritten = false;
    for (size_t k = 0; k < n; ++k) {
        const Token& t = toks[k];
        switch (t.kind) {
        case Tok::Literal:
            out += t.text;
            break;
        case Tok::Digit:
            out += piece[k];
            break;
        case Tok::Point:
            // The first point takes the locale's form. Later ones are text and stay as written.
            out += pointWritten ? QStringLiteral(".") : QString(locale.decimalPoint());
            pointWritten = true;
            break;
        case Tok::Comma:
            // Grouping separators are already inside the first integer piece and scaling commas
            // are not shown, so both are skipped here.
            if (commaRole[k] == CommaRole::Literal)
                out += QLatin1Char(',');
            break;
        case Tok::Percent:
            out += QLatin1Char('%');
            break;
        case Tok::Exponent:
            out += QLatin1Char('E');
            if (exp < 0)
                out += QLatin1Char('-');
            else if (t.text == QLatin1String("+"))
                out += QLatin1Char('+');
            break;
        case Tok::General:
            out += generalNumberText(v, locale);
            break;
        case Tok::Slash:
            out += QLatin1Char('/');
            break;
        default:
            break;
        }
    }
    // The minus goes before everything, currency literals included: -5 under "$"0 shows -$5.
    if (showMinus && value < 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

// A text without a point is returned untouched, otherwise 100 would shrink to 1. It must run
// before withLocalePoint, because it recognises the plain point only.
QString stripZeros(QString s)
{
    if (!s.contains(QLatin1Char('.')))
        return s;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QString withLocalePoint(const QString& s, const QLocale& locale)
{
    QString out = s;
    out.replace(QLatin1Char('.'), locale.decimalPoint());
    return out;
}

// A date format of the locale written as a format code; fourDigitYear: any year is shown
// with four digits.
QString dateCode(const QString& qt, bool fourDigitYear)
{
    // Qt writes months as M and minutes as m; the format code has m for both, and tokenize tells
    // them apart by their neighbours.
    QString out;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt.at(i);
        qsizetype run = 1;
        while (i + run < qt.size() && qt.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('d')) {
            out += QString(std::min<qsizetype>(run, 4), QLatin1Char('d'));
        } else if (c == QLatin1Char('M')) {
            // The cap at four matters for months, since five letters would ask for the first
            // letter of the name alone.
            out += QString(std::min<qsizetype>(run, 4), QLatin1Char('m'));
        } else if (c == QLatin1Char('y')) {
            out += fourDigitYear || run > 2 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        } else if (c == QLatin1Char('\'')) {
            const qsizetype end = qt.indexOf(QLatin1Char('\''), i + 1);
            out += QLatin1Char('"') + qt.mid(i + 1, (end < 0 ? qt.size() : end) - i - 1) + QLatin1Char('"');
            i = end < 0 ? qt.size() : end + 1;
            continue;
        } else {
            // Separators are quoted so that tokenize takes them literally. An unquoted point would
            // be drawn as the locale's decimal point, and dd.MM.yyyy would show commas in a locale
            // that has a decimal comma.
            out += QLatin1Char('"') + QString(run, c) + QLatin1Char('"');
        }
        i += run;
    }
    return out;
}

// The locale's short date with a four-digit year.
QString shortDateCode(const QLocale& locale) { return dateCode(locale.dateFormat(QLocale::ShortFormat), true); }

// A section marked [$-F800] (or [$-x-sysdate], as newer files write it) stands for the system's
// long date, whatever date codes follow the mark: those are only what the writing machine
// showed. The section becomes the locale's long date.
QString withSystemLongDate(const QString& section, const QLocale& locale)
{
    static const QRegularExpression mark(QStringLiteral("\\[\\$[^\\]-]*-(?:[0-9A-F]*F800|x-sysdate)\\]"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The plain search comes first to spare ordinary sections the pattern match. A section with
    // another mark, such as [$-409], is returned unchanged.
    if (!section.contains(QLatin1String("[$"), Qt::CaseInsensitive) || !section.contains(mark))
        return section;
    return dateCode(locale.dateFormat(QLocale::LongFormat), false);
}

} // namespace

// Gives the format code for a built-in format number. Dates that follow the system, such as 14 and
// 22, depend on the locale, so the result must not be reused for another one. An unknown id gives
// an empty code, which formatSpreadsheetNumber treats as General.
QString builtinNumberFormat(int id, const QLocale& locale)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 5: return QStringLiteral("\"$\"#,##0_);\\(\"$\"#,##0\\)");
    case 6: return QStringLiteral("\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)");
    case 7: return QStringLiteral("\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)");
    case 8: return QStringLiteral("\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/??");
    case 14: return shortDateCode(locale);
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return shortDateCode(locale) + QStringLiteral(" h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 41: return QStringLiteral("_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)");
    case 42: return QStringLiteral("_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)");
    case 43: return QStringLiteral("_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)");
    case 44: return QStringLiteral("_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default:
        break;
    }
    // Formats 27 to 36 and 50 to 58 are East Asian date forms; the short date stands for them.
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return shortDateCode(locale);
    return {};
}

QString generalNumberText(double value, const QLocale& locale)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0");
    const double a = std::fabs(value);
    QString s;
    // Very large and very small numbers take the scientific form with up to five decimals:
    // 1234567890123 shows as 1.23457E+12.
    if (a >= 1e11 || a < 1e-9) {
        int exp = int(std::floor(std::log10(a)));
        double mantissa = a / std::pow(10.0, exp);
        if (!std::isfinite(mantissa)) // the power of ten of the smallest numbers is not a double
            return withLocalePoint(QString::number(value, 'E', 5), locale);
        QString m = fixedText(mantissa, 5);
        // Rounding can lift the mantissa to ten: 999999900000 has mantissa 9.999999, which gives
        // 10.00000. One more power of ten turns it into 1E+12.
        if (m.startsWith(QLatin1String("10"))) {
            ++exp;
            m = fixedText(a / std::pow(10.0, exp), 5);
        }
        s = stripZeros(m) + (exp < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
            + QStringLiteral("%1").arg(std::abs(exp), 2, 10, QLatin1Char('0'));
    } else {
        // Integer digits and decimals share ten places, so 1234.56789012 gets six decimals and
        // shows 1234.56789 once the trailing zero is gone. Numbers with eleven integer digits get
        // no decimals but keep all eleven, and below one there are nine decimals.
        const int intDigits = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 1;
        const int decimals = a >= 1 ? std::max(0, 10 - intDigits) : 9;
        s = stripZeros(fixedText(a, decimals));
    }
    if (value < 0)
        s.prepend(QLatin1Char('-'));
    return withLocalePoint(s, locale);
}

// Writes the value itself, without format or locale. Whole numbers below 1e15 are written in full,
// so that the G form cannot turn them to an exponent; the others get up to fifteen significant
// digits.
QString numberValueText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return QString::number(value, 'G', 15);
}

bool isDateTimeFormat(const QString& formatCode)
{
    const QStringList sections = splitSections(formatCode);
    // Only the first section is looked at. The default locale suffices because its long date
    // stands in merely to learn whether the section is a date; the text is not shown.
    return !sections.isEmpty() && tokenize(withSystemLongDate(sections.front(), QLocale())).isDate();
}

// Entry point for showing a cell's number. The value must be known to be finite before a section
// is chosen, and system date marks must be replaced before tokenizing, which would otherwise
// discard them.
QString formatSpreadsheetNumber(double value, const QString& formatCode, bool date1904, const QLocale& locale)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!"); // what a spreadsheet shows for a number it cannot hold
    const QString code = formatCode.trimmed();
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return generalNumberText(value, locale);
    std::vector<Section> sections;
    for (const QString& s : splitSections(code))
        sections.push_back(tokenize(withSystemLongDate(s, locale)));
    // A fourth section is for texts only.
    if (sections.size() > 3)
        sections.resize(3);
    bool absolute = false;
    const Section* sec = chooseSection(sections, value, &absolute);
    if (!sec || sec->isEmpty())
        return {};
    // Dates are tested before numbers, because a date section may hold digit placeholders as well.
    if (sec->isDate())
        return renderDate(*sec, value, date1904, locale);
    bool hasNumberPart = false;
    for (const Token& t : sec->tokens)
        if (t.kind == Tok::Digit || t.kind == Tok::General)
            hasNumberPart = true;
    // A section such as "none" or @ has no place for digits, so renderNumber has nothing to fill.
    if (!hasNumberPart) {
        // Only fixed text (and perhaps a text placeholder): shown as written.
        QString out;
        for (const Token& t : sec->tokens)
            if (t.kind == Tok::Literal)
                out += t.text;
            else if (t.kind == Tok::At)
                out += generalNumberText(value, locale);
            else if (t.kind == Tok::Percent)
                out += QLatin1Char('%');
        return out;
    }
    // With several sections the minus is written only for one chosen by its condition, as a
    // section chosen by place carries its own sign. The value -5 shows -5.0 under [<0]0.0;0 but
    // (5) under 0;(0).
    const bool showMinus = !absolute && (sections.size() == 1 || sec->hasCondition);
    return renderNumber(*sec, value, showMinus, locale);
}

// Unlike renderDate, this returns an invalid QDateTime for days 0 and 60 of the 1900 system, since
// no real date matches them. The time is rounded to whole seconds and may carry into the next day;
// 45292.5 gives noon on 1 January 2024.
QDateTime spreadsheetSerialToDateTime(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0)
        return {};
    long long days = static_cast<long long>(std::floor(serial));
    long long ms = std::llround((serial - double(days)) * 86400.0) * 1000;
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        ++days;
    }
    QDate d;
    if (date1904)
        d = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        d = QDate(1899, 12, 30).addDays(days);
    else if (days >= 1 && days < 60)
        d = QDate(1899, 12, 31).addDays(days);
    if (!d.isValid() || d.year() > 9999)
        return {};
    return QDateTime(d, QTime(0, 0).addMSecs(int(ms)));
}

// Counts in the 1900 system only, so the result must not be read back with date1904 set. 28
// February 1900 is 60 days after the base and becomes 59, 1 March is 61 and stays. Milliseconds
// are kept here, though reading the serial back rounds them to seconds.
double dateTimeToSpreadsheetSerial(const QDateTime& dateTime)
{
    const QDate d = dateTime.date();
    double days = double(QDate(1899, 12, 30).daysTo(d));
    if (d < QDate(1900, 3, 1))
        days -= 1; // day 60 is the 29 February 1900 spreadsheets count
    const QTime t = dateTime.time();
    return days + double(t.msecsSinceStartOfDay()) / 86400000.0;
}

// Dates before 31 December 1899 have a negative serial and come out as ########.
QString shortDateText(const QDate& date, const QLocale& locale)
{
    return formatSpreadsheetNumber(dateTimeToSpreadsheetSerial(QDateTime(date, QTime(0, 0))), shortDateCode(locale),
                                   false, locale);
}

// Format 22 adds hours and minutes on the 24-hour clock to the short date. Seconds are not shown.
QString shortDateTimeText(const QDateTime& dateTime, const QLocale& locale)
{
    return formatSpreadsheetNumber(dateTimeToSpreadsheetSerial(dateTime), builtinNumberFormat(22, locale), false,
                                   locale);
}

} // namespace vlm
