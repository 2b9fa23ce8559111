// The reminder timer on the clock service (due seconds with lead times, two reminders in one
// second, a late tick catching up, past reminders, more than 50 reminders, watching while a
// pop-up is open), the "Reminder Action" pop-up with its play counts and a sound that cannot be
// played, and the sound service itself under SDL's dummy audio driver: WAV, MIDI through the
// General MIDI sound font, and the nine default chimes.

#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "foundation/SdlSound.h"
#include "notes/ui/FrmAlertManage.h"
#include "notes/ui/FrmAlertWindow.h"
#include "notes/ui/ReminderWatch.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <optional>
#include "TestPaths.h"

using namespace vlm;

namespace {

// Needs date and time in full; text that does not fit the pattern gives an invalid QDateTime.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd HH:mm:ss"); }

// Appends the lowest bytes of v, low byte first as WAV wants it or high byte first as MIDI does:
// 96 in two bytes is 60 00 or, with bigEndian, 00 60. bytes may be at most 4, as v has 32 bits.
void put(QByteArray& b, quint32 v, int bytes, bool bigEndian = false)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char(bigEndian ? (v >> (8 * (bytes - 1 - i))) & 0xff : (v >> (8 * i)) & 0xff));
}

// A mono 16-bit WAV file with a soft tone of the given length.
QByteArray toneWav(int msecs)
{
    // The integer division drops a partial sample: 150 ms give 3307 samples, not 3307.5.
    const int rate = 22050;
    const int samples = rate * msecs / 1000;
    QByteArray b("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of header remain, plus 2
    // per sample. For 150 ms that is 36 + 6614 = 6650.
    put(b, 36 + samples * 2, 4);
    b.append("WAVEfmt ");
    // The format block is 16 bytes long: PCM, one channel, the sample rate, bytes per second (rate
    // * 2 = 44,100), 2 bytes per frame and 16 bits per sample. These have to agree with each other
    // and with the two bytes written per sample below.
    put(b, 16, 4);
    put(b, 1, 2);
    put(b, 1, 2);
    put(b, rate, 4);
    put(b, rate * 2, 4);
    put(b, 2, 2);
    put(b, 16, 2);
    b.append("data");
    put(b, samples * 2, 4);
    // The peak of 3000 is less than a tenth of the 16-bit range. Going through qint16 to quint16
    // keeps the two's complement bits of the negative half of the wave.
    for (int i = 0; i < samples; ++i)
        put(b, quint16(qint16(3000 * std::sin(2 * M_PI * 660 * i / rate))), 2);
    return b;
}

// A one-track MIDI file: a single piano note of about a quarter of a second.
QByteArray shortMidi()
{
    // The track is built first because its chunk header carries its length, here 15 bytes. Each
    // event begins with the ticks to wait since the one before.
    QByteArray track;
    track.append(QByteArray::fromHex("00C000"));     // piano
    track.append(QByteArray::fromHex("00903C64"));   // note on
    track.append(QByteArray::fromHex("30803C40"));   // 48 ticks later: note off
    track.append(QByteArray::fromHex("00FF2F00"));   // end of track
    QByteArray b("MThd");
    put(b, 6, 4, true);
    put(b, 0, 2, true);
    put(b, 1, 2, true);
    // 96 ticks make a quarter note. No tempo is set, so MIDI's default of 120 quarter notes a
    // minute applies and the 48 ticks of the note last 250 ms.
    put(b, 96, 2, true);
    b.append("MTrk");
    put(b, quint32(track.size()), 4, true);
    b.append(track);
    return b;
}

// Returns the path so that a call can stand inside another one; it does so even if the file could
// not be opened. The file is closed by then, ready for a player to open.
QString writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
    return path;
}

} // namespace

