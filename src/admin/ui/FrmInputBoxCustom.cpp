/*
 * Asks for one whole number in a modal box and hands it back through two public fields. At each
 * showing FormShow clears Okflag and loads InitValue into the spin box; OK writes the number back
 * and sets the flag, while every other way out goes through reject, which clears it. The caller
 * therefore sets InitValue before showing the box and reads Okflag first afterwards.
 */
#include "admin/ui/FrmInputBoxCustom.h"

#include "foundation/ui/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vlm {

TFrm_InputBoxCustom::TFrm_InputBoxCustom(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_InputBoxCustom"));
    setWindowTitle(QStringLiteral("Birthday Reminder Setup"));
    // A fixed dialog frame with a title and no title-bar buttons: OK or Cancel end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    Lbl_Prompt = new QLabel(QStringLiteral("Input Birthday Reminder Ahead Days (Min:0, Max:365): "), this);
    Lbl_Prompt->setObjectName(QStringLiteral("Lbl_Prompt"));

    SEdt_Value = new QSpinBox(this);
    SEdt_Value->setObjectName(QStringLiteral("SEdt_Value"));
    SEdt_Value->setRange(kMinValue, kMaxValue); // three digits at most
    SEdt_Value->setMinimumWidth(SEdt_Value->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 40);
    Lbl_Prompt->setBuddy(SEdt_Value);

    BitBtn2 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setDefault(true);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_InputBoxCustom::BitBtn2Click);

    BitBtn1 = new QPushButton(QStringLiteral("&Cancel"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Keeps Enter from pressing Cancel merely because that button has the focus.
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_InputBoxCustom::BitBtn1Click);

    auto* row = new QHBoxLayout;
    row->addWidget(Lbl_Prompt);
    row->addWidget(SEdt_Value);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(14);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrm_InputBoxCustom::showEvent(QShowEvent* event)
{
    // A show event sent by the window system, such as a restore, must not overwrite a number the
    // user is typing.
    if (!event->spontaneous()) {
        FormShow();
        placeCentred(this);
    }
    QDialog::showEvent(event);
}

void TFrm_InputBoxCustom::FormShow()
{
    // The box can be shown again, and an earlier OK must not linger.
    Okflag = false;
    SEdt_Value->setValue(InitValue); // a value out of range shows as the nearest bound
    // The first digit typed then replaces the old number.
    SEdt_Value->selectAll();
    SEdt_Value->setFocus();
}

void TFrm_InputBoxCustom::BitBtn2Click()
{
    // A number still being typed counts as typed.
    SEdt_Value->interpretText();
    Okflag = true;
    // Set before accept() so the caller finds it when the modal call returns. An InitValue of 400
    // is shown as 365 and comes back as 365 after OK, but stays 400 after Cancel.
    InitValue = SEdt_Value->value();
    accept();
}

void TFrm_InputBoxCustom::BitBtn1Click() { reject(); }

// QDialog sends Esc and the closing of a visible dialog here, as BitBtn1Click does for the button;
// InitValue is left alone.
void TFrm_InputBoxCustom::reject()
{
    Okflag = false;
    QDialog::reject();
}

} // namespace vlm
