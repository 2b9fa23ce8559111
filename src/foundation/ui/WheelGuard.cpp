#include "foundation/ui/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace vlm {

namespace {

bool isGuardedField(const QObject* o)
{
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
}

bool hasFocusWithin(const QWidget* w)
{
    if (w->hasFocus())
        return true;
    const QWidget* focus = QApplication::focusWidget();
    return focus && w->isAncestorOf(focus);
}

// The scroll area the widget lies in, nearest first; nullptr when there is none.
QAbstractScrollArea* enclosingScrollArea(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
            return area;
        if (p->isWindow())
            break;
    }
    return nullptr;
}

class WheelGuard : public QObject {
public:
    static QString name() { return QStringLiteral("vlm_WheelGuard"); }

    explicit WheelGuard(QWidget* root)
        : QObject(root)
        , m_root(root)
    {
        setObjectName(name());
        root->installEventFilter(this);
        guardFields();
    }

    void guardFields()
    {
        if (!m_root)
            return;
        const QList<QWidget*> widgets = m_root->findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            if (!isGuardedField(w))
                continue;
            if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                w->setFocusPolicy(Qt::StrongFocus);
            w->installEventFilter(this); // installing twice keeps one filter
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_root) {
            if (event->type() == QEvent::Show)
                guardFields();
            return false;
        }
        if (event->type() != QEvent::Wheel || !isGuardedField(watched))
            return false;
        auto* field = static_cast<QWidget*>(watched);
        if (hasFocusWithin(field))
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (QAbstractScrollArea* area = enclosingScrollArea(field)) {
            // Handed to the scroll area itself: Qt passes a wheel event on to the parents only
            // when it came from the system, and the form must scroll either way.
            QWidget* viewport = area->viewport();
            QWheelEvent scroll(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                               wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                               wheel->phase(), wheel->inverted(), Qt::MouseEventNotSynthesized,
                               wheel->pointingDevice());
            QCoreApplication::sendEvent(viewport, &scroll);
            return true;
        }
        // Not in a scroll area: the field leaves the wheel to whatever lies below it.
        wheel->ignore();
        return true;
    }

private:
    QPointer<QWidget> m_root;
};

} // namespace

void keepWheelForFocusedFields(QWidget* root)
{
    if (!root)
        return;
    if (QObject* guard = root->findChild<QObject*>(WheelGuard::name(), Qt::FindDirectChildrenOnly)) {
        static_cast<WheelGuard*>(guard)->guardFields();
        return;
    }
    new WheelGuard(root);
}

} // namespace vlm