// Drives the reminder watch by hand: a test sets the scripted clock, calls the timer's handler
// itself and looks at the keys collected in m_shown, so reminder times pass without waiting. In
// m_watch the pop-up is replaced by a recorder; the pop-up tests build the real window over a
// scripted sound service, and the last group plays through SDL. Everything is made anew for each
// test function and data row.
class TestReminderWatch : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    std::optional<QTemporaryDir> m_dir;
    // The watch works on this timer through a plain pointer, so the timer has to outlive m_watch.
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<TReminderWatch> m_watch;
    QList<qint32> m_shown;
    std::function<void(qint32)> m_whileShown; // runs inside each pop-up
    // Once true it stays true until the next init, so a single pop-up with the timer running is
    // enough to be noticed.
    bool m_timerRanDuringPopUp = false;

    Database& db() { return m_app->db(); }
    test::FixedClock& clock() { return *m_app->services.clock; }
    // The memo and type are fixed texts that the pop-up tests compare with. An empty sound is
    // stored as null, meaning no sound; times counts only when there is one.
    qint32 addReminder(const char* date, int h = 0, int m = 0, int s = 0, const QVariant& sound = {}, int times = 2)
    {
        db().exec("insert into AlertList (AlertDate, AlertBeforeHour, AlertBeforeMinute, AlertBeforeSecond, PlayPath, "
                  "PlayTimes, AlertMemo, Alerttype) values (@d, @h, @m, @s, @p, @t, 'call Ann', 'Phone Call')",
                  {{"d", QString::fromLatin1(date)}, {"h", h}, {"m", m}, {"s", s}, {"p", sound}, {"t", times}});
        return qint32(db().lastInsertId());
    }
    // Sets the clock and runs one tick.
    void tickAt(const char* when)
    {
        // The clock is set first because the handler takes the current second from it.
        clock().fixedNow = at(when);
        m_watch->Timer_AlertListTimer();
    }
    // Reads the list and starts the timer if something lies ahead. Unless startCountingNow ran
    // before, what is due up to this moment counts as past.
    void startWatching(const char* when)
    {
        clock().fixedNow = at(when);
        m_watch->watch();
    }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first, as the watch and the windows rely on its database and services.
        m_app.emplace();
        m_dir.emplace();
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(1000);
        m_watch = std::make_unique<TReminderWatch>(m_timer.get());
        m_shown.clear();
        m_whileShown = nullptr;
        m_timerRanDuringPopUp = false;
        // Takes the place of the modal window. It notes the key and the state of the timer, then
        // runs m_whileShown, through which a test can let time pass while the pop-up is "open".
        m_watch->showReminder = [this](qint32 ids) {
            m_shown << ids;
            m_timerRanDuringPopUp = m_timerRanDuringPopUp || m_timer->isActive();
            if (m_whileShown)
                m_whileShown(ids);
        };
    }
    void cleanup()
    {
        // Taken down in reverse order: the watch before the timer it points to, and the fixture
        // with its services last.
        m_watch.reset();
        m_timer.reset();
        m_dir.reset();
        m_app.reset();
    }

    // --- The timer ------------------------------------------------------------------------

    void aLeadTimeMovesTheSecond()
    {
        // 10:00:00 less 1 h 30 min falls due at 08:30:00, so 08:29:59 must still be silent.
        const qint32 r = addReminder("2026-06-15 10:00:00", 1, 30);
        startWatching("2026-06-15 08:00:00");
        QVERIFY(m_timer->isActive());
        QCOMPARE(m_watch->AlertRecCount(), 1);
        tickAt("2026-06-15 08:29:59");
        QCOMPARE(m_shown, QList<qint32>{});
        tickAt("2026-06-15 08:30:00");
        QCOMPARE(m_shown, QList<qint32>{r});
        // The timer is stopped while a pop-up is open, so no tick can open a second one on top of
        // it.
        QVERIFY(!m_timerRanDuringPopUp);
        // Reaching the date itself brings no second showing; only the due second counts.
        tickAt("2026-06-15 10:00:00");
        QCOMPARE(m_shown, QList<qint32>{r});
    }

    void sameSecondLateTickAndPastReminders_data()
    {
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QList<int>>("shownPerTick"); // how many pop up at each tick
        // The two lists run in parallel: at 10:00:05 two reminders pop up, at 10:00:06 none and at
        // 10:00:09 the third.
        QTest::newRow("on time") << QStringList{"10:00:04", "10:00:05", "10:00:06", "10:00:09"} << QList<int>{0, 2, 0, 1};
        QTest::newRow("one late tick catches all up") << QStringList{"10:00:01", "10:00:20"} << QList<int>{0, 3};
        QTest::newRow("suspended past a day") << QStringList{"10:00:01", "2026-06-16 09:00:00"} << QList<int>{0, 3};
    }
    void sameSecondLateTickAndPastReminders()
    {
        QFETCH(QStringList, ticks);
        QFETCH(QList<int>, shownPerTick);
        addReminder("2026-06-15 09:59:00");               // past when loaded
        // 10:30:00 less 30 min 30 s is 09:59:30, half a minute before watching starts.
        addReminder("2026-06-15 10:30:00", 0, 30, 30);    // date ahead, due in the past
        const qint32 a = addReminder("2026-06-15 10:00:05");
        const qint32 b = addReminder("2026-06-15 10:00:05");
        const qint32 c = addReminder("2026-06-15 10:00:09");
        startWatching("2026-06-15 10:00:00");
        for (int i = 0; i < ticks.size(); ++i) {
            const qsizetype before = m_shown.size();
            // A dash marks a tick that brings its own date; the others are times on 15 June.
            const QString when = ticks[i].contains('-') ? ticks[i] : "2026-06-15 " + ticks[i];
            tickAt(when.toLatin1().constData());
            QCOMPARE(int(m_shown.size() - before), shownPerTick[i]);
        }
        QCOMPARE(m_shown, (QList<qint32>{a, b, c}));
    }

    void remindersThatFallDueDuringAPopUpFollowIt()
    {
        const qint32 first = addReminder("2026-06-15 10:00:05");
        const qint32 during = addReminder("2026-06-15 10:02:00");
        const qint32 after = addReminder("2026-06-15 10:10:00");
        startWatching("2026-06-15 10:00:00");
        // The user leaves the first pop-up open for five minutes.
        m_whileShown = [this, first](qint32 ids) {
            if (ids == first)
                clock().fixedNow = at("2026-06-15 10:05:00");
        };
        // One tick shows both: the clock is read again after the first pop-up closes, and by then
        // it says 10:05:00, past the 10:02:00 of the second. The third, at 10:10:00, has to wait.
        tickAt("2026-06-15 10:00:05");
        QCOMPARE(m_shown, (QList<qint32>{first, during}));
        QVERIFY(m_timer->isActive()); // watching resumed
        tickAt("2026-06-15 10:10:00");
        QCOMPARE(m_shown, (QList<qint32>{first, during, after}));
    }

    // Counting starts with the program; the list is read and the timer started only after the
    // login. What fell due in between pops up at the first tick; what was past at the start never.
    void remindersDueBeforeTheFirstWatchPopUpAtItsFirstTick()
    {
        addReminder("2026-06-15 09:59:00");
        const qint32 during = addReminder("2026-06-15 10:00:30");
        const qint32 later = addReminder("2026-06-15 10:10:00");
        clock().fixedNow = at("2026-06-15 10:00:00");
        // Only fixes the second from which reminders count. The first watch() keeps it, so
        // 10:00:30 is still ahead of the start although it has passed when the list is read at
        // 10:02:00.
        m_watch->startCountingNow();
        QVERIFY(!m_timer->isActive());
        QCOMPARE(m_watch->AlertRecCount(), 0); // nothing read yet
        startWatching("2026-06-15 10:02:00");
        QVERIFY(m_timer->isActive());
        // Starting to watch shows nothing by itself, even with a reminder overdue; that is left to
        // the tick.
        QCOMPARE(m_shown, QList<qint32>{});
        tickAt("2026-06-15 10:02:01");
        QCOMPARE(m_shown, QList<qint32>{during});
        tickAt("2026-06-15 10:10:00");
        QCOMPARE(m_shown, (QList<qint32>{during, later}));
    }

    void fiftyOneRemindersAllPop()
    {
        QList<qint32> all;
        for (int i = 0; i < 51; ++i)
            all << addReminder("2026-06-15 10:00:05");
        startWatching("2026-06-15 10:00:00");
        // The list holds 50, so the 51st is still only in the database and comes in when the list
        // is read again during the tick.
        QCOMPARE(m_watch->AlertRecCount(), 50);
        tickAt("2026-06-15 10:00:05");
        QCOMPARE(m_shown, all);
        QCOMPARE(m_watch->AlertRecCount(), 0);
        // When nothing lies ahead any more the timer is switched off rather than left to tick
        // idly.
        QVERIFY(!m_timer->isActive());
    }

    void reloadingWithNothingAheadLeavesTheTimerOff()
    {
        startWatching("2026-06-15 10:00:00");
        QCOMPARE(m_watch->AlertRecCount(), 0);
        QVERIFY(!m_timer->isActive());
        // Added while nobody watched, for a time already past: never pops up.
        addReminder("2026-06-15 10:30:00");
        const qint32 later = addReminder("2026-06-15 12:00:00");
        // Watching again after an idle time counts from the new moment: 10:30:00 is past at
        // 11:00:00, which leaves one reminder.
        startWatching("2026-06-15 11:00:00");
        QCOMPARE(m_watch->AlertRecCount(), 1);
        tickAt("2026-06-15 12:00:00");
        QCOMPARE(m_shown, QList<qint32>{later});
    }

    // The reminder editor stays open while the reminder it saved falls due: the reminder pops
    // up all the same, whether or not the timer was running before.
    void aReminderSavedInTheOpenEditorPopsUp_data()
    {
        QTest::addColumn<bool>("anotherAhead");
        QTest::newRow("nothing else ahead, timer off") << false;
        QTest::newRow("timer running for a later one") << true;
    }
    void aReminderSavedInTheOpenEditorPopsUp()
    {
        QFETCH(bool, anotherAhead);
        if (anotherAhead)
            addReminder("2026-06-15 12:00:00");
        startWatching("2026-06-15 10:00:00");
        // With no other reminder ahead the timer is off here, so in that case only the save can
        // start it.
        QCOMPARE(m_timer->isActive(), anotherAhead);
        TFrm_AlertManage editor;
        // Ties the watch to the editor, so that a save makes it read the list again. The test
        // calls watch() no more after this.
        m_watch->followEditor(&editor);
        editor.show();
        clock().fixedNow = at("2026-06-15 10:00:30");
        editor.Btn_New->click();
        editor.Ads_AlertList->setValue("AlertDate", "2026-06-15 10:01:00");
        editor.Btn_Save->click();
        // The saved row is the newest one, hence the highest key.
        const qint32 saved = db().scalar("select max(Ids) from AlertList").toInt();
        QVERIFY(m_timer->isActive());
        tickAt("2026-06-15 10:00:59");
        QCOMPARE(m_shown, QList<qint32>{});
        tickAt("2026-06-15 10:01:00");
        QCOMPARE(m_shown, QList<qint32>{saved});
        QVERIFY(editor.isVisible());
    }

    void theIdleTickDoesNoDatabaseWork()
    {
        addReminder("2026-06-15 11:00:00");
        startWatching("2026-06-15 10:00:00");
        // With the table gone, any read would fail.
        db().exec("alter table AlertList rename to AlertListAway");
        // The reminder of 11:00:00 is already in memory, so a tick before it has only to compare
        // seconds.
        tickAt("2026-06-15 10:00:01");
        tickAt("2026-06-15 10:30:00");
        QCOMPARE(m_shown, QList<qint32>{});
        db().exec("alter table AlertListAway rename to AlertList");
    }

    // --- The pop-up -----------------------------------------------------------------------

    void popUpShowsTheReminderAndMarksItPassed()
    {
        const qint32 r = addReminder("2026-06-15 10:00:05");
        TFrm_AlertWindow w;
        // The key has to be set before show(), which is when the window fetches the reminder.
        w.PubIds = r;
        w.show();
        QCOMPARE(w.windowTitle(), QString("Reminder Action"));
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        // Without a close button in the title bar the user leaves through Btn_Close, the step that
        // marks the reminder as passed.
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(w.DBEdit1->text(), QString("Phone Call"));
        QCOMPARE(w.DBEdit2->text(), QString("2026-06-15 10:00:05"));
        QCOMPARE(w.DBMemo1->toPlainText(), QString("call Ann"));
        QVERIFY(w.DBMemo1->isReadOnly());
        QCOMPARE(m_app->services.sound->log, QStringList()); // no sound chosen
        // Without a sound the mark is written on closing; with one it is written as soon as the
        // sound starts.
        QCOMPARE(db().scalar("select Passflag from AlertList").toInt(), 0);
        w.Btn_Close->click();
        QCOMPARE(db().scalar("select Passflag from AlertList").toInt(), 1);
        QVERIFY(!w.isVisible());
    }

    void aVanishedReminderShowsEmptyAndUpdatesNothing()
    {
        TFrm_AlertWindow w;
        // The table is empty, as when a reminder is deleted between falling due and being shown.
        // Closing then updates no row and must not create one.
        w.PubIds = 12345;
        w.show();
        QCOMPARE(w.DBEdit1->text(), QString());
        QCOMPARE(w.DBMemo1->toPlainText(), QString());
        w.Btn_Close->click();
        QCOMPARE(db().scalar("select count(*) from AlertList").toInt(), 0);
    }

    // A database opened read-only: the pop-up shows the reminder and closes at the first Close,
    // without trying to write (with a sound it would mark the reminder when the sound starts).
    void readOnlyPopUpClosesWithoutWriting_data()
    {
        QTest::addColumn<bool>("withSound");
        QTest::newRow("silent") << false;
        QTest::newRow("with a sound") << true;
    }
    void readOnlyPopUpClosesWithoutWriting()
    {
        QFETCH(bool, withSound);
        const QVariant sound = withSound ? QVariant(writeFile(m_dir->filePath("s.wav"), "RIFF")) : QVariant();
        const qint32 r = addReminder("2026-06-15 10:00:05", 0, 0, 0, sound);
        // The reminder has to be inserted before this, since the database takes no more writes
        // afterwards.
        db().openReadOnly(m_app->database.path(), test::kTestKey);
        QVERIFY(db().isReadOnly());
        TFrm_AlertWindow w;
        w.PubIds = r;
        w.show();
        QCOMPARE(w.DBMemo1->toPlainText(), QString("call Ann"));
        w.Btn_Close->click();
        QVERIFY(!w.isVisible());
        // The user gets no message about the mark that could not be written; the row simply keeps
        // its 0.
        QVERIFY(m_app->services.prompts->shown.isEmpty());
        QCOMPARE(db().scalar("select Passflag from AlertList").toInt(), 0);
    }

    void playCounts_data()
    {
        QTest::addColumn<int>("playTimes");
        QTest::addColumn<int>("ends");   // playbacks that end by themselves
        QTest::addColumn<int>("plays");  // how often the sound was started
        QTest::addColumn<bool>("stillPlaying");
        QTest::newRow("once") << 1 << 3 << 1 << false;
        QTest::newRow("twice") << 2 << 3 << 2 << false;
        // A count below zero is treated like 1.
        QTest::newRow("a negative count plays once") << -4 << 2 << 1 << false;
        // The first start and one restart after each of the 5 ends make 6, with the last one still
        // running.
        QTest::newRow("0 loops") << 0 << 5 << 6 << true;
    }
    void playCounts()
    {
        QFETCH(int, playTimes);
        QFETCH(int, ends);
        QFETCH(int, plays);
        QFETCH(bool, stillPlaying);
        const QString path = writeFile(m_dir->filePath("s.wav"), "RIFF");
        const qint32 r = addReminder("2026-06-15 10:00:05", 0, 0, 0, path, playTimes);
        TFrm_AlertWindow w;
        w.PubIds = r;
        w.show();
        QCOMPARE(db().scalar("select Passflag from AlertList").toInt(), 1); // marked when the sound starts
        // The window holds the general player type; the cast reaches the scripted one, whose end
        // the test can trigger itself.
        auto* player = dynamic_cast<test::ScriptedPlayer*>(w.Mp1);
        QVERIFY(player);
        // May run more often than the sound plays: finishPlayback does nothing once the player has
        // stopped, which shows that the window starts no extra round.
        for (int i = 0; i < ends; ++i)
            player->finishPlayback();
        QCOMPARE(m_app->services.sound->log.count("play"), plays);
        QCOMPARE(w.PlayCount, plays);
        QCOMPARE(player->isPlaying(), stillPlaying);
        // Stop ends it for good: nothing starts it again.
        w.Btn_Cancel->click();
        QVERIFY(!player->finishPlayback());
        QCOMPARE(m_app->services.sound->log.count("play"), plays);
        QVERIFY(w.isVisible());
    }

    void aSoundThatCannotBePlayedIsReportedInTheWindow()
    {
        const QString path = writeFile(m_dir->filePath("broken.mp3"), "not a sound");
        // Must be set before the window opens, because the scripted service does not look into the
        // file and goes by this set.
        m_app->services.sound->unplayable.insert(path);
        const qint32 r = addReminder("2026-06-15 10:00:05", 0, 0, 0, path);
        TFrm_AlertWindow w;
        w.PubIds = r;
        w.show();
        QVERIFY(w.Lbl_Sound->isVisible());
        QVERIFY(w.Lbl_Sound->text().contains(path));
        QCOMPARE(w.DBMemo1->toPlainText(), QString("call Ann"));
        // The failure appears in the label beside the reminder, not in a message box that would
        // stand in front of it.
        QVERIFY(m_app->services.prompts->shown.isEmpty());
        w.Btn_Close->click();
        QCOMPARE(db().scalar("select Passflag from AlertList").toInt(), 1);
    }

    void theTimerOpensThePopUpModally()
    {
        const qint32 r = addReminder("2026-06-15 10:00:05");
        // A watch of its own whose showReminder is left alone, so that a due reminder opens the
        // real window.
        TReminderWatch watch(m_timer.get());
        clock().fixedNow = at("2026-06-15 10:00:00");
        watch.watch();
        QString shownText;
        // Queued before the tick because the tick does not return until the modal window closes.
        // The call runs inside that window's event loop, reads it and closes it; without it the
        // test would hang.
        QTimer::singleShot(0, [&] {
            auto* popUp = qobject_cast<TFrm_AlertWindow*>(QApplication::activeModalWidget());
            // If no pop-up is open the text stays empty and the comparison below fails.
            if (!popUp)
                return;
            shownText = popUp->DBMemo1->toPlainText() + '|' + QString::number(popUp->PubIds);
            popUp->Btn_Close->click();
        });
        clock().fixedNow = at("2026-06-15 10:00:05");
        watch.Timer_AlertListTimer();
        QCOMPARE(shownText, QStringLiteral("call Ann|%1").arg(r));
        QCOMPARE(db().scalar("select Passflag from AlertList").toInt(), 1);
    }

    // --- The sound service under the dummy driver -----------------------------------------

    void realPlaybackCounts_data()
    {
        QTest::addColumn<int>("playTimes");
        QTest::addColumn<int>("plays");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("0 until Stop") << 0 << 3;
    }
    void realPlaybackCounts()
    {
        QFETCH(int, playTimes);
        QFETCH(int, plays);
        // Swaps the scripted service for the real one and keeps the old one to put back. The block
        // below ends the life of the window and its player before the service they came from is
        // replaced.
        auto previous = Services::setSound(std::make_unique<SdlSoundService>());
        {
            const QString path = writeFile(m_dir->filePath("tone.wav"), toneWav(150));
            const qint32 r = addReminder("2026-06-15 10:00:05", 0, 0, 0, path, playTimes);
            TFrm_AlertWindow w;
            w.PubIds = r;
            w.show();
            // The label is shown only for a sound that cannot be played, so its text is the reason
            // if this fails.
            QVERIFY2(w.Lbl_Sound->isHidden(), qPrintable(w.Lbl_Sound->text()));
            QSignalSpy ends(w.Mp1, &SoundPlayer::finished);
            QTRY_COMPARE_WITH_TIMEOUT(int(ends.size()), plays, 10000);
            if (playTimes == 0) {
                QVERIFY(w.Mp1->isPlaying());
                w.Btn_Cancel->click();
            }
            QTest::qWait(400); // three times the tone: long enough for another end
            QCOMPARE(int(ends.size()), plays);
            // With a count of 0 the third end has already started a fourth round, which Stop cuts
            // off: 4 starts but 3 ends.
            QCOMPARE(w.PlayCount, playTimes == 0 ? plays + 1 : plays);
            QVERIFY(!w.Mp1->isPlaying());
        }
        Services::setSound(std::move(previous));
    }

    void midiReallyPlays()
    {
        // Declared before the player, so that the player is destroyed first.
        SdlSoundService service;
        auto player = service.createPlayer();
        const QString path = writeFile(m_dir->filePath("note.mid"), shortMidi());
        QVERIFY2(player->open(path), qPrintable(player->errorText()));
        QSignalSpy ends(player.get(), &SoundPlayer::finished);
        QVERIFY(player->play());
        QVERIFY(player->isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(int(ends.size()), 1, 10000);
        QVERIFY(!player->isPlaying());
    }

    void stoppingOrTakingOverIsNoEnd()
    {
        SdlSoundService service;
        auto first = service.createPlayer();
        auto second = service.createPlayer();
        const QString path = writeFile(m_dir->filePath("tone.wav"), toneWav(300));
        QVERIFY(first->open(path));
        QVERIFY(second->open(path));
        QSignalSpy firstEnds(first.get(), &SoundPlayer::finished);
        QSignalSpy secondEnds(second.get(), &SoundPlayer::finished);
        QVERIFY(first->play());
        // Only one player sounds at a time: starting the second silences the first, which must not
        // report this as an end, or a pop-up would count it as a finished round.
        QVERIFY(second->play()); // takes over
        QVERIFY(!first->isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(int(secondEnds.size()), 1, 10000);
        QVERIFY(second->play());
        second->stop();
        // Longer than the 300 ms tone, so an end wrongly reported after stop() would have arrived
        // by now.
        QTest::qWait(500);
        QCOMPARE(int(firstEnds.size()), 0);
        QCOMPARE(int(secondEnds.size()), 1);
    }

    void filesThatCannotBePlayedAreRefused()
    {
        SdlSoundService service;
        auto player = service.createPlayer();
        QVERIFY(!player->open(m_dir->filePath("missing.mp3")));
        QVERIFY(!player->errorText().isEmpty());
        // The file exists and has a sound's extension, so it is the content that gets it refused.
        QVERIFY(!player->open(writeFile(m_dir->filePath("text.mp3"), "just some words, no sound")));
        QVERIFY(!player->play());
    }

    void theNineDefaultChimesPlay()
    {
        SdlSoundService service;
        auto player = service.createPlayer();
        // Collects the whole contents, so a chime that is a copy of another would leave fewer than
        // 9 entries.
        QSet<QByteArray> distinct;
        for (int n = 1; n <= 9; ++n) {
            const QString path = (vlm::test::appDir() + QStringLiteral("/Resource/Music/VLQR_%1.mp3")).arg(n);
            QFile f(path);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
            const QByteArray bytes = f.readAll();
            QVERIFY(bytes.size() > 8000);
            distinct.insert(bytes);
            QVERIFY2(player->open(path), qPrintable(player->errorText()));
        }
        QCOMPARE(distinct.size(), 9);
        // One played to its end: a short chime, a few seconds at most.
        QVERIFY(player->open(vlm::test::appDir() + QStringLiteral("/Resource/Music/VLQR_5.mp3")));
        QSignalSpy ends(player.get(), &SoundPlayer::finished);
        QElapsedTimer clockTime;
        clockTime.start();
        QVERIFY(player->play());
        QTRY_COMPARE_WITH_TIMEOUT(int(ends.size()), 1, 10000);
        // An end within 300 ms would mean that the file was given up rather than played through.
        QVERIFY(clockTime.elapsed() > 300);
    }
};

// Makes a QApplication, which the widgets of the pop-up and the editor need.
QTEST_MAIN(TestReminderWatch)
#include "tst_reminderwatch.moc"
