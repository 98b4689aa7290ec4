// Level triggers: when they fire, in which order, what they release, and
// how they keep their state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "logic/rules/level.h"

using namespace shardfall;
using namespace fakes;

namespace {

constexpr int64_t kWholeSecond = 1'700'000'000'000;  // wall-clock ms

// A game on the fakes; enterLevel puts it at the start of a level.
class Triggers : public ::testing::Test, protected GameFixture {
protected:
    Triggers() : GameFixture({.seed = 7}) {
        clock.now = kWholeSecond;
        game.playfieldHalfWidth = 960;
        game.playfieldHalfHeight = 540;
    }

    // A new game, for each case of a table.
    void fresh() {
        clock.now = kWholeSecond;
        game.pausedOffset = 0;
        random.ints.clear();
        game.levels = GenerateLevels();
    }

    void enterLevel(int number) {
        game.level = number - 1;
        game.rockShotCounter = 0;
        game.collectedExtraPoints = 0;
        game.levelStartTime = game.getTime() / 1000;
        game.extras.clear();
    }

    Level& level() { return game.currentLevel(); }

    // Runs the triggers once; returns how many extras came with it.
    size_t tick() {
        const size_t before = game.extras.size();
        level().DoTriggers(game);
        return game.extras.size() - before;
    }

    ExtraType lastType() const { return game.extras.back()->extraType; }
};

}  // namespace

TEST_F(Triggers, RockCountTriggersReleaseAtTheirSteps) {
    // Destroyed rocks counted up one at a time: the counts at which an extra
    // comes and its kind (-1: drawn at random), then what is left of the
    // level's rock-count list (one trigger, its StartAt advanced).
    struct Case {
        int number;
        int64_t upTo;
        std::vector<int64_t> at;
        std::vector<int> kinds;
        int64_t startAtAfter;
    } cases[] = {
        {2, 19, {5, 10, 15}, {ExtraPoint, ExtraPoint, ExtraPoint}, 15},
        {4, 41, {5, 20, 30, 40}, {ExtraShield, -1, -1, -1}, 40},  // the one-shot shield leaves its list
        {5, 31, {15, 30}, {ExtraLife, ExtraLife}, 30},
        {9, 13, {6, 12}, {ExtraZoom, ExtraZoom}, 12},
    };
    for (const auto& c : cases) {
        fresh();
        enterLevel(c.number);
        std::vector<int64_t> at;
        std::vector<int> kinds;
        for (int64_t count = 1; count <= c.upTo; count++) {
            game.rockShotCounter = count;
            const size_t n = tick();
            ASSERT_LE(n, 1u) << "level " << c.number << ", count " << count;
            if (n == 0) continue;
            at.push_back(count);
            const size_t k = kinds.size();
            kinds.push_back(k < c.kinds.size() && c.kinds[k] < 0 ? -1 : static_cast<int>(lastType()));
        }
        EXPECT_EQ(at, c.at) << "level " << c.number;
        EXPECT_EQ(kinds, c.kinds) << "level " << c.number;
        ASSERT_EQ(level().TriggerCompletedRocks.size(), 1u) << "level " << c.number;
        EXPECT_EQ(level().TriggerCompletedRocks[0].StartAt, c.startAtAfter) << "level " << c.number;
    }
}

