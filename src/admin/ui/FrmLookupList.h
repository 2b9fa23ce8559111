#pragma once
// The setup window of a lookup list: the list's entries in show order, one entry at a time in
// two boxes (name and show order), with New, Edit, Del, Save, Cancel and Close. A new entry is
// proposed the next show order. The four lists share this window; each has its own class, so
// that opening one closes the others, configured by its row of the lookup list table.

#include "admin/LookupLists.h"
#include "foundation/ui/FrmBase.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QTableView;
class QToolButton;

namespace vlm {

class DataSet;
class DataSetModel;
class FieldBinder;
class GridLink;

class TFrm_LookupList : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_LookupList(LookupKind kind, QWidget* parent = nullptr);
    ~TFrm_LookupList() override;

    const LookupList& list() const { return m_list; }
    // True between New or Edit and Save or Cancel.
    bool isEditing() const { return m_editing; }
    QString counterText() const;

    DataSet* Ads_Title = nullptr;
    DataSetModel* Ds_Title = nullptr;

    QLabel* Lbl_Header = nullptr;
    QTableView* EH_Title = nullptr;
    QWidget* Nav = nullptr;
    QToolButton* Nav_Prior = nullptr;
    QToolButton* Nav_Next = nullptr;
    QLabel* Lbl_Title = nullptr;
    QLineEdit* Edt_Title = nullptr;
    QLabel* label_Order = nullptr;
    QLineEdit* Edt_Order = nullptr;
    QLabel* Pnl_State = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Btn_Add = nullptr;
    QPushButton* Btn_Edit = nullptr;
    QPushButton* Btn_Del = nullptr;
    QPushButton* Btn_Save = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Close = nullptr;

public Q_SLOTS:
    void FormShow();
    void Btn_AddClick();
    void Btn_EditClick();
    void Btn_SaveClick();
    void Btn_CancelClick();
    void Btn_DelClick();
    void Btn_CloseClick();

protected:
    bool hasUnsavedChanges() const override { return m_editing; }
    QString unsavedChangesQuestion() const override;
    bool saveUnsavedChanges() override { return saveEntry(); }
    void discardUnsavedChanges() override { Btn_CancelClick(); }
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    QWidget* buildEditBoxes();
    QWidget* buildNavigator();
    QWidget* buildButtons();
    void setEditing(bool editing);
    bool hasRows() const;
    bool saveEntry();
    void Ads_TitleAfterInsert();
    void Ds_TitleDataChange();

    const LookupList& m_list;
    FieldBinder* m_binder = nullptr;
    GridLink* m_link = nullptr;
    bool m_editing = false;
    bool m_shown = false;
};

// The four setup windows, opened from the main window's Option menu.
class TFrm_TitleType : public TFrm_LookupList {
    Q_OBJECT
public:
    explicit TFrm_TitleType(QWidget* parent = nullptr) : TFrm_LookupList(LookupKind::TitleType, parent) {}
};

class TFrm_ImporanceLevelType : public TFrm_LookupList {
    Q_OBJECT
public:
    explicit TFrm_ImporanceLevelType(QWidget* parent = nullptr) : TFrm_LookupList(LookupKind::ImpLevel, parent) {}
};

class TFrm_InfoFromType : public TFrm_LookupList {
    Q_OBJECT
public:
    explicit TFrm_InfoFromType(QWidget* parent = nullptr) : TFrm_LookupList(LookupKind::InfoFromType, parent) {}
};

class TFrm_ActionType : public TFrm_LookupList {
    Q_OBJECT
public:
    explicit TFrm_ActionType(QWidget* parent = nullptr) : TFrm_LookupList(LookupKind::ActionType, parent) {}
};

} // namespace vlm
