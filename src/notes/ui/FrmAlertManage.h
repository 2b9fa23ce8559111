#pragma once
// "Business Notes Reminder Manager": the reminder list, one reminder at a time, with its date,
// lead time, kind, note, the sound it plays when it pops up and how often. The sound can be
// chosen from a file, or from the nine default sounds shipped in Resource/Music, and tried with
// Play and Stop. Whenever the window closes it writes the current reminder's key (0 for an
// empty list) where PubAlertManageRecno points.

#include "foundation/ui/DateTimeField.h"
#include "foundation/ui/FrmBase.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QToolButton;

namespace vlm {

class DataSet;
class FieldBinder;
class SoundPlayer;

class TFrm_AlertManage : public TFrm_Base {
    Q_OBJECT
public:
    explicit TFrm_AlertManage(QWidget* parent = nullptr);
    ~TFrm_AlertManage() override;

    // --- Hand-over ----------------------------------------------------------------------------
    qint32 PubAlertID = 0;                   // the reminder to make current at opening
    qint32* PubAlertManageRecno = nullptr;   // where closing writes the current reminder's key

    // --- State --------------------------------------------------------------------------------
    QString Pub_AlertWhere; // appended to the list query; always empty
    bool Playflag = false;  // a sound was started with Play since the window was shown
    int ViewFlag = 1;
    int Addflag = 0;
    int Editflag = 0;

    DataSet* Ads_AlertList = nullptr;
    DataSet* Ads_Temp = nullptr;
    SoundPlayer* Mp1 = nullptr;

    // --- Controls -----------------------------------------------------------------------------
    QComboBox* Cb_Type = nullptr;
    QCheckBox* Chk_Finished = nullptr;
    DateTimeField* Dt_AlertTime = nullptr;
    QCheckBox* Chk_AlertFlag = nullptr;
    QSpinBox* Edt_Hour = nullptr;
    QSpinBox* Edt_Minute = nullptr;
    QSpinBox* Edt_Second = nullptr;
    QLineEdit* Edt_FilePath = nullptr;
    QPushButton* Btn_Browse = nullptr;
    QToolButton* Btn_Play = nullptr;
    QToolButton* Btn_Stop = nullptr;
    QAction* Act_Play = nullptr;
    QAction* Act_Stop = nullptr;
    QPushButton* Btn_music = nullptr;
    QMenu* PMnu_Music = nullptr;
    QSpinBox* Edt_PlayTimes = nullptr;
    QPlainTextEdit* Edt_Content = nullptr;
    QWidget* Nav = nullptr;
    QToolButton* Nav_Prior = nullptr;
    QToolButton* Nav_Next = nullptr;
    QPushButton* Btn_Del = nullptr;
    QPushButton* Btn_New = nullptr;
    QPushButton* Btn_Edit = nullptr;
    QPushButton* Btn_Save = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Close = nullptr;
    QToolButton* sBtn_Delete = nullptr; // hidden
    QStatusBar* StatusBar1 = nullptr;

    QString statusHintText() const;
    QString recordCounterText() const;
    // Where default sound n (1 to 9) lies.
    static QString defaultMusicPath(int n);

public Q_SLOTS:
    void FormShow();
    void Btn_NewClick();
    void Btn_EditClick();
    void Btn_SaveClick();
    void Btn_CancelClick();
    void Btn_DelClick();
    void sBtn_DeleteClick() { Btn_DelClick(); }
    void Btn_BrowseClick();
    void Btn_musicClick();
    // Chooses default sound n (1 to 9), as its menu item does.
    void chooseDefaultMusic(int n);
    void Act_PlayExecute();
    void Act_StopExecute();
    void Btn_CloseClick();
    void reject() override;

Q_SIGNALS:
    // A reminder was saved or deleted: whoever watches the coming reminders reads them again.
    void remindersChanged();

protected Q_SLOTS:
    void FormClose(QCloseEvent* event) override;

protected:
    bool hasUnsavedChanges() const override { return Addflag == 1 || Editflag == 1; }
    QString unsavedChangesQuestion() const override;
    bool saveUnsavedChanges() override { return saveRecord(); }
    void discardUnsavedChanges() override { Btn_CancelClick(); }
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Mode { Viewing, Adding, Editing };
    void buildWindow();
    QWidget* buildFields();
    QWidget* buildButtons();
    void buildMusicMenu();
    void setMode(Mode mode);
    void Ads_AlertListAfterInsert();
    void Ds_AlertListDataChange();
    bool hasRows() const;
    bool saveRecord();
    void handBackCurrent();

    std::unique_ptr<SoundPlayer> m_player;
    FieldBinder* m_binder = nullptr;
    QLabel* m_hintPanel = nullptr;
    QLabel* m_counterPanel = nullptr;
    bool m_shown = false;
};

} // namespace vlm
