// A recorded game plays again to the same end, tick for tick, whatever the
// frames between the ticks, the window's shape and its focus did; a changed
// record is caught in the second it changes, and a damaged file is refused
// with its reason.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "logic/replay/replay.h"
#include "logic/replay/replay_run.h"
#include "logic/replay/tick_codec.h"
#include "logic/rules/game.h"
#include "recorded_game.h"

using namespace shardfall;
using namespace fakes;

namespace {

ReplayRun::State playAgain(const Replay& replay, const Game& assets, std::string* reason = nullptr) {
    auto run = ReplayRun::Start(replay, AssetsOf(assets), nullptr);
    if (!run) {
        if (reason) *reason = run.error().text;
        return ReplayRun::State::Diverged;
    }
    const ReplayRun::State end = (*run)->run();
    if (reason) *reason = (*run)->reason();
    if (end == ReplayRun::State::Ended) {
        EXPECT_EQ((*run)->game().score, replay.header.score);
        EXPECT_EQ((*run)->game().level + 1, replay.header.level);
    }
    return end;
}

struct ScheduleCase {
    const char* name;
    Schedule schedule;
};
void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class RecordedGames : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(RecordedGames, PlayAgainToTheSameEnd) {
    GameFixture f;
    const auto replay = PlayRecordedGame(f, GetParam().schedule);
    ASSERT_TRUE(replay) << "the game did not end";
    const ReplayHeader& h = replay->header;
    EXPECT_EQ(h.score, f->score);
    EXPECT_EQ(h.level, f->level + 1);
    EXPECT_GT(h.ticks, 600);
    EXPECT_EQ(static_cast<int64_t>(replay->checksums.size()), h.ticks / kChecksumTicks);
    // Through the file, as kept and as read back.
    auto read = DecodeReplay(EncodeReplay(*replay));
    ASSERT_TRUE(read) << read.error().text;
    std::string reason;
    EXPECT_EQ(playAgain(*read, *f, &reason), ReplayRun::State::Ended) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, RecordedGames,
    ::testing::Values(
        ScheduleCase{"AFrameATick", {}},
        // A 144 Hz display: two or three frames between two ticks.
        ScheduleCase{"Display144Hz", {.frames = [](int64_t t) { return int64_t{t % 5 < 2 ? 3 : 2}; }}},
        // A 30 Hz display: a tick without a frame before every other one.
        ScheduleCase{"Display30Hz", {.frames = [](int64_t t) { return int64_t{t % 2}; }, .playerSeed = 2}},
        // Minimised for a while: ticks and no frames at all.
        ScheduleCase{"Minimised", {.frames = [](int64_t t) { return int64_t{t % 2000 < 400 ? 0 : 1}; },
                                   .playerSeed = 3}},
        // Turned upright and back, and the focus lost now and then.
        ScheduleCase{"ResizedAndUnfocused",
                     {.screen = [](int64_t t) {
                          return t % 3000 < 1500 ? std::pair<int64_t, int64_t>{1920, 3413}
                                                 : std::pair<int64_t, int64_t>{1920, 823};
                      },
                      .focusLost = [](int64_t t) { return t % 1700 == 0; },
                      .playerSeed = 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// Frames presented between the steps, to be seen (here on a screen of
// another shape, as a letterboxed one), change nothing the game plays on:
// not on a 30 Hz display, where a tick without a frame before it contacts the
// shapes of a frame two ticks old.
TEST(Replays, PresentedFramesLeaveTheGameItsCourse) {
    GameFixture f;
    const auto replay = PlayRecordedGame(f, {.frames = [](int64_t t) { return int64_t{t % 2}; }, .playerSeed = 2});
    ASSERT_TRUE(replay);
    auto plain = ReplayRun::Start(*replay, AssetsOf(*f), nullptr);
    auto seen = ReplayRun::Start(*replay, AssetsOf(*f), nullptr);
    ASSERT_TRUE(plain && seen);
    RecordingScreen screen(1920, 1536);
    while ((*plain)->step() == ReplayRun::State::Playing) {
        ASSERT_EQ((*seen)->step(), ReplayRun::State::Playing) << (*seen)->reason();
        screen.calls.clear();
        (*seen)->present(screen);
        const Game &a = (*seen)->game(), &b = (*plain)->game();
        ASSERT_EQ(a.stateChecksum(), b.stateChecksum()) << (*seen)->ticksPlayed();
        // And what only shows, as the recorded frames left it.
        ASSERT_EQ(a.shieldRotation, b.shieldRotation) << (*seen)->ticksPlayed();
        ASSERT_EQ(a.backgroundPosX, b.backgroundPosX) << (*seen)->ticksPlayed();
        ASSERT_EQ(a.backgroundPosY, b.backgroundPosY) << (*seen)->ticksPlayed();
    }
    EXPECT_EQ((*plain)->state(), ReplayRun::State::Ended) << (*plain)->reason();
    EXPECT_EQ((*seen)->step(), ReplayRun::State::Ended) << (*seen)->reason();
    EXPECT_FALSE(screen.images("raumschiff").empty());  // it was seen

    // With a shield up and the background beyond its tile, a frame
    // presented neither turns the one nor folds the other.
    auto run = ReplayRun::Start(*replay, AssetsOf(*f), nullptr);
    ASSERT_TRUE(run);
    for (int i = 0; i < 300; i++) (*run)->step();
    Game& g = (*run)->game();
    g.shieldTill = g.getTime() + 60'000;
    g.shieldRotation = 1;
    g.backgroundPosX = 700;
    g.backgroundPosY = -900;
    screen.calls.clear();
    (*run)->present(screen);
    EXPECT_EQ(screen.images("extra_shield").size(), 1u);
    EXPECT_EQ(g.shieldRotation, 1);
    EXPECT_EQ(g.backgroundPosX, 700);
    EXPECT_EQ(g.backgroundPosY, -900);
}

TEST(Replays, AChangedChecksumNamesTheSecondItChanged) {
    GameFixture f;
    auto replay = PlayRecordedGame(f, {});
    ASSERT_TRUE(replay);
    ASSERT_GT(replay->checksums.size(), 5u);
    replay->checksums[4] ^= 1;
    std::string reason;
    EXPECT_EQ(playAgain(*replay, *f, &reason), ReplayRun::State::Diverged);
    EXPECT_EQ(reason, "the game diverged in second 5 of play");
}

TEST(Replays, ChangedTicksDivergeAndNeverRunOn) {
    GameFixture f;
    auto replay = PlayRecordedGame(f, {});
    ASSERT_TRUE(replay);
    for (size_t at : {size_t{5}, replay->ticks.size() / 2, replay->ticks.size() - 6}) {
        Replay changed = *replay;
        changed.ticks[at] = static_cast<char>(changed.ticks[at] ^ 0x20);
        std::string reason;
        EXPECT_EQ(playAgain(changed, *f, &reason), ReplayRun::State::Diverged) << at;
        EXPECT_FALSE(reason.empty());
    }
    // And a game that ends another way than recorded.
    Replay longer = *replay;
    longer.header.score += 10;
    std::string reason;
    EXPECT_EQ(playAgain(longer, *f, &reason), ReplayRun::State::Diverged);
    EXPECT_NE(reason.find("ended with score"), std::string::npos) << reason;
}

TEST(Replays, OtherAssetsAreRefused) {
    GameFixture f;
    auto replay = PlayRecordedGame(f, {});
    ASSERT_TRUE(replay);
    GameAssets assets = AssetsOf(*f);
    assets.rock = image("asteroid", 481, 480);
    EXPECT_FALSE(ReplayRun::Start(*replay, assets, nullptr));
    assets = AssetsOf(*f);
    assets.shipOutline.back().X += 0.01;
    auto refused = ReplayRun::Start(*replay, assets, nullptr);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text,
              "the replay was recorded over other assets (the pictures' sizes or the ship's outline differ)");
}

TEST(Replays, EscapeKeepsNoGame) {
    GameFixture f;
    f.startGame();
    f.step(120);
    f.keyboard.press(Key::Escape);
    EXPECT_FALSE(f.update());
    EXPECT_FALSE(f->recorder().recording());
    EXPECT_FALSE(f->lastReplay());
}

TEST(ReplayFile, RefusedWithItsReason) {
    GameFixture f;
    const auto replay = PlayRecordedGame(f, {});
    ASSERT_TRUE(replay);
    const std::string good = EncodeReplay(*replay);
    auto with = [&](size_t at, char c) {
        std::string s = good;
        s[at] = c;
        return s;
    };
    auto rulesOf = [&](uint32_t rules) {
        Replay r = *replay;
        r.header.rules = rules;
        return EncodeReplay(r);
    };
    Replay bad = *replay;
    bad.header.level = 0;
    const std::string badLevel = EncodeReplay(bad);
    struct Case {
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"", "this is not a replay"},
        {"PNG\x89 and more bytes of something else", "this is not a replay"},
        {good.substr(0, 40), "the replay is cut short"},
        {good.substr(0, good.size() - 1), "the replay is cut short"},
        {good.substr(0, good.size() / 2), "the replay is cut short"},
        {with(good.size() / 2, static_cast<char>(good[good.size() / 2] ^ 1)), "the replay is damaged"},
        {good + "x", "the replay is damaged: it goes on after its end"},
        {with(8, 2), "the replay is of another format (2, this game reads 1)"},
        {rulesOf(kRulesVersion + 1), "the replay was recorded under other rules (version " +
                                         std::to_string(kRulesVersion + 1) + ", this game plays version " +
                                         std::to_string(kRulesVersion) + ")"},
        {badLevel, "the replay is damaged: its record does not hold together"},
        {std::string(kMaxReplayBytes + 1, 'S'), "the replay is too large"},
    };
    for (const Case& c : cases) {
        auto read = DecodeReplay(c.bytes);
        ASSERT_FALSE(read) << c.reason;
        EXPECT_EQ(read.error().text, c.reason);
    }
    auto read = DecodeReplay(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(EncodeReplay(*read), good);
}

TEST(TickCodec, EveryKindOfTickComesBackAsItWent) {
    SeededRandom random(3);
    std::vector<TickRecord> ticks;
    int64_t clock = 1'700'000'000'000, w = 1920, h = 1080;
    for (int i = 0; i < 20'000; i++) {
        TickRecord t;
        const double r = random.float01();
        t.frames = r < 0.9 ? 1 : r < 0.95 ? 0 : random.intN(40);
        if (random.float01() < 0.01) {
            w = random.intN(1921);
            h = random.intN(100'000);
        }
        t.screenWidth = w;
        t.screenHeight = h;
        if (random.float01() < 0.01) {
            t.focusLost = true;
            clock += random.intN(5000) - 100;
            t.focusLostMs = clock;
        }
        // Mostly a tick's gap; now and then a jump either way, a day at most.
        clock += random.float01() < 0.98 ? 16 + random.intN(2) : random.intN(2 * 86'400'000) - 86'400'000;
        t.clockMs = clock;
        t.input.bits = static_cast<uint8_t>(random.float01() < 0.9 && !ticks.empty() ? ticks.back().input.bits
                                                                                     : random.intN(64));
        ticks.push_back(t);
    }
    TickEncoder encoder(1'700'000'000'000, 1920, 1080, 1024);
    for (const TickRecord& t : ticks) encoder.add(t);
    const std::string bytes = encoder.finish();
    TickDecoder decoder(bytes, 1'700'000'000'000, 1920, 1080);
    for (size_t i = 0; i < ticks.size(); i++) {
        TickRecord expected = ticks[i];
        const TickRecord got = decoder.next();
        if (expected.frames == 0) {  // the size of no frame is the last frame's
            expected.screenWidth = got.screenWidth;
            expected.screenHeight = got.screenHeight;
        }
        ASSERT_EQ(got, expected) << i;
    }
    EXPECT_FALSE(decoder.overrun());
}
