// The level table: every level's values and hint lines, and the triggers
// each level is built with. What the values do in play is tested with the
// tick, the spawning and the triggers.
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "logic/rules/level.h"

using namespace shardfall;

namespace {

// Everything a level is tuned with, in the order of the table below.
struct Row {
    // Every row of the table uses either rocks or points as its goal and holds -1 in the other:
    // level 1 has 15 and -1, level 2 has -1 and 5.
    int64_t rocks, points, maxRocks, productionMs, rockSize;
    double bulletSpeed;
    int64_t fireMs, fastFireMs;
    double rockSpeedOffset, rockSpeedInterval, rockDegrees, extraDegrees;
    double scale, shipScale, zoom;
    int64_t fastBulletsMs, shieldMs, zoomMs;
    std::string hint, hint2;
    // Compares member by member, the doubles exactly. A level value computed in steps could differ
    // from its literal in the last bit and fail the test.
    bool operator==(const Row&) const = default;
};

// Fills Row by position, so the order here must be that of Row's members. Two swapped values of
// the same type would still compile.
Row rowOf(const Level& l) {
    return {l.RocksToProduce, l.PointsToEndLevel, l.MaxRocks, l.MinRockProductionTime, l.InitialRockSize,
            l.BulletVelocity, l.MinBulletFireTime, l.MinFastBulletFireTime, l.RockVelocityOffset,
            l.RockVelocityInterval, l.MaxRockVelocityAngle, l.MaxExtraVelocityAngle, l.InitialScale,
            l.ShipScale, l.Zoom, l.FastBulletsTime, l.ShieldTime, l.ZoomTime, l.Hint, l.Hint2};
}

// GoogleTest prints both rows with this when they differ. It stands in Row's own namespace because
// argument-dependent lookup searches there.
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << r.rocks << ", " << r.points << ", " << r.maxRocks << ", " << r.productionMs << ", " << r.rockSize
               << ", " << r.bulletSpeed << ", " << r.fireMs << ", " << r.fastFireMs << ", " << r.rockSpeedOffset
               << ", " << r.rockSpeedInterval << ", " << r.rockDegrees << ", " << r.extraDegrees << ", " << r.scale
               << ", " << r.shipScale << ", " << r.zoom << ", " << r.fastBulletsMs << ", " << r.shieldMs << ", "
               << r.zoomMs << ", \"" << r.hint << "\", \"" << r.hint2 << "\"";
}

}  // namespace

TEST(LevelTable, TheFifteenLevels) {
    // Levels 1 and 2 give their goal in the first hint line and leave the second empty. From level
    // 3 on, the first is a tip and the second the goal, worded as defaultHint words it for that
    // row's points.
    const Row rows[] = {
        // rocks, points, max rocks, ms between rocks, rock size, bullet speed, ms between shots (fast),
        // rock speed offset and interval, rock and pick-up degrees, view scale, ship scale, zoom-out scale,
        // ms of fast bullets, shield and zoom-out; the two hint lines
        {15, -1, 10, 3000, 3, 30, 300, 150, 0.75, 0.75, 30, 30, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "Shoot the rocks to clear the level!", ""},
        {-1, 5, 10, 2800, 4, 30, 300, 150, 0.85, 0.8, 25, 35, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "Collect 5 points to complete the level!", ""},
        {-1, 5, 12, 2600, 4, 30, 300, 150, 0.95, 0.85, 25, 40, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "Extras appear over time - grab them!", "Collect 5 points to complete the level!"},
        {-1, 6, 12, 2400, 4, 32, 300, 150, 1.05, 0.9, 20, 45, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "Shoot 5 rocks for a shield reward", "Collect 6 points to complete the level!"},
        {25, -1, 14, 2200, 4, 32, 300, 150, 1.15, 0.95, 20, 50, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "Watch for extra lives among the debris", "Shoot the rocks to clear the level!"},
        {-1, 7, 14, 2000, 4, 34, 300, 150, 1.25, 1.0, 15, 55, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "Fast bullets appear regularly - use them", "Collect 7 points to complete the level!"},
        {-1, 7, 16, 1900, 4, 34, 300, 150, 1.35, 1.05, 15, 60, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "An emergency shield arrives after 20 seconds", "Collect 7 points to complete the level!"},
        {30, -1, 16, 1800, 4, 34, 300, 150, 1.45, 1.1, 10, 60, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "Extras become rarer - make them count", "Shoot the rocks to clear the level!"},
        {-1, 7, 18, 1700, 4, 36, 300, 150, 1.55, 1.15, 10, 60, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "Zoom-out extras reveal incoming danger", "Collect 7 points to complete the level!"},
        {-1, 7, 18, 1600, 4, 36, 300, 150, 1.65, 1.2, 10, 60, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "Halfway there - stay sharp", "Collect 7 points to complete the level!"},
        {-1, 7, 20, 1500, 4, 38, 290, 140, 1.8, 1.3, 10, 60, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "Time is ticking - extras keep coming", "Collect 7 points to complete the level!"},
        {35, -1, 20, 1400, 4, 38, 290, 140, 1.95, 1.4, 10, 60, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "Extras are scarce now", "Shoot the rocks to clear the level!"},
        {-1, 7, 22, 1300, 4, 40, 280, 130, 2.1, 1.5, 10, 60, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "A rare extra life awaits every 15 rocks", "Collect 7 points to complete the level!"},
        {-1, 7, 24, 1200, 4, 40, 280, 130, 2.3, 1.6, 10, 60, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "One extra arrives midway - don't miss it", "Collect 7 points to complete the level!"},
        {-1, 10, 26, 1000, 4, 42, 270, 120, 2.5, 1.75, 10, 60, 0.5, 0.5, 0.3, 10000, 10000, 10000,
         "Final wave - good luck!", "Collect 10 points to complete the level!"},
    };
    const std::vector<LevelPtr> levels = GenerateLevels();
    // Must stop on a mismatch: the loop runs over levels and would read past the end of rows if
    // there were more levels.
    ASSERT_EQ(levels.size(), std::size(rows));
    for (size_t i = 0; i < levels.size(); i++) EXPECT_EQ(rowOf(*levels[i]), rows[i]) << "level " << i + 1;
}

