#pragma once
// "Business Notes Reminder Manager": the reminder list, one reminder at a time, with its date,
// lead time, kind, note, the sound it plays when it pops up and how often. The sound can be
// chosen from a file, or from the nine default sounds shipped in Resource/Music, and tried with
// Play and Stop. Whenever the window closes it writes the current reminder's key (0 for an
// empty list) where PubAlertManageRecno points.

#include "foundation/ui/DateTimeField.h"
#include "foundation/ui/RecordEditorFrame.h"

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
class SoundPlayer;

class TFrm_AlertManage : public RecordEditorFrame {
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
    void FormShow() override;
    void Btn_NewClick() { addRecord(); }
    void Btn_EditClick() { editRecord(); }
    void Btn_SaveClick() { saveRecord(); }
    void Btn_CancelClick() { cancelChanges(); }
    void Btn_DelClick() { deleteRecord(); }
    void sBtn_DeleteClick() { deleteRecord(); }
    void Btn_BrowseClick();
    void Btn_musicClick();
    // Chooses default sound n (1 to 9), as its menu item does.
    void chooseDefaultMusic(int n);
    void Act_PlayExecute();
    void Act_StopExecute();
    void Btn_CloseClick() { closeEditor(); }

Q_SIGNALS:
    // A reminder was saved or deleted: whoever watches the coming reminders reads them again.
    void remindersChanged();

protected:
    void newRecordDefaults() override;
    void recordsWritten() override { Q_EMIT remindersChanged(); }
    void leaving() override;

private:
    void buildWindow();
    QWidget* buildFields();
    QWidget* buildButtons();
    void buildMusicMenu();

    std::unique_ptr<SoundPlayer> m_player;
    QLabel* m_hintPanel = nullptr;
    QLabel* m_counterPanel = nullptr;
};

} // namespace vlm
