#pragma once
// The login window: asks for the program password before the main window is shown. The main
// window makes it when a password is set and ends the program unless the login succeeded.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vlm {

class TFrm_Login : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Login(QWidget* parent = nullptr);

    QLineEdit* Edt_Password = nullptr; // shown as '#'; Enter in it clicks Btn_Login (the default)
    QPushButton* Btn_Login = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QLabel* Lbl_Version = nullptr;

    // True once a typed password matched; closing the window any other way leaves it false.
    bool loginSucceeded() const { return m_succeeded; }

public Q_SLOTS:
    // Checks the typed password; any number of attempts.
    void Btn_LoginClick();
    // Gives up: the window closes without a login.
    void Btn_CancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_succeeded = false;
    bool m_placed = false;
};

} // namespace vlm
