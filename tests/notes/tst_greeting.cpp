// The greeting lines: the time-of-day band and its random pick, fixed-day and weekday-of-month
// greetings, their order, and the shipped weekday-of-month rows walked over 2000 to 2100
// against the days' own definitions.

#include "foundation/Database.h"
#include "notes/Greeting.h"
#include "support/TestDb.h"

#include <QRandomGenerator>
#include <QtTest>

#include <optional>

using namespace vlm;

namespace {

void addGreeting(Database& db, const QString& caption, int dayType, int ctype, int month = 0, int dayOfMonth = 0,
                 int nweek = 0, int dayOfWeek = 0, int enabled = 1)
{
    db.exec(QStringLiteral("insert into Greeting (Caption, Ctype, DayType, CMonth, DayofMonth, Nweek, DayOfWeek, "
                           "EnabledFlag) values (@Caption, @Ctype, @DayType, @CMonth, @Dom, @Nweek, @Dow, @En)"),
            {{QStringLiteral("@Caption"), caption},
             {QStringLiteral("@Ctype"), ctype},
             {QStringLiteral("@DayType"), dayType},
             {QStringLiteral("@CMonth"), month},
             {QStringLiteral("@Dom"), dayOfMonth},
             {QStringLiteral("@Nweek"), nweek},
             {QStringLiteral("@Dow"), dayOfWeek},
             {QStringLiteral("@En"), enabled}});
}

QStringList linesAt(Database& db, const QDateTime& when, quint32 seed = 1)
{
    QRandomGenerator random(seed);
    return greetingLinesFor(db, when, random);
}

// The n-th given weekday (Qt's numbering, Monday 1) of a month, or the last one for n = -1,
// worked out from the first or last day of the month.
QDate nthWeekday(int year, int month, int weekday, int n)
{
    if (n > 0) {
        const QDate first(year, month, 1);
        return first.addDays((weekday - first.dayOfWeek() + 7) % 7 + 7 * (n - 1));
    }
    const QDate last(year, month, QDate(year, month, 1).daysInMonth());
    return last.addDays(-((last.dayOfWeek() - weekday + 7) % 7));
}

struct DayDefinition {
    const char* caption;
    int month;
    int weekday; // Monday 1 .. Sunday 7
    int n;       // 1..4, or -1 for the last
};

// The shipped weekday-of-month days as they are defined.
const DayDefinition kShippedDays[] = {
    {"Today is Martin Luther King Jr. Day.", 1, Qt::Monday, 3},
    {"Today is Presidents' Day.", 2, Qt::Monday, 3},
    {"Today is Mother's Day. Don't forget to call your mother!", 5, Qt::Sunday, 2},
    {"Today is Memorial Day.", 5, Qt::Monday, -1},
    {"Today is Father's Day. Don't forget to call your father!", 6, Qt::Sunday, 3},
    {"Today is Labor Day. Enjoy the holiday!", 9, Qt::Monday, 1},
    {"Today is Thanksgiving Day. Happy Thanksgiving!", 11, Qt::Thursday, 4},
};

} // namespace

class TestGreeting : public QObject {
    Q_OBJECT

    // A table of greetings made for these tests: one line a band, and special days.
    std::optional<test::TestDb> m_own;
    // The shipped table.
    std::optional<test::TestDb> m_shipped;

private Q_SLOTS:
    void initTestCase()
    {
        m_shipped.emplace();
        m_own.emplace(false);
        Database& db = m_own->db();
        for (int b : {10, 20, 30, 40, 50, 60})
            addGreeting(db, QStringLiteral("band %1").arg(b), 0, b);
        addGreeting(db, QStringLiteral("no hour"), 0, 70); // a band no hour has
        addGreeting(db, QStringLiteral("xmas"), 1, 0, 12, 25);
        addGreeting(db, QStringLiteral("leap"), 1, 0, 2, 29);
        addGreeting(db, QString(), 1, 0, 1, 1);
        addGreeting(db, QStringLiteral("xmas off"), 1, 0, 12, 25, 0, 0, 0);
        addGreeting(db, QStringLiteral("thanks"), 2, 0, 11, 0, 4, 5);
        addGreeting(db, QStringLiteral("nov 26"), 1, 0, 11, 26);
        addGreeting(db, QStringLiteral("feb mon 1"), 2, 0, 2, 0, 1, 2);
        addGreeting(db, QStringLiteral("feb mon 4"), 2, 0, 2, 0, 4, 2);
        addGreeting(db, QStringLiteral("feb mon last"), 2, 0, 2, 0, 5, 2);
        addGreeting(db, QStringLiteral("mar mon 4"), 2, 0, 3, 0, 4, 2);
        addGreeting(db, QStringLiteral("mar mon last"), 2, 0, 3, 0, 5, 2);
        addGreeting(db, QStringLiteral("mar sun 1"), 2, 0, 3, 0, 1, 1);
    }
    void cleanupTestCase()
    {
        m_own.reset();
        m_shipped.reset();
    }

