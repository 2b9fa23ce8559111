#pragma once
// The advanced search: the user fills any of seventeen fields and gets the cards for which all
// of them hold. The window is made once and only hidden when it closes, so what was typed is
// there again at the next opening.

#include "cards/ui/BCardParts.h"
#include "foundation/ui/FrmBase.h"
#include "cards/CardList.h"
#include "search/Find.h"

#include <QComboBox>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QStandardItem;
class QStandardItemModel;
class QStatusBar;

namespace vlm {

class DataSet;

class TFrm_Find : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_Find(QWidget* parent = nullptr);

    // Results for the caller, read after the window was shown modally. OKflag is true only
    // when it was left with "&Search"; PubWhere is then appended to the caller's card query
    // (" Where ..." with its parameter values), or empty for every card.
    bool OKflag = false;
    CardQuery PubWhere;

    // The seventeen fields, in the order of the form.
    QLineEdit* Edt_CardID = nullptr;
    TCategoryPicker* Edt_CardType = nullptr;
    QLineEdit* Edt_PName = nullptr;
    QLineEdit* Edt_CName = nullptr;
    QLineEdit* Edt_Address = nullptr;
    QComboBox* Edt_Title = nullptr;
    QLineEdit* Edt_Memo = nullptr;
    QLineEdit* Edt_Tel = nullptr;
    QLineEdit* Edt_Fax = nullptr;
    QLineEdit* Edt_Mobile = nullptr;
    QLineEdit* Edt_Email = nullptr;
    QLineEdit* Edt_WebSite = nullptr;
    QLineEdit* Edt_Msn = nullptr;
    QLineEdit* Edt_Aim = nullptr;
    QLineEdit* Edt_ICQ = nullptr;
    QComboBox* Edt_Level = nullptr;
    QComboBox* Edt_InfoFrom = nullptr;

    // Kept for the dates the search may one day use; hidden and without effect.
    QLabel* Lbl_Birthday = nullptr;
    QLabel* Lbl_MDate = nullptr;
    QDateEdit* DT_Birthday = nullptr;
    QDateEdit* DT_MDate = nullptr;
    QLineEdit* Edt_Birthday = nullptr;
    QLineEdit* Edt_MDate = nullptr;
    QPushButton* Btn_BirDate = nullptr;
    QPushButton* Btn_ModDate = nullptr;

    QPushButton* BitBtn1 = nullptr; // "&ReSet"
    QPushButton* Btn_PreSearch = nullptr;
    QPushButton* Btn_Search = nullptr;
    QPushButton* Btn_Close = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    DataSet* Ads_CardType = nullptr;
    DataSet* Ads_Temp = nullptr;

    // Panel 0 shows hints, panel 1 the pre-search result.
    QString statusPanelText(int panel) const;

public Q_SLOTS:
    void BitBtn1Click();
    void Btn_PreSearchClick();
    void Btn_SearchClick();
    void Btn_CloseClick();
    void Btn_BirDateClick();

protected Q_SLOTS:
    void FormClose(QCloseEvent* event) override;

protected:
    void FormShow();
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Esc leaves the window as "&Close" does.
    void reject() override;

private:
    QWidget* createFields();
    QWidget* createHiddenDateRow();
    QWidget* createButtons();
    void createStatusBar();
    QLineEdit* addLineEdit(const char* name);
    QComboBox* addListEdit(const char* name);
    void buildCondition();
    // False, after telling the user, when a field holds a text longer than a search takes.
    bool valuesAreSearchable();
    FindValues fieldValues() const;
    void showValues(const FindValues& values);
    void centreOnScreen();

    QLabel* m_hintPanel = nullptr;
    QLabel* m_resultPanel = nullptr;
};

} // namespace vlm
