#pragma once
// Small building blocks shared by the windows, so that every panel heading, title strip and
// button looks the same.

#include <QString>
#include <Qt>

#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace vlm {

// A bold heading on a tinted strip; the strip is returned through *strip so that buttons can
// be added at its right end through *row.
QLabel* makeHeading(const QString& objectName, const QString& text, QWidget* parent,
                    QWidget** strip, QHBoxLayout** row);

// A flat button that shows only an icon from the program's icon set (":/icons/<icon>.svg").
// The panels' buttons take no keyboard focus (their commands have keys of their own); a window
// whose buttons are reached by Tab passes Qt::TabFocus.
QToolButton* makeIconButton(const QString& objectName, const QString& icon, const QString& hint,
                            QWidget* parent, Qt::FocusPolicy focus = Qt::NoFocus);

// A strip across the top of a window that repeats its title in large white letters on the
// program's blue. The strip and its label get the object names given; the label is returned
// through *label when label is not null.
QWidget* makeTitleStrip(const QString& stripName, const QString& labelName, const QString& text,
                        QWidget* parent, QLabel** label = nullptr);

// A push button with its hint as tool tip (none when the hint is empty).
QPushButton* makePushButton(const char* objectName, const QString& caption, const QString& hint,
                            QWidget* parent);

// The closing buttons of a small dialog, at the right of the returned row: *ok (okText,
// okName), the default button that Enter in a field presses, and *cancel ("&Cancel",
// Btn_Cancel), which Enter never presses.
QHBoxLayout* makeOkCancelRow(const QString& okText, const char* okName, QWidget* parent, QPushButton** ok,
                             QPushButton** cancel);

// Tab goes from each widget to the next in the order given.
void setTabChain(std::initializer_list<QWidget*> widgets);

} // namespace vlm
