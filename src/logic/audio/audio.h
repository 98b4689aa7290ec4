// Music, sound effects and the stored sound setting.
//
// Two music tracks (intro and in-game) and three effects, all decoded into
// memory at start-up. Effects are fire-and-forget: each play makes a new
// player over the shared decoded buffer, and finished players are closed by
// CleanUp once per tick. The music does not loop. The sound setting lives in
// "audio_settings.json" in the working directory, the volumes of the options
// screen in "volume.json" beside it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "logic/core/loaders.h"
#include "logic/core/platform.h"

namespace shardfall {

inline constexpr const char* kAudioSettingsFile = "audio_settings.json";
inline constexpr const char* kVolumeFile = "volume.json";
// The sound files, "assets/music/<name>.ogg", in the order start-up reads
// them: the intro and in-game music, then the three effects.
inline constexpr std::array<const char*, 5> kSoundNames = {"intro", "in_game", "explosion", "big_explosion",
                                                            "shot"};
// Where the sound of that name is read from.
std::string SoundPath(const std::string& name);

// The stored sound setting: whether the sound is off.
struct AudioSettings {
    bool Muted = false;
    bool operator==(const AudioSettings&) const = default;
};

// The volumes of the options screen, in steps from 0 (silence) to
// kFullVolume (the sounds as recorded).
struct VolumeSettings {
    int MusicVolume = kFullVolume;
    int EffectsVolume = kFullVolume;
    bool operator==(const VolumeSettings&) const = default;
};

// ---- "audio_settings.json": three lines, "Muted" alone

// The stored "Muted" (false when the file has none), or `defaultMuted` when
// there is no usable file: missing, damaged, or its "Muted" no boolean.
bool LoadMutedState(Files& files, bool defaultMuted);
// Stores `muted` crash-safely; a failed write is ignored. A file there that
// cannot be read as the setting is kept beside first (kUnreadableSuffix),
// and when it cannot be kept nothing is saved. A file of an earlier version
// that holds the volumes as well hands them on to "volume.json" first (when
// there is none yet); when they cannot be saved there, it stays as it is.
void saveMutedState(Files& files, bool muted);
// The file's text: two-blank indent, no line end after the closing brace.
std::string encodeMutedState(bool muted);

// ---- "volume.json"

// The stored volumes, or none when there is no usable file. Where there is
// no "volume.json" at all, the volumes that an earlier version kept in
// "audio_settings.json" count, if it holds any. A volume that is missing,
// of the wrong type or out of range reads as kFullVolume on its own, and the
// rest of the file still counts.
std::optional<VolumeSettings> StoredVolumes(Files& files);
// The stored volumes, or both full.
VolumeSettings LoadVolumes(Files& files);
// Stores them crash-safely, as saveMutedState stores the setting; a file of
// an earlier version whose volumes they replace is then written anew with
// its "Muted" alone.
void SaveVolumes(Files& files, const VolumeSettings& volumes);
// The file's text: two-blank indent, no line end after the closing brace.
std::string encodeVolumes(const VolumeSettings& volumes);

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
    // The volumes are set on the output before anything plays.
    static Result<std::unique_ptr<Audio>> NewAudio(AudioSystem& system, Files& files, PendingSounds& sounds,
                                                   bool muted, const VolumeSettings& volumes = {});
    // The same, decoding the sounds one after the other on this thread.
    static Result<std::unique_ptr<Audio>> NewAudio(AudioSystem& system, Files& files, SoundDecoder& decoder,
                                                   bool muted, const VolumeSettings& volumes = {});

    void PlayShot() { playSound(Shot); }
    void PlayExplosion() { playSound(Explosion); }
    void PlayBigExplosion() { playSound(BigExplosion); }
    void playSound(const SoundBuffer& sound);
    // Closes and forgets finished effect players.
    void CleanUp();
    // Sound off or on, and stores the new setting.
    void toggleMuted();
    // The volumes (clamped to 0..kFullVolume) take effect at once; they are
    // stored with saveVolumes. A change of the effects volume plays the
    // shot at the new level (unless muted), so that the player hears it.
    void setMusicVolume(int volume);
    void setEffectsVolume(int volume);
    int musicVolume() const { return volumes_.MusicVolume; }
    int effectsVolume() const { return volumes_.EffectsVolume; }
    const VolumeSettings& volumes() const { return volumes_; }
    void saveVolumes() { SaveVolumes(files_, volumes_); }
    void mute();
    void unmute();
    void PlayInGame();
    void PlayIntro();

    // A manager for a game played again beside this one's: the same sounds
    // over the same output, with music players of its own, sound on or off
    // as here, and `files` as where it would store the setting (a replayed
    // game never does). It starts with its music stopped.
    std::unique_ptr<Audio> alongside(Files& files) const;
    // A manager that plays nothing, for a game played without sound.
    static std::unique_ptr<Audio> Silent(Files& files);

    bool isMuted() const { return muted; }
    bool isInIntro() const { return inIntro; }
    size_t effectPlayerCount() const { return allPlayers.size(); }

    // Shared only with the managers made `alongside` this one.
    std::shared_ptr<AudioOutput> context;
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
    SoundBuffer introSound_;  // what the two music players play
    SoundBuffer inGameSound_;
    VolumeSettings volumes_;
};

// Reads and decodes "assets/music/<soundFile>.ogg". Errors: the read error
// ("open assets/music/shot.ogg: No such file or directory") or
// "decode assets/music/shot.ogg: <reason>".
Result<SoundBuffer> decodeAudio(Files& files, SoundDecoder& decoder, const std::string& soundFile);

}  // namespace shardfall
