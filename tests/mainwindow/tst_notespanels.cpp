// The main window's contact-note and reminder panels: the reminder filters at their bounds, the
// counters in the headings, the notes following the current card, the note and reminder editors
// opened from the panels, the tool bar and the card list's pop-up menu, the reminder timer armed
// at start-up and after the reminder editor, and the five layouts.

#include "cards/ui/FrmBCard.h"
#include "foundation/DMVLMA.h"
#include "foundation/DataSet.h"
#include "foundation/PubUnit.h"
#include "mainwindow/ui/CardListPanel.h"
#include "mainwindow/ui/FrmMain.h"
#include "mainwindow/ui/NotesPanel.h"
#include "mainwindow/ui/ReminderPanel.h"
#include "notes/ui/FrmActiveList.h"
#include "notes/ui/FrmAlertManage.h"
#include "notes/ui/ReminderWatch.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <optional>

using namespace vlm;

namespace {

// Runs check on the modal window of class T once it is up, then closes it with its Close
// button; the returned flag tells whether it was found.
template <typename T>
std::shared_ptr<bool> whenModal(const std::function<void(T*)>& check)
{
    // The flag is shared by the caller and the queued check, so it stays valid whichever of the
    // two goes first. It starts false and turns true when a window of class T was the active modal
    // one.
    auto found = std::make_shared<bool>(false);
    // A modal dialog blocks the code that opens it, so the check has to be queued before the
    // opening call. The zero timer then fires inside the dialog's own event loop.
    QTimer::singleShot(0, [found, check] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        // With no modal window, or one of another class, neither the check nor the closing runs
        // and the flag stays false, which is what callers test.
        if (!w)
            return;
        *found = true;
        check(w);
        // Close may be missing or disabled, for instance while an edit is pending; closing the
        // window directly is then the way to let the blocked caller go on.
        if (auto* close = w->template findChild<QPushButton*>(QStringLiteral("Btn_Close")); close && close->isEnabled())
            close->click();
        else
            w->close();
    });
    return found;
}

} // namespace

// Each test inserts its rows first and calls show() afterwards, because the window reads cards,
// notes and reminders as it starts. The window is rebuilt for each data row, on a fresh database
// and with the clock at 09:00.
class TestNotesPanels : public QObject {
    Q_OBJECT

    std::optional<test::AppFixture> m_app;
    std::optional<QTemporaryDir> m_dir;
    std::unique_ptr<TFrm_Main> m_w;

    Database& db() { return m_app->db(); }
    TFrm_Main& w() { return *m_w; }
    // Now is 09:00 on the given day, so a reminder at 08:00 is past and one at 15:00 is ahead. It
    // needs m_app to be engaged.
    void setToday(QDate today) { m_app->services.clock->fixedNow = QDateTime(today, QTime(9, 0)); }
    qint64 addCard(int number)
    {
        db().exec("insert into BusinessCard (Card_ID, Pid) values (@n, 1)", {{"n", number}});
        return db().lastInsertId();
    }
    qint64 addNote(qint64 card, const char* memo, const char* date)
    {
        db().exec("insert into ActiveList (CustId, ActiveMemo, ActiveDate) values (@c, @m, @d)",
                  {{"c", card}, {"m", QString::fromLatin1(memo)}, {"d", QString::fromLatin1(date)}});
        // The row id identifies the note later: the editor test compares it with the number the
        // editor was opened on.
        return db().lastInsertId();
    }
    qint64 addReminder(const char* date, const char* memo)
    {
        db().exec("insert into AlertList (AlertDate, AlertMemo) values (@d, @m)",
                  {{"d", QString::fromLatin1(date)}, {"m", QString::fromLatin1(memo)}});
        return db().lastInsertId();
    }
    TFrm_Main& show()
    {
        m_w = std::make_unique<TFrm_Main>();
        m_w->show();
        return *m_w;
    }
    // Collects one field of every row in the data set's own order, so comparing the result with a
    // list checks the sorting as well as the filter.
    QStringList listed(DataSet* ds, const char* field)
    {
        QStringList out;
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->textAt(r, ds->fieldIndex(QString::fromLatin1(field)));
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_app.emplace();
        m_dir.emplace();
        // The settings path points into a new, empty folder before a window exists, so no test
        // starts with settings left by another one.
        shared().SettingsFile = m_dir->filePath("VLM.ini");
        setToday(QDate(2026, 6, 17)); // a Wednesday
    }
    void cleanup()
    {
        // The window goes first because it works on the fixture's database, then the folder, and
        // the fixture last.
        m_w.reset();
        m_dir.reset();
        m_app.reset();
    }

