#pragma once
// A date-and-time field with up/down buttons ("yyyy-MM-dd HH:mm:ss") that can be empty.
//
// - Empty shows as an empty field: the earliest value the field holds stands for "no date"
//   (FieldBinder stores it as null), and it is never shown as that date.
// - Typing into a section overwrites it: where a click or the arrow keys put the cursor into a
//   full section (the minutes "05"), a typed digit starts the section afresh instead of being
//   refused.
// - Tab and Shift+Tab leave the field in one step; the arrow keys, or typing, move between its
//   sections.
// - Typing into an empty field, or stepping it (Up and Down, the buttons, the wheel), starts
//   from now; Delete or Backspace over the whole text empties it.

#include <QDateTimeEdit>

namespace vlm {

class DateTimeField : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DateTimeField(QWidget* parent = nullptr);

    bool isEmpty() const { return dateTime() == minimumDateTime(); }
    // Shows the date-time; an invalid one empties the field.
    void setValue(const QDateTime& value);
    void clearValue() { setDateTime(minimumDateTime()); }

    // The form the field shows and reads.
    static QString displayFormatText() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Starts an empty field from the present minute; false when it held a value already.
    bool startFromNow();
    // Selects the section under the cursor when it is full, so that a digit replaces it.
    void selectFullSection();
};

} // namespace vlm
