#pragma once
// The real services on the desktop: Qt's message boxes and file dialogs, the desktop's
// associated applications, detached programs, and the system clock.

#include "foundation/Services.h"

namespace vlm {

class QtPromptService : public PromptService {
public:
    // A box owned by the active window, so it stays above it and blocks it, and wide enough
    // for its caption in the title bar (messageBoxMinimumWidth()).
    int message(const QString& text, const QString& caption, MsgKind kind) override;
    // Filters in Qt's form: "Pictures (*.jpg *.jpeg);;All files (*)". The dialogs open at a
    // size where the name, size and date columns are readable; without a folder from the
    // caller they open in the folder last used for the same caption (dialogFolder()).
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter,
                         const QString& defaultSuffix = QString(), bool confirmOverwrite = true) override;
};

class QtDesktopService : public DesktopService {
public:
    bool openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& args) override;
};

// The least width of a message box whose title bar shows caption in full, beside the window
// manager's icon and buttons.
int messageBoxMinimumWidth(const QString& caption);

// The folder a file dialog with this caption starts in: dir when given, else the folder of the
// file last chosen in a dialog with the same caption (kept in the settings file) while it
// exists, else the home folder.
QString dialogFolder(const QString& caption, const QString& dir);
// Keeps the folder of the chosen file for the next dialog with this caption.
void rememberDialogFolder(const QString& caption, const QString& chosenFile);
inline const QString kDialogFolderSection = QStringLiteral("FILE DIALOG FOLDERS");

// Installs the real prompts, desktop, clock and sound; the program calls this once at start-up.
void installDesktopServices();

} // namespace vlm
