#pragma once
// The program's entry in the desktop's application menu. The program folder stays
// self-contained (database and settings beside the program); the entry only points at it: a
// .desktop file in the user's applications folder that starts the folder's vlm with the
// folder's icon. Moving the folder means adding the entry again.

#include <QString>

namespace vlm {

// File names inside the program folder and the user's applications folder.
inline const QString kDesktopIconFile = QStringLiteral("velmora.svg");
inline const QString kDesktopEntryFile = QStringLiteral("velmora.desktop");

// One argument of an Exec line: quoted when it holds a reserved character, with the quoting
// and string escapes of the desktop entry format applied, and "%" doubled.
QString desktopExecArgument(const QString& argument);

// The text of the entry for a program folder. Raises nothing; a folder name with control
// characters (which the format cannot carry) gives an empty text.
QString desktopEntryText(const QString& appFolder);

// The user's data folder: $XDG_DATA_HOME when set to an absolute path, else ~/.local/share.
QString userDataHome();
// <dataHome>/applications/velmora.desktop
QString desktopEntryPath(const QString& dataHome);

// Writes the entry for the program folder into <dataHome>/applications (made when missing),
// replacing an older one. False with the reason in *error when it cannot.
bool installDesktopEntry(const QString& appFolder, const QString& dataHome, QString* error);
// Removes the entry; removing one that is not there succeeds.
bool removeDesktopEntry(const QString& dataHome, QString* error);

} // namespace vlm
