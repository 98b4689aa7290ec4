#include "audio.h"

#include <array>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "json_read.h"

namespace shardfall {

namespace {

std::string soundPath(const std::string& soundFile) { return "assets/music/" + soundFile + ".ogg"; }

// Runs on a decoding thread of its own: nothing may escape it, not even a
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

bool LoadMutedState(Files& files, bool defaultMuted) {
    auto text = files.read(kAudioSettingsFile, kJsonFileLimits.maxBytes);
    if (!text) return defaultMuted;
    auto doc = ParseJson(text.value(), kJsonFileLimits);
    if (!doc) return defaultMuted;
    if (doc->kind == JsonValue::Kind::Null) return false;  // a JSON null sets nothing
    if (doc->kind != JsonValue::Kind::Object) return defaultMuted;
    AudioSettings settings;
    auto muted = FindMember(*doc, "Muted", JsonKind::Boolean);
    if (!muted) return defaultMuted;
    if (*muted) settings.Muted = (*muted)->boolean;
    return settings.Muted;
}

void saveMutedState(Files& files, bool muted) {
    // Two-blank indent, no line end after the closing brace. Saved like the
    // highscore table: crash-safely, through a symbolic link to its target.
    const AudioSettings settings{muted};
    const std::string text = std::string("{\n  \"Muted\": ") + (settings.Muted ? "true" : "false") + "\n}";
    (void)files.writeAtomic(kAudioSettingsFile, text);
}

// ------------------------------------------------------------- decoding ----

Result<SoundBuffer> decodeAudio(Files& files, SoundDecoder& decoder, const std::string& soundFile) {
    const std::string path = soundPath(soundFile);
    auto bytes = files.read(path);
    if (!bytes) return Error{bytes.error().text};
    return decodeBytes(decoder, path, bytes.value());
}

// -------------------------------------------------------------- manager ----

Result<std::unique_ptr<Audio>> Audio::NewAudio(AudioSystem& system, Files& files, SoundDecoder& decoder,
                                               bool muted) {
    std::unique_ptr<Audio> audio(new Audio(files));
    audio->muted = muted;

    // The files are read here in order, and each is decoded on a thread of
    // its own (the two music tracks take most of the time). The first file
    // that cannot be read ends the reading: nothing after it could be the
    // first failure.
    std::array<std::string, kSoundNames.size()> paths, contents;
    std::array<std::optional<Result<SoundBuffer>>, kSoundNames.size()> decoded;
    struct Workers {
        std::vector<std::thread> threads;
        ~Workers() {
            for (auto& t : threads) t.join();
        }
    } workers;
    workers.threads.reserve(kSoundNames.size());
    for (size_t i = 0; i < kSoundNames.size(); i++) {
        paths[i] = soundPath(kSoundNames[i]);
        auto bytes = files.read(paths[i]);
        if (!bytes) {
            decoded[i] = Error{bytes.error().text};
            break;
        }
        contents[i] = std::move(bytes.value());
        auto job = [&decoder, &slot = decoded[i], &path = paths[i], &data = contents[i]] {
            slot = decodeBytes(decoder, path, data);
        };
        try {
            workers.threads.emplace_back(job);
        } catch (const std::system_error&) {
            job();  // no thread to be had: decode right here
        }
    }
    // The output context is made while the sounds decode: looking for a
    // sound device can take a while, and nothing of it depends on them.
    audio->context = system.openOutput(kSampleRate);
    for (auto& w : workers.threads) w.join();
    workers.threads.clear();

    for (const auto& d : decoded) {
        if (!d) break;
        if (!d->ok()) return d->error();
    }
    audio->IntroPlayer = audio->context ? audio->context->newPlayer(decoded[0]->value()) : nullptr;
    audio->InGamePlayer = audio->context ? audio->context->newPlayer(decoded[1]->value()) : nullptr;
    audio->Explosion = decoded[2]->value();
    audio->BigExplosion = decoded[3]->value();
    audio->Shot = decoded[4]->value();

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

}  // namespace shardfall
