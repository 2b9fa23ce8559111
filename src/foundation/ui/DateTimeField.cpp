#include "foundation/ui/DateTimeField.h"

#include "foundation/Services.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace vlm {

namespace {
// How many digits a full section holds in the field's form.
int sectionWidth(QDateTimeEdit::Section section)
{
    return section == QDateTimeEdit::YearSection ? 4 : 2;
}

bool isDigitKey(const QKeyEvent* event)
{
    const QString text = event->text();
    return text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9';
}
} // namespace

DateTimeField::DateTimeField(QWidget* parent)
    : QDateTimeEdit(parent)
{
    setDisplayFormat(displayFormatText());
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The earliest value is "no date": shown empty (a text of one blank, which the spin box
    // needs to show it at all).
    setSpecialValueText(QStringLiteral(" "));
    setMinimumDateTime(QDateTime(QDate(1752, 9, 14), QTime(0, 0)));
    clearValue();
}

void DateTimeField::setValue(const QDateTime& value)
{
    setDateTime(value.isValid() && value > minimumDateTime() ? value : minimumDateTime());
}

bool DateTimeField::startFromNow()
{
    if (!isEmpty())
        return false;
    const QDateTime now = Services::clock().now();
    setDateTime(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())));
    return true;
}

void DateTimeField::selectFullSection()
{
    const QLineEdit* edit = lineEdit();
    if (edit->hasSelectedText())
        return;
    const Section section = currentSection();
    if (section == NoSection || section == MSecSection)
        return;
    if (sectionText(section).trimmed().size() >= sectionWidth(section))
        setSelectedSection(section);
}

void DateTimeField::stepBy(int steps)
{
    // Up and Down, the buttons and the wheel start an empty field from now; the day then steps.
    if (!isReadOnly() && startFromNow()) {
        setSelectedSection(DaySection);
        return;
    }
    QDateTimeEdit::stepBy(steps);
}

QAbstractSpinBox::StepEnabled DateTimeField::stepEnabled() const
{
    if (isEmpty() && !isReadOnly())
        return StepUpEnabled | StepDownEnabled;
    return QDateTimeEdit::stepEnabled();
}

bool DateTimeField::focusNextPrevChild(bool next)
{
    // The sections are reached with the arrow keys; Tab goes on to the next control.
    return QWidget::focusNextPrevChild(next);
}

void DateTimeField::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly() || !isEnabled()) {
        QDateTimeEdit::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !isEmpty()
        && lineEdit()->selectedText() == lineEdit()->text()) {
        clearValue();
        event->accept();
        return;
    }
    if (isDigitKey(event)) {
        if (startFromNow())
            setSelectedSection(YearSection);
        else
            selectFullSection();
    }
    QDateTimeEdit::keyPressEvent(event);
}

} // namespace vlm
