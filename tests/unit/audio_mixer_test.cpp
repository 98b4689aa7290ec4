// Players and mixing through the pure mixer, and the SDL output pulling it
// (run with SDL's silent "dummy" driver, or no device at all).
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "mixer.h"
#include "sdl_audio.h"

using namespace shardfall;

namespace {

// Frame f holds left = base + f, right = −(base + f).
SoundBuffer ramp(int frames, int base = 1) {
    // The channels carry opposite signs, so a swapped or doubled channel shows up, and the default
    // base of 1 keeps frame 0 distinct from silence. With that base a left sample of 5 means frame
    // 4.
    auto v = std::make_shared<std::vector<int16_t>>();
    for (int f = 0; f < frames; f++) {
        v->push_back(static_cast<int16_t>(base + f));
        v->push_back(static_cast<int16_t>(-(base + f)));
    }
    return v;
}

// The length is in stereo frames, so the vector holds twice that many samples: 2205 frames make
// 4410.
SoundBuffer constant(int frames, int16_t left, int16_t right) {
    auto v = std::make_shared<std::vector<int16_t>>();
    for (int f = 0; f < frames; f++) {
        v->push_back(left);
        v->push_back(right);
    }
    return v;
}

// Each call also moves the playing players on by that many frames, so tests call it and drop the
// result just to advance the position.
std::vector<int16_t> mix(Mixer& m, int64_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);  // garbage that must be overwritten
    m.mix(out.data(), frames);
    return out;
}

