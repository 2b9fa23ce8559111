#pragma once
// The real services on the desktop: Qt's message boxes and file dialogs, the desktop's
// associated applications, detached programs, and the system clock.

#include "foundation/Services.h"

namespace vlm {

class QtPromptService : public PromptService {
public:
    // A box owned by the active window, so it stays above it and blocks it.
    int message(const QString& text, const QString& caption, MsgKind kind) override;
    // Filters in Qt's form: "Pictures (*.jpg *.jpeg);;All files (*)".
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter,
                         const QString& defaultSuffix = QString()) override;
};

class QtDesktopService : public DesktopService {
public:
    bool openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& args) override;
};

// Installs the real prompts, desktop, clock and sound; the program calls this once at start-up.
void installDesktopServices();

} // namespace vlm
