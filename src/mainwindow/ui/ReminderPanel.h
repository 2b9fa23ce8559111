#pragma once
// Lower part of the main window's left column: the reminder list with its heading and counter,
// the button that opens the reminder editor, and the four filter buttons (all, month, week,
// day). The list is read-only; it changes through the reminder editor.

#include "notes/Reminders.h"

#include <QWidget>

class QButtonGroup;
class QLabel;
class QTableView;
class QToolButton;

namespace vlm {

class DataSet;
class DataSetModel;
class GridLink;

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

    // Shows ds (the main window's Ads_AlertList) in the grid and keeps the heading's counter.
    void setDataSet(DataSet* ds);
    DataSetModel* model() const { return m_model; }

    // Opens the list with the reminders of the filter, today being today; the filter's button
    // goes down.
    void applyFilter(ReminderFilter filter, const QDate& today);
    ReminderFilter filter() const { return m_filter; }

Q_SIGNALS:
    // A double click on a reminder.
    void reminderActivated();

private:
    QWidget* makeFilterBar();
    void Ds_AlertListDataChange();

    DataSet* m_ds = nullptr;
    DataSetModel* m_model = nullptr;
    GridLink* m_link = nullptr;
    ReminderFilter m_filter = ReminderFilter::All;
};

} // namespace vlm
