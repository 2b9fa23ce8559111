/*
 * Turns a moment into tagged banner captions by running three queries on one table: time of day,
 * fixed date, and weekday of the month. The four small date and hour functions compute the values
 * bound to those queries. Each result goes through captions() and then appendTagged(), so the
 * order of the calls is the order of the lines. LoadGreetingLines() ties this to the clock, the
 * shared connection and the shared list.
 */
#include "notes/Greeting.h"

#include "foundation/DMVLMA.h"
#include "foundation/Database.h"
#include "foundation/PubUnit.h"
#include "foundation/Services.h"

#include <QRandomGenerator>

namespace vlm {

namespace {

const QString kColumns = QStringLiteral(
    "select ids, Caption, Ctype, DayType, DayName, CMonth, DayofMonth, Nweek, DayOfWeek, CDate, Memo, "
    "EnabledFlag from Greeting ");

// The condition is pasted between the column list and "order by", so it must be a bare where
// clause; values travel in params. Caption is read by position 1, so it must stay second in
// kColumns.
QStringList captions(Database& db, const QString& condition, const QVariantMap& params)
{
    Statement q(db, kColumns + condition + QStringLiteral(" order by ids"));
    q.bindAll(params);
    QStringList out;
    while (q.step())
        out << q.value(1).toString();
    return out;
}

void appendTagged(QStringList& lines, const QStringList& texts)
{
    for (const QString& caption : texts) {
        if (!caption.isEmpty())
            lines << kLeftTag + caption;
    }
}

} // namespace

int greetingBand(int hour)
{
    // Tested first because this band wraps round midnight: hours 0 and 1 would otherwise pass the
    // next test and give 20.
    if (hour == 23 || hour <= 1)
        return 10;
    if (hour <= 5)
        return 20;
    if (hour <= 11)
        return 30;
    if (hour == 12)
        return 40;
    if (hour <= 17)
        return 50;
    return 60;
}

// Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7.
int greetingDayOfWeek(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

int weekdayOccurrence(const QDate& date) { return (date.day() - 1) / 7 + 1; }

// In a month of 30 days, day 24 gives 31 > 30 and is the last; day 23 gives 30 and is not.
bool isLastWeekdayOfMonth(const QDate& date) { return date.day() + 7 > date.daysInMonth(); }

QStringList greetingLinesFor(Database& db, const QDateTime& now, QRandomGenerator& random)
{
    QStringList lines;
    const QDate today = now.date();

    const QStringList ofBand = captions(db, QStringLiteral("where daytype=0 and ctype=@Ctype"),
                                        {{QStringLiteral("@Ctype"), greetingBand(now.time().hour())}});
    // An empty band is skipped because there is no index to draw. The draw comes before empty
    // captions are dropped, so picking such a row leaves no time-of-day line.
    if (!ofBand.isEmpty())
        appendTagged(lines, {ofBand.at(random.bounded(int(ofBand.size())))});

    appendTagged(lines, captions(db, QStringLiteral("where daytype=1 and cMonth=@CMonth and DayofMonth=@DayofMonth"),
                                 {{QStringLiteral("@CMonth"), today.month()},
                                  {QStringLiteral("@DayofMonth"), today.day()}}));

    // Nweek 1 to 4 is the n-th weekday of the month and 5 the last one, so on the last
    // occurrence of a weekday both its own number and 5 match.
    appendTagged(lines, captions(db, QStringLiteral("where daytype=2 and cMonth=@CMonth and DayofWeek=@DayofWeek "
                                                    "and (NWeek=@Nweek or (NWeek=5 and @IsLast=1))"),
                                 {{QStringLiteral("@CMonth"), today.month()},
                                  {QStringLiteral("@DayofWeek"), greetingDayOfWeek(today)},
                                  {QStringLiteral("@Nweek"), weekdayOccurrence(today)},
                                  {QStringLiteral("@IsLast"), isLastWeekdayOfMonth(today) ? 1 : 0}}));
    return lines;
}

void LoadGreetingLines()
{
    static QRandomGenerator random(Services::clock().randomSeed());
    shared().GreetingLines += greetingLinesFor(conn(), Services::clock().now(), random);
}

} // namespace vlm
