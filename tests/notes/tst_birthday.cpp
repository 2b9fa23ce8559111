// Coming birthdays: the rule that decides which birthday is announced and in how many days
// (the turn of the year both ways, 29 February, the days ahead), which cards take part, and the
// birthday banner's text.

#include "foundation/Database.h"
#include "foundation/YearlessDate.h"
#include "notes/Birthday.h"
#include "support/TestDb.h"

#include <QtTest>

#include <optional>

using namespace vlm;

namespace {

// Inserts one card and returns its row key, which the tests later match against Ids. The birthday
// is a QVariant so that a caller can pass a stored date, raw text or an empty QVariant() for no
// birthday. Leaving out recState gives 0, a live card. lastInsertId has to be read straight after
// the insert, before another one replaces it.
qint64 addCard(Database& db, const QString& name, const QString& company, const QVariant& birthday,
               const QVariant& recState = 0)
{
    db.exec(QStringLiteral("insert into BusinessCard (FullName, CompanyName0, Birthday, RecState, Pid) "
                           "values (@F, @C, @B, @R, 1)"),
            {{QStringLiteral("@F"), name},
             {QStringLiteral("@C"), company},
             {QStringLiteral("@B"), birthday},
             {QStringLiteral("@R"), recState}});
    return db.lastInsertId();
}

// Midnight stands in for the time, as only the day matters; dateTimeToDb then gives the form the
// Birthday column holds.
QVariant stored(const QDate& d) { return dateTimeToDb(QDateTime(d, QTime(0, 0))); }

} // namespace

// Lets the list be a column type in bannerText_data and be fetched again in bannerText. The macro
// has to stand at global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(QList<RecBirthdayReminde>)

