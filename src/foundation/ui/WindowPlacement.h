#pragma once
// Where windows open: centred on the window they belong to and wholly on one screen, and, for
// windows the user resizes, at the size and place they had when last closed (kept in the
// settings file).

#include <QString>

class QSplitter;
class QWidget;

namespace vlm {

inline const QString kPlacementSection = QStringLiteral("WINDOW PLACEMENT");

// Centres window on its parent window (on the primary screen when it has none) and keeps it
// wholly within the available area of that screen, shrinking it when it is larger.
void placeCentred(QWidget* window);

// Moves (and if need be shrinks) window so that it lies wholly within the available area of the
// screen that holds most of it.
void keepOnScreen(QWidget* window);

// Puts window at the size and place stored under name, kept on the screen; false (and nothing
// changed) when none is stored or the stored value is unreadable.
bool restorePlacement(QWidget* window, const QString& name);
// Stores the window's size and place (its own rectangle without the frame, the normal one when
// it is maximized, and whether it is) under name. A settings file that cannot be written is not worth a message: the place is lost.
void savePlacement(const QWidget* window, const QString& name);

// Stores where the user left a splitter's handles, under name; nothing is stored while one of
// its panels is hidden, so a layout without that panel does not overwrite the user's sizes.
void saveSplitter(const QSplitter* splitter, const QString& name);
// Gives the splitter the sizes stored under name; false (and nothing changed) when none are
// stored, they are unreadable or they do not match its panels.
bool restoreSplitter(QSplitter* splitter, const QString& name);

} // namespace vlm
