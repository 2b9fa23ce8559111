/*
 * Puts date-times on a scale of whole seconds and uses it to decide which reminder comes next.
 * ComingReminders holds a sorted window of rows and a cursor, both compared through the same
 * three-part key. A run goes startAt(), load(), then on a tick nextDue() and markShown() in turn
 * until nextDue() gives null, then passTo(). A later load() refills the window from the cursor
 * onward. The functions at the end build the query and bounds of the reminder list and share no
 * state with the window.
 */
#include "notes/Reminders.h"

#include "foundation/StoredDateTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vlm {

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kLast = std::numeric_limits<qint64>::max();

// Nearest whole number, a half going to the even neighbour, whatever the rounding mode.
qint64 roundHalfEven(double x)
{
    // 2.5 has the even floor 2 and stays 2; 3.5 has the odd floor 3 and becomes 4. Below zero,
    // -1.5 has the floor -2 and gives -2.
    const double lower = std::floor(x);
    const double diff = x - lower;
    double r = lower;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0))
        r = lower + 1.0;
    return qint64(r);
}

const QString kListColumns = QStringLiteral(
    "select Ids, AlertDate, Alerttype, PlayPath,PlayTimes, AlertMemo, AlertDelay, Finishflag,NeedAlertFlag, "
    "Passflag, AlertBeforeHour, AlertBeforeMinute, AlertBeforeSecond from AlertList");

} // namespace

