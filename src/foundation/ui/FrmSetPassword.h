#pragma once
// The password change window: sets, changes or removes the program password. The main window
// makes it once and keeps it hidden between uses, so its check boxes keep their state; the
// typed passwords never stay in it once it is hidden. The old password is not asked for.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vlm {

class TFrm_SetPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_SetPassword(QWidget* parent = nullptr);

    QLabel* Lbl_Heading = nullptr;       // the heading strip
    QLineEdit* Edt_Password1 = nullptr;  // the new password, shown as '#'
    QLineEdit* Edt_Password2 = nullptr;  // the new password again
    QCheckBox* Chk_ShowPassword = nullptr;
    QCheckBox* Chk_BlankPassword = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

public Q_SLOTS:
    // Stores the new password (empty when "Blank Password" is checked or both fields are
    // empty) and closes; a retype that differs keeps the window open.
    void Btn_OkClick();
    // Closes without change.
    void Btn_CancelClick();
    void Chk_BlankPasswordClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void clearFields();

    bool m_placed = false;
};

} // namespace vlm
