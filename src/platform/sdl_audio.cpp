#include "sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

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

// -------------------------------------------------------------- outputs ----

namespace {

// Pulls the mixer through SDL's audio callback.
class SdlOutput : public MixerOutput {
public:
    SdlOutput(std::shared_ptr<Mixer> mixer) : MixerOutput(std::move(mixer)) {}
    ~SdlOutput() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the audio thread
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Opens the default device of the current driver, started.
    bool open(int framesPerSecond) {
        SDL_AudioSpec want{};
        want.freq = framesPerSecond;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;  // about 23 ms a callback
        want.callback = &SdlOutput::callback;
        want.userdata = mixer_.get();
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to the device's format itself.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

private:
    static void callback(void* userdata, Uint8* stream, int len) {
        static_cast<Mixer*>(userdata)->mix(reinterpret_cast<int16_t*>(stream), len / 4);
    }
    SDL_AudioDeviceID device_ = 0;
};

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

namespace {

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its complaints on standard error by itself: several lines at
// every start on a machine without a sound card, as SDL probes its devices,
// and more whenever a device misbehaves. The game keeps standard error for
// its one fatal line, so ALSA's messages go to a handler that drops them,
// from the first probe on. The library is looked up at run time (it is the
// one SDL uses, loaded once per process); without it there is nothing to
// silence.
void silenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&ignoreAlsaMessage);
    // The handle stays open: the handler must stay in place as long as ALSA.
}

}  // namespace

std::unique_ptr<AudioOutput> SdlAudioSystem::openOutput(int framesPerSecond) {
    silenceAlsa();
    // The driver SDL picks (or SDL_AUDIODRIVER names).
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        auto out = std::make_unique<SdlOutput>(Mixer::create());
        if (out->open(framesPerSecond)) return out;
        out.reset();  // also quits the audio part again
    }
    // No device: SDL's silent driver, which still consumes at real time.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool dummyUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (dummyUp) {
        auto out = std::make_unique<SdlOutput>(Mixer::create());
        if (out->open(framesPerSecond)) return out;
    }
    return openTimerOutput(framesPerSecond);
}

}  // namespace shardfall