class TestBirthday : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs this with remainDays by the _data suffix and runs that test once for each row.
    // The streamed values must follow the order and the types of the columns.
    void remainDays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<int>("ahead");
        QTest::addColumn<int>("days"); // -1: not announced

        const QDate june15(2026, 6, 15);
        // The birth year plays no part in the distance: 15 June 1980 seen from 15 June 2026 is 0
        // days away.
        QTest::newRow("today") << june15 << QDate(1980, 6, 15) << 7 << 0;
        QTest::newRow("today, 0 days ahead") << june15 << QDate(1980, 6, 15) << 0 << 0;
        QTest::newRow("tomorrow, 0 days ahead") << june15 << QDate(1980, 6, 16) << 0 << -1;
        // The limit itself is included: 15 June plus 7 days is 22 June, so 22 June is announced
        // and 23 June, 8 days off, is not.
        QTest::newRow("last day ahead") << june15 << QDate(1990, 6, 22) << 7 << 7;
        QTest::newRow("one day too far") << june15 << QDate(1990, 6, 23) << 7 << -1;
        QTest::newRow("yesterday") << june15 << QDate(1990, 6, 14) << 7 << -1;
        // A birthday just passed counts towards its next occurrence: from 15 June 2026 to 14 June
        // 2027 is 364 days, which fits in 365.
        QTest::newRow("yesterday, a whole year ahead") << june15 << QDate(1990, 6, 14) << 365 << 364;
        // The nearest occurrence wins, so today gives 0 and not 365, though next year's birthday
        // is within reach too.
        QTest::newRow("today, a whole year ahead") << june15 << QDate(1990, 6, 15) << 365 << 0;
        // With a negative limit even a birthday today, at distance 0, is out of range.
        QTest::newRow("days ahead below 0") << june15 << QDate(1990, 6, 15) << -1 << -1;
        // QDate() is an invalid date and must yield no announcement.
        QTest::newRow("no birthday") << june15 << QDate() << 7 << -1;

        // The turn of the year, looking ahead from late December.
        const QDate dec28(2025, 12, 28);
        QTest::newRow("28 Dec sees 30 Dec") << dec28 << QDate(1970, 12, 30) << 7 << 2;
        // The next occurrence lies in the following year: 3 days to 31 December and 2 more to 2
        // January make 5.
        QTest::newRow("28 Dec sees 2 Jan") << dec28 << QDate(1970, 1, 2) << 7 << 5;
        QTest::newRow("28 Dec sees 4 Jan") << dec28 << QDate(1970, 1, 4) << 7 << 7;
        QTest::newRow("28 Dec not 5 Jan") << dec28 << QDate(1970, 1, 5) << 7 << -1;
        QTest::newRow("28 Dec not 27 Dec") << dec28 << QDate(1970, 12, 27) << 7 << -1;
        QTest::newRow("31 Dec sees 1 Jan") << QDate(2025, 12, 31) << QDate(1970, 1, 1) << 1 << 1;
        // And from early January: December is a whole year away.
        QTest::newRow("2 Jan not 30 Dec") << QDate(2026, 1, 2) << QDate(1970, 12, 30) << 7 << -1;
        // 30 December is day 364 of 2026 and 2 January is day 2, so the distance is 362.
        QTest::newRow("2 Jan sees 30 Dec a year ahead") << QDate(2026, 1, 2) << QDate(1970, 12, 30) << 365 << 362;

        // 29 February falls on 28 February in common years.
        QTest::newRow("29 Feb in a leap year") << QDate(2024, 2, 27) << QDate(2000, 2, 29) << 7 << 2;
        QTest::newRow("29 Feb in a common year") << QDate(2025, 2, 27) << QDate(2000, 2, 29) << 7 << 1;
        QTest::newRow("29 Feb on 28 Feb of a common year") << QDate(2025, 2, 28) << QDate(2000, 2, 29) << 0 << 0;
        QTest::newRow("29 Feb passed in a common year") << QDate(2025, 3, 1) << QDate(2000, 2, 29) << 7 << -1;
        // The leap year that counts is the one the birthday falls in, not today's: 31 days to 31
        // January 2028 and 29 more to 29 February make 60.
        QTest::newRow("29 Feb next year, a leap year") << QDate(2027, 12, 31) << QDate(2000, 2, 29) << 365 << 60;
        // Only 29 February moves; a birthday on 28 February keeps its day when the year has a
        // 29th.
        QTest::newRow("28 Feb in a leap year stays") << QDate(2024, 2, 27) << QDate(2001, 2, 28) << 7 << 1;
    }
    void remainDays()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, birthday);
        QFETCH(int, ahead);
        QFETCH(int, days);
        const std::optional<int> d = birthdayRemainDays(today, birthday, ahead);
        // An empty optional means not announced and is mapped to -1, which no expected distance
        // uses, as those start at 0.
        QCOMPARE(d.value_or(-1), days);
    }

    // Which cards take part: live ones (RecState 0 or more, or empty) with a birthday; every
    // one of them, in the order of their keys.
    void comingBirthdaysOfTheCards()
    {
        test::TestDb t;
        Database& db = t.db();
        const QDate today(2025, 12, 28);
        const qint64 live = addCard(db, QStringLiteral("Ann Lee"), QStringLiteral("Acme"), stored(QDate(1980, 12, 30)));
        // This birthday is 1 day away, so only the negative RecState can keep the card out.
        addCard(db, QStringLiteral("In Trash"), QStringLiteral("Acme"), stored(QDate(1980, 12, 29)), -1);
        // The empty QVariant overrides the default 0 and leaves RecState empty in the row.
        const qint64 emptyState
            = addCard(db, QStringLiteral("No State"), QStringLiteral("Beta"), stored(QDate(1975, 1, 2)), QVariant());
        addCard(db, QStringLiteral("No Birthday"), QStringLiteral("Beta"), QVariant());
        // 1 March is 63 days after 28 December, far beyond the 7 days asked for.
        addCard(db, QStringLiteral("Far Away"), QStringLiteral("Beta"), stored(QDate(1975, 3, 1)));
        const qint64 positive
            = addCard(db, QStringLiteral("State One"), QString(), stored(QDate(1999, 12, 28)), 1);

        const QList<RecBirthdayReminde> found = comingBirthdays(db, today, 7);
        // Each entry becomes one string, so a single comparison checks keys, names, dates, days
        // and order together.
        QStringList got;
        for (const RecBirthdayReminde& b : found)
            got << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(b.Ids)
                       .arg(b.PName, b.CName, b.Birthday.toString(Qt::ISODate))
                       .arg(b.RemainDays);
        // The days run 2, 5, 0: the result follows the keys and is not sorted by nearness.
        QCOMPARE(got, QStringList({QStringLiteral("%1|Ann Lee|Acme|1980-12-30|2").arg(live),
                                   QStringLiteral("%1|No State|Beta|1975-01-02|5").arg(emptyState),
                                   QStringLiteral("%1|State One||1999-12-28|0").arg(positive)}));
        // From 28 November, 7 days reach only to 5 December, before any of the birthdays above.
        QVERIFY(comingBirthdays(db, today.addDays(-30), 7).isEmpty());
    }

    // A birthday without a year is announced like any other, in its stored form and in the
    // form older versions stored; opening the file for writing converts the older form.
    void aBirthdayWithoutAYearIsAnnounced_data()
    {
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days"); // -1: not announced
        // 1604 is the year that marks a birthday without a year; being a leap year, it can also
        // hold 29 February.
        QTest::newRow("stored form") << "1604-07-04 00:00:00" << QDate(2026, 7, 1) << 3;
        QTest::newRow("older form") << "--07-04" << QDate(2026, 7, 1) << 3;
        QTest::newRow("today") << "1604-07-04 00:00:00" << QDate(2026, 7, 4) << 0;
        QTest::newRow("across the new year") << "1604-01-02 00:00:00" << QDate(2026, 12, 30) << 3;
        QTest::newRow("29 February in a common year") << "1604-02-29 00:00:00" << QDate(2027, 2, 26) << 2;
        QTest::newRow("past") << "--07-04" << QDate(2026, 7, 5) << -1;
    }
    void aBirthdayWithoutAYearIsAnnounced()
    {
        QFETCH(QString, birthday);
        QFETCH(QDate, today);
        QFETCH(int, days);
        test::TestDb t;
        addCard(t.db(), QStringLiteral("Ann Lee"), QStringLiteral("Acme"), birthday);
        // The same card is checked twice, first as inserted and then after the conversion, and
        // both passes must announce the same. The conversion reports 1 changed card for the older
        // form and 0 for one already in the stored form.
        for (bool converted : {false, true}) {
            if (converted)
                QCOMPARE(convertOlderYearlessBirthdays(t.db()), birthday.startsWith("--") ? 1 : 0);
            const QList<RecBirthdayReminde> found = comingBirthdays(t.db(), today, 7);
            // A failed QCOMPARE leaves the test function, so front() below is reached only when
            // there is one entry.
            QCOMPARE(found.size(), days < 0 ? 0 : 1);
            if (days >= 0) {
                QCOMPARE(found.front().RemainDays, days);
                QVERIFY(birthdayBannerText(found).contains(days == 0 ? QStringLiteral("[1]Ann Lee of Acme has Birthday today")
                                                                   : QStringLiteral("[1]Ann Lee of Acme will have Birthday")));
            }
        }
        // By now the conversion has run, so both forms must start with the marker year.
        QCOMPARE(t.db().scalar("select Birthday from BusinessCard").toString().left(5), QString("1604-"));
        // The shown text is month and day alone: "--07-04" without its first 2 characters and
        // "1604-07-04 00:00:00" from position 5 for 5 characters both give "07-04".
        QCOMPARE(shownDateText(t.db().scalar("select Birthday from BusinessCard").toString()),
                 birthday.startsWith("--") ? birthday.mid(2) : birthday.mid(5, 5));
    }

    // No fixed number of entries: everybody with a birthday ahead is announced.
    void noCapOnTheNumber()
    {
        test::TestDb t;
        const QDate today(2026, 3, 10);
        // All 120 inserts share one transaction, which is committed before the cards are read.
        Transaction tx(t.db());
        for (int i = 0; i < 120; ++i)
            addCard(t.db(), QStringLiteral("P%1").arg(i), QStringLiteral("C"), stored(QDate(1990, 3, 10)));
        tx.commit();
        const QList<RecBirthdayReminde> found = comingBirthdays(t.db(), today, 0);
        QCOMPARE(found.size(), 120);
        QCOMPARE(found.last().PName, QStringLiteral("P119"));
        // Banner numbers start at 1 while i starts at 0, so P119 is entry 120.
        QVERIFY(birthdayBannerText(found).contains(QStringLiteral("[120]P119 of C has Birthday today.\r")));
    }

    void bannerText_data()
    {
        QTest::addColumn<QList<RecBirthdayReminde>>("birthdays");
        QTest::addColumn<QString>("text");
        // This control character follows the \r of each announced birthday; the text for nobody
        // ends in \r alone.
        const QString so = QString(QChar(0x0E));
        QTest::newRow("nobody") << QList<RecBirthdayReminde>{}
                                << QStringLiteral("THERE ISN'T ANY BIRTHDAY OF ANYBODY RECENTLY.\r");
        QTest::newRow("one") << QList<RecBirthdayReminde>{{7, QStringLiteral("Ann Lee"), QStringLiteral("Acme"),
                                                           QDate(1980, 1, 2), 0}}
                             << QStringLiteral("[1]Ann Lee of Acme has Birthday today.\r") + so;
        // The number in brackets is the position in the list, not the Ids value 7 or 9. The
        // wording stays "Days" for 1 day too, after two spaces.
        QTest::newRow("today, tomorrow")
            << QList<RecBirthdayReminde>{{7, QStringLiteral("Ann"), QStringLiteral("Acme"), QDate(1980, 1, 2), 0},
                                         {9, QStringLiteral("Bob"), QStringLiteral("Acme"), QDate(1980, 1, 3), 1}}
            << QStringLiteral("[1]Ann of Acme has Birthday today.\r") + so
                   + QStringLiteral("[2]Bob of Acme will have Birthday  1 Days later.\r") + so;
        // A %1 or %2 inside a name must come out unchanged, which filling the text by chained
        // arg() calls could break. An empty name or company leaves its place blank and the words
        // around it stay.
        QTest::newRow("two, names as they stand")
            << QList<RecBirthdayReminde>{{7, QStringLiteral("Zoë %1"), QString(), QDate(1980, 1, 2), 3},
                                         {9, QString(), QStringLiteral("B & %2"), QDate(1980, 1, 2), 12}}
            << QStringLiteral("[1]Zoë %1 of  will have Birthday  3 Days later.\r") + so
                   + QStringLiteral("[2] of B & %2 will have Birthday  12 Days later.\r") + so;
    }
    void bannerText()
    {
        QFETCH(QList<RecBirthdayReminde>, birthdays);
        QFETCH(QString, text);
        QCOMPARE(birthdayBannerText(birthdays), text);
    }
};

// Supplies a main() without a GUI application, so the tests need no display. As the Q_OBJECT class
// is defined in a .cpp file, its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestBirthday)
#include "tst_birthday.moc"