double dateTimeValue(const QDateTime& dt)
{
    // The time of day is added even before the epoch: 06:00 on 31 December 1899 is 1.25, and 06:00
    // on 29 December is -1 + 0.25 = -0.75.
    return double(kEpoch.daysTo(dt.date())) + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

qint64 secondOfValue(double days) { return roundHalfEven(days * 3600 * 24); }

qint64 tickSecond(const QDateTime& now) { return secondOfValue(dateTimeValue(now)); }

qint64 dueSecond(const QDateTime& alertDate, int beforeHour, int beforeMinute, int beforeSecond)
{
    // The lead is taken off before the single rounding. A value of 1.25 with a lead of 1 hour 30
    // minutes gives 108000 - 3600 - 1800 = 102600.
    const double x = dateTimeValue(alertDate) * 3600 * 24 - double(beforeHour) * 3600
        - double(beforeMinute) * 60 - double(beforeSecond);
    return roundHalfEven(x);
}

QDateTime dateTimeOfSecond(qint64 second)
{
    // Floor division, so seconds before the epoch land on the right day too.
    qint64 days = second / kSecondsPerDay;
    qint64 rest = second % kSecondsPerDay;
    // C++ division truncates toward zero: -64800 gives day 0 and rest -64800, corrected here to
    // day -1 and 21600, which is 06:00 on 29 December 1899.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    return QDateTime(kEpoch.addDays(days), QTime(0, 0).addSecs(int(rest)));
}

// ---------------------------------------------------------------------------------------------

ComingReminders::Key ComingReminders::keyOf(const RecAlertItem& item)
{
    // The order of the fields is the sort order. The key's last part keeps reminders with the same
    // due second and date apart, so showing one does not pass over the other.
    return {item.DueSecond, tickSecond(item.AlertDate), item.Ids};
}

void ComingReminders::startAt(qint64 second)
{
    // With both lower parts at their maximum, the cursor sorts after a reminder due in this very
    // second, which therefore counts as past.
    m_cursor = {second, kLast, kLast};
    m_started = true;
}

QString ComingReminders::loadQuery()
{
    // The rows come by date, not by due time, so a row limit here could lose the soonest: a
    // reminder two hours ahead with a three-hour lead is due before one an hour ahead with none.
    return QStringLiteral("select Ids, AlertDate, AlertBeforeHour, AlertBeforeMinute, AlertBeforeSecond "
                          "from AlertList where AlertDate>=@From order by AlertDate");
}

void ComingReminders::load(Database& db)
{
    // Lead times are never negative, so a reminder due after the cursor has its date at or
    // after the cursor's second: the index on the date narrows the reading.
    Statement st(db, loadQuery());
    st.bind(QStringLiteral("@From"), dateTimeToDb(dateTimeOfSecond(m_cursor.due)));
    std::vector<RecAlertItem> found;
    while (st.step()) {
        RecAlertItem item;
        item.Ids = qint32(st.value(0).toLongLong());
        item.AlertDate = dateTimeFromDb(st.value(1));
        if (!item.AlertDate.isValid())
            continue;
        item.AlertBeforeHour = st.value(2).toInt();
        item.AlertBeforeMinute = st.value(3).toInt();
        item.AlertBeforeSecond = st.value(4).toInt();
        item.DueSecond = dueSecond(item.AlertDate, item.AlertBeforeHour, item.AlertBeforeMinute,
                                   item.AlertBeforeSecond);
        // A row can pass the query by its date and still be past, because its lead time puts its
        // due second before the cursor.
        if (afterCursor(item))
            found.push_back(std::move(item));
    }
    const auto byDue = [](const RecAlertItem& a, const RecAlertItem& b) { return keyOf(a) < keyOf(b); };
    const size_t n = std::min(found.size(), size_t(kCapacity));
    // Only the first n are put in order; the rest are dropped and can come in with a later load().
    std::partial_sort(found.begin(), found.begin() + qsizetype(n), found.end(), byDue);
    for (size_t i = 0; i < n; ++i) {
        m_items[i] = std::move(found[i]);
        // The key is taken from m_items because found[i] has just been moved from.
        m_keys[i] = keyOf(m_items[i]);
    }
    // Clears what a longer earlier list left behind: going from 10 items to 7 resets slots 7 to 9.
    // Their old keys may stay, since nextDue() stops at m_count.
    for (size_t i = n; i < size_t(m_count); ++i)
        m_items[i] = RecAlertItem{};
    m_count = int(n);
}

// The pointer leads into m_items, so the next load() overwrites what it points at. Shown items are
// not removed; the key comparison skips them.
const RecAlertItem* ComingReminders::nextDue(qint64 second) const
{
    for (int i = 0; i < m_count; ++i) {
        const RecAlertItem& item = m_items[size_t(i)];
        if (item.DueSecond > second)
            return nullptr; // in due order: nothing later is due either
        if (m_keys[size_t(i)] > m_cursor)
            return &item;
    }
    return nullptr;
}

void ComingReminders::markShown(const RecAlertItem& item) { m_cursor = keyOf(item); }

void ComingReminders::passTo(qint64 second)
{
    // Taking the larger key keeps the cursor from moving back when an earlier second is passed,
    // which would make shown reminders due again.
    m_cursor = std::max(m_cursor, Key{second, kLast, kLast});
}

// ---------------------------------------------------------------------------------------------

DateRange reminderFilterRange(ReminderFilter filter, const QDate& today)
{
    // A day starts at its first valid moment: where daylight saving starts at midnight
    // (America/Santiago, Asuncion, Havana, Beirut) 00:00 of that day never shows on a clock.
    const auto start = [](const QDate& day) { return localDateTime(day, QTime(0, 0)); };
    switch (filter) {
    case ReminderFilter::Day:
        return {start(today), start(today.addDays(1))};
    case ReminderFilter::Week: {
        // Weeks run from Sunday to Saturday.
        const QDate sunday = today.addDays(-(today.dayOfWeek() % 7));
        // A Sunday gives 7 % 7 = 0 and stays; a Wednesday goes back 3 days.
        return {start(sunday), start(sunday.addDays(7))};
    }
    case ReminderFilter::Month: {
        const QDate first(today.year(), today.month(), 1);
        return {start(first), start(first.addMonths(1))};
    }
    case ReminderFilter::All:
        break;
    }
    return {};
}

QString reminderListQuery(ReminderFilter filter)
{
    if (filter == ReminderFilter::All)
        return kListColumns + QStringLiteral(" order by AlertDate");
    return kListColumns + QStringLiteral(" where Alertdate>=@Date1 and Alertdate<=@Date2 order by AlertDate");
}

QVariantMap reminderListParams(ReminderFilter filter, const QDate& today)
{
    // Must branch as reminderListQuery() does: the query for All has no placeholders to bind.
    if (filter == ReminderFilter::All)
        return {};
    const DateRange r = reminderFilterRange(filter, today);
    return {{QStringLiteral("@Date1"), r.from}, {QStringLiteral("@Date2"), r.to}};
}

} // namespace vlm
