#pragma once
// Birthdays whose year is not known ("4 July", as phones and address books keep them). They are
// stored as dates of the year 1604, "1604-07-04 00:00:00": a leap year, so that 29 February is
// a birthday too, and a year no card can be given otherwise (the card editor takes birthdays
// from 1800 on). Kept as a real date text, such a birthday still sorts, compares and passes
// through SQLite's date functions like any other; only what shows or writes it out looks at
// the year. Files of older versions held "--07-04" instead; they are read as well, and turned
// into the stored form when the database is opened for writing.

#include <QDate>
#include <QString>

namespace vlm {

class Database;

inline constexpr int kYearlessYear = 1604;

// True for a valid date of the year that stands for "no year".
inline bool isYearless(const QDate& d) { return d.isValid() && d.year() == kYearlessYear; }

// The year-less date of a month and day; invalid when there is no such day in any year.
inline QDate yearlessDate(int month, int day) { return QDate(kYearlessYear, month, day); }

// A year-less date written as text: "--07-04", "--0704" (vCard, ISO 8601), "07-04", and the
// stored "1604-07-04" (with or without a time of day). Invalid for anything else.
QDate parseYearlessDate(const QString& text);

// The stored form of a year-less date: "1604-07-04 00:00:00"; empty when the date is invalid.
QString yearlessDbText(const QDate& date);

// A stored date as lists and exports show it: the date alone where the time is midnight
// ("1985-04-12"), "07-04" for a birthday without a year; anything else as it is.
QString shownDateText(const QString& stored);

// Rewrites the birthdays older versions stored as "--07-04" in the stored form; returns how many
// there were. Found through the birthday index, so a file without any costs nothing.
int convertOlderYearlessBirthdays(Database& db);

} // namespace vlm
