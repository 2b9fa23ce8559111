#pragma once
// Reminders without windows: the program's date-time values and the seconds the reminder timer
// counts in, the due second of a reminder, the coming reminders the timer watches, and the
// date ranges of the reminder list's filters.
//
// The timer counts whole seconds since 30 December 1899 in 64 bits. It never loses a reminder
// to a late tick: the coming reminders are kept in the order they fall due, and a cursor marks
// the last one dealt with, so a tick shows every reminder due after the cursor and at or before
// its own second, one after the other, and a list reloaded meanwhile goes on from the cursor.

#include "foundation/Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <array>

namespace vlm {

// A date-time as the program counts it: days since 30 December 1899, the time of day as the
// fraction. Local wall-clock time, as stored.
double dateTimeValue(const QDateTime& dt);
// The nearest whole second of a date-time value; a half goes to the even neighbour.
qint64 secondOfValue(double days);
// The second a tick at this moment counts as.
qint64 tickSecond(const QDateTime& now);
// The second a reminder for alertDate is due: its lead time before alertDate, to the nearest
// second (computed in floating point as days x 86400 less the lead).
qint64 dueSecond(const QDateTime& alertDate, int beforeHour, int beforeMinute, int beforeSecond);
// The date-time at the start of a counted second.
QDateTime dateTimeOfSecond(qint64 second);

// One coming reminder.
struct RecAlertItem {
    qint32 Ids = 0;
    QDateTime AlertDate;
    qint32 AlertBeforeHour = 0;
    qint32 AlertBeforeMinute = 0;
    qint32 AlertBeforeSecond = 0;
    qint64 DueSecond = 0;
};

// The reminders the timer watches: at most 50, the soonest due after the cursor, in the order
// they fall due (then by date, then by key). The tick only reads this list.
class ComingReminders {
public:
    static constexpr int kCapacity = 50;

    // Everything due at or before second counts as past: it never pops up.
    void startAt(qint64 second);
    bool started() const { return m_started; }
    // Fills the list from AlertList with the soonest reminders due after the cursor. Flags play
    // no part: a finished reminder, or one without "Reminde Needed", is watched all the same.
    void load(Database& db);

    int count() const { return m_count; }
    const RecAlertItem& at(int i) const { return m_items[size_t(i)]; }

    // The first reminder due after the cursor and at or before second; null when none. Reads
    // the list only: no database work, no allocation.
    const RecAlertItem* nextDue(qint64 second) const;
    // The reminder has been shown: the cursor moves to it.
    void markShown(const RecAlertItem& item);
    // Nothing is left due at or before second: the cursor moves to the end of that second.
    void passTo(qint64 second);

    qint64 cursorSecond() const { return m_cursor.due; }

    // The query that reads the candidates (kept as the one place that names the columns).
    static QString loadQuery();

private:
    struct Key {
        qint64 due;
        qint64 date;
        qint64 ids;
        auto operator<=>(const Key&) const = default;
    };
    static Key keyOf(const RecAlertItem& item);
    bool afterCursor(const RecAlertItem& item) const { return keyOf(item) > m_cursor; }

    std::array<RecAlertItem, kCapacity> m_items{};
    std::array<Key, kCapacity> m_keys{};
    int m_count = 0;
    Key m_cursor{0, 0, 0};
    bool m_started = false;
};

// The reminder list's filters: all reminders, this month, this week (Sunday to Saturday),
// today. Both bounds are included; each runs from the start of its first day to the start of
// the day after the period, a day starting at 00:00 or, where the clock skips midnight, at the
// first valid moment after it.
enum class ReminderFilter { All, Month, Week, Day };
struct DateRange {
    QDateTime from;
    QDateTime to;
};
DateRange reminderFilterRange(ReminderFilter filter, const QDate& today);

// The reminder list's query for a filter, and its values (none for All).
QString reminderListQuery(ReminderFilter filter);
QVariantMap reminderListParams(ReminderFilter filter, const QDate& today);

} // namespace vlm
