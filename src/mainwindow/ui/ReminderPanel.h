#pragma once
// Lower part of the main window's left column: the reminder list with its heading, the button
// that opens the reminder editor, and the four filter buttons (all, month, week, day).

#include <QWidget>

class QButtonGroup;
class QLabel;
class QTableView;
class QToolButton;

namespace vlm {

class ReminderPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReminderPanel(QWidget* parent = nullptr);

    QLabel* Lbl_AlertList = nullptr;
    QToolButton* Btn_Reminder = nullptr;
    QTableView* GD_AlterList = nullptr;
    QToolButton* SBtn_All = nullptr;
    QToolButton* SBtn_Mon = nullptr;
    QToolButton* SBtn_Week = nullptr;
    QToolButton* SBtn_Day = nullptr;
    QToolButton* BitBtn1 = nullptr;
    // The filter buttons show which filter is in force: one of them is down at a time.
    QButtonGroup* filterGroup = nullptr;

private:
    QWidget* makeFilterBar();
};

} // namespace vlm
