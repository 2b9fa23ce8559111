#pragma once
// Small services that windows go through instead of talking to the desktop directly, so that
// tests can replace them: message boxes and file dialogs, the desktop (open files, links,
// programs), the clock and sound. The interfaces live here without widgets; the real versions are
// in foundation/ui/QtServices (sound: foundation/SdlSound), the scripted ones for tests in
// tests/support.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace vlm {

// Results of a message box, as the callers compare them.
enum MsgResult { MsgOk = 1, MsgCancel = 2, MsgYes = 6, MsgNo = 7 };

// The kinds of message box. Kind texts are compared in lower case; any text that is not one of
// the others shows an information box with OK. SaveDiscardCancel ("savediscardcancel") asks
// what to do with unsaved typing and answers MsgYes (Save), MsgNo (Discard) or MsgCancel.
enum class MsgKind { Ok, OkCancel, YesNo, Error, SaveDiscardCancel };
MsgKind msgKindFromText(const QString& kind);

class PromptService {
public:
    virtual ~PromptService() = default;
    // Shows a modal message box and returns one of MsgResult. Closing the box without a
    // button (Esc, title-bar close) answers Cancel for OkCancel and No for YesNo.
    virtual int message(const QString& text, const QString& caption, MsgKind kind) = 0;
    // File dialogs: an empty result means the user gave up. A save dialog asks before an
    // existing file is chosen unless the caller writes another name and asks itself
    // (confirmOverwrite false).
    virtual QString openFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& dir, const QString& filter,
                                 const QString& defaultSuffix = QString(), bool confirmOverwrite = true) = 0;
};

class DesktopService {
public:
    virtual ~DesktopService() = default;
    virtual bool openUrl(const QUrl& url) = 0;            // web pages and mailto: links
    virtual bool openFile(const QString& path) = 0;       // with its associated application
    virtual bool startProgram(const QString& program, const QStringList& args) = 0; // detached
};

class ClockService {
public:
    virtual ~ClockService() = default;
    virtual QDateTime now() const = 0;
    virtual quint32 randomSeed() const = 0;
};

// One player of sound files (MP3, WAV, MIDI), as each window that plays sound owns one. Only
// one sound is heard at a time: a player that starts takes over from any other that plays,
// which then counts as stopped.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    // Loads the file; false, with errorText() saying why, when it cannot be played.
    virtual bool open(const QString& path) = 0;
    // Plays the loaded file once from its start; false (with errorText()) when it cannot.
    virtual bool play() = 0;
    // Ends the playback; a stopped playback never reports finished().
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual QString errorText() const = 0;

Q_SIGNALS:
    // The playback ended by itself, having played the whole file. Delivered on the thread of
    // the player, after the call that started the playback has returned.
    void finished();
};

class SoundService {
public:
    virtual ~SoundService() = default;
    virtual std::unique_ptr<SoundPlayer> createPlayer() = 0;
};

// Access to the installed services. Nothing is installed by default: the program installs the
// real ones at start-up, tests install scripted ones.
class Services {
public:
    static PromptService& prompts();
    static DesktopService& desktop();
    static ClockService& clock();
    static SoundService& sound();

    // Each returns the previous service, so a test can put it back.
    static std::unique_ptr<PromptService> setPrompts(std::unique_ptr<PromptService> s);
    static std::unique_ptr<DesktopService> setDesktop(std::unique_ptr<DesktopService> s);
    static std::unique_ptr<ClockService> setClock(std::unique_ptr<ClockService> s);
    static std::unique_ptr<SoundService> setSound(std::unique_ptr<SoundService> s);
};

// The system clock, usable without widgets (the backup program and tools use it too).
class SystemClock : public ClockService {
public:
    QDateTime now() const override;
    quint32 randomSeed() const override;
};

} // namespace vlm
