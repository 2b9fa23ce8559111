#pragma once
// Scripted stand-ins for the services, for tests: message boxes answer from a queue and
// record what was shown; the desktop records its calls; the clock stands still where told; sound
// players record what they were asked and end a playback when the test says so.

#include "foundation/Services.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QQueue>
#include <QStringList>
#include <functional>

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
                         const QString& defaultSuffix, bool confirmOverwrite) override;

    // Answers for the next message boxes, in order; when the queue is empty a box answers
    // OK (or Yes, or Save).
    QQueue<int> answers;
    // File names for the next file dialogs, in order; when empty the dialog is given up.
    QQueue<QString> fileNames;

    QList<ShownMessage> shown;
    // Runs while each message box is "open", to look at the windows behind it.
    std::function<void(const ShownMessage&)> whileShown;
    QStringList fileDialogCaptions;
    // The folder or preset name each file dialog was opened with.
    QStringList fileDialogDirs;
    // For each save dialog: whether it was to ask before an existing file is chosen.
    QList<bool> saveDialogsConfirmingOverwrite;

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

class ScriptedSound;

// A player that plays nothing: it records its calls ("open <path>", "play", "stop") in the
// service's log, and a playback ends only when the test calls finishPlayback().
class ScriptedPlayer : public SoundPlayer {
public:
    explicit ScriptedPlayer(ScriptedSound* sound) : m_sound(sound) {}
    bool open(const QString& path) override;
    bool play() override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }
    QString errorText() const override { return m_error; }

    // Ends the playback as if the whole file had been heard; false when nothing was playing.
    bool finishPlayback();
    QString path() const { return m_path; }

private:
    ScriptedSound* m_sound;
    QString m_path;
    QString m_error;
    bool m_open = false;
    bool m_playing = false;
};

class ScriptedSound : public SoundService {
public:
    std::unique_ptr<SoundPlayer> createPlayer() override;

    // Files that open() refuses, as a broken or foreign file would be.
    QSet<QString> unplayable;
    // Every call of every player, in order.
    QStringList log;
    // The players made so far that still exist, oldest first.
    QList<QPointer<ScriptedPlayer>> players;
    // The player now heard, if any.
    ScriptedPlayer* playing() const;
};

// Installs scripted services for the lifetime of the object and puts the previous ones back.
class ScriptedServices {
public:
    ScriptedServices();
    ~ScriptedServices();
    ScriptedPrompts* prompts;
    RecordingDesktop* desktop;
    FixedClock* clock;
    ScriptedSound* sound;

private:
    std::unique_ptr<PromptService> m_oldPrompts;
    std::unique_ptr<DesktopService> m_oldDesktop;
    std::unique_ptr<ClockService> m_oldClock;
    std::unique_ptr<SoundService> m_oldSound;
};

} // namespace vlm::test
