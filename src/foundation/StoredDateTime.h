#pragma once
// Reading stored date-times (local wall-clock text 'YYYY-MM-DD HH:MM:SS', written by
// dateTimeToDb): the digits alone, and the local moment they stand for. dateTimeFromDb
// (foundation/Database.h) reads the digits as wallClockFromDb does and converts them once with
// localDateTime, so a stored value is never handed to the general date parser.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

namespace vlm {

// A stored date-time as its wall-clock date and time, read from the digits alone: no time-zone
// work, for callers that need only the day or the clock reading. Also takes 'YYYY-MM-DD',
// 'YYYY-MM-DDTHH:MM[:SS]' and a fraction of seconds; text after a date that is not a time
// reads as 00:00. An invalid date when the value holds none.
struct WallClock {
    QDate date;
    QTime time;
    bool isValid() const { return date.isValid() && time.isValid(); }
};
WallClock wallClockFromDb(const QVariant& v);

// The local date-time a wall-clock reading stands for. A reading the clock skips (the hour lost
// when daylight saving starts) stands for the first valid moment after it: 00:30 on a day whose
// clocks jump from 00:00 to 01:00 reads as 01:00, never as an invalid or empty value. The same
// rule makes the start of a day whose midnight is skipped its first valid moment.
QDateTime localDateTime(const QDate& date, const QTime& time);

} // namespace vlm
