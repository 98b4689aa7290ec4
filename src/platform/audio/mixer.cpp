#include "platform/audio/mixer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace shardfall {

// ---------------------------------------------------------------- mixer ----

// One player's state. `sound`, `data` and `length` never change.
struct Mixer::Voice {
    Voice(SoundBuffer s, SoundChannel c)
        : sound(std::move(s)),
          data(sound ? sound->data() : nullptr),
          length(sound ? static_cast<int64_t>(sound->size() / 2) : 0),
          channel(static_cast<size_t>(c)) {}

    const SoundBuffer sound;  // let go of on the logic thread, when the voice is freed
    const int16_t* const data;
    const int64_t length;  // frames
    const size_t channel;  // index of its channel's gain

    // Under the mixer's mutex. `generation` counts the logic thread's
    // changes, so that a pass started before a change does not overwrite it.
    int64_t position = 0;  // frames from the start, 0..length
    bool playing = false;
    bool closed = false;
    uint64_t generation = 0;
    Voice* prev = nullptr;  // among the open voices (or the closing ones)
    Voice* next = nullptr;

    // The fades, under the mixer's mutex too. What was last heard of it, as
    // the passes leave it: its own gain at its last frame mixed (0 when
    // silent, kUnityGain as recorded) and the frame after that one. Set by
    // the logic thread: `fadingOut` from a pause (or close) while playing
    // until the fade is over, `fadeIn` from a pause until it plays again.
    int32_t level = 0;
    int64_t heardTo = 0;  // frames
    bool fadingOut = false;
    bool fadeIn = false;

    // The audio thread's, for the pass under way: the voices it plays,
    // linked through `nextTaken`, and where each stood as the pass began.
    Voice* nextTaken = nullptr;
    int64_t takenFrom = 0;    // frames
    int64_t takenFrames = 0;  // frames the pass plays of it
    uint64_t takenGeneration = 0;
    bool takenFading = false;  // its fade-out: played from heardTo, moving no position
    int32_t mixLevel = 0;      // its own gain, frame by frame as the pass goes
    int32_t mixTarget = 0;     // where that gain goes: kUnityGain or 0

    // The logic thread's, once closed: the pass that may still be reading
    // it, and the next voice waiting to be freed.
    uint64_t retiredDuring = 0;
    Voice* nextRetired = nullptr;
};

class Mixer::MixPlayer : public Player {
public:
    MixPlayer(std::shared_ptr<Mixer> mixer, Voice* voice) : mixer_(std::move(mixer)), voice_(voice) {}
    ~MixPlayer() override { close(); }

    void play() override {
        std::lock_guard lock(mixer_->mutex_);
        if (!voice_ || voice_->position >= voice_->length) return;
        voice_->playing = true;
        voice_->fadingOut = false;  // still heard: its gain turns back up from where it is
    }
    // From where it was heard it fades out; when it plays again, it fades
    // in from where it was paused.
    void pause() override {
        std::lock_guard lock(mixer_->mutex_);
        if (!voice_) return;
        if (voice_->playing) voice_->fadingOut = voice_->fadeIn = true;
        voice_->playing = false;
        voice_->generation++;
    }
    // A new position starts as recorded.
    void setPosition(int64_t frame) override {
        std::lock_guard lock(mixer_->mutex_);
        if (!voice_) return;
        voice_->position = std::clamp<int64_t>(frame, 0, voice_->length);
        voice_->fadeIn = false;
        if (voice_->position >= voice_->length) voice_->playing = false;
        voice_->generation++;
    }
    bool isPlaying() const override {
        std::lock_guard lock(mixer_->mutex_);
        return voice_ && voice_->playing;
    }
    // The voice leaves the open ones under the lock and is handed to the
    // mixer: one that is heard fades out among the closing voices first; the
    // mixer frees it once no pass can be reading it.
    void close() override {
        Voice* voice = nullptr;
        uint64_t started = 0, done = 0;
        bool fades = false;
        {
            std::lock_guard lock(mixer_->mutex_);
            if (!voice_) return;
            voice = std::exchange(voice_, nullptr);
            fades = (voice->playing || voice->fadingOut) && voice->level > 0;
            voice->closed = true;
            voice->playing = false;
            voice->fadingOut = fades;
            voice->generation++;
            mixer_->unlink(*voice);
            if (fades) linkInto(mixer_->closing_, *voice);
            started = mixer_->passesStarted_;
            done = mixer_->passesDone_;
        }
        if (!fades) mixer_->retire(voice, started);
        mixer_->release(done);
    }

private:
    const std::shared_ptr<Mixer> mixer_;
    Voice* voice_;  // its own until closed, null from then on; under the mixer's mutex
};

Mixer::Mixer() = default;

Mixer::~Mixer() {
    // No pass runs any more: whoever pulls the mixer holds it.
    while (closing_) {
        Voice* v = closing_;
        unlinkFrom(closing_, *v);
        delete v;
    }
    release(std::numeric_limits<uint64_t>::max());
}

std::shared_ptr<Mixer> Mixer::create() { return std::shared_ptr<Mixer>(new Mixer()); }

