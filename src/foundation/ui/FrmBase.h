#pragma once
// The base of most dialog windows: released when it closes (a fresh instance serves the next
// opening), and, in windows that preview their controls' keys, Enter moves to the next field
// the way Tab does, except in multi-line text fields where it starts a new line. A derived
// window that does not name itself gets its class name as object name when first polished.

#include <QDialog>
#include <QList>

class QAction;
class QCloseEvent;
class QKeyEvent;

namespace vlm {

class TFrm_Base : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_Base(QWidget* parent = nullptr);

    // The window's actions; empty in the base, derived windows add theirs.
    QList<QAction*> Act;

    // When true the window sees key presses before its controls do (FormKeyPress).
    bool keyPreview = false;

protected Q_SLOTS:
    // Runs when the user closes the window. The base releases the window; a window that keeps
    // itself for reuse overrides this without calling it and clears Qt::WA_DeleteOnClose in
    // its constructor (accept() and reject() close without a close event).
    virtual void FormClose(QCloseEvent* event);
    // Runs for every key press in the window while keyPreview is on; returns true when the key
    // was used up and the focused control must not see it.
    virtual bool FormKeyPress(QKeyEvent* event);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToThisWindow(QObject* watched) const;
    QString ownClassName() const;
};

} // namespace vlm
