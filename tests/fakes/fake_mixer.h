// An audio system over the platform's real mixer, which nothing pulls: the
// test calls `pull` to let time pass.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"

namespace fakes {

using namespace shardfall;

class ManualMixerSystem : public AudioSystem {
public:
    std::unique_ptr<AudioOutput> openOutput(int) override { return std::make_unique<MixerOutput>(mixer); }
    std::shared_ptr<Mixer> mixer = Mixer::create();

    // Mixes `frames` frames and returns them (interleaved stereo).
    std::vector<int16_t> pull(int64_t frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        mixer->mix(out.data(), frames);
        return out;
    }
};

}  // namespace fakes