// Enough to check a position in a ramp, where the left sample alone identifies the frame.
std::vector<int16_t> lefts(const std::vector<int16_t>& stereo) {
    std::vector<int16_t> out;
    for (size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}

using V = std::vector<int16_t>;

TEST(Mixer, SilenceWithoutPlayingPlayers) {
    auto m = Mixer::create();
    auto p = m->newPlayer(ramp(10));  // made paused
    EXPECT_FALSE(p->isPlaying());
    // Parentheses matter here: V(6, 0) is six zeros, three silent frames, while V{6, 0} would be
    // the two samples 6 and 0.
    EXPECT_EQ(mix(*m, 3), V(6, 0));
}

TEST(Mixer, PlaysInterleavedFramesInOrder) {
    auto m = Mixer::create();
    auto p = m->newPlayer(ramp(10));
    p->play();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(mix(*m, 3), (V{1, -1, 2, -2, 3, -3}));
    EXPECT_EQ(mix(*m, 2), (V{4, -4, 5, -5}));
}

TEST(Mixer, PauseKeepsThePositionAndPlayResumes) {
    auto m = Mixer::create();
    auto p = m->newPlayer(ramp(10));
    p->play();
    mix(*m, 4);
    p->pause();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(mix(*m, 2), V(4, 0));
    p->play();
    // The first mix used up values 1 to 4 and the paused one must use up none, so play goes on at
    // 5 and not at 7.
    EXPECT_EQ(lefts(mix(*m, 2)), (V{5, 6}));
}

TEST(Mixer, SetPositionMovesTheReadPoint) {
    struct Case {
        // Counted in frames, not samples: seeking to 7 in the ramp gives 8 as the next left value.
        int64_t seek;
        bool playingAfter;
        V next;  // left samples of the next 3 frames
    } cases[] = {
        {0, true, {1, 2, 3}},    // rewind
        {7, true, {8, 9, 10}},   // forward
        {9, true, {10, 0, 0}},   // last frame, then stops
        {10, false, {0, 0, 0}},  // at the end: stopped
        {99, false, {0, 0, 0}},  // beyond: held at the end
        {-5, true, {1, 2, 3}},   // before the start: the start
    };
    for (const auto& c : cases) {
        auto m = Mixer::create();
        auto p = m->newPlayer(ramp(10));
        p->play();
        // Puts the read point at frame 5 first. A seek that did nothing would then give 6, 7, 8,
        // which no case expects.
        mix(*m, 5);
        p->setPosition(c.seek);
        EXPECT_EQ(p->isPlaying(), c.playingAfter) << c.seek;
        EXPECT_EQ(lefts(mix(*m, 3)), c.next) << c.seek;
    }
}

TEST(Mixer, FinishedPlayerStopsAtItsEnd) {
    auto m = Mixer::create();
    auto p = m->newPlayer(ramp(5));
    p->play();
    // Asks for more frames than the sound has: the three left over must be written as zeros, not
    // left at the fill value.
    EXPECT_EQ(lefts(mix(*m, 8)), (V{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_FALSE(p->isPlaying());
    p->play();  // stays at the end: nothing more to play
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(mix(*m, 2), V(4, 0));
    p->setPosition(3);  // a rewind brings it back
    p->play();
    EXPECT_EQ(lefts(mix(*m, 3)), (V{4, 5, 0}));
}

TEST(Mixer, EndReachedExactlyStopsThePlayer) {
    auto m = Mixer::create();
    auto p = m->newPlayer(ramp(4));
    p->play();
    // Takes exactly the sound's four frames. The player has to stop in the pass that uses the last
    // one, without needing a further pass to find the end.
    mix(*m, 4);
    EXPECT_FALSE(p->isPlaying());
}

TEST(Mixer, OverlappingPlayersSum) {
    auto m = Mixer::create();
    auto sound = ramp(10);
    auto a = m->newPlayer(sound);
    auto b = m->newPlayer(sound);
    a->play();
    mix(*m, 2);
    b->play();  // the same buffer, two frames behind
    // The first player is at values 3 and 4, the second at 1 and 2, giving 4 and 6 on the left.
    // Sharing a buffer must not share the read position.
    EXPECT_EQ(mix(*m, 2), (V{3 + 1, -3 - 1, 4 + 2, -4 - 2}));
}

TEST(Mixer, SumSaturatesTo16Bits) {
    struct Case {
        // One player for each pair. The total is clamped once, after all voices are added: 32767 +
        // 32767 - 32768 is 32766, whereas clamping after each voice would give -1.
        std::vector<std::pair<int16_t, int16_t>> voices;
        int16_t left, right;
    } cases[] = {
        {{{20000, -20000}, {20000, -20000}}, 32767, -32768},
        {{{32767, -32768}, {1, -1}}, 32767, -32768},
        {{{30000, 5}, {-30000, 6}, {2767, 7}}, 2767, 18},  // cancels before saturating
        {{{32767, 32767}, {32767, 32767}, {-32768, -32768}}, 32766, 32766},
    };
    for (const auto& c : cases) {
        auto m = Mixer::create();
        std::vector<std::shared_ptr<Player>> players;
        for (auto [l, r] : c.voices) {
            players.push_back(m->newPlayer(constant(4, l, r)));
            players.back()->play();
        }
        auto out = mix(*m, 1);
        EXPECT_EQ(out[0], c.left);
        EXPECT_EQ(out[1], c.right);
    }
}

TEST(Mixer, CloseSilencesAndTwiceIsHarmless) {
    auto m = Mixer::create();
    auto a = m->newPlayer(ramp(10));
    auto b = m->newPlayer(ramp(10, 100));
    a->play();
    b->play();
    EXPECT_EQ(m->openPlayers(), 2u);
    a->close();
    a->close();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(m->openPlayers(), 1u);
    EXPECT_EQ(lefts(mix(*m, 2)), (V{100, 101}));
    a->play();  // a closed player stays closed
    a->setPosition(0);
    EXPECT_FALSE(a->isPlaying());
    // Had the closed player come back at frame 0, its 1 would be added and this would read 103.
    EXPECT_EQ(lefts(mix(*m, 1)), (V{102}));
}

TEST(Mixer, DroppedPlayerLeavesTheMix) {
    auto m = Mixer::create();
    {
        // This is the only handle the test holds, so the player must leave the mix when it goes,
        // without a call to close.
        auto p = m->newPlayer(ramp(10));
        p->play();
    }
    EXPECT_EQ(m->openPlayers(), 0u);
    EXPECT_EQ(mix(*m, 2), V(4, 0));
}

TEST(Mixer, EmptyAndMissingBuffersAreSilent) {
    auto m = Mixer::create();
    auto none = m->newPlayer(nullptr);
    auto empty = m->newPlayer(std::make_shared<const std::vector<int16_t>>());
    none->play();
    empty->play();
    EXPECT_FALSE(none->isPlaying());
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_EQ(mix(*m, 2), V(4, 0));
}

TEST(Mixer, PlayersOutliveTheirOutput) {
    std::shared_ptr<Player> p;
    {
        MixerOutput out(Mixer::create());
        p = out.newPlayer(ramp(3));
    }
    // The output is already destroyed here. Nothing pulls frames any more, so the player keeps
    // reporting that it plays until it is closed.
    p->play();
    EXPECT_TRUE(p->isPlaying());
    p->close();
}

// The logic thread drives players while another thread mixes without pause.
// Fixed amounts of work, no timing: the end state must be clean.
TEST(Mixer, LogicAndAudioThreadsTogether) {
    auto m = Mixer::create();
    auto music = m->newPlayer(constant(1'000'000, 1, 1));
    music->play();
    std::atomic<bool> stop{false};
    std::atomic<int64_t> mixes{0};
    std::thread audio([&] {
        std::vector<int16_t> buf(512 * 2);
        while (!stop) {
            m->mix(buf.data(), 512);
            mixes++;
        }
    });
    auto shot = constant(64, 0, 1);
    std::vector<std::shared_ptr<Player>> effects;
    // Effects of 64 frames end within one 512-frame pass, so players start, finish, close and get
    // dropped while the other thread may be mixing. For the first 31 rounds the front stays the
    // same player and is closed repeatedly.
    for (int i = 0; i < 20000; i++) {
        auto p = m->newPlayer(shot);
        p->play();
        effects.push_back(p);
        if (i % 3 == 0) music->pause();
        if (i % 3 == 1) music->play();
        if (i % 7 == 0) effects.front()->close();
        if (effects.size() > 30) effects.erase(effects.begin());
    }
    for (auto& p : effects) p->close();
    music->close();
    while (mixes < 4) std::this_thread::yield();  // let it run a few passes at least
    // Must come before the join, since the audio thread leaves its loop only on this flag.
    stop = true;
    audio.join();
    // The handles in effects and music are still alive, so the count reaches zero through close
    // alone, not through destruction.
    EXPECT_EQ(m->openPlayers(), 0u);
    EXPECT_EQ(mix(*m, 4), V(8, 0));
}

// ------------------------------------------------------------- outputs ----

// Waits (without asserting any duration) until the player has finished.
bool finishes(Player& p) {
    // The limit only keeps a stuck output from hanging the tests; the sounds used here last at
    // most 100 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (p.isPlaying()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(AudioOutputs, DummyDriverPlaysPlayersToTheirEnd) {
    // Set before opening, because SDL looks up the driver name when its audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioSystem system;
    auto out = system.openOutput(44100);
    ASSERT_TRUE(out);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    auto p = out->newPlayer(constant(2205, 100, 100));  // 50 ms
    p->play();
    EXPECT_TRUE(finishes(*p));
    // Releasing the output has to shut SDL's audio down, even though the test still holds a
    // player.
    out.reset();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
}

TEST(AudioOutputs, UnknownDriverFallsBackToSilentPlaying) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudioSystem system;
    auto out = system.openOutput(44100);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(out);
    // The variable was changed to this name only after opening, so the driver reported is the one
    // openOutput fell back to by itself.
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    auto p = out->newPlayer(constant(2205, 100, 100));
    p->play();
    EXPECT_TRUE(finishes(*p));
}

TEST(AudioOutputs, TimerOutputPlaysPlayersToTheirEnd) {
    auto out = openTimerOutput(44100);
    auto a = out->newPlayer(constant(2205, 1, 1));
    // Twice as long as the first, 100 ms against 50, so one player's end must not stop the other.
    auto b = out->newPlayer(constant(4410, 1, 1));
    a->play();
    b->play();
    EXPECT_TRUE(finishes(*a));
    EXPECT_TRUE(finishes(*b));
}

}  // namespace