std::shared_ptr<Player> Mixer::newPlayer(SoundBuffer sound, SoundChannel channel) {
    // Everything is made before the lock is taken.
    auto voice = std::make_unique<Voice>(std::move(sound), channel);
    auto player = std::make_shared<MixPlayer>(shared_from_this(), voice.get());
    uint64_t done = 0;
    {
        std::lock_guard lock(mutex_);
        link(*voice.release());  // the player's from here on
        done = passesDone_;
    }
    release(done);
    return player;
}

void Mixer::setVolume(SoundChannel channel, int volume) {
    const int32_t gain = std::clamp(volume, 0, kFullVolume) * kUnityGain / kFullVolume;
    targetGain_[static_cast<size_t>(channel)].store(gain, std::memory_order_relaxed);
}

size_t Mixer::openPlayers() const {
    std::lock_guard lock(mutex_);
    return openCount_;
}

void Mixer::link(Voice& voice) {
    linkInto(open_, voice);
    openCount_++;
}

void Mixer::unlink(Voice& voice) {
    unlinkFrom(open_, voice);
    openCount_--;
}

void Mixer::linkInto(Voice*& first, Voice& voice) {
    voice.prev = nullptr;
    voice.next = first;
    if (first) first->prev = &voice;
    first = &voice;
}

void Mixer::unlinkFrom(Voice*& first, Voice& voice) {
    (voice.prev ? voice.prev->next : first) = voice.next;
    if (voice.next) voice.next->prev = voice.prev;
    voice.prev = voice.next = nullptr;
}

void Mixer::retire(Voice* voice, uint64_t passesStarted) {
    std::lock_guard lock(retiredMutex_);
    voice->retiredDuring = passesStarted;
    (retiredLast_ ? retiredLast_->nextRetired : retiredFirst_) = voice;
    retiredLast_ = voice;
}

void Mixer::release(uint64_t passesDone) {
    // The closed voices that have faded out: no pass reaches them any more.
    Voice* faded = nullptr;
    {
        std::lock_guard lock(mutex_);
        faded = std::exchange(faded_, nullptr);
    }
    while (faded) delete std::exchange(faded, faded->next);
    // The voices retired before the pass `passesDone` finished, from the
    // front of the list (one retired by another thread meanwhile may wait a
    // little longer behind a later one), are cut off under the lock and
    // freed without it.
    Voice* free = nullptr;
    {
        std::lock_guard lock(retiredMutex_);
        Voice* last = nullptr;
        for (Voice* v = retiredFirst_; v && v->retiredDuring <= passesDone; v = v->nextRetired) last = v;
        if (!last) return;
        free = retiredFirst_;
        retiredFirst_ = last->nextRetired;
        if (!retiredFirst_) retiredLast_ = nullptr;
        last->nextRetired = nullptr;
    }
    while (free) delete std::exchange(free, free->nextRetired);
}

void Mixer::mix(int16_t* out, int64_t frames) { mixPass(out, frames, nullptr); }

void Mixer::mixInterrupted(int16_t* out, int64_t frames, const std::function<void()>& midPass) {
    mixPass(out, frames, &midPass);
}

namespace {

// Notes what the pass plays of `v`, if anything: a playing voice from its
// position, a fading one from where it was last heard until it is silent.
bool takeVoice(Mixer::Voice& v, int64_t frames) {
    if (v.playing) {
        v.takenFading = false;
        v.takenFrom = v.position;
        v.takenFrames = std::clamp<int64_t>(v.length - v.position, 0, frames);
        // Heard already: its gain goes on from where it is. Starting: as
        // recorded, or from silence when it resumes after a pause.
        v.mixLevel = v.level > 0 ? v.level : v.fadeIn ? 0 : Mixer::kUnityGain;
        v.mixTarget = Mixer::kUnityGain;
        v.fadeIn = false;
    } else if (v.fadingOut && v.level > 0 && v.heardTo < v.length) {
        v.takenFading = true;
        v.takenFrom = v.heardTo;
        const int64_t toSilence = (v.level + Mixer::kGainStepPerFrame - 1) / Mixer::kGainStepPerFrame;
        v.takenFrames = std::min({v.length - v.heardTo, frames, toSilence});
        v.mixLevel = v.level;
        v.mixTarget = 0;
    } else {
        return false;
    }
    v.takenGeneration = v.generation;
    return true;
}

}  // namespace

