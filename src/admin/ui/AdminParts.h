#pragma once
// Pieces the maintenance windows share.

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace vlm::adminui {

// A strip across the top of a window with its heading in large white letters; the heading's
// label is returned through *label.
QWidget* makeHeaderStrip(const QString& text, QWidget* parent, QLabel** label);

// A push button with its hint as tool tip (none when the hint is empty).
QPushButton* makeButton(const char* name, const QString& caption, const QString& hint, QWidget* parent);

} // namespace vlm::adminui
