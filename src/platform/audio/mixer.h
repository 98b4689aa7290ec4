// The engine of the sound output: a mixer that sums every playing player
// into one stream of signed 16-bit interleaved stereo frames, the outputs
// over it, and the timer that pulls it when there is no sound device.
// Nothing here needs SDL, so all of it runs in the tests.
//
// Positions and lengths are in frames (one left and one right sample).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "logic/core/platform.h"

namespace shardfall {

// The mixing core.
//
// Threads: `mix` runs on the audio thread (one thread mixes at a time); the
// players are driven from the logic thread. The audio thread neither
// allocates nor frees memory, and never waits long for the logic thread:
//
// - Both sides share one mutex. The logic thread holds it only to change a
//   few fields of one voice (or link one in, or unlink one), never to
//   allocate or free. `mix` takes it twice a pass: to note which voices play
//   and from where, and afterwards to move them on. It sums the samples
//   without it, in blocks of kBlockFrames into scratch space of its own, so a
//   request of any length needs no memory beyond the mixer's.
// - Voices are made by the logic thread (newPlayer), outside the lock, as
//   many as the game asks for: there is no table to fill up. A pass finds the
//   playing ones through links kept in the voices themselves.
// - A closed voice may still be read by the pass under way, so it is not
//   freed at once: it waits in a list of the logic thread's, and is freed
//   (letting go of its sound) by the logic thread's next newPlayer or close
//   after that pass has finished, or with the mixer.
//
// A player changed by the logic thread while a pass runs (paused, rewound,
// closed) keeps the state the logic thread gave it.
//
// Stopping a sound in the middle would click, so a player that is paused or
// closed while it is heard fades out over kFadeFrames (a few milliseconds)
// from where the sound had got to, and one that resumes after a pause fades
// in from where it was paused. What the players report does not change: a
// paused or closed player is not playing from that call on, and a paused one
// keeps its position. A closed player's fading voice is the mixer's, and is
// freed by the logic thread once it has faded out.
class Mixer : public std::enable_shared_from_this<Mixer> {
public:
    // The most frames summed at once; a longer request is summed block by block.
    static constexpr int64_t kBlockFrames = 1024;

    static std::shared_ptr<Mixer> create();
    ~Mixer();

    // A new player over `sound`, at frame 0, paused, on `channel`. A null
    // buffer is silence.
    std::shared_ptr<Player> newPlayer(SoundBuffer sound, SoundChannel channel = SoundChannel::Effects);

    // Gains are fixed-point: kUnityGain plays a sample as it is, and volume
    // v (0..kFullVolume) is v × kUnityGain / kFullVolume.
    static constexpr int kGainBits = 12;
    static constexpr int32_t kUnityGain = 1 << kGainBits;
    // While a channel has players playing, its gain moves towards a new
    // volume by at most this much a frame: a full swing takes
    // kUnityGain / kGainStepPerFrame = 410 frames (9.3 ms), so that no
    // sample jumps (no click). A channel that had nothing playing in the
    // last pass takes the new gain at once.
    static constexpr int32_t kGainStepPerFrame = 10;
    // A player that stops or resumes in the middle of its sound fades out or
    // in at the same pace: over this many frames (410, 9.3 ms).
    static constexpr int64_t kFadeFrames = (kUnityGain + kGainStepPerFrame - 1) / kGainStepPerFrame;
    // Sets a channel's volume, 0..kFullVolume (clamped); full at the start.
    // Any thread.
    void setVolume(SoundChannel channel, int volume);

    // Fills `out` with `frames` stereo frames (2·frames samples): the sum of
    // every playing (or fading) player, each sample times its channel's gain
    // and its fade (rounded down), saturated to the int16 range. Players that
    // reach the end of their buffer stop and stay at the end.
    void mix(int16_t* out, int64_t frames);

    // As mix, and calls `midPass` once on the way, on the mixing thread:
    // after the pass has noted which players play and from where, before it
    // reads their samples and moves them on. The mixer's lock is not held
    // then, so `midPass` may drive players as the logic thread would while a
    // pass is under way. For the tests, which need that moment for certain.
    void mixInterrupted(int16_t* out, int64_t frames, const std::function<void()>& midPass);

    // Players not yet closed (for tests and diagnostics).
    size_t openPlayers() const;

    struct Voice;

private:
    Mixer();
    class MixPlayer;

    void link(Voice& voice);    // into the open voices; under mutex_
    void unlink(Voice& voice);  // out of them; under mutex_
    static void linkInto(Voice*& first, Voice& voice);  // at the front of a list
    static void unlinkFrom(Voice*& first, Voice& voice);
    // Keeps a closed voice until no pass can be reading it: until the pass
    // that was `passesStarted` (if it was under way) has finished.
    void retire(Voice* voice, uint64_t passesStarted);
    // Frees the retired voices that the passes up to `passesDone` were the
    // last to see, and the closed ones that have faded out.
    void release(uint64_t passesDone);
    // One pass of mix; `midPass`, unless null, as mixInterrupted says.
    void mixPass(int16_t* out, int64_t frames, const std::function<void()>* midPass);

    // Shared with the audio thread.
    mutable std::mutex mutex_;
    Voice* open_ = nullptr;  // the open voices, linked through Voice::prev/next
    size_t openCount_ = 0;
    Voice* closing_ = nullptr;  // closed voices fading out, linked the same way
    Voice* faded_ = nullptr;    // closed voices that have faded out, through Voice::next
    uint64_t passesStarted_ = 0;  // passes begun, counting from 1
    uint64_t passesDone_ = 0;     // passes finished; equal to passesStarted_ between passes

    // The logic thread's: closed voices, oldest first, linked through
    // Voice::nextRetired, waiting to be freed.
    std::mutex retiredMutex_;
    Voice* retiredFirst_ = nullptr;
    Voice* retiredLast_ = nullptr;

    // Each channel's gain, as set (any thread) and as the audio thread
    // has brought it so far.
    static constexpr size_t kChannelCount = 2;
    std::array<std::atomic<int32_t>, kChannelCount> targetGain_{kUnityGain, kUnityGain};
    std::array<int32_t, kChannelCount> gain_{kUnityGain, kUnityGain};
    std::array<bool, kChannelCount> sounded_{};  // a player of the channel played in the last pass

    // The audio thread's: the sum of one block in gain units, before
    // scaling back and saturation, and each channel's gain frame by frame.
    std::array<int64_t, 2 * kBlockFrames> sum_{};
    std::array<std::array<int32_t, kBlockFrames>, kChannelCount> blockGain_{};
};

// An output over a mixer, pulled by the SDL device or by a timer thread.
class MixerOutput : public AudioOutput {
public:
    explicit MixerOutput(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
    std::shared_ptr<Player> newPlayer(SoundBuffer sound) override { return mixer_->newPlayer(std::move(sound)); }
    std::shared_ptr<Player> newMusicPlayer(SoundBuffer sound) override {
        return mixer_->newPlayer(std::move(sound), SoundChannel::Music);
    }
    void setVolume(SoundChannel channel, int volume) override { mixer_->setVolume(channel, volume); }
    Mixer& mixer() { return *mixer_; }

protected:
    std::shared_ptr<Mixer> mixer_;
};

// The sound output's last fallback: an output without any device, its mixer
// pulled by a timer thread at `framesPerSecond`.
std::unique_ptr<AudioOutput> openTimerOutput(int framesPerSecond);

}  // namespace shardfall
