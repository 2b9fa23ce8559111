/*
 * Keeps the one installed object of each service and hands it out by reference. Prompts, desktop
 * and sound must be installed with their setters before first use, or asking for them throws; the
 * clock alone falls back to the system's. The setters return the previous object, so a caller can
 * put it back later.
 */
#include "foundation/Services.h"

#include <QRandomGenerator>
#include <stdexcept>

namespace vlm {

namespace {
std::unique_ptr<PromptService>& promptSlot() { static std::unique_ptr<PromptService> s; return s; }
std::unique_ptr<DesktopService>& desktopSlot() { static std::unique_ptr<DesktopService> s; return s; }
std::unique_ptr<ClockService>& clockSlot() { static std::unique_ptr<ClockService> s; return s; }
std::unique_ptr<SoundService>& soundSlot() { static std::unique_ptr<SoundService> s; return s; }

template <typename T>
T& require(std::unique_ptr<T>& slot, const char* what)
{
    if (!slot)
        throw std::logic_error(std::string("service not installed: ") + what);
    return *slot;
}
} // namespace

MsgKind msgKindFromText(const QString& kind)
{
    const QString k = kind.toLower();
    if (k == QLatin1String("okcancel"))
        return MsgKind::OkCancel;
    if (k == QLatin1String("yesno"))
        return MsgKind::YesNo;
    if (k == QLatin1String("error"))
        return MsgKind::Error;
    if (k == QLatin1String("savediscardcancel"))
        return MsgKind::SaveDiscardCancel;
    // Any other text, even a misspelt kind, gives a plain OK box.
    return MsgKind::Ok;
}

PromptService& Services::prompts() { return require(promptSlot(), "prompts"); }
DesktopService& Services::desktop() { return require(desktopSlot(), "desktop"); }
ClockService& Services::clock()
{
    // Made on first use, and again after setClock(nullptr) has emptied the slot.
    if (!clockSlot())
        clockSlot() = std::make_unique<SystemClock>();
    return *clockSlot();
}

SoundService& Services::sound() { return require(soundSlot(), "sound"); }

std::unique_ptr<PromptService> Services::setPrompts(std::unique_ptr<PromptService> s)
{
    // After the swap s holds the former service. A caller that drops the result destroys it, and
    // references obtained earlier from prompts() then dangle; the other setters work alike.
    std::swap(s, promptSlot());
    return s;
}
std::unique_ptr<DesktopService> Services::setDesktop(std::unique_ptr<DesktopService> s)
{
    std::swap(s, desktopSlot());
    return s;
}
std::unique_ptr<ClockService> Services::setClock(std::unique_ptr<ClockService> s)
{
    std::swap(s, clockSlot());
    return s;
}

std::unique_ptr<SoundService> Services::setSound(std::unique_ptr<SoundService> s)
{
    std::swap(s, soundSlot());
    return s;
}

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }
quint32 SystemClock::randomSeed() const { return QRandomGenerator::system()->generate(); }

} // namespace vlm
