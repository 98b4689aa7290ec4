#include "mixer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <system_error>
#include <thread>

namespace shardfall {

// ---------------------------------------------------------------- mixer ----

// One player's state. `sound` and `length` never change; the rest is guarded
// by the mixer's mutex. `generation` counts the logic thread's changes, so
// that a mix pass started before a change does not overwrite it.
struct Mixer::Voice {
    Voice(SoundBuffer s) : sound(std::move(s)), length(sound ? static_cast<int64_t>(sound->size() / 2) : 0) {}
    const SoundBuffer sound;
    const int64_t length;  // frames
    int64_t position = 0;  // frames from the start, 0..length
    bool playing = false;
    bool closed = false;
    uint64_t generation = 0;
};

class Mixer::MixPlayer : public Player {
public:
    MixPlayer(std::shared_ptr<Mixer> mixer, std::shared_ptr<Voice> voice)
        : mixer_(std::move(mixer)), voice_(std::move(voice)) {}
    ~MixPlayer() override { close(); }

    void play() override {
        std::lock_guard lock(mixer_->mutex_);
        if (voice_->closed || voice_->position >= voice_->length) return;
        voice_->playing = true;
    }
    void pause() override {
        std::lock_guard lock(mixer_->mutex_);
        voice_->playing = false;
        voice_->generation++;
    }
    void setPosition(int64_t frame) override {
        std::lock_guard lock(mixer_->mutex_);
        if (voice_->closed) return;
        voice_->position = std::clamp<int64_t>(frame, 0, voice_->length);
        if (voice_->position >= voice_->length) voice_->playing = false;
        voice_->generation++;
    }
    bool isPlaying() const override {
        std::lock_guard lock(mixer_->mutex_);
        return voice_->playing;
    }
    void close() override {
        std::lock_guard lock(mixer_->mutex_);
        if (voice_->closed) return;
        voice_->closed = true;
        voice_->playing = false;
        voice_->generation++;
        auto& voices = mixer_->voices_;
        voices.erase(std::remove(voices.begin(), voices.end(), voice_), voices.end());
    }

private:
    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<Voice> voice_;
};

std::shared_ptr<Mixer> Mixer::create() { return std::shared_ptr<Mixer>(new Mixer()); }

std::shared_ptr<Player> Mixer::newPlayer(SoundBuffer sound) {
    auto voice = std::make_shared<Voice>(std::move(sound));
    {
        std::lock_guard lock(mutex_);
        voices_.push_back(voice);
    }
    return std::make_shared<MixPlayer>(shared_from_this(), voice);
}

size_t Mixer::openPlayers() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void Mixer::mix(int16_t* out, int64_t frames) {
    if (frames <= 0) return;
    // 1. Under the lock: which players play, and from where.
    takes_.clear();
    {
        std::lock_guard lock(mutex_);
        for (const auto& v : voices_)
            if (v->playing) takes_.push_back({v, v->position, v->generation, 0});
    }
    // 2. Without the lock: sum their samples. The buffers are read-only.
    const auto samples = static_cast<size_t>(frames) * 2;
    sum_.assign(samples, 0);
    for (auto& t : takes_) {
        const int64_t n = std::min(frames, t.voice->length - t.position);
        if (n <= 0) continue;
        const int16_t* src = t.voice->sound->data() + t.position * 2;
        for (int64_t i = 0; i < n * 2; i++) sum_[static_cast<size_t>(i)] += src[i];
        t.frames = n;
    }
    // 3. Under the lock: move the players on, unless the logic thread changed
    // them meanwhile. A player at its end stops there.
    {
        std::lock_guard lock(mutex_);
        for (const auto& t : takes_) {
            Voice& v = *t.voice;
            if (v.generation != t.generation || v.closed) continue;
            v.position = t.position + t.frames;
            if (v.position >= v.length) v.playing = false;
        }
    }
    takes_.clear();
    // 4. Saturate to 16 bits.
    constexpr int32_t lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
    for (size_t i = 0; i < samples; i++) out[i] = static_cast<int16_t>(std::clamp(sum_[i], lo, hi));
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
        std::vector<int16_t> scratch;
        std::unique_lock lock(stopMutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; })) {
            lock.unlock();
            const auto elapsedUs =
                std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - start).count();
            const int64_t due = elapsedUs * framesPerSecond_ / 1'000'000;
            while (done < due) {
                const int64_t n = std::min<int64_t>(due - done, 4096);
                scratch.resize(static_cast<size_t>(n) * 2);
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
