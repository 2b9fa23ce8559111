#include "notes/Birthday.h"

#include <algorithm>
#include <vector>

#include "foundation/Database.h"
#include "foundation/IniFile.h"
#include "foundation/PubUnit.h"
#include "foundation/YearlessDate.h"

namespace vlm {

namespace {
// The date of a stored birthday ("yyyy-MM-dd", with or without a time after it; one without a
// year is a day of the year 1604, which is all the check needs of it). Read from the
// digits: going through a local date and time costs a look at the time zone each time, which
// adds up to seconds over a large collection at every start.
QDate storedDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v.toDate();
    const QString s = v.toString();
    if (s.startsWith(QLatin1String("--")))
        return parseYearlessDate(s); // a birthday without a year, as older files held it
    if (s.size() < 10 || s.at(4) != u'-' || s.at(7) != u'-')
        return dateTimeFromDb(v).date();
    auto number = [&s](int from, int len) {
        int n = 0;
        for (int i = from; i < from + len; ++i) {
            if (!s.at(i).isDigit() || s.at(i).unicode() > '9')
                return -1;
            n = n * 10 + (s.at(i).unicode() - '0');
        }
        return n;
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (y < 0 || m < 0 || d < 0)
        return dateTimeFromDb(v).date();
    return QDate(y, m, d); // invalid for a day that does not exist, as before
}
} // namespace

QDate birthdayInYear(const QDate& birthday, int year)
{
    if (!birthday.isValid())
        return {};
    int day = birthday.day();
    if (birthday.month() == 2 && day == 29 && !QDate::isLeapYear(year))
        day = 28;
    return QDate(year, birthday.month(), day);
}

std::optional<int> birthdayRemainDays(const QDate& today, const QDate& birthday, int aheadDays)
{
    if (!today.isValid() || !birthday.isValid() || aheadDays < 0)
        return std::nullopt;
    for (int year : {today.year(), today.year() + 1}) {
        const qint64 d = today.daysTo(birthdayInYear(birthday, year));
        if (d >= 0)
            return d <= aheadDays ? std::optional<int>(int(d)) : std::nullopt;
    }
    return std::nullopt;
}

QList<RecBirthdayReminde> comingBirthdays(Database& db, const QDate& today, int aheadDays)
{
    // The birthdays come from their index alone; only the cards found are read for their
    // names, so a large collection is not read card by card at every start.
    struct Found {
        qint64 ids;
        QDate birthday;
        int days;
    };
    std::vector<Found> found;
    Statement dates(db, QStringLiteral("select Ids, Birthday, RecState from BusinessCard where Birthday is not null"));
    while (dates.step()) {
        const QVariant state = dates.value(2);
        if (!state.isNull() && state.toLongLong() < 0)
            continue; // in the trash box
        const QDate birthday = storedDate(dates.value(1));
        const std::optional<int> d = birthdayRemainDays(today, birthday, aheadDays);
        if (d)
            found.push_back({dates.value(0).toLongLong(), birthday, *d});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.ids < b.ids; });
    QList<RecBirthdayReminde> out;
    Statement names(db, QStringLiteral("select FullName, CompanyName0 from BusinessCard where Ids=@Ids"));
    for (const Found& f : found) {
        names.reset();
        names.bind(QStringLiteral("@Ids"), f.ids);
        if (names.step())
            out.append({f.ids, names.value(0).toString(), names.value(1).toString(), f.birthday, f.days});
    }
    return out;
}

QString birthdayBannerText(const QList<RecBirthdayReminde>& birthdays)
{
    if (birthdays.isEmpty())
        return QStringLiteral("THERE ISN'T ANY BIRTHDAY OF ANYBODY RECENTLY.\r");
    QString text;
    for (qsizetype i = 0; i < birthdays.size(); ++i) {
        const RecBirthdayReminde& b = birthdays[i];
        // Joined piece by piece: a name holding "%1" must stay as it is.
        text += u'[' + QString::number(i + 1) + u']' + b.PName + QStringLiteral(" of ") + b.CName;
        if (b.RemainDays == 0)
            text += QStringLiteral(" has Birthday today.\r");
        else
            text += QStringLiteral(" will have Birthday  ") + QString::number(b.RemainDays)
                + QStringLiteral(" Days later.\r");
        text += QChar(0x0E);
    }
    return text;
}

void storeBirthdayAheadDays(int days)
{
    shared().BirthdayAheadDays = days;
    WriteIniString(kBirthdaySection, kBirthdayAheadKey, QString::number(days));
}

} // namespace vlm
