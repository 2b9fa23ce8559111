/*
 * Lets the user replace or remove the program password. OK compares the two fields, passes the
 * result to setProgramPassword() and ends in accept(), while Cancel ends in reject(). Both hide
 * the window, and hideEvent() then empties the fields, so the next showing starts without the old
 * typing. The blank box overrides the fields: it disables them and makes OK store an empty string.
 */
#include "foundation/ui/FrmSetPassword.h"

#include "foundation/DMVLMA.h"
#include "foundation/Password.h"
#include "foundation/PubUnit.h"
#include "foundation/ui/PanelParts.h"
#include "foundation/ui/TextFields.h"
#include "foundation/ui/WindowPlacement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vlm {

TFrm_SetPassword::TFrm_SetPassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_SetPassword"));
    setWindowTitle(QStringLiteral("Set/Unset  Password"));

    Lbl_Heading = new QLabel(QStringLiteral("Set / Unset Password"), this);
    Lbl_Heading->setObjectName(QStringLiteral("Lbl_Heading"));
    Lbl_Heading->setAttribute(Qt::WA_StyledBackground);
    // The selector matches the object name set above; the two must change together or the strip
    // loses its colours.
    Lbl_Heading->setStyleSheet(QStringLiteral(
        "#Lbl_Heading { background: #1f4e85; color: white; font-weight: bold; padding: 8px 10px; }"));

    Edt_Password1 = makePasswordField("Edt_Password1", this);
    Edt_Password2 = makePasswordField("Edt_Password2", this);
    auto* label1 = new QLabel(QStringLiteral("&Password"), this);
    label1->setBuddy(Edt_Password1);
    auto* label2 = new QLabel(QStringLiteral("&Retype password"), this);
    label2->setBuddy(Edt_Password2);

    Chk_ShowPassword =
        makeShowPasswordBox("Chk_ShowPassword", QStringLiteral("Show Password"), {Edt_Password1, Edt_Password2}, this);
    Chk_BlankPassword = new QCheckBox(QStringLiteral("Blank Password"), this);
    Chk_BlankPassword->setObjectName(QStringLiteral("Chk_BlankPassword"));
    QFont underlined = Chk_BlankPassword->font();
    underlined.setUnderline(true);
    Chk_BlankPassword->setFont(underlined);

    QHBoxLayout* buttons = makeOkCancelRow(QStringLiteral("&Ok"), "Btn_Ok", this, &Btn_Ok, &Btn_Cancel);

    auto* form = new QGridLayout;
    form->addWidget(label1, 0, 0);
    form->addWidget(Edt_Password1, 0, 1);
    form->addWidget(label2, 1, 0);
    form->addWidget(Edt_Password2, 1, 1);
    form->addWidget(Chk_ShowPassword, 2, 1);
    form->addWidget(Chk_BlankPassword, 3, 1);
    form->setContentsMargins(12, 12, 12, 0);

    buttons->setContentsMargins(12, 0, 12, 12);

    auto* layout = new QVBoxLayout(this);
    // No outer margin, so the heading strip reaches the window's edges; the form and the button
    // row carry their own margins instead.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Lbl_Heading);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabChain({Edt_Password1, Edt_Password2, Chk_ShowPassword, Chk_BlankPassword, Btn_Ok, Btn_Cancel});

    connect(Btn_Ok, &QPushButton::clicked, this, &TFrm_SetPassword::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFrm_SetPassword::Btn_CancelClick);
    // toggled also fires when code changes the box, so the fields follow it however it changes.
    connect(Chk_BlankPassword, &QCheckBox::toggled, this, &TFrm_SetPassword::Chk_BlankPasswordClick);
}

void TFrm_SetPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimized window; place
    // and focus then stay as they are.
    if (event->spontaneous())
        return;
    if (!m_placed) {
        m_placed = true;
        placeCentred(this);
    } else {
        keepOnScreen(this);
    }
    // The blank box keeps its state between showings, so the fields may still be disabled, and a
    // disabled field cannot take the focus.
    if (Edt_Password1->isEnabled())
        Edt_Password1->setFocus();
}

void TFrm_SetPassword::hideEvent(QHideEvent* event)
{
    // A password typed but not stored does not stay in a window that is only hidden.
    if (!event->spontaneous())
        clearFields();
    QDialog::hideEvent(event);
}

// Runs twice on a successful OK: once before the message, and again through hideEvent() when
// accept() hides the window.
void TFrm_SetPassword::clearFields()
{
    Edt_Password1->clear();
    Edt_Password2->clear();
}

void TFrm_SetPassword::Chk_BlankPasswordClick()
{
    // Disabled fields are drawn grey by the style; enabled ones get the normal field colour.
    const bool enabled = !Chk_BlankPassword->isChecked();
    Edt_Password1->setEnabled(enabled);
    Edt_Password2->setEnabled(enabled);
}

void TFrm_SetPassword::Btn_OkClick()
{
    QString first;
    QString second;
    // The copies are wiped however this ends; once the fields are cleared they are the only ones.
    struct Wiper {
        // References, so the strings themselves are wiped. The wiper is declared after them and so
        // is destroyed first, while they still exist, on the early return and on an exception too.
        QString& a;
        QString& b;
        ~Wiper()
        {
            wipe(a);
            wipe(b);
        }
    } wiper{first, second};
    if (!Chk_BlankPassword->isChecked()) {
        first = Edt_Password1->text();
        second = Edt_Password2->text();
        // The comparison is exact: "Abc" and "abc" differ, nothing is stored and the fields keep
        // their text. Two empty fields are equal and go on to store an empty password, just as the
        // blank box does.
        if (first != second) {
            ShowMsg(QStringLiteral("The confirmed password is incorrect."), QStringLiteral("Information"),
                    QStringLiteral("ok"));
            Edt_Password2->setFocus();
            return;
        }
    }
    // Blank checked leaves first empty: the password is removed, whatever the fields hold.
    setProgramPassword(conn(), first);
    clearFields();
    ShowMsg(QStringLiteral("Password was changed!"), QStringLiteral("Information"), QStringLiteral("ok"));
    accept();
}

void TFrm_SetPassword::Btn_CancelClick() { reject(); }

} // namespace vlm
