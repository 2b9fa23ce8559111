#pragma once
// The base of most dialog windows: released when it closes (a fresh instance serves the next
// opening), and, in windows that preview their controls' keys, Enter moves to the next field
// the way Tab does, except in multi-line text fields where it starts a new line. A derived
// window that does not name itself gets its class name as object name when first polished.
//
// It opens centred on the window it belongs to and wholly on the screen; a window that sets
// remembersPlacement opens at the size and place it had when last closed. A window with an
// adding or editing mode reports unsaved typing through hasUnsavedChanges(): while there is
// some, closing the window asks whether to save it (Save, Discard, Cancel) and Esc does not
// close the window.

#include <QDialog>
#include <QList>

class QAction;
class QCloseEvent;
class QHideEvent;
class QKeyEvent;
class QShowEvent;

namespace vlm {

class TFrm_Base : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Base(QWidget* parent = nullptr);

    // The window's actions; empty in the base, derived windows add theirs.
    QList<QAction*> Act;

    // When true the window sees key presses before its controls do (FormKeyPress).
    bool keyPreview = false;

    // When true the window's size and place are kept in the settings file under its object
    // name and restored at the next opening. For windows the user resizes.
    bool remembersPlacement = false;

    // Asks what to do with unsaved typing, if there is any: Save (saveUnsavedChanges()),
    // Discard (discardUnsavedChanges()) or Cancel. True when the window may close.
    bool mayClose();

public Q_SLOTS:
    // Esc, and a rejecting button: closes only while there is no unsaved typing.
    void reject() override;

protected Q_SLOTS:
    // Runs when the user closes the window. The base releases the window; a window that keeps
    // itself for reuse overrides this without calling it and clears Qt::WA_DeleteOnClose in
    // its constructor (accept() and reject() close without a close event).
    virtual void FormClose(QCloseEvent* event);
    // Runs for every key press in the window while keyPreview is on; returns true when the key
    // was used up and the focused control must not see it.
    virtual bool FormKeyPress(QKeyEvent* event);

protected:
    // Unsaved typing: true while an adding or editing mode holds data not yet stored.
    virtual bool hasUnsavedChanges() const { return false; }
    // The question asked before closing with unsaved typing.
    virtual QString unsavedChangesQuestion() const;
    // Stores the typing; false when it could not be stored (the window then stays open and
    // the user has been told why).
    virtual bool saveUnsavedChanges() { return true; }
    // Drops the typing, back to the stored data.
    virtual void discardUnsavedChanges() {}

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToThisWindow(QObject* watched) const;
    QString ownClassName() const;

    bool m_placed = false;
};

} // namespace vlm
