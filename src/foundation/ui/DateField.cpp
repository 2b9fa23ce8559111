/*
 * Keeps a text and a date side by side: m_date is the last date taken, while the line edit may
 * hold text that is not a date yet. Typing goes through takeTypedText, which parses the text and
 * emits dateEdited when the date changes; a calendar choice arrives in pickFromCalendar. setDate
 * and the end of editing use showDateText, which rewrites the text in the display form and emits
 * nothing. Changes of the range or of the year rule call markInput, since the same text may then
 * be judged differently.
 */
#include "foundation/ui/DateField.h"

#include "foundation/Services.h"
#include "foundation/YearlessDate.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm {

namespace {

// Replaces a run of y of any length, so "M/d/yy" becomes "M/d/yyyy" and a format that has four
// stays as it is.
QString withFourDigitYears(QString format)
{
    static const QRegularExpression years(QStringLiteral("y+"));
    return format.replace(years, QStringLiteral("yyyy"));
}

// Matches a run of exactly two y; "yyyy" and a single y do not count.
bool hasTwoDigitYears(const QString& format)
{
    static const QRegularExpression twoDigits(QStringLiteral("(^|[^y])yy([^y]|$)"));
    return twoDigits.match(format).hasMatch();
}

} // namespace

DateField::DateField(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("DateText"));
    m_edit->setClearButtonEnabled(false);
    m_edit->setPlaceholderText(displayFormat().toLower());
    m_edit->setToolTip(tr("Type a date such as %1 or %2, or leave the field empty.")
                           .arg(QLocale().toString(QDate(1975, 3, 14), displayFormat()),
                                QStringLiteral("1975-03-14")));
    // Key presses go to the line edit, not to this widget, so eventFilter has to watch it for the
    // calendar keys.
    m_edit->installEventFilter(this);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("DateCalendarButton"));
    m_button->setIcon(QIcon(QStringLiteral(":/icons/calendar.svg")));
    m_button->setToolTip(tr("Choose from a calendar (Alt+Down)"));
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Focus given to the field as a whole lands in the text.
    setFocusProxy(m_edit);
    const int textWidth = m_edit->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000"));
    m_edit->setMinimumWidth(textWidth + 12);

    connect(m_edit, &QLineEdit::textEdited, this, &DateField::takeTypedText);
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        // A taken date is shown in the one form, whichever way it was typed.
        if (hasAcceptableInput())
            showDateText();
    });
    connect(m_button, &QToolButton::clicked, this, &DateField::showCalendar);
}

QString DateField::displayFormat()
{
    return withFourDigitYears(QLocale().dateFormat(QLocale::ShortFormat));
}

QDate DateField::parse(const QString& text, const QDate& latest)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The form with the year first is tried before the locale's, so it reads the same in every
    // locale. Years below 100 are refused here and in the next attempt, which leaves short years
    // to the century rule below.
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    if (d.isValid() && d.year() >= 100)
        return d;
    const QLocale locale;
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    d = locale.toDate(t, withFourDigitYears(shortFormat));
    if (d.isValid() && d.year() >= 100)
        return d;
    if (!hasTwoDigitYears(shortFormat))
        return {};
    d = locale.toDate(t, shortFormat);
    if (!d.isValid())
        return {};
    // A two-digit year is the latest year with those digits that is not after latest.
    const int yy = d.year() % 100;
    // Only the last two digits of the parsed year count. With latest in 2026, "75" gives (26 - 75
    // + 100) % 100 = 51 and 2026 - 51 = 1975; "05" gives 21 and 2005. The added 100 keeps the
    // remainder from being negative.
    int year = latest.year() - ((latest.year() % 100 - yy + 100) % 100);
    d = QDate(year, d.month(), d.day());
    // The same year can still lie after latest by its day: with latest 2026-06-01, 1 December "26"
    // becomes 1926.
    if (d.isValid() && d > latest)
        d = QDate(year - 100, d.month(), d.day());
    return d;
}

QString DateField::monthDayFormat()
{
    // The year and the separator that ties it to the day or month go.
    static const QRegularExpression year(QStringLiteral("^y+[^dM]*|[^dM]*y+"));
    // The first alternative serves formats that begin with the year, "yyyy-MM-dd" to "MM-dd"; the
    // second those that end with it, "dd.MM.yyyy" to "dd.MM".
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    format.remove(year);
    return format.trimmed();
}

QDate DateField::parseMonthDay(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // A text that spells out 1604 is a full date, not one without a year, and is not taken here.
    if (const QDate d = parseYearlessDate(t); d.isValid() && !t.startsWith(QString::number(kYearlessYear)))
        return d;
    // Read with a leap year added, so that 29 February is taken; "7/4" where the form shows
    // "07/04" too.
    QString format = monthDayFormat();
    // A format with a month name is left alone, as shortening "MMM" would turn the name into
    // digits.
    if (!format.contains(QLatin1String("MMM")))
        format.replace(QLatin1String("MM"), QLatin1String("M"));
    format.replace(QLatin1String("dd"), QLatin1String("d"));
    // With the format "M/d", "2/29" is read as "2/29 2000" by "M/d yyyy" and returned as 29
    // February 1604.
    const QDate d = QLocale().toDate(t + QStringLiteral(" 2000"), format + QStringLiteral(" yyyy"));
    return d.isValid() ? yearlessDate(d.month(), d.day()) : QDate();
}