    void timeOfDayBand_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("band");
        QTest::newRow("23:30") << QTime(23, 30) << 10;
        QTest::newRow("00:00") << QTime(0, 0) << 10;
        QTest::newRow("01:59") << QTime(1, 59) << 10;
        QTest::newRow("02:00") << QTime(2, 0) << 20;
        QTest::newRow("05:59") << QTime(5, 59) << 20;
        QTest::newRow("06:00") << QTime(6, 0) << 30;
        QTest::newRow("11:59") << QTime(11, 59) << 30;
        QTest::newRow("12:00") << QTime(12, 0) << 40;
        QTest::newRow("12:59") << QTime(12, 59) << 40;
        QTest::newRow("13:00") << QTime(13, 0) << 50;
        QTest::newRow("17:59") << QTime(17, 59) << 50;
        QTest::newRow("18:00") << QTime(18, 0) << 60;
        QTest::newRow("22:59") << QTime(22, 59) << 60;
    }
    // One line of each band in the table: the line of the hour's band is the one shown.
    void timeOfDayBand()
    {
        QFETCH(QTime, time);
        QFETCH(int, band);
        QCOMPARE(greetingBand(time.hour()), band);
        QCOMPARE(linesAt(m_own->db(), QDateTime(QDate(2026, 3, 3), time)),
                 QStringList({QStringLiteral("<Left>band %1").arg(band)}));
    }

    // Every line of the band has its chance; an empty caption is picked but shows nothing.
    void timeOfDayPickedAtRandom()
    {
        test::TestDb t(false);
        for (const char* c : {"a", "b", "c", ""})
            addGreeting(t.db(), QString::fromUtf8(c), 0, 30);
        QRandomGenerator random(42);
        QMap<QString, int> seen;
        const int draws = 400;
        for (int i = 0; i < draws; ++i) {
            const QStringList lines = greetingLinesFor(t.db(), QDateTime(QDate(2026, 3, 3), QTime(9, 0)), random);
            QVERIFY(lines.size() <= 1);
            ++seen[lines.value(0)];
        }
        QCOMPARE(seen.keys(), QStringList({QString(), "<Left>a", "<Left>b", "<Left>c"}));
        for (int n : seen)
            QVERIFY2(n > draws / 4 - 50 && n < draws / 4 + 50, qPrintable(QString::number(n)));
        // Seeded alike, two runs pick alike; the program seeds differently at every start.
        QCOMPARE(linesAt(t.db(), QDateTime(QDate(2026, 3, 3), QTime(9, 0)), 7),
                 linesAt(t.db(), QDateTime(QDate(2026, 3, 3), QTime(9, 0)), 7));
    }

    void specialDays_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("lines");
        // The table: fixed days 25 Dec (two rows, one disabled), 29 Feb, an empty caption on
        // 1 Jan; weekday rows below; a time-of-day line at noon.
        const QString noon = QStringLiteral("<Left>band 40");
        QTest::newRow("plain day") << QDate(2026, 3, 3) << QStringList{noon};
        QTest::newRow("fixed day, in key order, disabled shown too")
            << QDate(2026, 12, 25) << QStringList{noon, "<Left>xmas", "<Left>xmas off"};
        QTest::newRow("29 Feb of a leap year") << QDate(2028, 2, 29) << QStringList{noon, "<Left>leap"};
        QTest::newRow("empty caption gives no line") << QDate(2026, 1, 1) << QStringList{noon};
        // February 2026 has four Mondays: 2, 9, 16, 23.
        QTest::newRow("first Monday") << QDate(2026, 2, 2) << QStringList{noon, "<Left>feb mon 1"};
        QTest::newRow("fourth Monday is also the last")
            << QDate(2026, 2, 23) << QStringList{noon, "<Left>feb mon 4", "<Left>feb mon last"};
        // March 2026 has five Mondays: 2, 9, 16, 23, 30.
        QTest::newRow("fourth of five is not the last") << QDate(2026, 3, 23) << QStringList{noon, "<Left>mar mon 4"};
        QTest::newRow("fifth is the last") << QDate(2026, 3, 30) << QStringList{noon, "<Left>mar mon last"};
        // A Sunday that is the 1st (March 2026): the month's first Sunday.
        QTest::newRow("Sunday the 1st") << QDate(2026, 3, 1) << QStringList{noon, "<Left>mar sun 1"};
        QTest::newRow("Sunday the 8th") << QDate(2026, 3, 8) << QStringList{noon};
        // Fixed day and weekday both: fixed lines first.
        QTest::newRow("fixed before weekday")
            << QDate(2026, 11, 26) << QStringList{noon, "<Left>nov 26", "<Left>thanks"};
    }
    void specialDays()
    {
        QFETCH(QDate, date);
        QFETCH(QStringList, lines);
        QCOMPARE(linesAt(m_own->db(), QDateTime(date, QTime(12, 30))), lines);
    }

    // The walk's own day arithmetic, checked on days looked up in a calendar.
    void definitionsOnKnownDays_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("date");
        QTest::newRow("Martin Luther King Jr. Day 2026") << 0 << 2026 << QDate(2026, 1, 19);
        QTest::newRow("Presidents' Day 2024") << 1 << 2024 << QDate(2024, 2, 19);
        QTest::newRow("Presidents' Day 2028") << 1 << 2028 << QDate(2028, 2, 21);
        QTest::newRow("Mother's Day 2026") << 2 << 2026 << QDate(2026, 5, 10);
        QTest::newRow("Mother's Day 2027") << 2 << 2027 << QDate(2027, 5, 9);
        QTest::newRow("Memorial Day 2026") << 3 << 2026 << QDate(2026, 5, 25);
        QTest::newRow("Memorial Day 2021") << 3 << 2021 << QDate(2021, 5, 31);
        QTest::newRow("Labor Day 2026") << 5 << 2026 << QDate(2026, 9, 7);
        QTest::newRow("Labor Day 2027") << 5 << 2027 << QDate(2027, 9, 6);
        QTest::newRow("Thanksgiving 2026") << 6 << 2026 << QDate(2026, 11, 26);
    }
    void definitionsOnKnownDays()
    {
        QFETCH(int, index);
        QFETCH(int, year);
        QFETCH(QDate, date);
        const DayDefinition& d = kShippedDays[index];
        QCOMPARE(nthWeekday(year, d.month, d.weekday, d.n), date);
    }

    // Every weekday-of-month row shipped falls exactly on its day in every year from 2000 to
    // 2100, and on no other day.
    void shippedWeekdayDaysOverACentury()
    {
        Database& db = m_shipped->db();
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from Greeting where DayType=2")).toInt(),
                 int(std::size(kShippedDays)));
        QHash<QString, QDate> expected; // caption + year -> day
        for (int year = 2000; year <= 2100; ++year) {
            for (const DayDefinition& d : kShippedDays)
                expected.insert(QString::fromUtf8(d.caption) + QString::number(year),
                                nthWeekday(year, d.month, d.weekday, d.n));
        }
        QStringList wrong;
        int found = 0;
        for (QDate day(2000, 1, 1); day <= QDate(2100, 12, 31); day = day.addDays(1)) {
            // Only the months that hold such days are read: the query names the month.
            if (!QList<int>{1, 2, 5, 6, 9, 11}.contains(day.month())) {
                day = QDate(day.year(), day.month(), day.daysInMonth());
                continue;
            }
            for (const QString& line : linesAt(db, QDateTime(day, QTime(12, 0)))) {
                const QString caption = line.mid(6);
                const QDate want = expected.value(caption + QString::number(day.year()));
                if (!want.isValid())
                    continue; // a time-of-day or fixed-day line
                ++found;
                if (want != day)
                    wrong << caption + QStringLiteral(" on ") + day.toString(Qt::ISODate);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 10).join(u'\n')));
        QCOMPARE(found, expected.size()); // each day found once, every year
    }

    // The months skipped by the walk hold no weekday-of-month rows.
    void noWeekdayDaysInOtherMonths()
    {
        QCOMPARE(m_shipped->db()
                     .scalar(QStringLiteral("select count(*) from Greeting where DayType=2 and "
                                            "CMonth not in (1, 2, 5, 6, 9, 11)"))
                     .toInt(),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestGreeting)
#include "tst_greeting.moc"
