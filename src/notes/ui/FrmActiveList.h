#pragma once
// "Contact History Manager": the dated contact notes of one card, each with at most one attached
// file whose bytes are kept in the database. The opener sets PubCustID (and PubActionID or
// Pub_AddRecord), shows the window modally and reloads its own list afterwards; on Close the
// window writes the current note's key where PubActiveRecno points.
//
// The list never holds the attached files' bytes: they are read when a file is saved out or
// opened, and written with the note when it is saved. Until then an attached, replaced or
// removed file is only pending, so Cancel brings back the stored one.

#include "foundation/ui/DateTimeField.h"
#include "foundation/ui/RecordEditorFrame.h"

#include <QVariant>
#include <QVariantMap>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace vlm {

class DataSet;

class TFrm_ActiveList : public RecordEditorFrame {
    Q_OBJECT
public:
    explicit TFrm_ActiveList(QWidget* parent = nullptr);
    ~TFrm_ActiveList() override;

    // --- Hand-over ----------------------------------------------------------------------------
    qint64 PubCustID = 0;    // the card whose notes are kept
    qint32 PubActionID = 0;  // the note to make current at opening; 0: none
    int Pub_AddRecord = 0;   // 1: start a new note as soon as the window is shown
    // Where Close writes the key of the current note (the opener's field); not written when
    // the list is empty or when it is null.
    qint32* PubActiveRecno = nullptr;

    // --- State --------------------------------------------------------------------------------
    QString Pub_ActiveListWhere; // " where custid=<PubCustID>", built when shown

    DataSet* Ads_ActiveList = nullptr;
    DataSet* Ads_Temp = nullptr;

    // --- Controls -----------------------------------------------------------------------------
    QLabel* Lbl_Title = nullptr;
    QComboBox* Cb_Type = nullptr;
    DateTimeField* Dt_Time = nullptr;
    QPlainTextEdit* Edt_Memo = nullptr;
    QLineEdit* Edt_AttachFile = nullptr;
    QLabel* Lbl_FileInfo = nullptr;
    QLineEdit* Edt_FileSize = nullptr; // hidden
    QToolButton* Sbtn_SaveAs = nullptr;
    QToolButton* Sbtn_Open = nullptr;
    QPushButton* Btn_AddFile = nullptr;
    QPushButton* Btn_ClearFile = nullptr;
    QPushButton* Btn_del = nullptr;
    QPushButton* Btn_New = nullptr;
    QPushButton* Btn_Edit = nullptr;
    QPushButton* Btn_Save = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Close = nullptr;
    QToolButton* Sbtn_Delete = nullptr; // hidden
    QStatusBar* StatusBar1 = nullptr;

    // What the two status-bar panels show.
    QString statusHintText() const;
    QString recordCounterText() const;
    // The attachment as it stands in the window: pending bytes, else the stored ones; invalid
    // when the note has none.
    QVariant currentAttachment() const;

    // Dialog filter of the attach and save-out dialogs.
    static QString fileFilter();

public Q_SLOTS:
    void FormShow() override;
    void Btn_NewClick() { addRecord(); }
    void Btn_EditClick() { editRecord(); }
    void Btn_SaveClick() { saveRecord(); }
    void Btn_CancelClick() { cancelChanges(); }
    void Btn_delClick() { deleteRecord(); }
    void Sbtn_DeleteClick() { deleteRecord(); }
    void Btn_AddFileClick();
    void Btn_ClearFileClick();
    void Sbtn_SaveAsClick();
    void Sbtn_OpenClick();
    void Btn_CloseClick() { closeEditor(); }

protected:
    void newRecordDefaults() override;
    void recordShown() override;
    void modeChanged(Mode mode) override;
    // Posts the note and its pending attachment together, or neither.
    void writeRecord() override;
    void dropPending() override;
    void leaving() override;

private:
    void buildWindow();
    QWidget* buildFields();
    QWidget* buildButtons();
    void Ads_ActiveListBeforePost();

    QLabel* m_hintPanel = nullptr;
    QLabel* m_counterPanel = nullptr;
    // The attachment waiting to be saved with the note: unset while nothing changed; an invalid
    // QVariant when removed; bytes when attached.
    bool m_attachmentPending = false;
    QVariant m_pendingAttachment;
};

} // namespace vlm
