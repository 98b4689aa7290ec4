// The engine of the sound output: a mixer that sums every playing player
// into one stream of signed 16-bit interleaved stereo frames, the outputs
// over it, and the timer that pulls it when there is no sound device.
// Nothing here needs SDL, so all of it runs in the tests.
//
// Positions and lengths are in frames (one left and one right sample).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform.h"

namespace shardfall {

// The mixing core.
//
// Threads: `mix` runs on the audio thread; the players are driven from the
// logic thread. Both sides share one mutex, and neither holds it while doing
// real work: `mix` copies what it needs under the lock, sums the samples
// without it, then takes the lock again to move the players on. A player
// changed by the logic thread in between (paused, rewound, closed) keeps the
// state the logic thread gave it.
class Mixer : public std::enable_shared_from_this<Mixer> {
public:
    static std::shared_ptr<Mixer> create();

    // A new player over `sound`, at frame 0, paused. A null buffer is silence.
    std::shared_ptr<Player> newPlayer(SoundBuffer sound);

    // Fills `out` with `frames` stereo frames (2·frames samples): the sum of
    // every playing player, saturated to the int16 range. Players that reach
    // the end of their buffer stop and stay at the end.
    void mix(int16_t* out, int64_t frames);

    // Players not yet closed (for tests and diagnostics).
    size_t openPlayers() const;

    struct Voice;

private:
    Mixer() = default;
    class MixPlayer;

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Voice>> voices_;  // open players, under mutex_

    // Audio-thread scratch space, reused between calls.
    struct Take {
        std::shared_ptr<Voice> voice;
        int64_t position;
        uint64_t generation;
        int64_t frames;
    };
    std::vector<Take> takes_;
    std::vector<int32_t> sum_;
};

// An output over a mixer, pulled by the SDL device or by a timer thread.
class MixerOutput : public AudioOutput {
public:
    explicit MixerOutput(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
    std::shared_ptr<Player> newPlayer(SoundBuffer sound) override { return mixer_->newPlayer(std::move(sound)); }
    Mixer& mixer() { return *mixer_; }

protected:
    std::shared_ptr<Mixer> mixer_;
};

// The sound output's last fallback: an output without any device, its mixer
// pulled by a timer thread at `framesPerSecond`.
std::unique_ptr<AudioOutput> openTimerOutput(int framesPerSecond);

}  // namespace shardfall
