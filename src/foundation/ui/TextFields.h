#pragma once
// Small pieces for single-line fields: a field that writes in capitals, and the '#' mask of
// password fields.

#include <QLineEdit>

namespace vlm {

// A field that turns the letters typed or pasted into it into capitals, for the boxes where a
// destructive command waits for the typed word "OK".
class UpperCaseEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit UpperCaseEdit(QWidget* parent = nullptr);
};

// Shows what is typed into edit as '#' characters when masked, plainly otherwise.
void setPasswordMasked(QLineEdit* edit, bool masked);

} // namespace vlm
