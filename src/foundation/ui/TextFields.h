#pragma once
// Small pieces for single-line fields: a field that writes in capitals, and password fields
// with their '#' mask and the check box that shows them plainly.

#include <QLineEdit>

#include <initializer_list>

class QCheckBox;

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

// A password field: masked, and wide enough for a long password.
QLineEdit* makePasswordField(const char* objectName, QWidget* parent);

// A check box that shows the text of the fields plainly while it is checked.
QCheckBox* makeShowPasswordBox(const char* objectName, const QString& text, std::initializer_list<QLineEdit*> fields,
                               QWidget* parent);

} // namespace vlm
