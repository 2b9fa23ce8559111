/*
 * Builds the widgets and the common frame of the note and reminder windows. layOutEditor puts the
 * title strip, fields, commands and status bar together and calls makeStatusBar for the last; the
 * remaining functions make single pieces. The widgets belong to the Qt parent passed in, so
 * callers do not delete them.
 */
#include "notes/ui/NotesParts.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vlm::notesui {

QPushButton* makeButton(const char* name, const QString& caption, const QString& hint, QWidget* parent)
{
    QPushButton* b = makePushButton(name, caption, hint, parent);
    b->setStatusTip(hint);
    b->setAutoDefault(false);
    return b;
}

QToolButton* makeFlatButton(const char* name, const char* icon, const QString& hint, QWidget* parent)
{
    QToolButton* b = makeIconButton(QString::fromUtf8(name), QString::fromUtf8(icon), hint, parent, Qt::TabFocus);
    b->setStatusTip(hint);
    return b;
}

// Both output pointers are written without a test, so they must not be null. The labels belong to
// the bar and live as long as it does.
QStatusBar* makeStatusBar(QWidget* parent, int hintWidth, QLabel** hintPanel, QLabel** counterPanel)
{
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    auto* hint = new QLabel(bar);
    hint->setObjectName(QStringLiteral("StatusBar1_Panel0"));
    hint->setTextFormat(Qt::PlainText);
    hint->setMinimumWidth(hintWidth);
    // The stretch gives the hint panel all the width the counter leaves.
    bar->addWidget(hint, 1);
    auto* counter = new QLabel(bar);
    counter->setObjectName(QStringLiteral("StatusBar1_Panel1"));
    counter->setTextFormat(Qt::PlainText);
    counter->setAlignment(Qt::AlignCenter);
    // Wide enough for the counter of a long list, so that it never gets cut.
    counter->setMinimumWidth(counter->fontMetrics().horizontalAdvance(QStringLiteral("Records:  00000 / 00000")) + 12);
    // A permanent widget stays visible at the right end, even while a temporary message covers the
    // hint.
    bar->addPermanentWidget(counter);
    *hintPanel = hint;
    *counterPanel = counter;
    return bar;
}

QStatusBar* layOutEditor(QWidget* window, const QString& caption, QWidget* fields, QWidget* commands,
                         int hintWidth, QLabel** title, QLabel** hintPanel, QLabel** counterPanel)
{
    // Installs the layout on the window itself, so the window must not have one yet.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTitleStrip(caption, window, title));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 12, 8);
    body->setSpacing(10);
    // Extra height goes to the fields; the command bar keeps its own.
    body->addWidget(fields, 1);
    body->addWidget(commands);
    layout->addLayout(body, 1);

    QStatusBar* bar = makeStatusBar(window, hintWidth, hintPanel, counterPanel);
    layout->addWidget(bar);
    return bar;
}

QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// recordCounter(3, 12) gives "Records:  3 / 12".
QString recordCounter(int current, int count)
{
    return QStringLiteral("Records:  %1 / %2").arg(current).arg(count);
}

} // namespace vlm::notesui
