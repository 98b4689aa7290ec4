#include "platform/audio/sdl_audio.h"

#include <SDL.h>

#include "platform/audio/mixer.h"
#include "platform/host/host.h"

namespace shardfall {

namespace {

// The device's buffer, in frames: about 23 ms a callback at 44,100 Hz.
constexpr int kDeviceBufferFrames = 1024;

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
        want.channels = kChannels;
        want.samples = kDeviceBufferFrames;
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

}  // namespace

std::unique_ptr<AudioOutput> SdlAudioSystem::openOutput(int framesPerSecond) {
    QuietSystemSound();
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
