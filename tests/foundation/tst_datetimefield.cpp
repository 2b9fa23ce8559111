// The date-and-time field of the note and reminder editors: empty shows empty, digits typed into
// a full section replace it, Tab leaves the field in one step, and the binder stores null for
// an empty field.

#include "foundation/DataSet.h"
#include "foundation/ui/DateTimeField.h"
#include "foundation/ui/FieldBinder.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

using namespace vlm;

// Each test drives a DateTimeField through its public calls and simulated keys, then compares the
// shown text or the stored date-time. Qt Test calls init before and cleanup after each test
// function and data row, so the scripted services with their fixed clock exist before a field is
// built. Functions ending in _data fill the table whose rows the function of the same name
// fetches. The last test puts a DataSet and a FieldBinder between the field and a real table and
// checks the result in SQL.
class TestDateTimeField : public QObject {
    Q_OBJECT
    std::optional<test::ScriptedServices> m_services;

private slots:
    void init()
    {
        // emplace builds a fresh set of services, so nothing that one row changes in them reaches
        // the next.
        m_services.emplace();
        // The 27 seconds are there to be dropped: the tests that start from now expect 09:41:00.
        m_services->clock->fixedNow = QDateTime(QDate(2026, 12, 15), QTime(9, 41, 27));
    }
    void cleanup() { m_services.reset(); }

    void emptyShowsEmpty()
    {
        DateTimeField f;
        f.show();
        QVERIFY(f.isEmpty());
        QCOMPARE(f.text().trimmed(), QString());
        f.setValue(QDateTime(QDate(2026, 6, 15), QTime(10, 5, 0)));
        QCOMPARE(f.text(), QString("2026-06-15 10:05:00"));
        // An invalid QDateTime is how emptiness is passed in, and it must also clear a field that
        // already held a value.
        f.setValue(QDateTime());
        QVERIFY(f.isEmpty());
        // QDateTimeEdit's default minimum date lies in 1752, so that year in the text would mean
        // the minimum is showing instead of nothing.
        QVERIFY(!f.text().contains("1752"));
    }

    // The cursor stands at the start of a section, where a click or the arrow keys leave it.
    void typingIntoASection_data()
    {
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        // Cursor numbers are offsets into "2026-06-15 10:05:00": year 0, month 5, day 8, hours 11,
        // minutes 14, seconds 17.
        QTest::newRow("minutes") << 14 << "37" << "2026-06-15 10:37:00";
        // A single digit replaces both old ones: 7 typed over 05 gives 07, not 75 or 57.
        QTest::newRow("one digit of the minutes") << 14 << "7" << "2026-06-15 10:07:00";
        QTest::newRow("hours") << 11 << "08" << "2026-06-15 08:05:00";
        QTest::newRow("seconds") << 17 << "45" << "2026-06-15 10:05:45";
        QTest::newRow("year") << 0 << "2031" << "2031-06-15 10:05:00";
        // The first two digits fill the day (15 becomes 27), then typing runs on over the blank
        // into the hours (10 becomes 23).
        QTest::newRow("day, then on into the hours") << 8 << "2723" << "2026-06-27 23:05:00";
    }
    void typingIntoASection()
    {
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        DateTimeField f;
        f.show();
        f.setValue(QDateTime(QDate(2026, 6, 15), QTime(10, 5, 0)));
        f.setFocus();
        // Where a click leaves the cursor: no selection.
        auto* edit = f.findChild<QLineEdit*>();
        QVERIFY(edit);
        // A selection left by setFocus would make the digits replace it, and the row would no
        // longer test typing at a bare cursor.
        edit->deselect();
        edit->setCursorPosition(cursor);
        QTest::keyClicks(&f, keys);
        // Commits the text typed so far, so that dateTime() also reflects a section that is only
        // partly typed.
        f.interpretText();
        QCOMPARE(f.dateTime().toString("yyyy-MM-dd HH:mm:ss"), shown);
    }

