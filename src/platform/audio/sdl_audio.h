// Sound output through SDL: the audio device that pulls the mixer's stream
// (mixer.h) at 44,100 frames per second, with its fallbacks.
#pragma once

#include <memory>

#include "logic/core/loaders.h"

namespace shardfall {

// Opens SDL's audio output (initialising SDL's audio part). When no device
// can be opened it falls back to SDL's "dummy" driver, and when even that
// fails to a timer thread that pulls the mixer at real time, so players still
// run and finish without any sound. Nothing is reported.
class SdlAudioSystem : public AudioSystem {
public:
    std::unique_ptr<AudioOutput> openOutput(int framesPerSecond) override;
};

}  // namespace shardfall
