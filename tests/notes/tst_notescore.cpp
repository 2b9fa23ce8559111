// Contact notes and reminders without windows: due seconds and the seconds the timer counts,
// the coming reminders and the catch-up rule, the reminder list's date ranges, and attachments
// read from files, stored, fetched and written back.

#include "notes/ContactNotes.h"
#include "notes/Reminders.h"
#include "support/TestDb.h"
#include "support/TimeZoneScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <optional>

using namespace vlm;

namespace {

// Parses in local time with one fixed pattern; text that does not match it gives an invalid
// QDateTime instead of an error, so date and time must both be written out in full.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd HH:mm:ss"); }
// Uses the same count that ComingReminders takes in startAt, nextDue and passTo, so the tests can
// hand over wall-clock times as ticks.
qint64 sec(const char* text) { return tickSecond(at(text)); }

// The content depends only on n, so a test can call this again for the expected bytes instead of
// keeping a copy. 131 is odd, hence any 256 neighbouring positions hold all 256 values: 7, 138, 13
// and so on. Above roughly 16 million bytes i * 131 would leave the range of int; the largest size
// used here is 3,145,745.
QByteArray bytesOf(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 131 + 7) % 256); // every byte value, zeros included
    return b;
}

// QVERIFY and QCOMPARE return from the function they stand in, so a failure here is recorded but
// the calling test runs on. The file is closed when f goes out of scope, which is what lets the
// caller read it straight away.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), qint64(data.size()));
}

// A file that cannot be opened and an empty file both come back as an empty array. The callers
// compare with content that is not empty, so a missing file still fails them.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Runs each test function and each data row on a database of its own, made in init and dropped in
// cleanup. The reminder tests write rows with addReminder, fix the starting second with startAt,
// then load and feed chosen seconds through shownBy, so no test waits for a real clock. The
// attachment tests call the functions of ContactNotes directly on that database or on temporary
// folders.
class TestNotesCore : public QObject {
    Q_OBJECT

    std::optional<test::TestDb> m_db;
    // Usable only between init and cleanup; outside them the optional is empty and must not be
    // dereferenced.
    Database& db() { return m_db->db(); }

    // h, m and s are the lead time taken off the date: 11:00:00 with h = 1 falls due at 10:00:00.
    // Columns not named in the insert keep the table's defaults.
    qint64 addReminder(const char* date, int h = 0, int m = 0, int s = 0)
    {
        db().exec("insert into AlertList (AlertDate, AlertBeforeHour, AlertBeforeMinute, AlertBeforeSecond) "
                  "values (@d, @h, @m, @s)",
                  {{"d", QString::fromLatin1(date)}, {"h", h}, {"m", m}, {"s", s}});
        // Has to be read before the next insert, since it tells the key of the latest one only.
        return db().lastInsertId();
    }
    // The keys a series of ticks shows, each tick showing every reminder then due.
    QList<qint64> shownBy(ComingReminders& list, const QList<qint64>& ticks)
    {
        QList<qint64> shown;
        for (qint64 t : ticks) {
            // Asks afresh after each showing, because load refills the list and an item from
            // before it must not be used again. The loop ends when nextDue gives null, that is
            // when nothing up to t is left.
            while (const RecAlertItem* item = list.nextDue(t)) {
                shown << item->Ids;
                list.markShown(*item);
                // The list holds a limited number of reminders, so those shown have to make room
                // for the rest. Without this reload, 52 reminders due at one tick would stop at
                // the capacity.
                list.load(db());
            }
            // Comes only after everything due up to t was shown: later loads leave out what is due
            // at or before this second, so moving on earlier would lose reminders.
            list.passTo(t);
        }
        return shown;
    }

private Q_SLOTS:
    void init() { m_db.emplace(); }
    void cleanup() { m_db.reset(); }

    // --- Seconds --------------------------------------------------------------------------