void Mixer::mixPass(int16_t* out, int64_t frames, const std::function<void()>* midPass) {
    if (frames <= 0) return;
    // 1. Under the lock: which voices play, and from where.
    Voice* taken = nullptr;
    std::array<bool, kChannelCount> sounding{};
    {
        std::lock_guard lock(mutex_);
        passesStarted_++;
        for (Voice* list : {open_, closing_}) {
            for (Voice* v = list; v; v = v->next) {
                if (!takeVoice(*v, frames)) continue;
                v->nextTaken = std::exchange(taken, v);
                sounding[v->channel] = true;
            }
        }
    }
    if (midPass) (*midPass)();
    // A channel that was silent in the last pass takes its new gain at
    // once (nothing of it sounds that could click); one that sounded ramps.
    std::array<int32_t, kChannelCount> target{};
    for (size_t c = 0; c < kChannelCount; c++) {
        target[c] = targetGain_[c].load(std::memory_order_relaxed);
        if (!sounded_[c]) gain_[c] = target[c];
        sounded_[c] = sounding[c];
    }
    // 2. Without the lock: sum their samples block by block, each times its
    // channel's gain (and its own while it fades), and saturate to 16 bits.
    // The buffers are read-only, and no voice taken is freed before this
    // pass has finished.
    constexpr int64_t lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
    for (int64_t first = 0; first < frames; first += kBlockFrames) {
        const int64_t n = std::min(kBlockFrames, frames - first);
        const auto samples = static_cast<size_t>(n) * 2;
        for (size_t c = 0; c < kChannelCount; c++) {
            int32_t g = gain_[c];
            for (size_t f = 0; f < static_cast<size_t>(n); f++) {
                g += std::clamp(target[c] - g, -kGainStepPerFrame, kGainStepPerFrame);
                blockGain_[c][f] = g;
            }
            gain_[c] = g;
        }
        std::fill_n(sum_.begin(), samples, 0);
        for (Voice* v = taken; v; v = v->nextTaken) {
            const int64_t m = std::min(n, v->takenFrames - first);
            if (m <= 0) continue;
            const int16_t* src = v->data + (v->takenFrom + first) * 2;
            const auto& gain = blockGain_[v->channel];
            if (v->mixLevel == kUnityGain && v->mixTarget == kUnityGain) {
                for (size_t i = 0; i < static_cast<size_t>(m) * 2; i++)
                    sum_[i] += static_cast<int64_t>(src[i]) * gain[i / 2];
                continue;
            }
            // Fading: its own gain moves at the pace of a volume change.
            int32_t level = v->mixLevel;
            for (size_t f = 0; f < static_cast<size_t>(m); f++) {
                level += std::clamp(v->mixTarget - level, -kGainStepPerFrame, kGainStepPerFrame);
                const int64_t g = static_cast<int64_t>(gain[f]) * level;
                sum_[2 * f] += (src[2 * f] * g) >> kGainBits;
                sum_[2 * f + 1] += (src[2 * f + 1] * g) >> kGainBits;
            }
            v->mixLevel = level;
        }
        int16_t* dst = out + first * 2;
        // (An arithmetic shift: rounded down, also below zero.)
        for (size_t i = 0; i < samples; i++) dst[i] = static_cast<int16_t>(std::clamp(sum_[i] >> kGainBits, lo, hi));
    }
    // 3. Under the lock: note what was heard of each voice, whatever the
    // logic thread did meanwhile, and move the playing ones on, unless the
    // logic thread changed them meanwhile. A voice at its end stops there
    // (it has ended by itself: nothing to fade). Closed voices that have
    // faded out wait for the logic thread to free them. From here on the
    // closed ones may be freed.
    {
        std::lock_guard lock(mutex_);
        for (Voice* v = taken; v; v = v->nextTaken) {
            v->heardTo = v->takenFrom + v->takenFrames;
            v->level = v->heardTo < v->length ? v->mixLevel : 0;
            if (v->level == 0) v->fadingOut = false;
            if (v->takenFading) continue;  // a fade-out moves no position
            if (v->generation != v->takenGeneration || v->closed) continue;
            v->position = v->takenFrom + v->takenFrames;
            if (v->position >= v->length) v->playing = false;
        }
        for (Voice* v = closing_; v;) {
            Voice* next = v->next;
            if (!v->fadingOut) {
                unlinkFrom(closing_, *v);
                v->next = std::exchange(faded_, v);
            }
            v = next;
        }
        passesDone_ = passesStarted_;
    }
}

// ---------------------------------------------------------------- timer ----

namespace {

// Pulls the mixer from a thread of its own at real time and drops the sound.
class TimerOutput : public MixerOutput {
public:
    TimerOutput(std::shared_ptr<Mixer> mixer, int framesPerSecond)
        : MixerOutput(std::move(mixer)), framesPerSecond_(framesPerSecond) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread: the players stay where they are. Nothing to report.
        }
    }
    ~TimerOutput() override {
        {
            std::lock_guard lock(stopMutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        int64_t done = 0;  // frames pulled so far
        constexpr int64_t kMostFrames = 4096;  // pulled at once
        std::vector<int16_t> scratch(kMostFrames * 2);
        std::unique_lock lock(stopMutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; })) {
            lock.unlock();
            const auto elapsedUs =
                std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - start).count();
            const int64_t due = elapsedUs * framesPerSecond_ / 1'000'000;
            while (done < due) {
                const int64_t n = std::min(due - done, kMostFrames);
                mixer_->mix(scratch.data(), n);
                done += n;
            }
            lock.lock();
        }
    }

    const int framesPerSecond_;
    std::mutex stopMutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioOutput> openTimerOutput(int framesPerSecond) {
    return std::make_unique<TimerOutput>(Mixer::create(), framesPerSecond);
}

}  // namespace shardfall
