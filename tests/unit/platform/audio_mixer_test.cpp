// Players and mixing through the pure mixer, and the SDL output pulling it
// (run with SDL's silent "dummy" driver, or no device at all); and that the
// audio thread neither allocates nor frees memory while the game drives its
// players.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "fake_audio.h"
#include "fake_mixer.h"
#include "logic/audio/audio.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sdl_audio.h"

using namespace shardfall;

// ------------------------------------------------ counting allocations ----
//
// The whole of platform_tests allocates through these: the global operator
// new and delete in all their forms, on malloc and free like the library's
// own (so AddressSanitizer still watches every block). The only difference
// is that calls made on a thread marked as the audio thread are counted.
// Defined here and nowhere else in the program.

namespace {

thread_local bool onAudioThread = false;
std::atomic<long> audioAllocations{0};
std::atomic<long> audioFrees{0};

void* allocate(std::size_t bytes) {
    if (onAudioThread) audioAllocations++;
    for (;;) {
        if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* allocate(std::size_t bytes, std::align_val_t alignment) {
    if (onAudioThread) audioAllocations++;
    const auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    for (;;) {
        void* p = nullptr;
        if (posix_memalign(&p, align, bytes == 0 ? 1 : bytes) == 0) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

template <typename... Alignment>
void* allocateOrNull(std::size_t bytes, Alignment... alignment) noexcept {
    try {
        return allocate(bytes, alignment...);
    } catch (...) {
        return nullptr;
    }
}

void release(void* p) noexcept {
    if (!p) return;
    if (onAudioThread) audioFrees++;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocateOrNull(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocateOrNull(n); }
void* operator new(std::size_t n, std::align_val_t a) { return allocate(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocate(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateOrNull(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateOrNull(n, a);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

namespace {

// Frame f holds left = base + f, right = −(base + f).
SoundBuffer ramp(int frames, int base = 1) {
    auto v = std::make_shared<std::vector<int16_t>>();
    for (int f = 0; f < frames; f++) {
        v->push_back(static_cast<int16_t>(base + f));
        v->push_back(static_cast<int16_t>(-(base + f)));
    }
    return v;
}

SoundBuffer constant(int frames, int16_t left, int16_t right) {
    auto v = std::make_shared<std::vector<int16_t>>();
    for (int f = 0; f < frames; f++) {
        v->push_back(left);
        v->push_back(right);
    }
    return v;
}

std::vector<int16_t> mix(Mixer& m, int64_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);  // garbage that must be overwritten
    m.mix(out.data(), frames);
    return out;
}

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

// A pause fades the sound out from where it was heard, at the pace of a
// volume change, and then it is silent; play() resumes where it was paused
// and fades in the same way. The player tells neither: it stops playing at
// the pause and plays again at play().
TEST(Mixer, PauseFadesOutKeepsThePositionAndPlayFadesIn) {
    const int64_t fade = Mixer::kFadeFrames, step = Mixer::kGainStepPerFrame, unity = Mixer::kUnityGain;
    auto m = Mixer::create();
    auto p = m->newPlayer(ramp(2000));
    p->play();
    mix(*m, 4);
    p->pause();
    EXPECT_FALSE(p->isPlaying());
    const auto out = lefts(mix(*m, fade + 2));
    for (int64_t k = 0; k < fade + 2; k++) {
        const int64_t level = std::max<int64_t>(0, unity - step * (k + 1));
        ASSERT_EQ(out[k], (5 + k) * level / unity) << "fading out, frame " << k;
    }
    EXPECT_EQ(out[fade - 1], 0);
    EXPECT_FALSE(p->isPlaying());
    p->play();
    EXPECT_TRUE(p->isPlaying());
    const auto back = lefts(mix(*m, fade + 2));
    for (int64_t k = 0; k < fade + 2; k++) {
        const int64_t level = std::min(unity, step * (k + 1));
        ASSERT_EQ(back[k], (5 + k) * level / unity) << "fading in, frame " << k;
    }
    EXPECT_EQ(back[fade - 1], 5 + fade - 1) << "as recorded from the end of the fade on";
}

// Only a pause makes a player fade in: one that starts, or starts again
// from a position it was given, plays as recorded from its first frame.
TEST(Mixer, StartsAndSeeksPlayAsRecorded) {
    struct Case {
        const char* what;
        void (*before)(Player&);  // done to the player after it has faded out
        V next;                   // left samples of the first three frames played
    } cases[] = {
        {"rewound", [](Player& p) { p.setPosition(0); }, {1000, 1001, 1002}},
        {"moved on", [](Player& p) { p.setPosition(100); }, {1100, 1101, 1102}},
        // (Against that, a resume after a pause: it fades in.)
        {"paused again", [](Player& p) { p.pause(); }, {1004 * 10 / 4096, 1005 * 20 / 4096, 1006 * 30 / 4096}},
    };
    for (const auto& c : cases) {
        auto m = Mixer::create();
        auto p = m->newPlayer(ramp(2000, 1000));
        p->play();
        mix(*m, 4);
        p->pause();
        mix(*m, Mixer::kFadeFrames);
        c.before(*p);
        p->play();
        EXPECT_EQ(lefts(mix(*m, 3)), c.next) << c.what;
    }
    auto m = Mixer::create();
    auto fresh = m->newPlayer(ramp(10));
    fresh->play();
    EXPECT_EQ(lefts(mix(*m, 3)), (V{1, 2, 3})) << "a new player";
}

// Stopping and starting in the middle of a loud, steady sound: no sample
// moves by more than a volume change's step between two frames, however
// the pass and the change fall, and the fade is over within kFadeFrames,
// silent or back as recorded. The other channel (the effects; the music)
// plays on untouched.
TEST(Mixer, StopsAndResumesWithoutAStep) {
    constexpr int16_t kLoud = 32000;
    const int mostStep = kLoud * Mixer::kGainStepPerFrame / Mixer::kUnityGain + 1;
    struct Case {
        const char* what;
        void (*change)(Player&);
        bool midPass;  // the change comes while a pass runs (after it has taken the player)
        int settled;   // the player's sample once the fade is over
    } cases[] = {
        {"pause", [](Player& p) { p.pause(); }, false, 0},
        {"pause during a pass", [](Player& p) { p.pause(); }, true, 0},
        {"close", [](Player& p) { p.close(); }, false, 0},
        {"close during a pass", [](Player& p) { p.close(); }, true, 0},
        {"resume", [](Player& p) { p.play(); }, false, kLoud},
        {"resume during a pass", [](Player& p) { p.play(); }, true, kLoud},
        {"pause while fading in", [](Player& p) { p.pause(); }, false, 0},
        {"resume while fading out", [](Player& p) { p.play(); }, false, kLoud},
    };
    for (const auto& c : cases) {
        const std::string what = c.what;
        for (SoundChannel channel : {SoundChannel::Music, SoundChannel::Effects}) {
            const size_t side = channel == SoundChannel::Music ? 0 : 1;  // the player's side of a frame
            auto m = Mixer::create();
            auto p = m->newPlayer(side == 0 ? constant(kSampleRate, kLoud, 0) : constant(kSampleRate, 0, kLoud),
                                  channel);
            auto other = m->newPlayer(constant(kSampleRate, 100, 100),
                                      channel == SoundChannel::Music ? SoundChannel::Effects : SoundChannel::Music);
            p->play();
            other->play();
            mix(*m, 100);
            if (what.rfind("resume", 0) == 0 || what == "pause while fading in") {
                p->pause();
                mix(*m, what == "resume while fading out" ? 100 : 2 * Mixer::kFadeFrames);
                if (what == "pause while fading in") {
                    p->play();
                    mix(*m, 100);
                }
            }
            std::vector<int16_t> out(2 * 300, 0);
            int previous = mix(*m, 1)[side] - 100;
            if (c.midPass) {
                m->mixInterrupted(out.data(), 300, [&] { c.change(*p); });
            } else {
                c.change(*p);
                m->mix(out.data(), 300);
            }
            const auto rest = mix(*m, 3 * Mixer::kFadeFrames);
            out.insert(out.end(), rest.begin(), rest.end());
            for (size_t f = 0; f < out.size() / 2; f++) {
                const int now = out[2 * f + side] - 100;
                ASSERT_LE(std::abs(now - previous), mostStep) << what << ", frame " << f << ", side " << side;
                ASSERT_EQ(out[2 * f + 1 - side], 100) << what << ": the other channel, frame " << f;
                previous = now;
            }
            EXPECT_EQ(previous, c.settled) << what << ", side " << side;
        }
    }
}

// A closed player that fades out stays the mixer's only until it has
// faded: then the logic thread's next call lets go of it and its sound.
TEST(Mixer, AFadedClosedPlayerIsFreed) {
    const std::vector<int16_t> samples(2 * 5000, 1000);
    std::weak_ptr<const void> held;
    auto m = Mixer::create();
    {
        auto sound = SoundBuffer(std::make_shared<std::vector<int16_t>>(samples));
        held = sound;
        auto p = m->newPlayer(sound);
        p->play();
        mix(*m, 10);
        p->close();
        EXPECT_EQ(m->openPlayers(), 0u) << "closed at once";
    }
    EXPECT_FALSE(held.expired()) << "still fading out";
    mix(*m, Mixer::kFadeFrames - 1);
    (void)m->newPlayer(nullptr);
    EXPECT_FALSE(held.expired()) << "one frame of the fade left";
    mix(*m, 1);
    EXPECT_EQ(mix(*m, 1), V(2, 0));
    (void)m->newPlayer(nullptr);
    EXPECT_TRUE(held.expired());
}

TEST(Mixer, SetPositionMovesTheReadPoint) {
    struct Case {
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
    EXPECT_EQ(mix(*m, 2), (V{3 + 1, -3 - 1, 4 + 2, -4 - 2}));
}

TEST(Mixer, SumSaturatesTo16Bits) {
    struct Case {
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

// Each channel's volume scales its players (rounded down, also below zero)
// before the sum saturates; the other channel keeps its own.
TEST(Mixer, VolumesScaleTheirChannelBeforeTheSumSaturates) {
    struct Case {
        int music, effects;       // volumes
        int16_t musicL, effectsL;  // each channel's left sample, played twice
        int16_t left;             // the mix
    } cases[] = {
        {10, 10, 1000, -3001, 2000 - 6002},
        {5, 10, 1000, -3001, 1000 - 6002},
        {10, 5, 1000, -3001, 2000 - 3001},
        {5, 5, 1001, -3001, 1001 - 3001},      // 500.5 twice: exactly 1001
        {5, 5, 1001, -3, 1001 - 3},
        {0, 10, 30000, 7, 14},
        {10, 0, 30000, 7, 32767},              // saturated as without volumes
        {0, 0, 30000, -30000, 0},
        {10, 10, 20000, 20000, 32767},
        {5, 5, 20000, 20000, 32767},           // 10000 · 4 still saturates
        {5, 5, -20000, 20000, 0},
        {5, 10, -32768, -32768, -32768},
        {3, 10, 1000, 0, 599},                 // 2 · 1000 · 1228 / 4096, rounded down
    };
    for (const auto& c : cases) {
        auto m = Mixer::create();
        m->setVolume(SoundChannel::Music, c.music);
        m->setVolume(SoundChannel::Effects, c.effects);
        std::vector<std::shared_ptr<Player>> players;
        for (int twice = 0; twice < 2; twice++) {
            players.push_back(m->newPlayer(constant(4, c.musicL, 0), SoundChannel::Music));
            players.push_back(m->newPlayer(constant(4, c.effectsL, 0), SoundChannel::Effects));
        }
        for (auto& p : players) p->play();
        const auto out = mix(*m, 2);
        EXPECT_EQ(out[0], c.left) << "music " << c.music << ", effects " << c.effects << ", " << c.musicL << " and "
                                  << c.effectsL;
        EXPECT_EQ(out[2], c.left);
    }
}

// A volume out of range is the nearest end of it.
TEST(Mixer, VolumesOutOfRangeAreClamped) {
    for (const auto& [volume, left] : std::vector<std::pair<int, int16_t>>{{-3, 0}, {11, 1000}, {99, 1000}}) {
        auto m = Mixer::create();
        m->setVolume(SoundChannel::Effects, volume);
        auto p = m->newPlayer(constant(4, 1000, 0));
        p->play();
        EXPECT_EQ(mix(*m, 1)[0], left) << volume;
    }
}

// A volume changed while the music plays ramps: between two frames the gain
// moves by at most kGainStepPerFrame, so no sample jumps by more than that
// share of full scale; a full swing takes at least 5 ms and is over within
// 10 ms. The effects, set apart, do not move.
TEST(Mixer, AVolumeChangeRampsWithoutAStep) {
    constexpr int16_t kLoud = 32000;
    const int64_t fiveMs = kSampleRate / 200, tenMs = kSampleRate / 100;
    const double mostStep = static_cast<double>(kLoud) * Mixer::kGainStepPerFrame / Mixer::kUnityGain + 1;
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{10, 0}, {0, 10}, {10, 5}, {2, 9}}) {
        auto m = Mixer::create();
        m->setVolume(SoundChannel::Music, from);
        auto music = m->newPlayer(constant(kSampleRate, kLoud, 0), SoundChannel::Music);
        auto effect = m->newPlayer(constant(kSampleRate, 100, 100));
        music->play();
        effect->play();
        const int16_t before = mix(*m, 10)[18];  // the last frame at the old volume
        m->setVolume(SoundChannel::Music, to);
        const auto out = mix(*m, 3 * Mixer::kBlockFrames);  // across blocks
        const int settled = kLoud * (to * Mixer::kUnityGain / kFullVolume) / Mixer::kUnityGain + 100;
        int previous = before;
        int64_t reached = -1;
        for (size_t f = 0; f < out.size() / 2; f++) {
            const int left = out[2 * f];
            ASSERT_LE(std::abs(left - previous), mostStep) << from << " to " << to << " at frame " << f;
            ASSERT_EQ(out[2 * f + 1], 100) << "the effects channel stays, frame " << f;
            if (reached < 0 && left == settled) reached = static_cast<int64_t>(f);
            previous = left;
        }
        ASSERT_GE(reached, 0) << from << " to " << to << ": never settled at " << settled;
        EXPECT_LE(reached, tenMs) << from << " to " << to;
        if (std::abs(from - to) == kFullVolume) {
            EXPECT_GE(reached, fiveMs) << from << " to " << to;
        }
        EXPECT_EQ(out[out.size() - 2], settled);
    }
}

// A channel with nothing playing takes a new volume at once: the next sound
// starts at it, without a ramp from the old one.
TEST(Mixer, ASilentChannelTakesItsVolumeAtOnce) {
    auto m = Mixer::create();
    auto first = m->newPlayer(constant(4, 1000, 0), SoundChannel::Music);
    first->play();
    mix(*m, 4);  // played to its end
    mix(*m, 1);  // a pass with nothing playing
    m->setVolume(SoundChannel::Music, 0);
    auto next = m->newPlayer(constant(4, 1000, 0), SoundChannel::Music);
    next->play();
    EXPECT_EQ(lefts(mix(*m, 4)), V(4, 0));
}

// A request longer than the mixer sums at once comes out whole: one player
// runs through it, another ends inside it.
TEST(Mixer, RequestsLongerThanABlockMixWhole) {
    auto m = Mixer::create();
    const int64_t frames = Mixer::kBlockFrames * 2 + 100;
    auto a = m->newPlayer(ramp(5000));
    auto b = m->newPlayer(ramp(1500, 7));
    a->play();
    b->play();
    auto out = mix(*m, frames);
    for (int64_t f = 0; f < frames; f++) {
        const int left = static_cast<int>(1 + f + (f < 1500 ? 7 + f : 0));
        ASSERT_EQ(out[static_cast<size_t>(2 * f)], left) << f;
        ASSERT_EQ(out[static_cast<size_t>(2 * f + 1)], -left) << f;
    }
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ(lefts(mix(*m, 1)), (V{static_cast<int16_t>(1 + frames)}));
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
    EXPECT_EQ(lefts(mix(*m, 1)), (V{102}));
}

TEST(Mixer, DroppedPlayerLeavesTheMix) {
    auto m = Mixer::create();
    {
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
    stop = true;
    audio.join();
    EXPECT_EQ(m->openPlayers(), 0u);
    EXPECT_EQ(mix(*m, 4), V(8, 0));
}

// What the logic thread does to a player while a pass is under way stays
// the logic thread's: the pass does not move the player on over it. The pass
// takes frames 2 to 4 of the player (lefts 3, 4, 5) and the change comes
// between its taking them and its reading them; afterwards play() is asked
// for, and the next two frames show where the player stands.
TEST(Mixer, ChangesDuringAPassAreKept) {
    struct Case {
        const char* what;
        void (*change)(Player&);
        bool playingAfterThePass;
        V next;  // left samples of the two frames after play()
    } cases[] = {
        // Left alone, it moves on as after any pass.
        {"nothing", [](Player&) {}, true, {6, 7}},
        {"rewind", [](Player& p) { p.setPosition(0); }, true, {1, 2}},
        {"seek forward", [](Player& p) { p.setPosition(8); }, true, {9, 10}},
        {"seek to the end", [](Player& p) { p.setPosition(10); }, false, {0, 0}},
        // Paused where the logic thread last saw it: play() goes on from there.
        {"pause", [](Player& p) { p.pause(); }, false, {3, 4}},
        {"pause and play", [](Player& p) { p.pause(); p.play(); }, true, {3, 4}},
        // The pass still reads the closed player's samples, which are freed
        // only after it; then it fades out from where the pass left it
        // (lefts 6 and 7, a fade's step and two down).
        {"close", [](Player& p) { p.close(); }, false, {6 * 4086 / 4096, 7 * 4076 / 4096}},
    };
    for (const auto& c : cases) {
        auto m = Mixer::create();
        auto p = m->newPlayer(ramp(10));
        p->play();
        mix(*m, 2);
        std::vector<int16_t> out(6, 12345);
        int changes = 0;
        m->mixInterrupted(out.data(), 3, [&] {
            changes++;
            c.change(*p);
        });
        EXPECT_EQ(changes, 1) << c.what;
        EXPECT_EQ(lefts(out), (V{3, 4, 5})) << c.what;
        EXPECT_EQ(p->isPlaying(), c.playingAfterThePass) << c.what;
        p->play();
        EXPECT_EQ(lefts(mix(*m, 2)), c.next) << c.what;
    }
}

// ---------------------------------------------------- the audio thread ----

// Mixes passes of `frames` frames back to back on a thread of its own,
// marked as the audio thread, until it is dropped. Its own output buffer is
// made before the mark and freed after it.
class AudioThread {
public:
    AudioThread(Mixer& mixer, int64_t frames) : mixer_(mixer), frames_(frames), thread_([this] { run(); }) {}
    ~AudioThread() {
        stop_ = true;
        thread_.join();
    }
    // Returns as soon as a pass has begun since the call.
    void awaitNewPass() const {
        const int64_t seen = started_;
        while (started_ == seen) std::this_thread::yield();
    }
    // Returns once `n` passes that began after the call have finished.
    void awaitPasses(int64_t n) const {
        const int64_t target = started_ + n;
        while (done_ < target) std::this_thread::yield();
    }

private:
    void run() {
        std::vector<int16_t> out(static_cast<size_t>(frames_) * 2);
        onAudioThread = true;
        while (!stop_) {
            started_++;
            mixer_.mix(out.data(), frames_);
            done_++;
        }
        onAudioThread = false;
    }

    Mixer& mixer_;
    const int64_t frames_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> started_{0}, done_{0};
    std::thread thread_;
};

std::atomic<long> soundsFreedOnAudioThread{0};

// A sound over `samples` whose release is counted if it happens on the
// audio thread: once the test lets go of it, its players alone hold it, as
// they would a one-off sound. (The samples are the test's, and shared; what
// is released is the sound's own hold on them.)
SoundBuffer watched(const std::vector<int16_t>& samples) {
    std::shared_ptr<const void> hold(new char, [](const char* c) {
        if (onAudioThread) soundsFreedOnAudioThread++;
        delete c;
    });
    return SoundBuffer(hold, &samples);
}

// Every test of the audio thread starts the counts from zero and ends with
// what they say.
class AudioThreadMemory : public ::testing::Test {
protected:
    void SetUp() override {
        audioAllocations = 0;
        audioFrees = 0;
        soundsFreedOnAudioThread = 0;
    }
    void expectNothingAllocatedOrFreed() {
        EXPECT_EQ(audioAllocations.load(), 0) << "allocations on the audio thread";
        EXPECT_EQ(audioFrees.load(), 0) << "frees on the audio thread, " << soundsFreedOnAudioThread
                                        << " of them sounds dropped there with their player";
    }
};

// The logic thread drives players through everything they do while the
// audio thread mixes passes longer than the mixer's block, one after
// another: players are closed and dropped while a pass is reading them.
// Every fourth round waits for a new pass, so that the two keep pace.
TEST_F(AudioThreadMemory, NoneWhilePlayersAreDriven) {
    // Long enough that no player ends while the test drives it, even when the
    // audio thread gets a core to itself for a while.
    const std::vector<int16_t> samples(2'000'000 * 2, 1);
    auto m = Mixer::create();
    auto music = m->newPlayer(watched(samples));
    auto shot = watched(samples);
    music->play();
    {
        AudioThread audio(*m, Mixer::kBlockFrames + 300);
        std::vector<std::shared_ptr<Player>> effects;
        for (int round = 0; round < 120; round++) {
            SoundBuffer sound = round % 2 ? shot : watched(samples);
            if (round % 4 == 0) audio.awaitNewPass();
            switch (round % 5) {
                case 0: music->pause(); break;
                case 1: music->play(); break;
                case 2: music->setPosition(round * 1000); break;
                case 3:
                    if (!effects.empty()) {
                        effects.front()->close();
                        effects.front()->close();
                    }
                    break;
                case 4:
                    if (!effects.empty()) {
                        effects.back()->pause();
                        effects.back()->setPosition(round * 10);
                        effects.back()->play();
                    }
                    break;
            }
            effects.push_back(m->newPlayer(std::move(sound)));
            effects.back()->play();
            // The oldest, made before the pass under way began, is dropped
            // (its destructor closes it) while that pass may be reading it.
            if (effects.size() > 6) effects.erase(effects.begin());
        }
        audio.awaitNewPass();
        for (auto& p : effects) p->close();
        effects.clear();
        music->close();
        audio.awaitPasses(2);
    }
    expectNothingAllocatedOrFreed();
    EXPECT_EQ(m->openPlayers(), 0u);
    EXPECT_EQ(mix(*m, 4), V(8, 0));
    auto last = m->newPlayer(nullptr);  // the logic thread's next call lets go of every closed voice
    EXPECT_EQ(shot.use_count(), 1);
}

// The audio manager over the mixer, as the game drives it: effects, the M
// key (muting closes the running effects and pauses the music, unmuting
// resumes it), the tracks changed (a rewind) and the clean-up every tick.
TEST_F(AudioThreadMemory, NoneWhileTheGameMutesAndUnmutes) {
    fakes::MemFiles files;
    fakes::ManualMixerSystem system;
    fakes::FakeDecoder decoder;
    fakes::putSounds(files, "frames:100000:1:0", "frames:100000:2:0", "frames:3000:0:1", "frames:9000:0:1",
                     "frames:2000:0:1");
    auto made = Audio::NewAudio(system, files, decoder, false);
    ASSERT_TRUE(made.ok()) << made.error().text;
    auto audio = std::move(made.value());
    {
        AudioThread thread(*system.mixer, Mixer::kBlockFrames + 300);
        for (int round = 0; round < 120; round++) {
            if (round % 4 == 0) thread.awaitNewPass();
            if (round % 4 == 3) audio->toggleMuted();  // muted, then unmuted four rounds on
            audio->PlayShot();
            if (round % 3 == 0) audio->PlayExplosion();
            if (round % 11 == 0) audio->PlayBigExplosion();
            if (round % 17 == 0) audio->PlayInGame();
            if (round % 17 == 9) audio->PlayIntro();
            audio->CleanUp();
        }
        thread.awaitNewPass();
        audio.reset();  // closes every player
        thread.awaitPasses(2);
    }
    expectNothingAllocatedOrFreed();
    EXPECT_EQ(system.mixer->openPlayers(), 0u);
}

// ------------------------------------------------------------- outputs ----

// Waits (without asserting any duration) until the player has finished.
bool finishes(Player& p) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (p.isPlaying()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(AudioOutputs, DummyDriverPlaysPlayersToTheirEnd) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioSystem system;
    auto out = system.openOutput(44100);
    ASSERT_TRUE(out);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    auto p = out->newPlayer(constant(2205, 100, 100));  // 50 ms
    p->play();
    EXPECT_TRUE(finishes(*p));
    out.reset();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
}

TEST(AudioOutputs, UnknownDriverFallsBackToSilentPlaying) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudioSystem system;
    auto out = system.openOutput(44100);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(out);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    auto p = out->newPlayer(constant(2205, 100, 100));
    p->play();
    EXPECT_TRUE(finishes(*p));
}

TEST(AudioOutputs, TimerOutputPlaysPlayersToTheirEnd) {
    auto out = openTimerOutput(44100);
    auto a = out->newPlayer(constant(2205, 1, 1));
    auto b = out->newPlayer(constant(4410, 1, 1));
    a->play();
    b->play();
    EXPECT_TRUE(finishes(*a));
    EXPECT_TRUE(finishes(*b));
}

}  // namespace
