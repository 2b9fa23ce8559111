#pragma once
// Pieces the note and reminder windows share: the title strip, buttons with their hint on the
// status bar, the two-panel status bar (hint, record counter) and the window's layout. The
// strip and the buttons are the program's own (foundation/ui/PanelParts.h); these windows add the
// status bar hint.

#include "foundation/ui/PanelParts.h"

#include <QString>

class QLabel;
class QPushButton;
class QStatusBar;
class QToolButton;
class QWidget;

namespace vlm::notesui {

// A strip across the top of a window that repeats its caption in large letters (Pnl_Title,
// Lbl_Title).
inline QWidget* makeTitleStrip(const QString& caption, QWidget* parent, QLabel** label = nullptr)
{
    return vlm::makeTitleStrip(QStringLiteral("Pnl_Title"), QStringLiteral("Lbl_Title"), caption, parent, label);
}

// A push button whose hint shows as tool tip and on the status bar; Enter never presses it
// for being the window's default.
QPushButton* makeButton(const char* name, const QString& caption, const QString& hint, QWidget* parent);

// A flat button with an icon of the program's set (":/icons/<icon>.svg"), reached by Tab, whose
// hint shows as tool tip and on the status bar.
QToolButton* makeFlatButton(const char* name, const char* icon, const QString& hint, QWidget* parent);

// A status bar with the hint panel (at least hintWidth wide) and the record counter; the two
// panels are returned.
QStatusBar* makeStatusBar(QWidget* parent, int hintWidth, QLabel** hintPanel, QLabel** counterPanel);

// Lays out an editor window: the title strip with its caption, the fields above the command bar,
// and the status bar (hint panel at least hintWidth wide, record counter), which is returned
// with its two panels and the title's label.
QStatusBar* layOutEditor(QWidget* window, const QString& caption, QWidget* fields, QWidget* commands,
                         int hintWidth, QLabel** title, QLabel** hintPanel, QLabel** counterPanel);

// The caption of a field; its access key leads to buddy.
QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent);

// "Records:  <current> / <count>".
QString recordCounter(int current, int count);

} // namespace vlm::notesui