    void typingIntoAnEmptyFieldStartsFromNow_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a year") << "2027" << "2027-12-15 09:41:00";
        // Six digits fill the year and run on into the month; day, hours and minutes come from the
        // fixed clock.
        QTest::newRow("year and month") << "202703" << "2027-03-15 09:41:00";
    }
    void typingIntoAnEmptyFieldStartsFromNow()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        DateTimeField f;
        f.show();
        f.setFocus();
        QTest::keyClicks(&f, keys);
        f.interpretText();
        QCOMPARE(f.dateTime().toString("yyyy-MM-dd HH:mm:ss"), shown);
    }

    void steppingAnEmptyFieldStartsFromNow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("second");
        // The first key press only fills in now; the second moves the day by one, here from the
        // 15th to the 16th.
        QTest::newRow("Up") << int(Qt::Key_Up) << "2026-12-16 09:41:00";
        QTest::newRow("Down") << int(Qt::Key_Down) << "2026-12-14 09:41:00";
    }
    void steppingAnEmptyFieldStartsFromNow()
    {
        QFETCH(int, key);
        QFETCH(QString, second);
        DateTimeField f;
        f.show();
        f.setFocus();
        QTest::keyClick(&f, Qt::Key(key));
        QCOMPARE(f.text(), QString("2026-12-15 09:41:00"));
        QTest::keyClick(&f, Qt::Key(key));
        QCOMPARE(f.text(), second);
    }

    void deletingTheWholeTextEmptiesTheField_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    }
    void deletingTheWholeTextEmptiesTheField()
    {
        QFETCH(int, key);
        DateTimeField f;
        f.show();
        f.setValue(QDateTime(QDate(2026, 6, 15), QTime(10, 5, 0)));
        f.setFocus();
        f.selectAll();
        QTest::keyClick(&f, Qt::Key(key));
        QVERIFY(f.isEmpty());
        QCOMPARE(f.text().trimmed(), QString());
    }

    void tabLeavesInOneStep_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab") << true;
        QTest::newRow("Shift+Tab") << false;
    }
    void tabLeavesInOneStep()
    {
        QFETCH(bool, forward);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* field = new DateTimeField(&window);
        auto* after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        field->setValue(QDateTime(QDate(2026, 6, 15), QTime(10, 5, 0)));
        window.show();
        // Keyboard focus only takes effect in an active window, so the test activates it and waits
        // before it gives the field the focus.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QVERIFY(field->hasFocus());
        // The key goes to whichever widget holds the focus, as real input would. A plain
        // QDateTimeEdit would use Tab to move to its next section.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), forward ? static_cast<QWidget*>(after) : static_cast<QWidget*>(before));
    }

    void binderStoresNullOrTheDateTime()
    {
        test::TestDb t;
        t.db().exec("insert into AlertList (AlertDate) values (null)");
        t.db().exec("insert into AlertList (AlertDate) values ('2026-06-15 10:05:00')");
        DataSet ds(t.db());
        // The order puts the null record first, so the bound field must start empty and fill only
        // after next().
        ds.setSql("select Ids, AlertDate from AlertList order by Ids");
        ds.open();
        DateTimeField f;
        FieldBinder binder(&ds);
        binder.bind(&f, "AlertDate");
        QVERIFY(f.isEmpty());
        QCOMPARE(f.text().trimmed(), QString());
        ds.next();
        QCOMPARE(f.text(), QString("2026-06-15 10:05:00"));
        binder.setReadOnly(false);
        ds.edit();
        f.clearValue();
        ds.post();
        // Asking SQL for "is null" tells a real null from an empty string, which would look the
        // same in the field.
        QVERIFY(t.db().scalar("select AlertDate is null from AlertList where Ids=2").toBool());
        // post() ended the first edit, so the record is put into edit again before the field
        // changes.
        ds.edit();
        f.setValue(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
        ds.post();
        QCOMPARE(t.db().scalar("select AlertDate from AlertList where Ids=2").toString(), QString("2027-01-02 03:04:05"));
    }
};

QTEST_MAIN(TestDateTimeField)
#include "tst_datetimefield.moc"
