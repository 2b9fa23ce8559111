#pragma once
// The sound service over SDL2_mixer: MP3, WAV and MIDI files, one heard at a time. MIDI is played
// with a General MIDI sound font found on the system (SDL_SOUNDFONTS, when set, names it).
// The audio device is opened at the first open() of any player, so a program that never plays a
// sound never touches the audio system.

#include "foundation/Services.h"

#include <QStringList>

namespace vlm {

class SdlSoundService : public SoundService {
public:
    SdlSoundService();
    ~SdlSoundService() override;
    std::unique_ptr<SoundPlayer> createPlayer() override;

    // Where a General MIDI sound font is looked for, in this order, when SDL_SOUNDFONTS is not
    // set.
    static QStringList soundFontCandidates();
};

} // namespace vlm
