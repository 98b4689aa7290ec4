#include "logic/audio/audio.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string_view>

#include "logic/stored/json_read.h"
#include "logic/stored/text_keys.h"

namespace shardfall {

std::string SoundPath(const std::string& name) { return "assets/music/" + name + ".ogg"; }

namespace {

std::string soundPath(const std::string& soundFile) { return SoundPath(soundFile); }

// Runs as a job of the decoding pool: nothing may escape it, not even a
// decoder's exception, which would end the process without the fatal line.
Result<SoundBuffer> decodeBytes(SoundDecoder& decoder, const std::string& path, const std::string& bytes) {
    try {
        auto pcm = decoder.decodeVorbis(bytes);
        if (!pcm) return Error{"decode " + path + ": " + pcm.error().text};
        return SoundBuffer(std::make_shared<const std::vector<int16_t>>(std::move(pcm.value())));
    } catch (const std::bad_alloc&) {
        return Error{"decode " + path + ": out of memory"};
    } catch (...) {
        return Error{"decode " + path + ": the decoder failed"};
    }
}

// Player operations report nothing; a missing player is simply skipped.
void play(const std::shared_ptr<Player>& p) {
    if (p) p->play();
}
void pause(const std::shared_ptr<Player>& p) {
    if (p) p->pause();
}
void rewind(const std::shared_ptr<Player>& p) {
    if (p) p->setPosition(0);
}

}  // namespace

// ------------------------------------------------------------- setting ----

namespace {

// A stored volume: a whole number of steps 0..kFullVolume; anything else
// (missing, of another type, out of range) is full volume.
int storedVolume(const JsonValue& doc, std::string_view key) {
    auto member = FindMember(doc, key, JsonKind::Integer);
    if (!member || !*member) return kFullVolume;
    const int64_t v = (*member)->integer;
    return v >= 0 && v <= kFullVolume ? static_cast<int>(v) : kFullVolume;
}

VolumeSettings volumesIn(const JsonValue& doc) {
    return {storedVolume(doc, "MusicVolume"), storedVolume(doc, "EffectsVolume")};
}

// What "audio_settings.json" holds.
struct StoredSetting {
    std::optional<AudioSettings> usable;  // the setting, when the file is one
    // The volumes an earlier version kept beside "Muted", if it holds any.
    std::optional<VolumeSettings> volumes;
};

StoredSetting readSetting(Files& files) {
    StoredSetting stored;
    auto text = files.read(kAudioSettingsFile, kJsonFileLimits.maxBytes);
    if (!text) return stored;
    auto doc = ParseJson(text.value(), kJsonFileLimits);
    if (!doc) return stored;
    if (doc->kind == JsonValue::Kind::Null) {  // a JSON null sets nothing
        stored.usable = AudioSettings{};
        return stored;
    }
    if (doc->kind != JsonValue::Kind::Object) return stored;
    auto muted = FindMember(*doc, "Muted", JsonKind::Boolean);
    if (!muted) return stored;
    stored.usable = AudioSettings{*muted && (*muted)->boolean};
    const bool holdsVolumes = std::any_of(doc->members.begin(), doc->members.end(), [](const JsonMember& m) {
        return equalsIgnoringCase(m.key, "MusicVolume") || equalsIgnoringCase(m.key, "EffectsVolume");
    });
    if (holdsVolumes) stored.volumes = volumesIn(*doc);
    return stored;
}

struct StoredVolumeFile {
    bool exists = false;  // there is a file (or something else) of that name
    std::optional<VolumeSettings> usable;
};

StoredVolumeFile readVolumes(Files& files) {
    StoredVolumeFile stored;
    auto text = files.read(kVolumeFile, kJsonFileLimits.maxBytes);
    stored.exists = text.ok() || !text.error().missing;
    if (!text) return stored;
    auto doc = ParseJson(text.value(), kJsonFileLimits);
    if (!doc) return stored;
    if (doc->kind == JsonValue::Kind::Null) {
        stored.usable = VolumeSettings{};
    } else if (doc->kind == JsonValue::Kind::Object) {
        stored.usable = volumesIn(*doc);
    }
    return stored;
}

// Saved like the highscore table: crash-safely, through a symbolic link to
// its target, and whatever is there that the game cannot read is kept beside
// first (there is nothing to keep where nothing is); when it cannot be kept,
// nothing is written.
bool saveOver(Files& files, const char* path, bool usable, const std::string& text) {
    if (!usable && !files.keepAside(path, kUnreadableSuffix)) return false;
    return files.writeAtomic(path, text);
}

}  // namespace

bool LoadMutedState(Files& files, bool defaultMuted) {
    const auto stored = readSetting(files).usable;
    return stored ? stored->Muted : defaultMuted;
}

std::string encodeMutedState(bool muted) {
    return std::string("{\n  \"Muted\": ") + (muted ? "true" : "false") + "\n}";
}

void saveMutedState(Files& files, bool muted) {
    const StoredSetting stored = readSetting(files);
    // An earlier version's file holds the volumes too: they go to a file of
    // their own before this one forgets them.
    if (stored.volumes && !readVolumes(files).exists &&
        !files.writeAtomic(kVolumeFile, encodeVolumes(*stored.volumes)))
        return;
    (void)saveOver(files, kAudioSettingsFile, stored.usable.has_value(), encodeMutedState(muted));
}

std::optional<VolumeSettings> StoredVolumes(Files& files) {
    const StoredVolumeFile stored = readVolumes(files);
    if (stored.exists) return stored.usable;
    return readSetting(files).volumes;
}

VolumeSettings LoadVolumes(Files& files) { return StoredVolumes(files).value_or(VolumeSettings{}); }

std::string encodeVolumes(const VolumeSettings& volumes) {
    return "{\n  \"MusicVolume\": " + std::to_string(volumes.MusicVolume) +
           ",\n  \"EffectsVolume\": " + std::to_string(volumes.EffectsVolume) + "\n}";
}

void SaveVolumes(Files& files, const VolumeSettings& volumes) {
    const StoredVolumeFile stored = readVolumes(files);
    if (!saveOver(files, kVolumeFile, stored.usable.has_value(), encodeVolumes(volumes))) return;
    // The volumes an earlier version kept in the sound setting's file are
    // replaced now: that file takes its own form again.
    const StoredSetting setting = readSetting(files);
    if (setting.volumes) (void)files.writeAtomic(kAudioSettingsFile, encodeMutedState(setting.usable->Muted));
}

// ------------------------------------------------------------- decoding ----

Result<SoundBuffer> decodeAudio(Files& files, SoundDecoder& decoder, const std::string& soundFile) {
    const std::string path = soundPath(soundFile);
    auto bytes = files.read(path, kMaxAssetBytes);
    if (!bytes) return Error{bytes.error().text};
    return decodeBytes(decoder, path, bytes.value());
}

// -------------------------------------------------------------- manager ----

PendingSounds::PendingSounds(Files& files, SoundDecoder& decoder, JobRunner& jobs) {
    for (size_t i = 0; i < kSoundNames.size(); i++) {
        Slot& slot = slots_[i];
        slot.job = jobs.start([&files, &decoder, &slot, name = std::string(kSoundNames[i])] {
            // A job must not throw. decodeAudio answers for the decoder;
            // what is left to escape is reading the file, which fails by
            // throwing only when memory runs out.
            try {
                slot.result = decodeAudio(files, decoder, name);
            } catch (const std::bad_alloc&) {
                slot.result = Error{"decode " + soundPath(name) + ": out of memory"};
            } catch (...) {
                slot.result = Error{"decode " + soundPath(name) + ": the file could not be read"};
            }
        });
    }
}

PendingSounds::~PendingSounds() {
    // Each job writes its slot: none may outlive the slots.
    for (Slot& slot : slots_) slot.job.reset();
}

Result<SoundBuffer> PendingSounds::take(size_t i) {
    slots_[i].job->wait();
    return slots_[i].result;
}

Result<std::unique_ptr<Audio>> Audio::NewAudio(AudioSystem& system, Files& files, SoundDecoder& decoder,
                                               bool muted, const VolumeSettings& volumes) {
    InPlaceJobs here;  // each sound decodes when it is taken
    PendingSounds sounds(files, decoder, here);
    return NewAudio(system, files, sounds, muted, volumes);
}

Result<std::unique_ptr<Audio>> Audio::NewAudio(AudioSystem& system, Files& files, PendingSounds& sounds,
                                               bool muted, const VolumeSettings& volumes) {
    std::unique_ptr<Audio> audio(new Audio(files));
    audio->muted = muted;
    audio->volumes_.MusicVolume = std::clamp(volumes.MusicVolume, 0, kFullVolume);
    audio->volumes_.EffectsVolume = std::clamp(volumes.EffectsVolume, 0, kFullVolume);
    // Looking for a sound device can take a while; the sounds go on
    // decoding meanwhile.
    audio->context = system.openOutput(kSampleRate);
    if (audio->context) {
        audio->context->setVolume(SoundChannel::Music, audio->volumes_.MusicVolume);
        audio->context->setVolume(SoundChannel::Effects, audio->volumes_.EffectsVolume);
    }

    std::array<SoundBuffer, kSoundNames.size()> decoded;
    for (size_t i = 0; i < kSoundNames.size(); i++) {
        auto sound = sounds.take(i);
        if (!sound) return sound.error();
        decoded[i] = sound.value();
    }
    audio->introSound_ = decoded[0];
    audio->inGameSound_ = decoded[1];
    audio->IntroPlayer = audio->context ? audio->context->newMusicPlayer(decoded[0]) : nullptr;
    audio->InGamePlayer = audio->context ? audio->context->newMusicPlayer(decoded[1]) : nullptr;
    audio->Explosion = decoded[2];
    audio->BigExplosion = decoded[3];
    audio->Shot = decoded[4];

    audio->allPlayers.clear();
    audio->inIntro = true;
    if (!audio->muted) play(audio->IntroPlayer);
    return audio;
}

void Audio::playSound(const SoundBuffer& sound) {
    if (muted || !context) return;  // dropped, not kept for later
    auto player = context->newPlayer(sound);
    allPlayers.insert(player);
    player->play();
}

void Audio::CleanUp() {
    for (auto it = allPlayers.begin(); it != allPlayers.end();) {
        if ((*it)->isPlaying()) {
            ++it;
        } else {
            (*it)->close();
            it = allPlayers.erase(it);
        }
    }
}

void Audio::mute() {
    muted = true;
    CleanUp();
    // Running effects stop at once; the next CleanUp forgets them.
    for (const auto& p : allPlayers) p->close();
    pause(IntroPlayer);
    pause(InGamePlayer);
}

void Audio::unmute() {
    muted = false;
    // Resumes where the track stands; a track that has ended stays silent.
    play(inIntro ? IntroPlayer : InGamePlayer);
}

void Audio::toggleMuted() {
    if (muted) unmute();
    else mute();
    saveMutedState(files_, muted);
}

void Audio::setMusicVolume(int volume) {
    volumes_.MusicVolume = std::clamp(volume, 0, kFullVolume);
    if (context) context->setVolume(SoundChannel::Music, volumes_.MusicVolume);
}

void Audio::setEffectsVolume(int volume) {
    volumes_.EffectsVolume = std::clamp(volume, 0, kFullVolume);
    if (context) context->setVolume(SoundChannel::Effects, volumes_.EffectsVolume);
    PlayShot();
}

void Audio::PlayInGame() {
    inIntro = false;
    if (muted) return;
    pause(IntroPlayer);
    rewind(InGamePlayer);
    play(InGamePlayer);
}

void Audio::PlayIntro() {
    inIntro = true;
    if (muted) return;
    pause(InGamePlayer);
    rewind(IntroPlayer);
    play(IntroPlayer);
}

std::unique_ptr<Audio> Audio::alongside(Files& files) const {
    std::unique_ptr<Audio> audio(new Audio(files));
    audio->muted = muted;
    audio->volumes_ = volumes_;
    audio->context = context;
    audio->Explosion = Explosion;
    audio->BigExplosion = BigExplosion;
    audio->Shot = Shot;
    audio->introSound_ = introSound_;
    audio->inGameSound_ = inGameSound_;
    if (context) {
        audio->IntroPlayer = context->newMusicPlayer(introSound_);
        audio->InGamePlayer = context->newMusicPlayer(inGameSound_);
    }
    audio->inIntro = true;
    return audio;
}

std::unique_ptr<Audio> Audio::Silent(Files& files) { return std::unique_ptr<Audio>(new Audio(files)); }

}  // namespace shardfall