    void dueSeconds_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("due");
        QTest::newRow("no lead") << "2026-06-15 10:00:00" << 0 << 0 << 0 << "2026-06-15 10:00:00";
        QTest::newRow("1 h 30 min") << "2026-06-15 10:00:00" << 1 << 30 << 0 << "2026-06-15 08:30:00";
        // 01:00:00 less 2 h is 23:00:00 of the day before, and 5 s less gives 22:59:55.
        QTest::newRow("into the day before") << "2026-06-15 01:00:00" << 2 << 0 << 5 << "2026-06-14 22:59:55";
        // 71 h back from 10:00:00 on the 15th is 11:00:00 on the 12th; 23 min less is 10:37:00 and
        // 59 s less is 10:36:01.
        QTest::newRow("71 h 23 min 59 s") << "2026-06-15 10:00:00" << 71 << 23 << 59 << "2026-06-12 10:36:01";
        QTest::newRow("across new year") << "2027-01-01 00:00:10" << 0 << 0 << 20 << "2026-12-31 23:59:50";
    }
    // Checks the result in both directions: back to a text, which shows a readable difference on
    // failure, and against the tick count of the expected moment.
    void dueSeconds()
    {
        QFETCH(QString, date);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(QString, due);
        const QDateTime d = QDateTime::fromString(date, "yyyy-MM-dd HH:mm:ss");
        const qint64 s = dueSecond(d, hours, minutes, seconds);
        QCOMPARE(dateTimeOfSecond(s).toString("yyyy-MM-dd HH:mm:ss"), due);
        // A reminder is found due by comparing its due second with a tick second, so both
        // functions must give the same number for the same moment.
        QCOMPARE(s, tickSecond(QDateTime::fromString(due, "yyyy-MM-dd HH:mm:ss")));
    }

    void secondsNeed64Bits()
    {
        // Seconds since 1899 passed what 32 bits hold in 1968: the count must not wrap.
        const qint64 s = sec("2026-06-15 10:00:00");
        QVERIFY(s > std::numeric_limits<qint32>::max());
        // The cast comes before the multiplication, which would otherwise run in int and overflow:
        // the result is 3,990,679,200, while 32 signed bits end at 2,147,483,647. Counting back
        // 46,188 days from 15 June 2026 gives 30 December 1899 as day 0.
        QCOMPARE(s, qint64(46188) * 86400 + 36000);
        QCOMPARE(dateTimeOfSecond(s), at("2026-06-15 10:00:00"));
    }

    void ticksRoundToTheNearestSecond_data()
    {
        QTest::addColumn<int>("msecs");
        QTest::addColumn<int>("expected"); // seconds after 10:00:00
        // One millisecond to either side of the half is well clear of rounding noise: a double
        // near 46,188 days moves in steps of about 0.6 microseconds.
        QTest::newRow("0.499") << 499 << 0;
        QTest::newRow("0.501") << 501 << 1;
        // These two rows hold because the base second, 3,990,679,200, is even: the half goes down
        // to offset 0 and 1.5 goes up to offset 2. With an odd base second both would land on
        // offset 1.
        QTest::newRow("half, even below") << 500 << 0;
        QTest::newRow("1.5, even above") << 1500 << 2;
    }
    void ticksRoundToTheNearestSecond()
    {
        QFETCH(int, msecs);
        QFETCH(int, expected);
        const QDateTime base = at("2026-06-15 10:00:00");
        // Exact halves in the program's day fractions round to the even second.
        QCOMPARE(secondOfValue(dateTimeValue(base) + msecs / 86400000.0) - tickSecond(base), qint64(expected));
    }

    // --- Coming reminders -----------------------------------------------------------------

    void twoInTheSameSecondPopOneAfterTheOther()
    {
        const qint64 a = addReminder("2026-06-15 10:00:00");
        const qint64 b = addReminder("2026-06-15 11:00:00", 1, 0, 0); // also due at 10:00:00
        const qint64 c = addReminder("2026-06-15 10:00:01");
        ComingReminders list;
        // The start second goes in before the load, because the load drops whatever is due at or
        // before it.
        list.startAt(sec("2026-06-15 09:59:00"));
        list.load(db());
        QCOMPARE(list.count(), 3);
        // The tick at 09:59:59 shows nothing; the one at 10:00:00 shows both, in the order they
        // were added. The third, due a second later, stays in the list for the next call.
        QCOMPARE(shownBy(list, {sec("2026-06-15 09:59:59"), sec("2026-06-15 10:00:00")}), (QList<qint64>{a, b}));
        QCOMPARE(shownBy(list, {sec("2026-06-15 10:00:01")}), QList<qint64>{c});
        QCOMPARE(shownBy(list, {sec("2026-06-15 10:00:02")}), QList<qint64>{});
    }

    void aLateTickCatchesUpInOrder()
    {
        // Added in a different order from the due seconds, so the expected order can only come
        // from sorting by due second and not by key.
        const qint64 late = addReminder("2026-06-15 10:00:07");
        const qint64 early = addReminder("2026-06-15 10:00:02");
        const qint64 later = addReminder("2026-06-15 10:00:30");
        ComingReminders list;
        list.startAt(sec("2026-06-15 10:00:00"));
        list.load(db());
        // The machine slept from 10:00:01 to 10:00:10.
        QCOMPARE(shownBy(list, {sec("2026-06-15 10:00:01"), sec("2026-06-15 10:00:10")}), (QList<qint64>{early, late}));
        // The tick at 10:00:10 moved the list on only as far as that second, so the reminder of
        // 10:00:30 is still ahead and is caught by this tick, 4 min 30 s late.
        QCOMPARE(shownBy(list, {sec("2026-06-15 10:05:00")}), QList<qint64>{later});
    }

    void pastRemindersNeverPop_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("leadHours");
        QTest::newRow("date already past") << "2026-06-15 09:00:00" << 0;
        // The start second itself counts as past: only what is due strictly after it is loaded.
        QTest::newRow("due at the loading second") << "2026-06-15 10:00:00" << 0;
        // 10:30:00 less 1 h is 09:30:00, so the due second decides here and not the date, which
        // still lies ahead.
        QTest::newRow("date ahead, lead reaches back") << "2026-06-15 10:30:00" << 1;
    }
    void pastRemindersNeverPop()
    {
        QFETCH(QString, date);
        QFETCH(int, leadHours);
        addReminder(date.toLatin1().constData(), leadHours);
        ComingReminders list;
        list.startAt(sec("2026-06-15 10:00:00"));
        list.load(db());
        QCOMPARE(shownBy(list, {sec("2026-06-15 10:00:01"), sec("2026-06-16 12:00:00")}), QList<qint64>{});
    }

    void flagsDoNotKeepAReminderFromPopping()
    {
        // The three flag columns get 0, 1 and 1, and the reminder is shown all the same: the
        // choice goes by the due second alone.
        db().exec("insert into AlertList (AlertDate, NeedAlertFlag, Finishflag, Passflag) "
                  "values ('2026-06-15 10:00:05', 0, 1, 1)");
        ComingReminders list;
        list.startAt(sec("2026-06-15 10:00:00"));
        list.load(db());
        QCOMPARE(shownBy(list, {sec("2026-06-15 10:00:05")}).size(), 1);
    }

    void remindersBeyondTheFirst50AreNotMissed()
    {
        QList<qint64> all;
        for (int i = 0; i < 51; ++i)
            all << addReminder("2026-06-15 10:00:05");
        // One due earliest through its lead time, although its date is the latest.
        const qint64 farLead = addReminder("2026-06-15 20:00:00", 9, 59, 57);
        // 20:00:00 less 9 h 59 min 57 s is 10:00:03, two seconds before the other 51. A load that
        // picked its rows by date would cut this one off.
        ComingReminders list;
        list.startAt(sec("2026-06-15 10:00:00"));
        list.load(db());
        // 52 reminders lie ahead, but one load takes no more than the capacity; the others come in
        // as shown ones are marked and the list is read again.
        QCOMPARE(list.count(), ComingReminders::kCapacity);
        QCOMPARE(list.at(0).Ids, qint32(farLead));
        QCOMPARE(shownBy(list, {sec("2026-06-15 10:00:04"), sec("2026-06-15 10:00:05")}),
                 QList<qint64>{farLead} + all);
    }

    void nothingAheadLeavesTheListEmpty()
    {
        addReminder("2026-06-15 10:00:05");
        ComingReminders list;
        list.startAt(sec("2026-06-15 10:00:00"));
        list.load(db());
        QCOMPARE(list.count(), 1);
        list.passTo(sec("2026-06-15 11:00:00"));
        list.load(db());
        QCOMPARE(list.count(), 0);
        // With an empty list nextDue gives null however late the tick is.
        QVERIFY(!list.nextDue(sec("2026-06-16 00:00:00")));
    }

    // --- The reminder list's filters ------------------------------------------------------

    void filterRanges_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // The filter travels through the data table as an int and is cast back in the test,
        // because QTest columns need a type known to Qt's meta-type system.
        const int day = int(ReminderFilter::Day), week = int(ReminderFilter::Week), month = int(ReminderFilter::Month);
        QTest::newRow("day") << day << QDate(2026, 6, 15) << "2026-06-15" << "2026-06-16";
        QTest::newRow("day, 31 December") << day << QDate(2026, 12, 31) << "2026-12-31" << "2027-01-01";
        // A week runs from Sunday to the next Sunday: a Sunday starts its own week, and Saturday
        // the 20th still belongs to the one that began on the 14th.
        QTest::newRow("week on a Sunday") << week << QDate(2026, 6, 14) << "2026-06-14" << "2026-06-21";
        QTest::newRow("week on a Monday") << week << QDate(2026, 6, 15) << "2026-06-14" << "2026-06-21";
        QTest::newRow("week on a Saturday") << week << QDate(2026, 6, 20) << "2026-06-14" << "2026-06-21";
        QTest::newRow("week over the new year") << week << QDate(2026, 12, 31) << "2026-12-27" << "2027-01-03";
        QTest::newRow("month") << month << QDate(2026, 6, 30) << "2026-06-01" << "2026-07-01";
        QTest::newRow("December") << month << QDate(2026, 12, 1) << "2026-12-01" << "2027-01-01";
        QTest::newRow("February of a leap year") << month << QDate(2028, 2, 29) << "2028-02-01" << "2028-03-01";
    }
    void filterRanges()
    {
        QFETCH(int, filter);
        QFETCH(QDate, today);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const DateRange r = reminderFilterRange(ReminderFilter(filter), today);
        QCOMPARE(r.from, QDateTime(QDate::fromString(from, Qt::ISODate), QTime(0, 0)));
        QCOMPARE(r.to, QDateTime(QDate::fromString(to, Qt::ISODate), QTime(0, 0)));
    }

    // Where daylight saving starts at midnight, 00:00 of that day never shows on a clock: the
    // day starts at 01:00, and the lists still hold that day's reminders and no others.
    void filtersWhereTheDayStartsLate_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        const int day = int(ReminderFilter::Day), week = int(ReminderFilter::Week), month = int(ReminderFilter::Month);
        QTest::newRow("Santiago, the day itself") << QByteArray("America/Santiago") << day << QDate(2026, 9, 6)
                                                  << "2026-09-06 01:00:00" << "2026-09-07 00:00:00";
        // A period ends where the next day starts, so the day before the change runs until 01:00
        // instead of midnight.
        QTest::newRow("Santiago, the day before") << QByteArray("America/Santiago") << day << QDate(2026, 9, 5)
                                                  << "2026-09-05 00:00:00" << "2026-09-06 01:00:00";
        QTest::newRow("Santiago, its week") << QByteArray("America/Santiago") << week << QDate(2026, 9, 9)
                                            << "2026-09-06 01:00:00" << "2026-09-13 00:00:00";
        QTest::newRow("Santiago, the week before") << QByteArray("America/Santiago") << week << QDate(2026, 9, 2)
                                                   << "2026-08-30 00:00:00" << "2026-09-06 01:00:00";
        QTest::newRow("Asuncion, a month that starts late") << QByteArray("America/Asuncion") << month
                                                            << QDate(2023, 10, 15) << "2023-10-01 01:00:00"
                                                            << "2023-11-01 00:00:00";
        QTest::newRow("Asuncion, the month before") << QByteArray("America/Asuncion") << month << QDate(2023, 9, 30)
                                                    << "2023-09-01 00:00:00" << "2023-10-01 01:00:00";
        QTest::newRow("Havana") << QByteArray("America/Havana") << day << QDate(2026, 3, 8) << "2026-03-08 01:00:00"
                                << "2026-03-09 00:00:00";
        QTest::newRow("Beirut") << QByteArray("Asia/Beirut") << week << QDate(2026, 3, 31) << "2026-03-29 01:00:00"
                                << "2026-04-05 00:00:00";
        QTest::newRow("Berlin skips 02:00, not midnight") << QByteArray("Europe/Berlin") << day << QDate(2026, 3, 29)
                                                          << "2026-03-29 00:00:00" << "2026-03-30 00:00:00";
    }
    void filtersWhereTheDayStartsLate()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, filter);
        QFETCH(QDate, today);
        QFETCH(QString, from);
        QFETCH(QString, to);
        // Has to stand before the range is worked out and live until the query has run, since the
        // day's start depends on the local zone.
        test::TimeZoneScope scope(zone);
        const DateRange r = reminderFilterRange(ReminderFilter(filter), today);
        QCOMPARE(dateTimeToDb(r.from), from);
        QCOMPARE(dateTimeToDb(r.to), to);
        // Long past, the first moment of the period, noon of today, far ahead: two are listed.
        addReminder("2020-01-01 10:00:00");
        // Lies exactly on the lower bound, so it is listed only if the range includes its first
        // moment.
        const qint64 first = addReminder(from.toLatin1().constData());
        const qint64 noon = addReminder((today.toString(Qt::ISODate) + " 12:00:00").toLatin1().constData());
        addReminder("2099-01-01 10:00:00");
        // The query and its parameters are built by two separate functions, so both must get the
        // same filter.
        Statement st(db(), reminderListQuery(ReminderFilter(filter)));
        st.bindAll(reminderListParams(ReminderFilter(filter), today));
        QList<qint64> listed;
        while (st.step())
            listed << st.value(0).toLongLong();
        QCOMPARE(listed, (QList<qint64>{first, noon}));
    }

    // --- Attachments ----------------------------------------------------------------------

    void readingFilesToAttach_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        // QTest checks each value in a row against the type of its column, hence the qint64 casts
        // in the rows below.
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message"); // part of the message when refused
        QTest::newRow("a file") << "file" << 70000 << qint64(1 << 20) << true << "";
        QTest::newRow("0 bytes") << "file" << 0 << qint64(1 << 20) << true << "";
        // The limit is inclusive: 4096 bytes pass a limit of 4096 and 4097 are refused.
        QTest::newRow("exactly the limit") << "file" << 4096 << qint64(4096) << true << "";
        QTest::newRow("one byte too many") << "file" << 4097 << qint64(4096) << false << "too large";
        QTest::newRow("missing") << "missing" << 0 << qint64(1 << 20) << false << "isn't existent";
        QTest::newRow("a folder") << "folder" << 0 << qint64(1 << 20) << false << "not a file";
    }
    void readingFilesToAttach()
    {
        QFETCH(QString, kind);
        QFETCH(int, size);
        QFETCH(qint64, limit);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The same path serves all three kinds; for "missing" nothing is created there.
        QString path = dir.filePath("doc.bin");
        if (kind == "file")
            writeFile(path, bytesOf(size));
        else if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("doc.bin"));
        const ContactNotes::FileRead read = ContactNotes::readFileToAttach(path, limit);
        QCOMPARE(read.ok, ok);
        if (ok) {
            QCOMPARE(read.bytes, bytesOf(size));
            QVERIFY(!read.bytes.isNull()); // an empty file is still a file
        } else {
            QVERIFY2(read.error.contains(message), qPrintable(read.error));
            // A refusal names the file the way the platform writes paths, so the comparison has to
            // convert the separators too.
            QVERIFY(read.error.contains(QDir::toNativeSeparators(path)));
        }
    }

    void theLimitIsWhatTheDatabaseAndTheSizeColumnHold()
    {
        const qint64 limit = ContactNotes::maxAttachmentBytes(db());
        QVERIFY(limit > 10 * 1024 * 1024);
        QVERIFY(limit <= std::numeric_limits<qint32>::max());
    }

    void storedBytesComeBackIdentical_data()
    {
        QTest::addColumn<int>("size");
        // -1 stands for no attachment and becomes an invalid QVariant, which is stored as null; 0
        // is an attachment without content.
        QTest::newRow("none") << -1;
        QTest::newRow("0 bytes") << 0;
        QTest::newRow("small") << 300;
        QTest::newRow("many pages") << 3 * 1024 * 1024 + 17;
    }
    void storedBytesComeBackIdentical()
    {
        QFETCH(int, size);
        // The row starts with a one-byte blob, so the "none" case also proves that storing an
        // invalid QVariant clears what was there.
        db().exec("insert into ActiveList (CustId, ActiveFile) values (1, x'01')");
        const qint64 ids = db().lastInsertId();
        const QVariant bytes = size < 0 ? QVariant() : QVariant(bytesOf(size));
        ContactNotes::storeAttachment(db(), ids, bytes);
        const QVariant back = ContactNotes::storedAttachment(db(), ids);
        QCOMPARE(back.isValid(), size >= 0);
        if (size >= 0)
            QCOMPARE(back.toByteArray(), bytesOf(size));
        // Asks SQLite for the storage class, because an empty blob and null are easily mixed up
        // once they have become a QByteArray.
        QCOMPARE(db().scalar("select typeof(ActiveFile) from ActiveList where ids=@i", {{"i", ids}}).toString(),
                 size < 0 ? QString("null") : QString("blob"));
    }

    void listsCarryTheSizeButNotTheBytes()
    {
        // The newer note of card 5 is inserted first and a note of card 6 last, so both the order
        // and the count of 2 must come from the query.
        db().exec("insert into ActiveList (CustId, ActiveDate, AFileFlag, ActiveFile) values "
                  "(5, '2024-01-02 10:00:00', 1, @f), (5, '2024-01-01 10:00:00', 0, null), (6, '2024-01-01', 0, null)",
                  {{"f", bytesOf(5000)}});
        DataSet ds(db());
        ds.setSql(ContactNotes::panelQuery());
        ds.setParams(ContactNotes::cardParams(5));
        ds.open();
        QCOMPARE(ds.recordCount(), 2);
        // -1 means the query has no such column: a list of notes gets the length of each file
        // without loading its content.
        QCOMPARE(ds.fieldIndex("ActiveFile"), -1);
        QVERIFY(ds.isNull(ContactNotes::kFileBytesField)); // oldest first: the one without a file
        ds.next();
        QCOMPARE(ds.value(ContactNotes::kFileBytesField).toLongLong(), qint64(5000));
    }

    void savingOutIsWholeOrNothing()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("out.bin");
        QVERIFY(ContactNotes::saveAttachmentAs(target, bytesOf(123457)));
        QCOMPARE(readFile(target), bytesOf(123457));
        // Saving again with nothing in it must replace the 123,457 bytes already there, not leave
        // them.
        QVERIFY(ContactNotes::saveAttachmentAs(target, QByteArray("")));
        QCOMPARE(QFileInfo(target).size(), qint64(0));

        // A place that cannot be written (its folder is a file): told why, nothing changed.
        const QString blocker = dir.filePath("keep.bin");
        writeFile(blocker, "old");
        QString error;
        QVERIFY(!ContactNotes::saveAttachmentAs(blocker + "/inside.bin", bytesOf(10), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(blocker), QByteArray("old"));
        // Hidden files are counted as well, so a half-written helper file left behind by either
        // save would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // out.bin, keep.bin
    }

    void temporaryCopiesStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("attached");
        QTest::addColumn<QString>("name");
        QTest::newRow("unix path") << "/home/u/Offer 2024.pdf" << "Offer 2024.pdf";
        QTest::newRow("windows path") << "C:\\Docs\\plan.xls" << "plan.xls";
        // The last part of this path is "..", which is no file name, so the fixed name takes its
        // place and the copy cannot leave its folder.
        QTest::newRow("climbing out") << "../../etc/.." << "attachment";
        QTest::newRow("no name") << "" << "attachment";
    }
    void temporaryCopiesStayInTheirFolder()
    {
        QFETCH(QString, attached);
        QFETCH(QString, name);
        const QString path = ContactNotes::temporaryCopy(bytesOf(99), attached);
        QVERIFY(!path.isEmpty());
        QCOMPARE(QFileInfo(path).fileName(), name);
        // Both sides are canonical because the system's temporary folder may itself be reached
        // through a symbolic link.
        QVERIFY(QFileInfo(path).canonicalFilePath().startsWith(QDir::temp().canonicalPath() + "/velmora-attachments-"));
        QCOMPARE(readFile(path), bytesOf(99));
        // A second copy of the same name does not replace the first, which may still be open.
        const QString again = ContactNotes::temporaryCopy(QByteArray("x"), attached);
        QVERIFY(again != path);
        QCOMPARE(readFile(path), bytesOf(99));
    }

    void sizeTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << "en_US" << qint64(0) << "0 Byte";
        QTest::newRow("999") << "en_US" << qint64(999) << "999 Byte";
        QTest::newRow("1000") << "en_US" << qint64(1000) << "1,000 Byte";
        QTest::newRow("1234567") << "en_US" << qint64(1234567) << "1,234,567 Byte";
        QTest::newRow("German separator") << "de_DE" << qint64(1234567) << "1.234.567 Byte";
        QTest::newRow("largest stored") << "en_US" << qint64(2147483647) << "2,147,483,647 Byte";
    }
    void sizeTexts()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // A default-constructed QLocale takes the current default, which is what has to be put
        // back.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QString shown = ContactNotes::sizeText(bytes);
        // Restored before the comparison, since a failing QCOMPARE returns at once and would leave
        // the changed locale to the tests after it.
        QLocale::setDefault(before);
        QCOMPARE(shown, text);
    }
};

// Runs on a QCoreApplication, so no display is needed. The include below brings in the meta-object
// code, which a Q_OBJECT class declared in a .cpp file needs.
QTEST_GUILESS_MAIN(TestNotesCore)
#include "tst_notescore.moc"
