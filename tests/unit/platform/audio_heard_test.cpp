// The audio manager heard through the platform's real mixer, pulled by hand:
// what plays as the game mutes, unmutes and switches tracks, and that ended
// effects are forgotten.
#include <gtest/gtest.h>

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
    // Steps: "mix N" lets N frames play; "M" is the M key; "game" and "intro"
    // are a new game and game over; "shot"/"boom" play effects; "clean" is the
    // per-tick clean-up.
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
        {"M silences at once", false, {"mix 10", "shot", "M"}, 0, 0},
        {"M again resumes where it paused", false, {"mix 10", "M", "mix 50", "M"}, 11, 0},
        {"effects while muted are dropped", false, {"mix 10", "M", "shot", "boom", "M"}, 11, 0},
        {"new game: in-game track from 0", false, {"mix 10", "game"}, -1, 0},
        {"game over: intro from 0", false, {"mix 10", "game", "mix 20", "intro"}, 1, 0},
        {"M in game stops effects and music", false, {"game", "mix 10", "shot", "boom", "M"}, 0, 0},
        {"M again: in-game resumes, effects gone", false, {"game", "mix 10", "shot", "M", "clean", "M"}, -11, 0},
        {"game started while muted", false, {"mix 10", "M", "game", "M"}, -1, 0},
        {"game over while muted does not rewind", false,
         {"mix 10", "game", "mix 20", "M", "intro", "M"}, 11, 0},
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
