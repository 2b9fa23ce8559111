#pragma once
// A small box that asks for one whole number from 0 to 365: how many days ahead coming
// birthdays are announced ("Birthday Reminder Setup"). The caller sets InitValue, shows the box
// modally, and takes InitValue back when Okflag is set.

#include <QDialog>

class QLabel;
class QPushButton;
class QShowEvent;
class QSpinBox;

namespace vlm {

class TFrm_InputBoxCustom : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinValue = 0;
    static constexpr int kMaxValue = 365;

    explicit TFrm_InputBoxCustom(QWidget* parent = nullptr);

    // In: the value shown when the box opens. Out: the value chosen, when OK was pressed;
    // unchanged otherwise.
    int InitValue = 0;
    // Set when the box was left with "&OK", cleared when it was left any other way.
    bool Okflag = false;

    QLabel* Lbl_Prompt = nullptr;
    QSpinBox* SEdt_Value = nullptr;
    QPushButton* BitBtn2 = nullptr; // "&OK"
    QPushButton* BitBtn1 = nullptr; // "&Cancel"

public Q_SLOTS:
    void BitBtn2Click();
    void BitBtn1Click();
    // Esc and closing the box count as Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void FormShow();
};

} // namespace vlm