void DateField::setAcceptsNoYear(bool accepts)
{
    m_acceptsNoYear = accepts;
    if (accepts)
        m_edit->setToolTip(tr("Type a date such as %1 or %2, a day and month alone such as %3 when the year is "
                              "not known, or leave the field empty.")
                               .arg(QLocale().toString(QDate(1975, 3, 14), displayFormat()), QStringLiteral("1975-03-14"),
                                    QLocale().toString(QDate(1975, 3, 14), monthDayFormat())));
    markInput();
}

void DateField::setDate(const QDate& date)
{
    // The range is not checked: a date outside it is kept and shown, but marked.
    m_date = date.isValid() ? date : QDate();
    showDateText();
}

void DateField::setDateRange(const QDate& earliest, const QDate& latest)
{
    m_min = earliest;
    m_max = latest;
    markInput();
}

void DateField::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_edit->setReadOnly(readOnly);
    m_button->setEnabled(!readOnly);
    if (readOnly)
        showDateText(); // whatever was half typed gives way to the date
}

bool DateField::hasAcceptableInput() const
{
    const QString t = m_edit->text().trimmed();
    if (t.isEmpty())
        return true;
    // Tested before the range, because a date in 1604 lies below the default minimum and would be
    // refused there.
    if (m_acceptsNoYear && parseMonthDay(t).isValid())
        return true;
    const QDate d = parse(t, m_max);
    return d.isValid() && d >= m_min && d <= m_max;
}

// Runs on each edit by the user and leaves the text alone, so the cursor stays where it is. Text
// that is not acceptable keeps the previous m_date. Listeners can hear of dates on the way to the
// final one: where the form is "M/d/yyyy" and no year is needed, typing "7/4/1980" first reports 4
// July without a year.
void DateField::takeTypedText()
{
    markInput();
    const QString t = m_edit->text().trimmed();
    if (t.isEmpty()) {
        if (m_date.isValid()) {
            m_date = QDate();
            emit dateEdited(m_date);
        }
        return;
    }
    QDate d = m_acceptsNoYear ? parseMonthDay(t) : QDate();
    if (!d.isValid()) {
        d = parse(t, m_max);
        if (!d.isValid() || d < m_min || d > m_max)
            return; // not taken: the field stays marked until the text is a date
    }
    if (d != m_date) {
        m_date = d;
        emit dateEdited(m_date);
    }
}

void DateField::markInput()
{
    // Starts from the field's own palette, not the line edit's, so that an earlier red does not
    // stay.
    QPalette p = palette();
    if (!hasAcceptableInput())
        p.setColor(QPalette::Text, QColor(0xc0, 0x10, 0x10));
    m_edit->setPalette(p);
}

void DateField::showDateText()
{
    const QString text = !m_date.isValid() ? QString()
        : isYearless(m_date)                ? QLocale().toString(m_date, monthDayFormat())
                                             : QLocale().toString(m_date, displayFormat());
    // Setting an equal text would still move the cursor to the end. setText does not send
    // textEdited, so takeTypedText is not called from here.
    if (m_edit->text() != text)
        m_edit->setText(text);
    markInput();
}

void DateField::showCalendar()
{
    if (m_readOnly)
        return;
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("DateCalendarPopup"));
        auto* box = new QVBoxLayout(m_popup);
        box->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("DateCalendar"));
        m_calendar->setGridVisible(true);
        box->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateField::pickFromCalendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateField::pickFromCalendar);
    }
    m_calendar->setDateRange(m_min, m_max);
    // A 29 February without a year has no counterpart in a common year; the date is then invalid
    // and the calendar opens at today, moved into the range. The clamp needs m_min not to be after
    // m_max.
    QDate start = m_date;
    if (isYearless(start)) // this year's day of it
        start = QDate(Services::clock().now().date().year(), start.month(), start.day());
    if (!start.isValid() || start < m_min || start > m_max)
        start = std::clamp(Services::clock().now().date(), m_min, m_max);
    m_calendar->setSelectedDate(start);
    m_calendar->setCurrentPage(start.year(), start.month());
    m_popup->adjustSize();
    // Below the field, or above it when there is no room below.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // The inner max keeps the upper bound from falling below the lower one when the popup is
        // wider than the screen area.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus();
}

void DateField::pickFromCalendar(const QDate& date)
{
    if (m_popup)
        m_popup->hide();
    if (!date.isValid() || date < m_min || date > m_max)
        return;
    // Worked out before m_date and the text change. Picking the date already held still counts as
    // a change when the text was marked, as the choice replaces it. If activated and clicked both
    // arrive for one choice, the second finds nothing changed and emits nothing. A pick in a field
    // without a year takes on the year of the calendar.
    const bool changed = date != m_date || !hasAcceptableInput();
    m_date = date;
    showDateText();
    m_edit->setFocus();
    if (changed)
        emit dateEdited(m_date);
}

bool DateField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opens = key->key() == Qt::Key_F4
            || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier));
        // A read-only field lets the key through to the line edit.
        if (opens && !m_readOnly) {
            showCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vlm
