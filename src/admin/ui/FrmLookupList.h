#pragma once
// The setup window of a lookup list: the list's entries in show order, one entry at a time in
// two boxes (name and show order), with New, Edit, Del, Save, Cancel and Close. A new entry is
// proposed the next show order. The four lists share this window; each has its own class, so
// that opening one closes the others, configured by its row of the lookup list table.

#include "admin/LookupLists.h"
#include "foundation/ui/RecordEditorFrame.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace vlm {

class DataSet;
class DataSetModel;
class GridLink;

class TFrm_LookupList : public RecordEditorFrame {
    Q_OBJECT
public:
    explicit TFrm_LookupList(LookupKind kind, QWidget* parent = nullptr);
    ~TFrm_LookupList() override;

    const LookupList& list() const { return m_list; }
    // True between New or Edit and Save or Cancel.
    bool isEditing() const { return isChanging(); }
    QString counterText() const;

    DataSet* Ads_Title = nullptr;
    DataSetModel* Ds_Title = nullptr;

    QLabel* Lbl_Header = nullptr;
    QTableView* EH_Title = nullptr;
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
    void FormShow() override;
    void Btn_AddClick() { addRecord(); }
    void Btn_EditClick() { editRecord(); }
    void Btn_SaveClick() { saveRecord(); }
    void Btn_CancelClick() { cancelChanges(); }
    void Btn_DelClick() { deleteRecord(); }
    void Btn_CloseClick() { closeEditor(); }

protected:
    void newRecordDefaults() override;
    void modeChanged(Mode mode) override;
    // A typed show order must be a whole number; it is stored as a number.
    bool prepareSave() override;

private:
    void buildWindow();
    QWidget* buildEditBoxes();
    QWidget* buildNavigator();
    QWidget* buildButtons();

    const LookupList& m_list;
    GridLink* m_link = nullptr;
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
