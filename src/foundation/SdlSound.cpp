#include "foundation/SdlSound.h"

#include <QFile>
#include <QPointer>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>

namespace vlm {

namespace {

// SDL_mixer has one music stream; it tells of its end through a plain callback that runs on
// the audio thread, and also from inside Mix_HaltMusic. Each playback gets a token; stopping
// clears the token before halting, so only a playback that ended by itself reaches the
// callback with its token still set. The token is handed to the service's relay object, which
// lives on the thread of the players and tells the owning player there.
std::atomic<quint64> g_playingToken{0};
std::atomic<QObject*> g_relay{nullptr};

class SdlSoundPlayer;

struct Engine {
    bool opened = false;
    QString openError;
    quint64 lastToken = 0;
    SdlSoundPlayer* owner = nullptr; // the player whose sound is heard
    quint64 ownerToken = 0;
};

Engine& engine()
{
    static Engine e;
    return e;
}

void SDLCALL musicFinished()
{
    const quint64 token = g_playingToken.exchange(0);
    QObject* relay = g_relay.load();
    if (token == 0 || !relay)
        return;
    QMetaObject::invokeMethod(relay, "ended", Qt::QueuedConnection, Q_ARG(quint64, token));
}

// Opens the audio device once; later calls report the first result.
bool ensureAudio(QString* error)
{
    Engine& e = engine();
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            e.openError = QString::fromUtf8(SDL_GetError());
        } else {
            Mix_Init(MIX_INIT_MP3 | MIX_INIT_MID);
            if (qEnvironmentVariableIsEmpty("SDL_SOUNDFONTS")) {
                for (const QString& font : SdlSoundService::soundFontCandidates()) {
                    if (QFile::exists(font)) {
                        Mix_SetSoundFonts(QFile::encodeName(font).constData());
                        break;
                    }
                }
            }
            if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
                e.openError = QString::fromUtf8(Mix_GetError());
            } else {
                e.opened = true;
                Mix_HookMusicFinished(&musicFinished);
            }
        }
    }
    if (!e.opened && error)
        *error = e.openError;
    return e.opened;
}

void haltWithoutNotice()
{
    g_playingToken.store(0);
    Mix_HaltMusic();
}

class SdlSoundPlayer : public SoundPlayer {
public:
    ~SdlSoundPlayer() override
    {
        stop();
        if (m_music)
            Mix_FreeMusic(m_music);
    }

    bool open(const QString& path) override
    {
        stop();
        if (m_music) {
            Mix_FreeMusic(m_music);
            m_music = nullptr;
        }
        m_error.clear();
        if (!ensureAudio(&m_error))
            return false;
        m_music = Mix_LoadMUS(QFile::encodeName(path).constData());
        if (!m_music) {
            m_error = QString::fromUtf8(Mix_GetError());
            return false;
        }
        return true;
    }

    bool play() override
    {
        if (!m_music) {
            m_error = QStringLiteral("No sound file is open.");
            return false;
        }
        Engine& e = engine();
        if (e.owner)
            e.owner->lose();
        haltWithoutNotice();
        const quint64 token = ++e.lastToken;
        g_playingToken.store(token);
        if (Mix_PlayMusic(m_music, 0) != 0) {
            g_playingToken.store(0);
            m_error = QString::fromUtf8(Mix_GetError());
            return false;
        }
        e.owner = this;
        e.ownerToken = token;
        return true;
    }

    void stop() override
    {
        Engine& e = engine();
        if (e.owner != this)
            return;
        lose();
        haltWithoutNotice();
    }

    bool isPlaying() const override { return engine().owner == this; }
    QString errorText() const override { return m_error; }

    // Another playback took over, or this one ended: it is no longer heard.
    void lose()
    {
        Engine& e = engine();
        if (e.owner == this) {
            e.owner = nullptr;
            e.ownerToken = 0;
        }
    }

    void endedByItself()
    {
        lose();
        Q_EMIT finished();
    }

private:
    Mix_Music* m_music = nullptr;
    QString m_error;
};

} // namespace

// Receives the end of a playback on the players' thread.
class SdlSoundRelay : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void ended(quint64 token)
    {
        Engine& e = engine();
        if (e.owner && e.ownerToken == token)
            static_cast<SdlSoundPlayer*>(e.owner)->endedByItself();
    }
};

SdlSoundService::SdlSoundService()
{
    g_relay.store(new SdlSoundRelay);
    // The audio device stays open for the run; a later service listens to it again.
    if (engine().opened)
        Mix_HookMusicFinished(&musicFinished);
}

SdlSoundService::~SdlSoundService()
{
    Engine& e = engine();
    if (e.opened) {
        haltWithoutNotice();
        Mix_HookMusicFinished(nullptr); // waits for a callback in progress
    }
    delete g_relay.exchange(nullptr);
}

std::unique_ptr<SoundPlayer> SdlSoundService::createPlayer()
{
    return std::make_unique<SdlSoundPlayer>();
}

QStringList SdlSoundService::soundFontCandidates()
{
    return {QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"),
            QStringLiteral("/usr/share/sounds/sf3/default-GM.sf3"),
            QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2"),
            QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")};
}

} // namespace vlm

#include "SdlSound.moc"
