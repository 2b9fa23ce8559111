#pragma once
// Scripted stand-ins for the services, for tests: message boxes answer from a queue and
// record what was shown; the desktop records its calls; the clock stands still where told.

#include "foundation/Services.h"

#include <QDateTime>
#include <QList>
#include <QQueue>
#include <QStringList>

namespace vlm::test {

struct ShownMessage {
    QString text;
    QString caption;
    MsgKind kind;
};

class ScriptedPrompts : public PromptService {
public:
    int message(const QString& text, const QString& caption, MsgKind kind) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter,
                         const QString& defaultSuffix) override;

    // Answers for the next message boxes, in order; when the queue is empty a box answers
    // OK (or Yes, or Save).
    QQueue<int> answers;
    // File names for the next file dialogs, in order; when empty the dialog is given up.
    QQueue<QString> fileNames;

    QList<ShownMessage> shown;
    QStringList fileDialogCaptions;

    QStringList texts() const;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};

class RecordingDesktop : public DesktopService {
public:
    bool openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& args) override;

    QList<QUrl> urls;
    QStringList files;
    QStringList programs;
    bool result = true;
};

class FixedClock : public ClockService {
public:
    QDateTime now() const override { return fixedNow; }
    quint32 randomSeed() const override { return seed; }
    QDateTime fixedNow = QDateTime(QDate(2026, 6, 15), QTime(10, 0));
    quint32 seed = 1;
};

// Installs scripted services for the lifetime of the object and puts the previous ones back.
class ScriptedServices {
public:
    ScriptedServices();
    ~ScriptedServices();
    ScriptedPrompts* prompts;
    RecordingDesktop* desktop;
    FixedClock* clock;

private:
    std::unique_ptr<PromptService> m_oldPrompts;
    std::unique_ptr<DesktopService> m_oldDesktop;
    std::unique_ptr<ClockService> m_oldClock;
};

} // namespace vlm::test