    void reminderFilters_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("memos");
        // Reminders: see the insertions in the test.
        QTest::newRow("day: today and 00:00 tomorrow")
            << QDate(2026, 6, 17) << "SBtn_Day" << QStringList{"17 00:00", "17 23:59", "18 00:00"};
        // 17 June 2026 is a Wednesday, so the week runs from Sunday the 14th at 00:00 to Sunday
        // the 21st at 00:00. Both ends are included.
        QTest::newRow("week from Wednesday: Sunday to Sunday 00:00")
            << QDate(2026, 6, 17) << "SBtn_Week"
            << QStringList{"14 00:00", "17 00:00", "17 23:59", "18 00:00", "20 23:59", "21 00:00"};
        // A Sunday opens its own week: on the 14th the list is the same as on the Wednesday, not
        // that of the week ending that day.
        QTest::newRow("week on the Sunday")
            << QDate(2026, 6, 14) << "SBtn_Week"
            << QStringList{"14 00:00", "17 00:00", "17 23:59", "18 00:00", "20 23:59", "21 00:00"};
        // Saturday the 20th is still the last day of the week that began on the 14th.
        QTest::newRow("week on the Saturday")
            << QDate(2026, 6, 20) << "SBtn_Week"
            << QStringList{"14 00:00", "17 00:00", "17 23:59", "18 00:00", "20 23:59", "21 00:00"};
        // The upper bound is 00:00 on 1 July, inclusive: that reminder is listed, while the one at
        // 00:01 is not. May 31 23:59 falls below the lower bound.
        QTest::newRow("month and 00:00 of the 1st after")
            << QDate(2026, 6, 30) << "SBtn_Mon"
            << QStringList{"14 00:00", "17 00:00", "17 23:59", "18 00:00", "20 23:59", "21 00:00", "Jul 1 00:00"};
        // The month's end has to cross into the next year here: from December 2026 the bound is 1
        // January 2027 at 00:00, again without the reminder a minute later.
        QTest::newRow("December covers the 31st")
            << QDate(2026, 12, 5) << "SBtn_Mon" << QStringList{"Dec 31 23:59", "Jan 1 00:00"};
        QTest::newRow("all") << QDate(2026, 6, 17) << "SBtn_All"
                             << QStringList{"May 31 23:59", "14 00:00", "17 00:00", "17 23:59", "18 00:00",
                                            "20 23:59", "21 00:00", "Jul 1 00:00", "Jul 1 00:01", "Dec 31 23:59",
                                            "Jan 1 00:00", "Jan 1 00:01"};
    }
    void reminderFilters()
    {
        QFETCH(QDate, today);
        QFETCH(QString, button);
        QFETCH(QStringList, memos);
        // The rows go in out of date order, 17 June 23:59 ahead of 00:00 for example, so the
        // expected lists come out right only if the window sorts by date.
        const std::pair<const char*, const char*> reminders[] = {
            {"2026-06-17 23:59:00", "17 23:59"}, {"2026-06-17 00:00:00", "17 00:00"},
            {"2026-06-18 00:00:00", "18 00:00"}, {"2026-06-14 00:00:00", "14 00:00"},
            {"2026-06-20 23:59:00", "20 23:59"}, {"2026-06-21 00:00:00", "21 00:00"},
            {"2026-05-31 23:59:00", "May 31 23:59"}, {"2026-07-01 00:00:00", "Jul 1 00:00"},
            {"2026-07-01 00:01:00", "Jul 1 00:01"}, {"2026-12-31 23:59:00", "Dec 31 23:59"},
            {"2027-01-01 00:00:00", "Jan 1 00:00"}, {"2027-01-01 00:01:00", "Jan 1 00:01"},
        };
        for (const auto& [date, memo] : reminders)
            addReminder(date, memo);
        // The clock is set before the window is built, since the list is already filtered by the
        // current month at start-up.
        setToday(today);
        show();
        w().findChild<QToolButton*>(button)->click();
        QCOMPARE(listed(w().Ads_AlertList, "AlertMemo"), memos);
        QVERIFY(w().findChild<QToolButton*>(button)->isChecked());
        // The heading holds the current row and the row count. Filtering leaves the first row
        // current, so the day filter with its three reminders reads (1/3).
        QCOMPARE(w().reminderPanel->Lbl_AlertList->text(),
                 QStringLiteral("Business Note Reminder List   (1/%1)").arg(memos.size()));
    }

    void startUpShowsThisMonthAndWatchesWhatIsComing_data()
    {
        QTest::addColumn<QString>("ahead");
        QTest::addColumn<bool>("timerOn");
        // With the clock at 09:00, 15:00 is ahead and 08:00 is past. Both are in June, so both
        // appear in the month's list.
        QTest::newRow("a reminder later today") << "2026-06-17 15:00:00" << true;
        QTest::newRow("only past reminders") << "2026-06-17 08:00:00" << false;
    }
    void startUpShowsThisMonthAndWatchesWhatIsComing()
    {
        QFETCH(QString, ahead);
        QFETCH(bool, timerOn);
        addReminder(ahead.toLatin1().constData(), "soon");
        addReminder("2026-08-01 10:00:00", "next month"); // ahead, but not listed this month
        show();
        QVERIFY(w().reminderPanel->SBtn_Mon->isChecked());
        QCOMPARE(listed(w().Ads_AlertList, "AlertMemo"), QStringList{"soon"});
        // The count covers reminders ahead of now whatever the list's filter shows: the one at
        // 15:00 and the August one give 2, while with 08:00 only the August one is left.
        QCOMPARE(w().AlertRecCount(), timerOn ? 2 : 1);
        // The timer runs in both data rows, because the August reminder is ahead in either case.
        QVERIFY(w().Timer_AlertList->isActive());
        // The row is deleted behind the window's back, so LoadAlertRec has to count again: 2
        // becomes 1, and 1 becomes 0.
        db().exec("delete from AlertList where AlertMemo='next month'");
        w().LoadAlertRec();
        QCOMPARE(w().AlertRecCount(), timerOn ? 1 : 0);
    }

    void notesFollowTheCurrentCard()
    {
        const qint64 a = addCard(1);
        const qint64 b = addCard(2);
        // The later note is inserted first, so the expected order shows that notes are listed by
        // date and not by insertion.
        addNote(a, "a later", "2024-03-01 10:00:00");
        addNote(a, "a earlier", "2024-01-01 10:00:00");
        addNote(b, "b only", "2024-02-01 10:00:00");
        show();
        QCOMPARE(listed(w().Ads_ActiveList, "ActiveMemo"), (QStringList{"a earlier", "a later"}));
        QCOMPARE(w().notesPanel->Lbl_ActiveList->text(), QString("Contact Note List   (1/2)"));
        QVERIFY(w().notesPanel->Btn_Contact->isEnabled());
        w().Tbn_Next->click();
        QCOMPARE(listed(w().Ads_ActiveList, "ActiveMemo"), QStringList{"b only"});
        QCOMPARE(w().notesPanel->Lbl_ActiveList->text(), QString("Contact Note List   (1/1)"));
    }

    void withoutCardsTheNoteActionsDoNothing()
    {
        show();
        QVERIFY(!w().Ads_ActiveList->isOpen());
        QVERIFY(!w().notesPanel->Btn_Contact->isEnabled());
        // Queued as a safeguard too: if one of the two calls did open the editor, this would set
        // the flag and close it instead of leaving the test blocked.
        const auto found = whenModal<TFrm_ActiveList>([](TFrm_ActiveList*) {});
        w().Btn_ContactClick();
        w().AddContactMemo1Click();
        // Runs the queued check now, with no dialog up, so that it isn't left to fire during a
        // later test.
        QCoreApplication::processEvents();
        QVERIFY(!*found);
    }

    void theNoteEditorOpensOnTheNoteAndHandsItBack()
    {
        const qint64 card = addCard(1);
        addNote(card, "first", "2024-01-01 10:00:00");
        const qint64 second = addNote(card, "second", "2024-02-01 10:00:00");
        show();
        w().Ads_ActiveList->last();
        qint64 shownCard = 0;
        qint32 shownNote = 0;
        // The check may capture locals by reference because it runs while the editor opened below
        // is still blocking this method.
        const auto found = whenModal<TFrm_ActiveList>([&](TFrm_ActiveList* e) {
            shownCard = e->PubCustID;
            shownNote = e->PubActionID;
            e->Nav_Prior->click(); // the user leaves it on the first note
        });
        // Emitting the signal runs the panel's handler directly, so this returns once the editor
        // has been closed. Row 1 is the second note.
        w().notesPanel->GD_ActiveList->doubleClicked(w().notesPanel->GD_ActiveList->model()->index(1, 0));
        QVERIFY(*found);
        QCOMPARE(shownCard, card);
        QCOMPARE(shownNote, qint32(second));
        // The two notes were inserted one after the other into an empty table, so the first has
        // the id just below the second. The editor's last position comes back to the window and
        // becomes the list's current row.
        QCOMPARE(w().PubActiveRecno, qint32(second - 1));
        QCOMPARE(w().Ads_ActiveList->text("ActiveMemo"), QString("first"));
    }

    void addingANoteFromTheCardListMenu()
    {
        const qint64 card = addCard(1);
        show();
        // A failing QCOMPARE returns from this lambda alone; whenModal still closes the editor
        // afterwards and the test can end.
        const auto found = whenModal<TFrm_ActiveList>([](TFrm_ActiveList* e) {
            QCOMPARE(e->Addflag, 1);
            e->Edt_Memo->setPlainText("met at the fair");
            e->Btn_Save->click();
        });
        w().findChild<QAction*>("AddContactMemo1")->trigger();
        QVERIFY(*found);
        QCOMPARE(listed(w().Ads_ActiveList, "ActiveMemo"), QStringList{"met at the fair"});
        QCOMPARE(db().scalar("select CustId from ActiveList").toLongLong(), card);
        QCOMPARE(w().notesPanel->Lbl_ActiveList->text(), QString("Contact Note List   (1/1)"));
    }

    void theCardEditorOpensTheNotesOfItsCard()
    {
        const qint64 card = addCard(7);
        addNote(card, "n", "2024-01-01 10:00:00");
        show();
        qint64 notesOf = 0;
        bool contactEnabled = false;
        // Two modal windows are nested here, so the outer one is handled by hand: this callback
        // runs in the card editor's loop and opens the note editor from there.
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<TFrm_BCard*>(QApplication::activeModalWidget());
            if (!editor)
                return;
            contactEnabled = editor->Btn_Contact->isEnabled();
            // Queued before the click, since Btn_ContactClick doesn't return until the note editor
            // is closed.
            whenModal<TFrm_ActiveList>([&](TFrm_ActiveList* e) { notesOf = e->PubCustID; });
            editor->Btn_ContactClick();
            editor->close();
        });
        w().Btn_BCardClick();
        QVERIFY(contactEnabled);
        QCOMPARE(notesOf, card);
    }

    void theReminderEditorReloadsTheListAndArmsTheTimer()
    {
        // This reminder is listed, being in June, but lies before the 17th, so it doesn't arm the
        // timer.
        addReminder("2026-06-10 10:00:00", "earlier this month");
        show();
        QVERIFY(!w().Timer_AlertList->isActive());
        const auto found = whenModal<TFrm_AlertManage>([](TFrm_AlertManage* e) {
            e->Btn_New->click();
            e->Edt_Content->setPlainText("this afternoon");
            e->Btn_Save->click();
        });
        w().ToolButton8->click();
        QVERIFY(*found);
        QCOMPARE(listed(w().Ads_AlertList, "AlertMemo"), (QStringList{"earlier this month", "this afternoon"}));
        // The editor dated it now (09:00): nothing ahead, the timer stays off; a later one arms it.
        QVERIFY(!w().Timer_AlertList->isActive());
        const auto again = whenModal<TFrm_AlertManage>([](TFrm_AlertManage* e) {
            e->Btn_New->click();
            e->Dt_AlertTime->setDateTime(QDateTime(QDate(2026, 6, 17), QTime(15, 0)));
            e->Edt_Content->setPlainText("at three");
            e->Btn_Save->click();
        });
        w().reminderPanel->Btn_Reminder->click();
        QVERIFY(*again);
        // Only the one at 15:00 counts as ahead; the reminder dated exactly 09:00, the present
        // moment, does not.
        QCOMPARE(w().AlertRecCount(), 1);
        QVERIFY(w().Timer_AlertList->isActive());
        QCOMPARE(w().Ads_AlertList->text("AlertMemo"), QString("at three"));
        // The new reminder is current and has the latest date of the three, hence row 3 of 3.
        QCOMPARE(w().reminderPanel->Lbl_AlertList->text(), QString("Business Note Reminder List   (3/3)"));
    }

    void layouts_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QList<bool>>("shown"); // left column, reminders, lower right, notes, preview
        QTest::newRow("1") << 1 << QList<bool>{true, true, true, true, true};
        QTest::newRow("2") << 2 << QList<bool>{true, true, true, false, true};
        QTest::newRow("3") << 3 << QList<bool>{true, false, false, false, false};
        QTest::newRow("4") << 4 << QList<bool>{false, false, true, true, true};
        QTest::newRow("5") << 5 << QList<bool>{false, false, false, false, false};
    }
    void layouts()
    {
        QFETCH(int, layout);
        QFETCH(QList<bool>, shown);
        show();
        w().resize(1366, 768);
        // Action names are View, the layout number and a closing 1, so layout 3 is View31.
        w().findChild<QAction*>(QStringLiteral("View%1").arg(layout) + u'1')->trigger();
        // The order has to match the flags of the data rows, which are compared by index; a
        // failure prints that index.
        const QList<QWidget*> panels{w().Pnl_MainLeft, w().reminderPanel, w().Pnl_RightBottom,
                                     w().notesPanel, w().findChild<QWidget*>("Pnl_RightBottomRight")};
        for (int i = 0; i < panels.size(); ++i)
            QVERIFY2(panels[i] && panels[i]->isVisible() == shown[i], qPrintable(QString::number(i)));
        // The right side stays visible in all five layouts, even in layout 5, which hides each of
        // the panels above.
        QVERIFY(w().Pnl_MainRight->isVisible());
        if (shown[0])
            QVERIFY(w().Pnl_MainLeft->width() >= 218);
        if (shown[3])
            QCOMPARE(w().notesPanel->width(), 400);
        // Switching back shows everything again.
        w().View11Click();
        // Layout 1 shows all the panels, so a panel still hidden here was not restored by the
        // switch.
        for (QWidget* p : panels)
            QVERIFY(p->isVisible());
    }
};

// Supplies main() with a QApplication. The moc include below is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(TestNotesPanels)
#include "tst_notespanels.moc"
