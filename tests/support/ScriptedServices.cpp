/*
 * Stands in for the program's prompts, desktop, clock and sound so that a test can steer and
 * inspect them. Calls are recorded in lists on the fakes, while answers and file names queued
 * beforehand are used up one per call. Players share the log of the sound object that made them,
 * which also tells which of them is heard. The last class installs all four fakes together and
 * keeps the replaced services until its destructor puts them back.
 */
#include "support/ScriptedServices.h"

namespace vlm::test {

int ScriptedPrompts::message(const QString& text, const QString& caption, MsgKind kind)
{
    shown.append({text, caption, kind});
    // Runs before the answer is picked, so the callback can still queue the answer for this very
    // box.
    if (whileShown)
        whileShown(shown.last());
    if (!answers.isEmpty())
        return answers.dequeue();
    // MsgYes also serves as the Save answer of a SaveDiscardCancel box.
    return kind == MsgKind::YesNo || kind == MsgKind::SaveDiscardCancel ? MsgYes : MsgOk;
}

QString ScriptedPrompts::openFileName(const QString& caption, const QString& dir, const QString&)
{
    fileDialogCaptions.append(caption);
    fileDialogDirs.append(dir);
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedPrompts::saveFileName(const QString& caption, const QString& dir, const QString&, const QString&,
                                     bool confirmOverwrite)
{
    fileDialogCaptions.append(caption);
    fileDialogDirs.append(dir);
    // Gets entries from save dialogs only, so its indexes part from those of the captions and
    // folders once an open dialog was shown.
    saveDialogsConfirmingOverwrite.append(confirmOverwrite);
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const auto& m : shown)
        out.append(m.text);
    return out;
}

bool RecordingDesktop::openUrl(const QUrl& url)
{
    urls.append(url);
    return result;
}

bool RecordingDesktop::openFile(const QString& path)
{
    files.append(path);
    return result;
}

bool RecordingDesktop::startProgram(const QString& program, const QStringList& args)
{
    // Joined with single spaces, so argument borders are lost: "app" with "-x" and "a b" is
    // recorded as "app -x a b".
    programs.append(args.isEmpty() ? program : program + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
    return result;
}

bool ScriptedPlayer::open(const QString& path)
{
    // Ends a running playback first, so the log reads "stop" and then "open"; an idle player adds
    // no "stop".
    stop();
    m_sound->log.append(QStringLiteral("open ") + path);
    m_path = path;
    // Compares the path text exactly and does not look at the disk.
    m_open = !m_sound->unplayable.contains(path);
    m_error = m_open ? QString() : QStringLiteral("The file is not a sound the player knows.");
    return m_open;
}

bool ScriptedPlayer::play()
{
    // Logged before the check, so a refused play shows up too.
    m_sound->log.append(QStringLiteral("play"));
    if (!m_open) {
        m_error = QStringLiteral("No sound file is open.");
        return false;
    }
    // One sound at a time, as on the real device.
    if (ScriptedPlayer* other = m_sound->playing(); other && other != this)
        other->m_playing = false;
    m_playing = true;
    return true;
}

void ScriptedPlayer::stop()
{
    if (!m_playing)
        return;
    m_sound->log.append(QStringLiteral("stop"));
    m_playing = false;
}

bool ScriptedPlayer::finishPlayback()
{
    if (!m_playing)
        return false;
    // Cleared before the signal, so a slot on finished() sees an idle player and can start the
    // next sound. Nothing is logged here, unlike in stop().
    m_playing = false;
    emit finished();
    return true;
}

std::unique_ptr<SoundPlayer> ScriptedSound::createPlayer()
{
    auto player = std::make_unique<ScriptedPlayer>(this);
    // The caller owns the player; the list only watches it, and its entry turns null once the
    // player is deleted.
    players.append(player.get());
    return player;
}

ScriptedPlayer* ScriptedSound::playing() const
{
    for (const QPointer<ScriptedPlayer>& p : players)
        if (p && p->isPlaying())
            return p;
    return nullptr;
}

ScriptedServices::ScriptedServices()
{
    auto p = std::make_unique<ScriptedPrompts>();
    auto d = std::make_unique<RecordingDesktop>();
    auto c = std::make_unique<FixedClock>();
    auto s = std::make_unique<ScriptedSound>();
    // The plain pointers must be taken before the moves below, which leave the unique_ptrs empty.
    prompts = p.get();
    desktop = d.get();
    clock = c.get();
    sound = s.get();
    m_oldPrompts = Services::setPrompts(std::move(p));
    m_oldDesktop = Services::setDesktop(std::move(d));
    m_oldClock = Services::setClock(std::move(c));
    m_oldSound = Services::setSound(std::move(s));
}

ScriptedServices::~ScriptedServices()
{
    Services::setPrompts(std::move(m_oldPrompts));
    Services::setDesktop(std::move(m_oldDesktop));
    Services::setClock(std::move(m_oldClock));
    Services::setSound(std::move(m_oldSound));
}

} // namespace vlm::test
