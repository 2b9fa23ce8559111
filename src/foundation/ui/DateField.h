#pragma once
// A date field that can be empty: a text field that takes a date typed in the locale's short
// form or as yyyy-MM-dd, and a button (or Alt+Down, F4) that opens a calendar at the date shown,
// or at today when the field is empty. Deleting the text empties the field. Text that is not a
// date in the allowed range is marked and never taken. A field that takes dates without a year
// (birthdays) also takes a day and month alone ("7/4", "--07-04"): its date is then one of the
// year that stands for none (foundation/YearlessDate), shown without a year, whatever the range.

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

namespace vlm {

class DateField : public QWidget {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    // The date shown; a null date for an empty field.
    QDate date() const { return m_date; }
    // Shows the date (a null date empties the field); emits nothing.
    void setDate(const QDate& date);

    void setDateRange(const QDate& earliest, const QDate& latest);
    QDate minimumDate() const { return m_min; }
    QDate maximumDate() const { return m_max; }

    // Whether a day and month without a year is taken; off by default.
    void setAcceptsNoYear(bool accepts);
    bool acceptsNoYear() const { return m_acceptsNoYear; }

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // True when the text is empty or a date in the range.
    bool hasAcceptableInput() const;

    // The text field and the calendar button, for tab order and look.
    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* calendarButton() const { return m_button; }

    // The form dates are shown in: the locale's short form with four-digit years.
    static QString displayFormat();
    // A date read from text in the locale's short form or as yyyy-MM-dd; a null date when the
    // text is none of these. A two-digit year is taken as the latest year with those digits
    // that keeps the date at or before latest ("05" is 2005 and "75" 1975 seen from 2026).
    static QDate parse(const QString& text, const QDate& latest);
    // The form a date without a year is shown in: the locale's short form without the year
    // ("M/d" in the United States, "dd.MM" in Germany).
    static QString monthDayFormat();
    // A day and month without a year, in that form or as "--MM-dd" or "MM-dd"; a null date
    // when the text is none of these.
    static QDate parseMonthDay(const QString& text);

public Q_SLOTS:
    void showCalendar();

signals:
    // The user set or cleared the date (not sent by setDate).
    void dateEdited(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeTypedText();
    void showDateText();
    void markInput();
    void pickFromCalendar(const QDate& date);

    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QWidget* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QDate m_date;
    QDate m_min{1800, 1, 1};
    QDate m_max{7999, 12, 31};
    bool m_readOnly = false;
    bool m_acceptsNoYear = false;
};

} // namespace vlm