TEST_F(Triggers, Level2CountJumpingPastSteps) {
    // count sequence per tick -> extras released in that tick
    struct Case {
        const char* what;
        std::vector<int64_t> counts;
        std::vector<size_t> released;
    } cases[] = {
        {"4 to 6: one now, the next at 10", {4, 6, 6, 9, 10, 10}, {0, 1, 0, 0, 1, 0}},
        {"4 to 10: one now, one in the next tick", {4, 10, 10, 10, 14, 15}, {0, 1, 1, 0, 0, 1}},
        {"0 to 16: one a tick until caught up", {16, 16, 16, 16, 19, 20}, {1, 1, 1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        fresh();
        enterLevel(2);
        std::vector<size_t> got;
        for (int64_t count : c.counts) {
            game.rockShotCounter = count;
            got.push_back(tick());
        }
        EXPECT_EQ(got, c.released) << c.what;
    }
}

TEST_F(Triggers, Level2AfterARestartNeedsTheAdvancedThresholdFromZero) {
    enterLevel(2);
    for (int64_t count : {5, 10, 15}) {
        game.rockShotCounter = count;
        ASSERT_EQ(tick(), 1u);
    }
    enterLevel(2);  // a lost life: counters reset, the trigger keeps StartAt 15
    for (int64_t count = 1; count < 20; count++) {
        game.rockShotCounter = count;
        EXPECT_EQ(tick(), 0u) << count;
    }
    game.rockShotCounter = 20;
    EXPECT_EQ(tick(), 1u);
}

TEST_F(Triggers, Level7ShieldTimeDependsOnWhereInItsSecondTheLevelStarted) {
    struct Case {
        int64_t startMsIntoSecond;
        int64_t firstAfterMs;  // first game ms after the level start that fires
    } cases[] = {
        {0, 21000},
        {999, 20001},
        {500, 20500},
    };
    for (const auto& c : cases) {
        fresh();
        clock.now = kWholeSecond + c.startMsIntoSecond;
        enterLevel(7);
        const int64_t start = clock.now;
        clock.now = start + c.firstAfterMs - 1;
        EXPECT_EQ(tick(), 0u) << c.startMsIntoSecond;
        clock.now = start + c.firstAfterMs;
        ASSERT_EQ(tick(), 1u) << c.startMsIntoSecond;
        EXPECT_EQ(lastType(), ExtraShield);
        clock.now += 60'000;
        EXPECT_EQ(tick(), 0u) << "one shot only";
        EXPECT_TRUE(level().TriggerTime.empty());
    }
}

TEST_F(Triggers, PausedTimeDoesNotBringATimeTriggerNearer) {
    // Level 3: a random extra every 8 s; first in the tick after 9 game seconds.
    for (int64_t pauseMs : {0, 1, 999, 8000, 3'600'000}) {
        fresh();
        enterLevel(3);
        const int64_t start = game.getTime();
        clock.advance(4000);
        EXPECT_EQ(tick(), 0u);
        // The pause: the wall clock runs, the game clock stands still.
        clock.advance(pauseMs);
        game.pausedOffset += pauseMs;
        EXPECT_EQ(tick(), 0u) << pauseMs;
        clock.advance(start + 8999 - game.getTime());
        EXPECT_EQ(tick(), 0u) << pauseMs;
        clock.advance(1);
        EXPECT_EQ(tick(), 1u) << pauseMs;
        // Then every 8 game seconds.
        clock.advance(7999);
        EXPECT_EQ(tick(), 0u) << pauseMs;
        clock.advance(1);
        EXPECT_EQ(tick(), 1u) << pauseMs;
    }
}

TEST_F(Triggers, NamedExtrasOfTheTable) {
    // Level, destroyed rocks (or 0) and game ms after the start -> extra kind.
    struct Case {
        int number;
        int64_t rocks;
        int64_t ms;
        ExtraType type;
    } cases[] = {
        {2, 5, 0, ExtraPoint},   {4, 5, 0, ExtraShield}, {5, 15, 0, ExtraLife},
        {6, 0, 7000, ExtraBullet}, {7, 0, 21000, ExtraShield}, {9, 6, 0, ExtraZoom},
        {13, 15, 0, ExtraLife},
    };
    for (const auto& c : cases) {
        fresh();
        enterLevel(c.number);
        game.rockShotCounter = c.rocks;
        clock.advance(c.ms);
        ASSERT_EQ(tick(), 1u) << "level " << c.number;
        EXPECT_EQ(lastType(), c.type) << "level " << c.number;
    }
}

TEST_F(Triggers, RandomExtrasOfTheTableDrawTheirKind) {
    // Each random trigger draws its kind first (3 then 4 here: a fast-bullets
    // extra), then addExtra draws its edge.
    struct Case {
        int number;
        int64_t rocks;
        int64_t ms;
    } cases[] = {
        {3, 0, 9000}, {4, 20, 0}, {7, 7, 0}, {8, 10, 0}, {10, 12, 0},
        {11, 0, 11000}, {12, 20, 0}, {14, 0, 31000}, {15, 25, 0},
    };
    for (const auto& c : cases) {
        fresh();
        enterLevel(c.number);
        if (c.number == 4) level().TriggerCompletedRocks.erase(level().TriggerCompletedRocks.begin());
        game.rockShotCounter = c.rocks;
        clock.advance(c.ms);
        random.ints = {3, 4, 0};
        ASSERT_EQ(tick(), 1u) << "level " << c.number;
        EXPECT_EQ(lastType(), ExtraBullet) << "level " << c.number;
        EXPECT_TRUE(random.ints.empty()) << "level " << c.number;
    }
}

TEST_F(Triggers, Level1ReleasesNothing) {
    enterLevel(1);
    game.rockShotCounter = 1000;
    game.collectedExtraPoints = 1000;
    clock.advance(3'600'000);
    EXPECT_EQ(tick(), 0u);
}

namespace {

// A level of hand-made triggers that log their firing.
struct Log {
    std::vector<std::string> fired;
    TriggerAction note(std::string name) {
        return [this, name](Game&, Level&) { fired.push_back(name); };
    }
};

}  // namespace

TEST_F(Triggers, ListsRunRocksThenTimeThenPointsEachFromTheBack) {
    enterLevel(1);
    Log log;
    Level& l = level();
    l.TriggerCompletedRocks = {{1, 0, false, log.note("rocks0")}, {1, 0, true, log.note("rocks1")},
                               {1, 0, false, log.note("rocks2")}};
    l.TriggerTime = {{1, 0, false, log.note("time0")}, {1, 0, false, log.note("time1")}};
    l.TriggerPoints = {{1, 0, true, log.note("points0")}, {1, 0, false, log.note("points1")}};
    game.rockShotCounter = 1;
    game.collectedExtraPoints = 1;
    clock.advance(2000);
    l.DoTriggers(game);
    EXPECT_EQ(log.fired, (std::vector<std::string>{"rocks2", "rocks1", "rocks0", "time1", "time0", "points1",
                                                   "points0"}));
    // One-shots are gone, repeaters advanced by their step; the order of the
    // rest is kept.
    ASSERT_EQ(l.TriggerCompletedRocks.size(), 1u);
    EXPECT_EQ(l.TriggerCompletedRocks[0].StartAt, 1);
    EXPECT_TRUE(l.TriggerTime.empty());
    ASSERT_EQ(l.TriggerPoints.size(), 1u);
    EXPECT_EQ(l.TriggerPoints[0].StartAt, 1);
}

TEST_F(Triggers, ThresholdsOfTheThreeKinds) {
    // Which triggers fire for given counters and game seconds since the start.
    struct Case {
        const char* what;
        int64_t rocks, points, seconds;
        std::vector<std::string> fired;
    } cases[] = {
        {"all one short", 6, 2, 5, {}},
        {"rocks reach StartAt + Rocks", 7, 2, 5, {"rocks"}},
        {"points reach StartAt + Points", 6, 3, 5, {"points"}},
        {"time equal is not enough", 6, 2, 6, {}},
        {"time one second past", 6, 2, 7, {"time"}},
        {"all well past", 100, 100, 100, {"rocks", "time", "points"}},
    };
    for (const auto& c : cases) {
        fresh();
        enterLevel(1);
        Log log;
        Level& l = level();
        // Thresholds: rocks 2 + 5 = 7, points 1 + 2 = 3, time start + 4 + 2 < now.
        l.TriggerCompletedRocks = {{5, 2, true, log.note("rocks")}};
        l.TriggerPoints = {{2, 1, true, log.note("points")}};
        l.TriggerTime = {{4, 2, true, log.note("time")}};
        game.rockShotCounter = c.rocks;
        game.collectedExtraPoints = c.points;
        clock.advance(c.seconds * 1000);
        l.DoTriggers(game);
        EXPECT_EQ(log.fired, c.fired) << c.what;
    }
}

TEST_F(Triggers, TimeIsReadAfreshForEachTrigger) {
    enterLevel(1);
    Log log;
    Level& l = level();
    // The later element fires first and its action lets two seconds pass, which
    // brings the earlier element over its threshold within the same call.
    l.TriggerTime = {{6, 0, false, log.note("six")},
                     {5, 0, false, [&](Game& g, Level& lv) {
                          log.note("five")(g, lv);
                          clock.advance(2000);
                      }}};
    clock.advance(6000);
    l.DoTriggers(game);
    EXPECT_EQ(log.fired, (std::vector<std::string>{"five", "six"}));
}

TEST_F(Triggers, ActionGetsTheGameAndItsOwnLevel) {
    enterLevel(1);
    Level& l = level();
    Game* seenGame = nullptr;
    Level* seenLevel = nullptr;
    l.TriggerCompletedRocks = {{1, 0, false, [&](Game& g, Level& lv) {
                                    seenGame = &g;
                                    seenLevel = &lv;
                                }}};
    game.rockShotCounter = 1;
    l.DoTriggers(game);
    EXPECT_EQ(seenGame, &game);
    EXPECT_EQ(seenLevel, &l);
}

TEST(RandomExtraType, SecondDrawOnlyAfterALife) {
    struct Case {
        std::vector<int64_t> draws;
        ExtraType type;
        int drawsUsed;
    } cases[] = {
        {{0, 3}, ExtraShield, 1}, {{1, 3}, ExtraPoint, 1}, {{2, 3}, ExtraZoom, 1},
        {{4, 3}, ExtraBullet, 1}, {{3, 0}, ExtraShield, 2}, {{3, 4}, ExtraBullet, 2},
        {{3, 3}, ExtraLife, 2},
    };
    for (const auto& c : cases) {
        FakeRandom random;
        random.ints = c.draws;
        EXPECT_EQ(randomExtraType(random), c.type) << c.draws[0] << "," << c.draws[1];
        EXPECT_EQ(random.intDraws, c.drawsUsed) << c.draws[0] << "," << c.draws[1];
    }
}

TEST(RandomExtraType, StaysWithinTheFiveKindsAndReachesEach) {
    FakeRandom random(42);
    bool seen[5] = {};
    for (int i = 0; i < 2000; i++) {
        const ExtraType t = randomExtraType(random);
        ASSERT_GE(t, 0);
        ASSERT_LE(t, 4);
        seen[t] = true;
    }
    for (int k = 0; k < 5; k++) EXPECT_TRUE(seen[k]) << k;
}
