// Music, sound effects and the stored sound setting.
//
// Two music tracks (intro and in-game) and three effects, all decoded into
// memory at start-up. Effects are fire-and-forget: each play makes a new
// player over the shared decoded buffer, and finished players are closed by
// CleanUp once per tick. The music does not loop. The setting lives in
// "audio_settings.json" in the working directory.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>

#include "loaders.h"
#include "platform.h"

namespace shardfall {

inline constexpr const char* kAudioSettingsFile = "audio_settings.json";
// The sound files, "assets/music/<name>.ogg", in the order start-up reads
// them: the intro and in-game music, then the three effects.
inline constexpr std::array<const char*, 5> kSoundNames = {"intro", "in_game", "explosion", "big_explosion",
                                                            "shot"};
// Where the sound of that name is read from.
std::string SoundPath(const std::string& name);

struct AudioSettings {
    bool Muted = false;
};

// The stored setting, or `defaultMuted` when there is no usable file.
bool LoadMutedState(Files& files, bool defaultMuted);
// Stores the setting crash-safely; a failed write is ignored. A file there
// that cannot be read as the setting is kept beside first (kUnreadableSuffix),
// and when it cannot be kept nothing is saved.
void saveMutedState(Files& files, bool muted);

// Every sound (kSoundNames), each read and decoded as a job of its own from
// the moment this is made, so that the sounds decode while start-up goes on;
// `take` then hands them over in order. `files` and `decoder` must allow
// calls from several threads at once when the jobs run on workers, and must
// outlive this.
class PendingSounds {
public:
    PendingSounds(Files& files, SoundDecoder& decoder, JobRunner& jobs);
    ~PendingSounds();  // drops what has not started, waits for what runs
    PendingSounds(const PendingSounds&) = delete;
    PendingSounds& operator=(const PendingSounds&) = delete;

    // Sound i of kSoundNames, once decoded. Errors as decodeAudio's.
    Result<SoundBuffer> take(size_t i);

private:
    struct Slot {
        Result<SoundBuffer> result = Error{"not decoded"};
        std::unique_ptr<JobRunner::Job> job;  // writes `result`
    };
    std::array<Slot, kSoundNames.size()> slots_;
};

class Audio {
public:
    // Opens the output, takes every sound (kSoundNames, in that order) and
    // starts the intro track unless muted. A missing or undecodable file is
    // an error naming it; when several fail, the first in that order is
    // reported.
    static Result<std::unique_ptr<Audio>> NewAudio(AudioSystem& system, Files& files, PendingSounds& sounds,
                                                   bool muted);
    // The same, decoding the sounds one after the other on this thread.
    static Result<std::unique_ptr<Audio>> NewAudio(AudioSystem& system, Files& files, SoundDecoder& decoder,
                                                   bool muted);

    void PlayShot() { playSound(Shot); }
    void PlayExplosion() { playSound(Explosion); }
    void PlayBigExplosion() { playSound(BigExplosion); }
    void playSound(const SoundBuffer& sound);
    // Closes and forgets finished effect players.
    void CleanUp();
    // Sound off or on, and stores the new setting.
    void toggleMuted();
    void mute();
    void unmute();
    void PlayInGame();
    void PlayIntro();

    bool isMuted() const { return muted; }
    bool isInIntro() const { return inIntro; }
    size_t effectPlayerCount() const { return allPlayers.size(); }

    std::unique_ptr<AudioOutput> context;
    std::shared_ptr<Player> IntroPlayer;
    std::shared_ptr<Player> InGamePlayer;
    SoundBuffer Explosion;
    SoundBuffer Shot;
    SoundBuffer BigExplosion;

private:
    Audio(Files& files) : files_(files) {}

    Files& files_;
    std::set<std::shared_ptr<Player>> allPlayers;
    bool muted = false;
    bool inIntro = true;
};

// Reads and decodes "assets/music/<soundFile>.ogg". Errors: the read error
// ("open assets/music/shot.ogg: No such file or directory") or
// "decode assets/music/shot.ogg: <reason>".
Result<SoundBuffer> decodeAudio(Files& files, SoundDecoder& decoder, const std::string& soundFile);

}  // namespace shardfall
