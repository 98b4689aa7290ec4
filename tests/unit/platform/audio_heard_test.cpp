// The audio manager heard through the platform's real mixer, pulled by hand:
// what plays as the game mutes, unmutes and switches tracks, and that ended
// effects are forgotten.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fake_audio.h"
#include "fake_mixer.h"
#include "logic/audio/audio.h"

using namespace shardfall;
using namespace fakes;

namespace {

// Over a real mixer. The music sits in the left channel and tells its own
// position: frame f of the intro is f+1, of the in-game track −(f+1). Every
// effect adds 1 to the right channel, so the right channel counts the
// effects heard.
class Heard : public ::testing::Test {
protected:
    // The audio manager over the mixer; null (and a failure) if it cannot be built.
    std::unique_ptr<Audio> start(bool muted) {
        putSounds(files, "ramp:1000:1", "ramp:1000:-1", "frames:100:0:1", "frames:300:0:1", "frames:100:0:1");
        auto audio = Audio::NewAudio(system, files, decoder, muted);
        if (!audio.ok()) {
            ADD_FAILURE() << audio.error().text;
            return nullptr;
        }
        return std::move(audio.value());
    }
    // Listens to one frame: {left, right}.
    std::pair<int, int> listen() {
        auto f = system.pull(1);
        return {f[0], f[1]};
    }
    MemFiles files;
    ManualMixerSystem system;
    FakeDecoder decoder;
};

}  // namespace

TEST_F(Heard, MuteUnmuteAndTrackChanges) {
    // Steps: "mix N" lets N frames play; "fade" lets a fade run its course
    // (Mixer::kFadeFrames: a track that stops or resumes in the middle fades
    // out or in over them); "M" is the M key; "game" and "intro" are a new
    // game and game over; "shot"/"boom" play effects; "clean" is the per-tick
    // clean-up.
    const int fade = static_cast<int>(Mixer::kFadeFrames);
    struct Case {
        const char* what;
        bool startMuted;
        std::vector<std::string> steps;
        int left, right;  // the next frame heard
    } cases[] = {
        {"intro from the start", false, {}, 1, 0},
        {"intro runs", false, {"mix 10"}, 11, 0},
        {"effects overlap the music", false, {"mix 10", "shot", "boom", "clean"}, 11, 2},
        {"effect ends", false, {"shot", "mix 100", "clean"}, 101, 0},
        {"M silences at once", false, {"mix 10", "shot", "M", "fade"}, 0, 0},
        {"M again resumes where it paused", false, {"mix 10", "M", "fade", "mix 50", "M", "fade"}, 11 + fade, 0},
        {"effects while muted are dropped", false, {"mix 10", "M", "shot", "boom", "M"}, 11, 0},
        {"new game: in-game track from 0", false, {"mix 10", "game", "fade"}, -1 - fade, 0},
        {"game over: intro from 0", false, {"mix 10", "game", "mix 20", "intro", "fade"}, 1 + fade, 0},
        {"M in game stops effects and music", false, {"game", "mix 10", "shot", "boom", "M", "fade"}, 0, 0},
        {"M again: in-game resumes, effects gone", false, {"game", "mix 10", "shot", "M", "clean", "M"}, -11, 0},
        {"game started while muted", false, {"mix 10", "M", "fade", "game", "M"}, -1, 0},
        {"game over while muted does not rewind", false,
         {"mix 10", "game", "fade", "mix 20", "M", "fade", "intro", "M", "fade"}, 11 + fade, 0},
        {"ended track stays silent", false, {"mix 1000"}, 0, 0},
        {"ended track stays silent after M, M", false, {"mix 1000", "M", "M"}, 0, 0},
        {"ended track restarts at game over", false, {"game", "mix 1000", "intro"}, 1, 0},
        {"started muted: silent", true, {"mix 10"}, 0, 0},
        {"started muted: M starts the intro from 0", true, {"mix 10", "M"}, 1, 0},
    };
    for (const auto& c : cases) {
        files = MemFiles();
        system = ManualMixerSystem();
        auto audio = start(c.startMuted);
        ASSERT_NE(audio, nullptr) << c.what;
        for (const auto& step : c.steps) {
            if (step.rfind("mix ", 0) == 0) system.pull(std::stol(step.substr(4)));
            else if (step == "fade") system.pull(fade);
            else if (step == "M") audio->toggleMuted();
            else if (step == "game") audio->PlayInGame();
            else if (step == "intro") audio->PlayIntro();
            else if (step == "shot") audio->PlayShot();
            else if (step == "boom") audio->PlayExplosion();
            else if (step == "clean") audio->CleanUp();
            else FAIL() << step;
        }
        EXPECT_EQ(listen(), std::make_pair(c.left, c.right)) << c.what;
    }
}

