// The date field that can be empty: what it reads from typed text, what it takes and what it
// refuses, its calendar, and how it meets the data set through the binder.

#include "foundation/DataSet.h"
#include "foundation/ui/DateField.h"
#include "foundation/ui/FieldBinder.h"
#include "foundation/ui/VlmApplication.h"
#include "support/ScriptedServices.h"
#include "support/TestDb.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace vlm;

// Every test, and every row of a data table, runs between init() and cleanup() with services of
// its own. The fields are driven through their line edit, as a user would do it, and not only
// through setDate().
class TestDateField : public QObject {
    Q_OBJECT
    std::optional<test::ScriptedServices> m_services;

private slots:
    // Called before each row, so a change to the services in one run cannot reach the next.
    void init()
    {
        m_services.emplace();
        // Fixes today at 15 December 2026. The calendar test expects an empty field to open at
        // this day, and the date ranges below end on it.
        m_services->clock->fixedNow = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
    }
    void cleanup()
    {
        m_services.reset();
        // The default locale belongs to the whole process. Going back to C keeps a test that sets
        // no locale from inheriting the one of the test before.
        QLocale::setDefault(QLocale::c());
    }

    void parse_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        const QString us = QStringLiteral("en_US");
        const QString de = QStringLiteral("de_DE");
        QTest::newRow("ISO") << us << "1975-03-14" << QDate(1975, 3, 14);
        QTest::newRow("ISO without leading zeros") << us << "1975-3-4" << QDate(1975, 3, 4);
        QTest::newRow("ISO with blanks around") << us << "  1975-03-14 " << QDate(1975, 3, 14);
        QTest::newRow("US, four-digit year") << us << "3/14/1975" << QDate(1975, 3, 14);
        // Two digits mean the latest such year that is not after today: 75 would be 2075, still to
        // come, so it becomes 1975, while 05 can be 2005.
        QTest::newRow("US, two-digit year in the past century") << us << "3/14/75" << QDate(1975, 3, 14);
        QTest::newRow("US, two-digit year in this century") << us << "3/14/05" << QDate(2005, 3, 14);
        // 31 December 2026 is sixteen days after the fixed today, so the date falls back a hundred
        // years to 1926. The whole date decides, not the year alone.
        QTest::newRow("US, two digits of this year after today") << us << "12/31/26" << QDate(1926, 12, 31);
        QTest::newRow("German, four-digit year") << de << "14.03.1975" << QDate(1975, 3, 14);
        QTest::newRow("German, two-digit year") << de << "14.03.75" << QDate(1975, 3, 14);
        // Month 14 does not exist in the day-month order, and the slashes are not German either.
        // The text is refused and not tried in another country's form.
        QTest::newRow("US form under the German locale") << de << "3/14/1975" << QDate();
        QTest::newRow("no such day") << us << "1975-02-30" << QDate();
        QTest::newRow("words") << us << "yesterday" << QDate();
        QTest::newRow("empty") << us << "" << QDate();
    }
    void parse()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QLocale::setDefault(QLocale(locale));
        // The second argument is the day that two-digit years are measured against. It is passed
        // in, so the expected dates do not move with the real calendar.
        QCOMPARE(DateField::parse(text, QDate(2026, 12, 15)), date);
    }

    // In the rows that are not taken, the expected date is 1 January 1990, the one the field held
    // before. Both ends of the range, 1800-01-01 and today, are themselves allowed.
    void typing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QDate>("date");
        QTest::newRow("a date") << "1975-03-14" << true << QDate(1975, 3, 14);
        QTest::newRow("the earliest day") << "1800-01-01" << true << QDate(1800, 1, 1);
        QTest::newRow("before 1800") << "1799-12-31" << false << QDate(1990, 1, 1);
        QTest::newRow("after today") << "2026-12-16" << false << QDate(1990, 1, 1);
        QTest::newRow("today") << "2026-12-15" << true << QDate(2026, 12, 15);
        QTest::newRow("not a date") << "14th of March" << false << QDate(1990, 1, 1);
        // Deleting the text counts as valid input and gives a null date; it is not treated as an
        // error.
        QTest::newRow("deleted") << "" << true << QDate();
    }
    void typing()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QDate, date);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        DateField field;
        field.setDateRange(QDate(1800, 1, 1), QDate(2026, 12, 15));
        field.setDate(QDate(1990, 1, 1));
        QCOMPARE(field.lineEdit()->text(), QStringLiteral("1/1/1990"));
        // Created after setDate(), so it records only what the typing causes.
        QSignalSpy edited(&field, &DateField::dateEdited);
        field.show();
        // As if pasted: typing letter by letter passes through other dates on the way.
        field.lineEdit()->setText(typed);
        // setText() does not emit textEdited, and the signal is how the field learns of input by
        // the user. The test therefore has to send it.
        emit field.lineEdit()->textEdited(typed);
        // Refused text leaves the former date in place, so date() alone does not show that the
        // input is bad. hasAcceptableInput() does.
        QCOMPARE(field.date(), date);
        QCOMPARE(field.hasAcceptableInput(), taken);
        QCOMPARE(edited.isEmpty(), !taken);
        if (taken)
            QCOMPARE(edited.last().first().toDate(), date);
        // A taken date is shown in the one form once the field is left.
        emit field.lineEdit()->editingFinished();
        // Typed as 1975-03-14, a date becomes 3/14/1975 here. Refused text stays as it was typed,
        // so that the user can see and correct it.
        if (taken)
            QCOMPARE(field.lineEdit()->text(), date.isValid() ? QLocale().toString(date, DateField::displayFormat()) : QString());
        else
            QCOMPARE(field.lineEdit()->text(), typed);
    }

    // A birthday field takes a day and month alone: typed in the locale's form without the year
    // or as vCards write it, shown in the locale's form, whatever the range of whole dates.
    void daysWithoutAYear_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date"); // null: not taken
        QTest::addColumn<QString>("shown");
        // A day without a year is held as a date in 1604. That lies before the range starting in
        // 1800 and is taken all the same, because the range applies to whole dates only.
        QTest::newRow("United States") << "en_US" << true << "7/4" << QDate(1604, 7, 4) << "7/4";
        QTest::newRow("as vCards write it") << "en_US" << true << "--07-04" << QDate(1604, 7, 4) << "7/4";
        QTest::newRow("as lists show it") << "en_US" << true << "07-04" << QDate(1604, 7, 4) << "7/4";
        // 1604 is a leap year, so 29 February can be held as a valid date. An ordinary year in its
        // place would lose that birthday.
        QTest::newRow("29 February") << "en_US" << true << "2/29" << QDate(1604, 2, 29) << "2/29";
        QTest::newRow("30 February") << "en_US" << true << "2/30" << QDate() << "2/30";
        QTest::newRow("Germany") << "de_DE" << true << "04.07" << QDate(1604, 7, 4) << "04.07";
        // Shows that the text is written anew in the locale's form: typed without zeros, it comes
        // back as 07/04.
        QTest::newRow("Japan") << "ja_JP" << true << "7/4" << QDate(1604, 7, 4) << "07/04";
        QTest::newRow("a whole date still") << "en_US" << true << "7/4/1975" << QDate(1975, 7, 4) << "7/4/1975";
        QTest::newRow("a field for whole dates") << "en_US" << false << "7/4" << QDate() << "7/4";
        // Typed out in full it is a whole date, and as such it lies before 1800. Taking it would
        // turn a real year into "no year".
        QTest::newRow("the year that stands for none") << "en_US" << true << "1604-07-04" << QDate() << "1604-07-04";
    }
    void daysWithoutAYear()
    {
        QFETCH(QString, locale);
        QFETCH(bool, accepts);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(locale));
        DateField field;
        field.setDateRange(QDate(1800, 1, 1), QDate(2026, 12, 15));
        field.setAcceptsNoYear(accepts);
        field.show();
        field.lineEdit()->setText(typed);
        emit field.lineEdit()->textEdited(typed);
        // The field starts empty and no date is set first, so a refused text leaves the date null.
        // One column can thus stand for both the date and whether it was taken.
        QCOMPARE(field.hasAcceptableInput(), date.isValid());
        QCOMPARE(field.date(), date);
        emit field.lineEdit()->editingFinished();
        QCOMPARE(field.lineEdit()->text(), shown);
        if (date.isValid()) { // and shown so when set
            // Clears the field first, so that the text checked below must come from setDate() and
            // is not simply left over from typing.
            field.setDate(QDate());
            field.setDate(date);
            QCOMPARE(field.lineEdit()->text(), shown);
        }
    }

    // Through the binder: the stored form, the older one, and what typing stores.
    void binderAndDaysWithoutAYear_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("typed"); // "-": not touched
        QTest::addColumn<QVariant>("after");
        QTest::newRow("stored form") << QVariant("1604-07-04 00:00:00") << "-" << QVariant("1604-07-04 00:00:00");
        // The field shows this as 7/4, just like the stored form. Writing it back would give
        // 1604-07-04 00:00:00, so the row fails if an untouched field is saved.
        QTest::newRow("older form, untouched") << QVariant("--07-04") << "-" << QVariant("--07-04");
        QTest::newRow("typed") << QVariant("1975-03-14 00:00:00") << "7/4" << QVariant("1604-07-04 00:00:00");
    }
    // Saves a change to another column, with or without typing in the birthday field, and compares
    // what is then in the database.
    void binderAndDaysWithoutAYear()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(QVariant, after);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        test::TestDb t;
        t.db().exec("insert into BusinessCard (Card_ID, LastName, Birthday) values (1, 'Lee', @b)", {{"b", stored}});
        DataSet ds(t.db());
        ds.setSql("select Ids, LastName, Birthday from BusinessCard");
        ds.open();
        DateField field;
        field.setDateRange(QDate(1800, 1, 1), QDate(2026, 12, 15));
        // Must come before bind(), which shows the stored value at once.
        field.setAcceptsNoYear(true);
        FieldBinder binder(&ds);
        binder.bind(&field, "Birthday");
        if (typed == "-")
            QCOMPARE(field.lineEdit()->text(), QString("7/4"));
        binder.setReadOnly(false);
        ds.edit();
        // Gives post() a real change to write, so that an untouched Birthday is tested in a row
        // that is in fact saved.
        ds.setValue("LastName", "Leigh");
        if (typed != "-") {
            field.lineEdit()->setText(typed);
            emit field.lineEdit()->textEdited(typed);
        }
        ds.post();
        // Reads from the database and not from the data set, and compares the stored text itself,
        // so two forms of the same day count as different.
        QCOMPARE(t.db().scalar("select Birthday from BusinessCard"), after);
    }

    void calendarOpensAtTheShownDateOrToday_data()
    {
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QDate>("opensAt");
        QTest::newRow("a date shown") << QDate(1975, 3, 14) << QDate(1975, 3, 14);
        QTest::newRow("empty: today") << QDate() << QDate(2026, 12, 15);
    }
    // Opens the calendar by keyboard, checks where it stands, then picks a day and checks that the
    // field takes it.
    void calendarOpensAtTheShownDateOrToday()
    {
        QFETCH(QDate, shown);
        QFETCH(QDate, opensAt);
        DateField field;
        field.setDateRange(QDate(1800, 1, 1), QDate(2026, 12, 15));
        field.setDate(shown);
        field.show();
        QSignalSpy edited(&field, &DateField::dateEdited);
        // Alt+Down in the line edit opens the calendar. The child is looked up only afterwards, by
        // its object name, so it need not exist before the first opening.
        QTest::keyClick(field.lineEdit(), Qt::Key_Down, Qt::AltModifier);
        auto* calendar = field.findChild<QCalendarWidget*>(QStringLiteral("DateCalendar"));
        QVERIFY(calendar && calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), opensAt);
        // The end of the field's range is passed on to the calendar, so a day after today cannot
        // be picked there.
        QCOMPARE(calendar->maximumDate(), QDate(2026, 12, 15));
        // Stands for the user choosing a day. It must close the calendar, set the date and report
        // exactly one edit.
        emit calendar->activated(QDate(1980, 6, 1));
        QVERIFY(!calendar->isVisible());
        QCOMPARE(field.date(), QDate(1980, 6, 1));
        QCOMPARE(edited.size(), 1);
    }

    // Read-only has to close every way in: the text, the button and the key that would open the
    // calendar.
    void readOnlyTakesNothing()
    {
        DateField field;
        field.setDate(QDate(1975, 3, 14));
        field.setReadOnly(true);
        field.show();
        QVERIFY(field.lineEdit()->isReadOnly());
        QVERIFY(!field.calendarButton()->isEnabled());
        QTest::keyClick(field.lineEdit(), Qt::Key_F4);
        auto* calendar = field.findChild<QCalendarWidget*>(QStringLiteral("DateCalendar"));
        // Either state will do: the calendar was never created, or it exists and is hidden.
        QVERIFY(!calendar || !calendar->isVisible());
    }

    // Through the binder: an empty field is null, a date is stored at midnight, and a stored
    // value is never rewritten when the field was not touched, whatever form it is stored in.
    void binderStoresNullOrTheDate_data()
    {
        QTest::addColumn<QVariant>("stored");
        // A marker is needed because an empty string already has a meaning of its own here: the
        // user cleared the field.
        QTest::addColumn<QString>("typed"); // "-": not touched
        QTest::addColumn<QVariant>("after");
        // The stored text has no time part. A save of the untouched field would add 00:00:00 and
        // make the comparison fail.
        QTest::newRow("untouched, date only") << QVariant("1975-03-14") << "-" << QVariant("1975-03-14");
        QTest::newRow("untouched, null") << QVariant() << "-" << QVariant();
        QTest::newRow("cleared") << QVariant("1975-03-14 00:00:00") << "" << QVariant();
        QTest::newRow("typed") << QVariant() << "1961-08-04" << QVariant("1961-08-04 00:00:00");
    }
    // Works like the binder test above, but for a field that takes whole dates only, and with no
    // locale set. The typed date is in ISO form for that reason.
    void binderStoresNullOrTheDate()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, typed);
        QFETCH(QVariant, after);
        test::TestDb t;
        t.db().exec("insert into BusinessCard (Card_ID, LastName, Birthday) values (1, 'Lee', @b)", {{"b", stored}});
        DataSet ds(t.db());
        ds.setSql("select Ids, LastName, Birthday from BusinessCard");
        ds.open();
        DateField field;
        field.setDateRange(QDate(1800, 1, 1), QDate(2026, 12, 15));
        FieldBinder binder(&ds);
        binder.bind(&field, "Birthday");
        // The rows hold the same day with and without a time part, and the field must read both as
        // 14 March 1975. A NULL gives a null date.
        QCOMPARE(field.date(), stored.isNull() ? QDate() : QDate(1975, 3, 14));
        binder.setReadOnly(false);
        ds.edit();
        ds.setValue("LastName", "Leigh");
        if (typed != "-") {
            field.lineEdit()->setText(typed);
            emit field.lineEdit()->textEdited(typed);
        }
        ds.post();
        QCOMPARE(t.db().scalar("select Birthday from BusinessCard"), after);
    }
};

// Written out because the tests run under VlmApplication, which QTEST_MAIN would not create. It
// must exist before any widget does. qExec() returns the number of failed tests, so the exit code
// is 0 only if all pass.
int main(int argc, char** argv)
{
    VlmApplication app(argc, argv);
    TestDateField test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datefield.moc"
