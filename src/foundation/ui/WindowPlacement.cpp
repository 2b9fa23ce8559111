#include "foundation/ui/WindowPlacement.h"

#include "foundation/IniFile.h"
#include "foundation/PubUnit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

namespace vlm {

namespace {

QScreen* screenOf(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget())
        if (QScreen* s = parent->window()->screen())
            return s;
    if (QScreen* s = QGuiApplication::screenAt(window->frameGeometry().center()))
        return s;
    return QGuiApplication::primaryScreen();
}

// The frame adds a title bar and borders to the window's own geometry; both are known only
// once a window manager has framed the window.
QMargins frameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// Fits rect (a frame) into area: shrunk to it when larger, then moved inside.
QRect fitInto(QRect rect, const QRect& area)
{
    rect.setWidth(qMin(rect.width(), area.width()));
    rect.setHeight(qMin(rect.height(), area.height()));
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(area.bottom());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

void setFrame(QWidget* window, const QRect& frame)
{
    const QMargins m = frameMargins(window);
    const QRect inner = frame.marginsRemoved(m);
    if (inner.size() != window->size())
        window->resize(inner.size().expandedTo(window->minimumSize()));
    window->move(frame.topLeft()); // move() places the frame for top-level windows
}

} // namespace

void placeCentred(QWidget* window)
{
    QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QRect around = parent && parent->isVisible() ? parent->frameGeometry() : area;
    QRect frame = window->frameGeometry();
    frame.moveCenter(around.center());
    setFrame(window, fitInto(frame, area));
}

void keepOnScreen(QWidget* window)
{
    QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QRect fitted = fitInto(frame, screen->availableGeometry());
    if (fitted != frame)
        setFrame(window, fitted);
}

bool restorePlacement(QWidget* window, const QString& name)
{
    if (shared().SettingsFile.isEmpty())
        return false;
    const QString stored = IniFile(shared().SettingsFile).readString(kPlacementSection, name);
    const QStringList parts = stored.split(QLatin1Char(','));
    if (parts.size() != 5)
        return false;
    int v[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    if (v[2] <= 0 || v[3] <= 0)
        return false;
    // The window's own rectangle, without its frame: the frame is not known before a window
    // manager has framed the window, and a place that counted it was moved up by a title bar
    // at every opening.
    const QRect rect(v[0], v[1], v[2], v[3]);
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // The window's least size is known once its layout has been worked out.
    if (QLayout* layout = window->layout())
        layout->activate();
    const QMargins frame = frameMargins(window);
    const QRect fitted = fitInto(rect.marginsAdded(frame), screen->availableGeometry()).marginsRemoved(frame);
    window->setGeometry(QRect(fitted.topLeft(), fitted.size().expandedTo(window->minimumSize())));
    keepOnScreen(window);
    if (v[4] == 1)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

void savePlacement(const QWidget* window, const QString& name)
{
    if (shared().SettingsFile.isEmpty())
        return;
    const bool maximized = window->isMaximized();
    // The window's own rectangle, as setGeometry() takes it back.
    const QRect r = maximized ? window->normalGeometry() : window->geometry();
    if (!r.isValid())
        return;
    const QString value = QStringLiteral("%1,%2,%3,%4,%5")
                              .arg(r.x())
                              .arg(r.y())
                              .arg(r.width())
                              .arg(r.height())
                              .arg(maximized ? 1 : 0);
    IniFile(shared().SettingsFile).writeString(kPlacementSection, name, value);
}

void saveSplitter(const QSplitter* splitter, const QString& name)
{
    if (shared().SettingsFile.isEmpty())
        return;
    QStringList parts;
    for (int i = 0; i < splitter->count(); ++i) {
        if (splitter->widget(i)->isHidden())
            return;
        parts << QString::number(splitter->sizes().value(i));
    }
    IniFile(shared().SettingsFile).writeString(kPlacementSection, name, parts.join(QLatin1Char(',')));
}

bool restoreSplitter(QSplitter* splitter, const QString& name)
{
    if (shared().SettingsFile.isEmpty())
        return false;
    const QStringList parts =
        IniFile(shared().SettingsFile).readString(kPlacementSection, name).split(QLatin1Char(','));
    if (parts.size() != splitter->count())
        return false;
    QList<int> sizes;
    for (const QString& part : parts) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        if (!ok || size <= 0)
            return false;
        sizes << size;
    }
    splitter->setSizes(sizes);
    return true;
}

} // namespace vlm
