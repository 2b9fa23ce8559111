#pragma once
// The frame of the windows that keep a list one record at a time (contact notes, reminders,
// lookup lists): a data set shown through bound fields, a navigator with prior and next, the
// record counter, and the commands New, Edit, Del, Save, Cancel and Close with the three modes
// they switch between (viewing, adding, editing).
//
// A window builds its own controls and, at the end of its constructor, declares them in a
// Parts: its data set, the fields bound to columns, the six command buttons, the controls
// that work only while viewing or only while adding or editing, where the counter shows and
// how it reads. The frame then connects the buttons, keeps the mode and the table of enabled
// controls, asks before unsaved typing is dropped (Close, Esc), writes and takes back rows,
// and counts. What differs from window to window comes in through the hooks below; the
// window's own slots (Btn_NewClick, ...) call the commands.

#include "foundation/ui/FrmBase.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace vlm {

class DataSet;
class FieldBinder;

class RecordEditorFrame : public TFrm_Base {
    Q_OBJECT
public:
    enum class Mode { Viewing, Adding, Editing };

    // The mode as three flags, exactly one of them 1, as the note windows publish it.
    int ViewFlag = 1;
    int Addflag = 0;
    int Editflag = 0;
    Mode mode() const { return m_mode; }
    // Adding or editing: there is typing that is not stored yet.
    bool isChanging() const { return m_mode != Mode::Viewing; }

    // The navigator made by makeNavigator().
    QWidget* Nav = nullptr;
    QToolButton* Nav_Prior = nullptr;
    QToolButton* Nav_Next = nullptr;

    // What the counter reads for records: the current row's position and the number of rows,
    // (0, 0) when closed. A row being added is shown after the stored ones and is stored there,
    // so it counts as the last row.
    static QPair<int, int> counterReading(const DataSet& records);

public Q_SLOTS:
    // Runs once, when the window is first shown: opens the data set and enters a mode.
    virtual void FormShow() = 0;
    // Esc: closes only while viewing, after handing back the current row.
    void reject() override;

protected Q_SLOTS:
    void FormClose(QCloseEvent* event) override;

protected:
    explicit RecordEditorFrame(QWidget* parent = nullptr);

    struct Commands {
        QAbstractButton* add = nullptr;
        QAbstractButton* edit = nullptr;
        QAbstractButton* del = nullptr;
        QAbstractButton* save = nullptr;
        QAbstractButton* cancel = nullptr;
        QAbstractButton* close = nullptr;
        QList<QAbstractButton*> alsoDelete; // further buttons that delete (hidden ones)
    };
    struct Parts {
        DataSet* records = nullptr;
        QList<QPair<QWidget*, QString>> fields; // edit widget, column
        Commands commands;
        // Enabled only while viewing, besides New, Edit, Del, Close and the navigator.
        QList<QWidget*> viewingOnly;
        // Enabled only while adding or editing, besides Save and Cancel.
        QList<QWidget*> changingOnly;
        QWidget* firstField = nullptr; // takes the focus on New and Edit, and after a failed save
        QWidget* list = nullptr;       // takes the focus after Save and Cancel, when there is one
        QLabel* counter = nullptr;
        std::function<QString(int position, int count)> counterText;
        QLabel* hintPanel = nullptr; // shows the status hints, when the window has one
        QString unsavedQuestion;     // asked before closing with unsaved typing
        QString deleteQuestion;      // asked before a row is deleted
        QString saveErrorLead;       // put before the engine's message when a save fails
    };
    // Takes the window's parts, binds the fields, connects the commands and enters viewing.
    void declareParts(Parts parts);
    // The navigator with its prior and next buttons (named Nav, Nav_Prior, Nav_Next); with
    // showHints their hints show as tool tips and in the status bar.
    QWidget* makeNavigator(QWidget* parent, bool showHints);

    // The commands.
    void addRecord();
    void editRecord();
    // Stores the row being added or edited. False (the mode kept, the user told why) when it
    // could not be stored.
    bool saveRecord();
    void cancelChanges();
    void deleteRecord();
    void closeEditor();

    void setMode(Mode mode);
    bool hasRows() const;
    // The key of the current stored row; none while the list is empty or a row is changing.
    std::optional<qint32> currentKey() const;
    // The counter and recordShown(), as on every move and field change.
    void showRecord();

    // --- Hooks ---------------------------------------------------------------------------------
    // The values a new row starts with (after it is appended).
    virtual void newRecordDefaults() {}
    // On every move and field change, after the counter.
    virtual void recordShown() {}
    // After the table of enabled controls was applied.
    virtual void modeChanged(Mode) {}
    // Checks and completes the row before it is written; false (the user told why) keeps it.
    virtual bool prepareSave() { return true; }
    // Writes the row; throws DbError when it cannot. The default posts the data set.
    virtual void writeRecord();
    // A row was saved or deleted.
    virtual void recordsWritten() {}
    // Drops what the window keeps beside the row until it is saved (a chosen file, say).
    virtual void dropPending() {}
    // The window is going away: hand back the current row, stop what runs.
    virtual void leaving() {}

    bool hasUnsavedChanges() const override { return isChanging(); }
    QString unsavedChangesQuestion() const override { return m_parts.unsavedQuestion; }
    bool saveUnsavedChanges() override { return saveRecord(); }
    void discardUnsavedChanges() override { cancelChanges(); }
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void resumeAfterTakenBack(Mode before, const QVariantMap& typed);

    Parts m_parts;
    FieldBinder* m_binder = nullptr;
    Mode m_mode = Mode::Viewing;
    bool m_shown = false;
};

} // namespace vlm
