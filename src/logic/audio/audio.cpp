#include "logic/audio/audio.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>
#include <optional>

#include "logic/stored/highscore.h"
#include "logic/stored/json_read.h"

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

}  // namespace

std::optional<AudioSettings> StoredAudioSettings(Files& files) {
    auto text = files.read(kAudioSettingsFile, kJsonFileLimits.maxBytes);
    if (!text) return std::nullopt;
    auto doc = ParseJson(text.value(), kJsonFileLimits);
    if (!doc) return std::nullopt;
    AudioSettings settings;
    if (doc->kind == JsonValue::Kind::Null) return settings;  // a JSON null sets nothing
    if (doc->kind != JsonValue::Kind::Object) return std::nullopt;
    auto muted = FindMember(*doc, "Muted", JsonKind::Boolean);
    if (!muted) return std::nullopt;
    if (*muted) settings.Muted = (*muted)->boolean;
    settings.MusicVolume = storedVolume(*doc, "MusicVolume");
    settings.EffectsVolume = storedVolume(*doc, "EffectsVolume");
    return settings;
}

AudioSettings LoadAudioSettings(Files& files) { return StoredAudioSettings(files).value_or(AudioSettings{}); }

bool LoadMutedState(Files& files, bool defaultMuted) {
    const auto stored = StoredAudioSettings(files);
    return stored ? stored->Muted : defaultMuted;
}

std::string encodeAudioSettings(const AudioSettings& settings) {
    return std::string("{\n  \"Muted\": ") + (settings.Muted ? "true" : "false") +
           ",\n  \"MusicVolume\": " + std::to_string(settings.MusicVolume) +
           ",\n  \"EffectsVolume\": " + std::to_string(settings.EffectsVolume) + "\n}";
}

void SaveAudioSettings(Files& files, const AudioSettings& settings) {
    // Saved like the highscore table: crash-safely, through a symbolic link
    // to its target, and a file there that is no usable setting is kept
    // beside first; when it cannot be kept, the settings are not stored.
    if (!StoredAudioSettings(files) && !files.keepAside(kAudioSettingsFile, kUnreadableSuffix)) return;
    (void)files.writeAtomic(kAudioSettingsFile, encodeAudioSettings(settings));
}

void saveMutedState(Files& files, bool muted) {
    AudioSettings settings = LoadAudioSettings(files);
    settings.Muted = muted;
    SaveAudioSettings(files, settings);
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
                                               const AudioSettings& settings) {
    InPlaceJobs here;  // each sound decodes when it is taken
    PendingSounds sounds(files, decoder, here);
    return NewAudio(system, files, sounds, settings);
}

Result<std::unique_ptr<Audio>> Audio::NewAudio(AudioSystem& system, Files& files, PendingSounds& sounds,
                                               const AudioSettings& settings) {
    std::unique_ptr<Audio> audio(new Audio(files));
    audio->settings_ = settings;
    audio->settings_.MusicVolume = std::clamp(settings.MusicVolume, 0, kFullVolume);
    audio->settings_.EffectsVolume = std::clamp(settings.EffectsVolume, 0, kFullVolume);
    // Looking for a sound device can take a while; the sounds go on
    // decoding meanwhile.
    audio->context = system.openOutput(kSampleRate);
    if (audio->context) {
        audio->context->setVolume(SoundChannel::Music, audio->settings_.MusicVolume);
        audio->context->setVolume(SoundChannel::Effects, audio->settings_.EffectsVolume);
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
    if (!audio->settings_.Muted) play(audio->IntroPlayer);
    return audio;
}

void Audio::playSound(const SoundBuffer& sound) {
    if (settings_.Muted || !context) return;  // dropped, not kept for later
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
    settings_.Muted = true;
    CleanUp();
    // Running effects stop at once; the next CleanUp forgets them.
    for (const auto& p : allPlayers) p->close();
    pause(IntroPlayer);
    pause(InGamePlayer);
}

void Audio::unmute() {
    settings_.Muted = false;
    // Resumes where the track stands; a track that has ended stays silent.
    play(inIntro ? IntroPlayer : InGamePlayer);
}

void Audio::toggleMuted() {
    if (settings_.Muted) unmute();
    else mute();
    saveSettings();
}

void Audio::setMusicVolume(int volume) {
    settings_.MusicVolume = std::clamp(volume, 0, kFullVolume);
    if (context) context->setVolume(SoundChannel::Music, settings_.MusicVolume);
}

void Audio::setEffectsVolume(int volume) {
    settings_.EffectsVolume = std::clamp(volume, 0, kFullVolume);
    if (context) context->setVolume(SoundChannel::Effects, settings_.EffectsVolume);
    PlayShot();
}

void Audio::PlayInGame() {
    inIntro = false;
    if (settings_.Muted) return;
    pause(IntroPlayer);
    rewind(InGamePlayer);
    play(InGamePlayer);
}

void Audio::PlayIntro() {
    inIntro = true;
    if (settings_.Muted) return;
    pause(InGamePlayer);
    rewind(IntroPlayer);
    play(IntroPlayer);
}

std::unique_ptr<Audio> Audio::alongside(Files& files) const {
    std::unique_ptr<Audio> audio(new Audio(files));
    audio->settings_ = settings_;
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
