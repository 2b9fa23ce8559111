#pragma once
// "Birthday Reminder": the live cards whose birthday falls within the days looked ahead, with
// their contact data. From here the user opens a card ("Check Info") or starts a birthday
// e-mail. The list is worked out afresh every time the window is shown.

#include "foundation/ui/FrmBase.h"

#include <QList>

class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

namespace vlm {

class DataSet;
class DataSetModel;
class GridLink;

class TFrm_BornReminder : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_BornReminder(QWidget* parent = nullptr);

    QLabel* Lbl_Title = nullptr;       // the title strip
    QTableView* DBGridEh1 = nullptr;
    QLabel* Lbl_state = nullptr;
    QPushButton* Btn_CheckInfo = nullptr;
    QToolButton* Btn_SendEmail1 = nullptr;
    QToolButton* Btn_SendEmail2 = nullptr; // hidden
    QPushButton* Btn_Close = nullptr;

    DataSet* Ads_Birthday = nullptr;

    // The query that lists the given cards with their contact data, in the order given.
    static QString birthdayQuery(const QList<qint64>& ids);

public Q_SLOTS:
    void Btn_CheckInfoClick();
    void Btn_SendEmail1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void FormShow();

private:
    void DS_BirthdayDataChange();

    DataSetModel* m_model = nullptr;
    GridLink* m_link = nullptr;
};

} // namespace vlm
