#pragma once
// Pieces the maintenance windows share: the program's title strip and buttons
// (foundation/ui/PanelParts.h), under the names these windows know them by.

#include "foundation/ui/PanelParts.h"

#include <QString>

class QLabel;
class QWidget;

namespace vlm::adminui {

// A strip across the top of a window with its heading in large white letters (Pnl_Header,
// Lbl_Header); the heading's label is returned through *label.
inline QWidget* makeHeaderStrip(const QString& text, QWidget* parent, QLabel** label)
{
    return makeTitleStrip(QStringLiteral("Pnl_Header"), QStringLiteral("Lbl_Header"), text, parent, label);
}

// A push button with its hint as tool tip (none when the hint is empty).
inline QPushButton* makeButton(const char* name, const QString& caption, const QString& hint, QWidget* parent)
{
    return makePushButton(name, caption, hint, parent);
}

} // namespace vlm::adminui