TEST_F(Heard, TwentyShotsAreForgottenOnceTheyEnd) {
    auto audio = start(false);
    ASSERT_NE(audio, nullptr);
    for (int i = 0; i < 20; i++) {
        audio->PlayShot();
        audio->CleanUp();
        system.pull(2);
    }
    EXPECT_EQ(audio->effectPlayerCount(), 20u);
    EXPECT_EQ(listen().second, 20);  // all overlapping
    system.pull(100);
    audio->CleanUp();
    EXPECT_EQ(audio->effectPlayerCount(), 0u);
    EXPECT_EQ(system.mixer->openPlayers(), 2u);  // only the two music players
    EXPECT_EQ(listen().second, 0);
}

TEST_F(Heard, BigExplosionLastsItsLength) {
    auto audio = start(false);
    ASSERT_NE(audio, nullptr);
    audio->PlayBigExplosion();
    system.pull(299);
    audio->CleanUp();
    EXPECT_EQ(audio->effectPlayerCount(), 1u);
    EXPECT_EQ(listen().second, 1);
    audio->CleanUp();
    EXPECT_EQ(audio->effectPlayerCount(), 0u);
}

// M and M again without a click: over loud, steady music and a loud effect,
// no sample moves by more than a fade's step between two frames, and within
// a fade the sound is gone, or back as recorded.
TEST_F(Heard, MAndMAgainWithoutAClick) {
    constexpr int kLoud = 20000;
    const int mostStep = kLoud * Mixer::kGainStepPerFrame / Mixer::kUnityGain + 1;
    putSounds(files, "frames:100000:20000:0", "frames:100000:20000:0", "frames:3000:0:20000",
              "frames:3000:0:20000", "frames:3000:0:20000");
    auto made = Audio::NewAudio(system, files, decoder, false);
    ASSERT_TRUE(made.ok()) << made.error().text;
    auto audio = std::move(made.value());
    system.pull(100);
    audio->PlayShot();  // (it starts as recorded: here, at once)
    std::pair<int, int> last = listen();
    ASSERT_EQ(last, std::make_pair(kLoud, kLoud));
    // Listens to `frames` frames; every step within the bound.
    auto listenSmoothly = [&](const char* what, int64_t frames) {
        const auto out = system.pull(frames);
        for (size_t f = 0; f < out.size() / 2; f++) {
            const std::pair<int, int> now = {out[2 * f], out[2 * f + 1]};
            ASSERT_LE(std::abs(now.first - last.first), mostStep) << what << ", left, frame " << f;
            ASSERT_LE(std::abs(now.second - last.second), mostStep) << what << ", right, frame " << f;
            last = now;
        }
    };
    listenSmoothly("music and shot", 200);
    audio->toggleMuted();
    listenSmoothly("M", Mixer::kFadeFrames);
    EXPECT_EQ(last, std::make_pair(0, 0)) << "silent after the fade";
    listenSmoothly("muted", 1000);
    audio->CleanUp();
    EXPECT_EQ(audio->effectPlayerCount(), 0u);
    audio->toggleMuted();
    listenSmoothly("M again", Mixer::kFadeFrames);
    EXPECT_EQ(last, std::make_pair(kLoud, 0)) << "the music back as recorded, the shot gone";
}