// The goal alone picks the text: above zero it asks for points, while 0 and -1 both ask for rocks.
// The number goes in without grouping, and the word stays plural even for 1.
TEST(LevelTable, DefaultHintNeedsAGoalAboveZero) {
    struct Case {
        int64_t points;
        const char* hint;
    } cases[] = {
        {1, "Collect 1 points to complete the level!"},
        {7, "Collect 7 points to complete the level!"},
        {10, "Collect 10 points to complete the level!"},
        {123456, "Collect 123456 points to complete the level!"},
        {0, "Shoot the rocks to clear the level!"},
        {-1, "Shoot the rocks to clear the level!"},
    };
    for (const auto& c : cases) EXPECT_EQ(defaultHint(c.points), c.hint) << c.points;
}

namespace {

// The comparable part of a trigger. step takes the rock count or the seconds, depending on the
// list it was read from; the action is left out and checked on its own.
struct Step {
    int64_t step, startAt;
    bool repeat;
    bool operator==(const Step&) const = default;
};

// The member pointer lets one function read both trigger types, whose step has a different name in
// each: Rocks or Seconds. T must also have StartAt and Repeat. The list order is kept.
template <typename T>
std::vector<Step> steps(const std::vector<T>& list, int64_t T::*field) {
    std::vector<Step> out;
    for (const T& t : list) out.push_back({t.*field, t.StartAt, t.Repeat});
    return out;
}

}  // namespace

TEST(LevelTable, TriggersEachLevelStartsWith) {
    // The actions themselves are exercised in trigger_test.cpp.
    struct Case {
        // Each entry is step, startAt, repeat. Level 4 has two, {5, 0, false} and then {10, 10,
        // true}; vectors compare in order, so swapping them in the level would fail.
        std::vector<Step> rocks;
        // Level 1 has no trigger in either list and level 7 has one in both; the others use one
        // list only.
        std::vector<Step> time;
    } cases[15] = {
        {{}, {}},
        {{{5, 0, true}}, {}},
        {{}, {{8, 0, true}}},
        {{{5, 0, false}, {10, 10, true}}, {}},
        {{{15, 0, true}}, {}},
        {{}, {{6, 0, true}}},
        {{{7, 0, true}}, {{20, 0, false}}},
        {{{10, 0, true}}, {}},
        {{{6, 0, true}}, {}},
        {{{12, 0, true}}, {}},
        {{}, {{10, 0, true}}},
        {{{20, 0, true}}, {}},
        {{{15, 0, true}}, {}},
        {{}, {{30, 0, false}}},
        {{{25, 0, true}}, {}},
    };
    const std::vector<LevelPtr> levels = GenerateLevels();
    for (size_t i = 0; i < 15; i++) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        const Level& l = *levels[i];
        EXPECT_EQ(steps(l.TriggerCompletedRocks, &TriggerCompletedRocks::Rocks), cases[i].rocks);
        EXPECT_EQ(steps(l.TriggerTime, &TriggerTime::Seconds), cases[i].time);
        EXPECT_TRUE(l.TriggerPoints.empty());
        // The steps above drop the action, so this shows at least that one is set. The cast also
        // works where the conversion to bool is explicit.
        for (const auto& t : l.TriggerCompletedRocks) EXPECT_TRUE(static_cast<bool>(t.Trigger));
        for (const auto& t : l.TriggerTime) EXPECT_TRUE(static_cast<bool>(t.Trigger));
    }
}

// If two calls shared records, trigger state changed through one list would show up in the other.
TEST(LevelTable, EveryCallBuildsFreshRecords) {
    std::vector<LevelPtr> first = GenerateLevels();
    const std::vector<LevelPtr> second = GenerateLevels();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); i++) {
        EXPECT_NE(first[i].get(), second[i].get()) << i;
        EXPECT_EQ(first[i]->Hint, second[i]->Hint) << i;
        EXPECT_EQ(first[i]->MaxRocks, second[i]->MaxRocks) << i;
    }
    // Trigger state changed in one list stays in that list.
    first[1]->TriggerCompletedRocks[0].StartAt = 15;
    // Level 4 is built with two triggers; the first list now holds one, and the second must still
    // hold two.
    first[3]->TriggerCompletedRocks.erase(first[3]->TriggerCompletedRocks.begin());
    EXPECT_EQ(second[1]->TriggerCompletedRocks[0].StartAt, 0);
    EXPECT_EQ(second[3]->TriggerCompletedRocks.size(), 2u);
    // A third call made after the changes shows that they did not reach anything the levels are
    // built from either.
    EXPECT_EQ(GenerateLevels()[1]->TriggerCompletedRocks[0].StartAt, 0);
}
