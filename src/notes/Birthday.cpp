#include "notes/Birthday.h"

#include "foundation/Database.h"
#include "foundation/IniFile.h"
#include "foundation/PubUnit.h"

namespace vlm {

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
    QList<RecBirthdayReminde> out;
    Statement q(db, QStringLiteral("select Ids, FullName, CompanyName0, Birthday from BusinessCard "
                                   "where (RecState>=0 or RecState is null) and Birthday is not null "
                                   "order by Ids"));
    while (q.step()) {
        const QDate birthday = dateTimeFromDb(q.value(3)).date();
        const std::optional<int> d = birthdayRemainDays(today, birthday, aheadDays);
        if (!d)
            continue;
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), birthday, *d});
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
        text += u'[' + QString::number(i + 1) + u']' + b.PName + QStringLiteral(" of ") + b.CName
            + QStringLiteral(" will have Birthday  ") + QString::number(b.RemainDays)
            + QStringLiteral(" Days later.\r") + QChar(0x0E);
    }
    return text;
}

void storeBirthdayAheadDays(int days)
{
    shared().BirthdayAheadDays = days;
    WriteIniString(kBirthdaySection, kBirthdayAheadKey, QString::number(days));
}

} // namespace vlm
