#include "audio.h"

namespace shardfall {

bool LoadMutedState(Files&, bool defaultMuted) { return defaultMuted; }
void saveMutedState(Files&, bool) {}
Result<std::unique_ptr<Audio>> Audio::NewAudio(AudioSystem& system, Files& files, SoundDecoder&, bool muted) {
    std::unique_ptr<Audio> a(new Audio(files));
    a->context = system.openOutput(kSampleRate);
    a->muted = muted;
    return a;
}
void Audio::playSound(const SoundBuffer&) {}
void Audio::CleanUp() {}
void Audio::toggleMuted() {}
void Audio::mute() {}
void Audio::unmute() {}
void Audio::PlayInGame() {}
void Audio::PlayIntro() {}
Result<SoundBuffer> decodeAudio(Files&, SoundDecoder&, const std::string&) { return Error{"not yet"}; }

}  // namespace shardfall
