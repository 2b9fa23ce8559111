#pragma once
// Coming birthdays: which live cards have a birthday within the next few days, the banner text
// that announces them, and the look-ahead setting.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace vlm {

class Database;

// One coming birthday.
struct RecBirthdayReminde {
    qint64 Ids = 0;      // the card's key
    QString PName;       // FullName
    QString CName;       // CompanyName0
    QDate Birthday;      // the stored birthday, birth year included
    int RemainDays = 0;  // days from today to the birthday
};

// The date of the birthday in the given year; a birthday on 29 February falls on 28 February
// in common years.
QDate birthdayInYear(const QDate& birthday, int year);

// Days from today to the birthday's next occurrence when that lies 0 to aheadDays days ahead,
// nothing otherwise. This year's and next year's occurrence both count, so a birthday a few
// days ahead is found across the turn of the year in either direction.
std::optional<int> birthdayRemainDays(const QDate& today, const QDate& birthday, int aheadDays);

// The live cards (RecState 0 or more, or empty) with a birthday 0 to aheadDays days ahead of
// today, in the order of their keys. Every such card is listed, however many there are.
QList<RecBirthdayReminde> comingBirthdays(Database& db, const QDate& today, int aheadDays);

// The birthday banner's text: "THERE ISN'T ANY BIRTHDAY OF ANYBODY RECENTLY." and a carriage
// return when there is none; otherwise, for each birthday i from 1,
// "[i]<PName> of <CName> will have Birthday  <RemainDays> Days later." ("[i]<PName> of <CName>
// has Birthday today." for a birthday today) followed by a carriage return and the character
// U+000E.
QString birthdayBannerText(const QList<RecBirthdayReminde>& birthdays);

// Stores the number of days ahead: in the shared state and in the settings file (section
// "BIRREMDAYS OPTION", key "BIRREMAHEADDAYS"), where a failed write is reported to the user.
void storeBirthdayAheadDays(int days);

} // namespace vlm
