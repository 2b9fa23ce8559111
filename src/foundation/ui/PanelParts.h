#pragma once
// Small building blocks shared by the main window's panels, so that every panel heading and
// icon button looks the same.

#include <QString>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace vlm {

// A bold heading on a tinted strip; the strip is returned through *strip so that buttons can
// be added at its right end through *row.
QLabel* makeHeading(const QString& objectName, const QString& text, QWidget* parent,
                    QWidget** strip, QHBoxLayout** row);

// A flat button that shows only an icon from the program's icon set (":/icons/<icon>.svg").
QToolButton* makeIconButton(const QString& objectName, const QString& icon, const QString& hint,
                            QWidget* parent);

} // namespace vlm
