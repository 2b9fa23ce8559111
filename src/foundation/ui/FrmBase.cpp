#include "foundation/ui/FrmBase.h"

#include "foundation/Services.h"
#include "foundation/ui/VlmApplication.h"
#include "foundation/ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>

#include <exception>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vlm {

namespace {

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isMultiLine(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

} // namespace

TFrm_Base::TFrm_Base(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_Base"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Key events go to the focused control first; an application-wide filter lets the window
    // look at them before, as a window with key preview must. Events of other windows pass
    // straight through.
    qApp->installEventFilter(this);
}

void TFrm_Base::FormClose(QCloseEvent* event)
{
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
}

bool TFrm_Base::FormKeyPress(QKeyEvent* event)
{
    if (!isEnter(event) || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    QWidget* focused = focusWidget();
    if (!focused || isMultiLine(focused))
        return false;
    focusNextChild();
    return true;
}

void TFrm_Base::closeEvent(QCloseEvent* event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    FormClose(event);
}

QString TFrm_Base::unsavedChangesQuestion() const
{
    return tr("Save the changes?");
}

bool TFrm_Base::mayClose()
{
    if (!hasUnsavedChanges())
        return true;
    switch (Services::prompts().message(unsavedChangesQuestion(), QStringLiteral("Information"),
                                        MsgKind::SaveDiscardCancel)) {
    case MsgYes:
        // A save that fails keeps the window open with the typing in place; the error must
        // not escape the close event, which would then go on and close the window.
        try {
            return saveUnsavedChanges();
        } catch (const std::exception& e) {
            showError(errorText(e));
            return false;
        }
    case MsgNo:
        discardUnsavedChanges();
        return true;
    default:
        return false;
    }
}

void TFrm_Base::reject()
{
    // Esc would otherwise throw away what the user typed without a word.
    if (hasUnsavedChanges())
        return;
    QDialog::reject();
}

void TFrm_Base::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_placed) {
        m_placed = true;
        if (!(remembersPlacement && restorePlacement(this, objectName())))
            placeCentred(this);
    } else {
        keepOnScreen(this);
    }
}

void TFrm_Base::hideEvent(QHideEvent* event)
{
    if (remembersPlacement && !event->spontaneous())
        savePlacement(this, objectName());
    QDialog::hideEvent(event);
}

bool TFrm_Base::event(QEvent* event)
{
    // A derived window that did not name itself is named after its class, once it is complete.
    if (event->type() == QEvent::Polish && objectName() == QLatin1String("TFrm_Base"))
        setObjectName(ownClassName());
    return QDialog::event(event);
}

QString TFrm_Base::ownClassName() const
{
    const QString full = QString::fromLatin1(metaObject()->className());
    return full.mid(full.lastIndexOf(QLatin1Char(':')) + 1);
}

bool TFrm_Base::belongsToThisWindow(QObject* watched) const
{
    auto* w = qobject_cast<QWidget*>(watched);
    return w && w->window() == this;
}

bool TFrm_Base::eventFilter(QObject* watched, QEvent* event)
{
    // Each key press is seen once, at the control it is sent to first (the focused one).
    if (keyPreview && event->type() == QEvent::KeyPress && watched == focusWidget()
        && belongsToThisWindow(watched))
        return FormKeyPress(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

} // namespace vlm
