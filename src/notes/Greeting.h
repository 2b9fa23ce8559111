#pragma once
// The greeting banner's lines: a greeting for the time of day, picked at random among the
// lines of its band, and the greetings of the special days of the Greeting table, either on a
// fixed month and day or on the n-th given weekday of a month.

#include <QDate>
#include <QDateTime>
#include <QStringList>

class QRandomGenerator;

namespace vlm {

class Database;

// The tag that makes the banner draw a line left-justified.
inline const QString kLeftTag = QStringLiteral("<Left>");

// The time-of-day band (Greeting.Ctype) of an hour 0 to 23: 23, 0 and 1 give 10; 2 to 5 give
// 20; 6 to 11 give 30; 12 gives 40; 13 to 17 give 50; 18 to 22 give 60.
int greetingBand(int hour);

// The weekday as the Greeting table counts it: 1 for Sunday to 7 for Saturday.
int greetingDayOfWeek(const QDate& date);

// Which occurrence of its weekday in its month the date is: 1 for days 1 to 7, 2 for 8 to 14,
// and so on up to 5.
int weekdayOccurrence(const QDate& date);
// True when the date is the last occurrence of its weekday in its month. A weekday-of-month
// greeting falls on the date when its Nweek is the date's occurrence, or 5 (the last) and the
// date is the last such weekday, whether the month has four or five of them.
bool isLastWeekdayOfMonth(const QDate& date);

// The greeting lines for the moment, each "<Left>" followed by a caption: one time-of-day line
// picked at random among the rows of the hour's band, then the fixed-day rows of the date, then
// the weekday-of-month rows of the date, each in the order of their keys. Rows with an empty
// caption give no line; EnabledFlag plays no part.
QStringList greetingLinesFor(Database& db, const QDateTime& now, QRandomGenerator& random);

// Appends the greeting lines for the current moment (the clock service) to the shared
// GreetingLines, read over the data module's connection; the caller empties the list first.
// The time-of-day line is picked with a generator seeded once a run from the clock service.
void LoadGreetingLines();

} // namespace vlm
