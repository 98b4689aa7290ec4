// The game's own sounds (assets/music), decoded as the game decodes them and
// summed by its mixer as in busy play: the mix keeps below full scale, and
// the shot, heard for as long as fire is held, sits below the music.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "logic/audio/audio.h"
#include "platform/audio/mixer.h"
#include "platform/decode/vorbis_decoder.h"

using namespace shardfall;

namespace {

// Each sound decoded once for all the tests here.
SoundBuffer decoded(const std::string& name) {
    static std::map<std::string, SoundBuffer> done;
    if (auto it = done.find(name); it != done.end()) return it->second;
    std::ifstream in(std::string(SOURCE_DIR) + "/" + SoundPath(name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    VorbisDecoder decoder;
    auto pcm = decoder.decodeVorbis(bytes.str());
    if (!pcm) {
        ADD_FAILURE() << name << ": " << pcm.error().text;
        return nullptr;
    }
    return done[name] = std::make_shared<const std::vector<int16_t>>(std::move(pcm.value()));
}

// RMS of both channels over the whole sound, dBFS.
double rmsDb(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) sum += static_cast<double>(s) * s;
    return 20 * std::log10(std::sqrt(sum / static_cast<double>(samples.size())) / 32768);
}

constexpr int64_t kMs = kSampleRate / 1000;  // frames

}  // namespace

// The whole in-game track with fire held throughout and rocks hit, the
// ship blown up now and then: the samples of the mix at full scale
// (clipped), a minute's worth at most. Two rocks that burst in the same tick
// are the worst of it: their explosions add up sample for sample.
TEST(GameSoundsMix, BusyPlayStaysBelowFullScale) {
    const SoundBuffer music = decoded("in_game"), shot = decoded("shot"), explosion = decoded("explosion"),
                      bigExplosion = decoded("big_explosion");
    ASSERT_TRUE(music && shot && explosion && bigExplosion);
    struct Case {
        const char* what;
        int64_t shotEveryMs;  // the fire rate
        int hitEvery;         // every how many shots rocks burst, 100 ms after the shot
        int burstAtOnce;      // how many rocks then
        int64_t mostPerMinute;
    } cases[] = {
        {"fire held, every shot a hit", 300, 1, 1, 0},
        {"fast bullets, every other shot a hit", 150, 2, 1, 0},
        {"fire held, every other shot bursting two rocks at once", 300, 2, 2, 10},
    };
    constexpr int64_t kShipEveryMs = 20'000;
    for (const auto& c : cases) {
        auto mixer = Mixer::create();
        auto track = mixer->newPlayer(music, SoundChannel::Music);
        track->play();
        std::vector<std::shared_ptr<Player>> effects;
        auto start = [&](const SoundBuffer& sound) {
            effects.push_back(mixer->newPlayer(sound));
            effects.back()->play();
        };
        const int64_t frames = static_cast<int64_t>(music->size() / 2);
        constexpr int64_t kStep = 10 * kMs;  // about a tick
        std::vector<int16_t> out(2 * kStep);
        int64_t clipped = 0, shots = 0;
        for (int64_t at = 0; at < frames; at += kStep) {
            const int64_t ms = at / kMs;
            if (ms % c.shotEveryMs == 0) {
                start(shot);
                shots++;
            }
            if (ms % c.shotEveryMs == 100 && shots % c.hitEvery == 0) {
                for (int i = 0; i < c.burstAtOnce; i++) start(explosion);
            }
            if (ms % kShipEveryMs == kShipEveryMs / 2) start(bigExplosion);
            mixer->mix(out.data(), kStep);
            for (int16_t s : out) clipped += s == 32767 || s == -32768;
            std::erase_if(effects, [](const auto& p) { return !p->isPlaying(); });
        }
        EXPECT_LE(clipped * 60 * kSampleRate / frames, c.mostPerMinute)
            << c.what << ": " << clipped << " samples clipped in " << frames / kSampleRate << " s";
    }
}

// Loudness as RMS over each sound's whole length: the shot's below the
// music's, by a margin.
TEST(GameSoundsMix, TheShotIsQuieterThanTheMusic) {
    const SoundBuffer shot = decoded("shot");
    ASSERT_TRUE(shot);
    for (const char* track : {"intro", "in_game"}) {
        const SoundBuffer music = decoded(track);
        ASSERT_TRUE(music);
        EXPECT_LT(rmsDb(*shot), rmsDb(*music) - 4) << track;
    }
}
