/*
 * Builds the game's level list from two tables and a switch. GenerateLevels starts each level from
 * the defaults, copies its tuning row over them, then sets its hint lines and appends its
 * triggers. The triggers only take effect later, when DoTriggers compares their thresholds with
 * the running game. The tables are indexed from 0, while the switch goes by level number from 1,
 * so a level inserted or moved must change in all three places.
 */
#include "logic/rules/level.h"

#include <string>

namespace shardfall {

// Takes the member initialisers in level.h. A default changed there shows up only in fields
// GenerateLevels leaves alone: ZoomTime stays 10000, while MaxRocks is replaced by the row's
// value.
Level NewDefaultLevel() { return Level{}; }

// Zero counts as no points goal here, just like the -1 in the table.
std::string defaultHint(int64_t pointsToEndLevel) {
    if (pointsToEndLevel > 0) return "Collect " + std::to_string(pointsToEndLevel) + " points to complete the level!";
    return "Shoot the rocks to clear the level!";
}

namespace {

// The twelve tuning values that make one level differ from the next.
struct LevelRow {
    int64_t rocksToProduce;
    // In each row exactly one of this and rocksToProduce is -1, so a level has either a points
    // goal or a limited supply of rocks.
    int64_t pointsToEndLevel;
    int64_t maxRocks;
    int64_t minRockProductionTime;
    int64_t initialRockSize;
    double bulletVelocity;
    int64_t minBulletFireTime;
    int64_t minFastBulletFireTime;
    double rockVelocityOffset;
    double rockVelocityInterval;
    double maxRockVelocityAngle;
    double maxExtraVelocityAngle;
};

// Rows fill LevelRow by position, so swapping two integer columns still compiles. A missing row
// would compile too and leave a level of zeros.
constexpr LevelRow kLevelRows[kLevelCount] = {
    // rocks, points, max, prod ms, size, bullet v, fire, fast fire, rock v off, rock v int, rock deg, extra deg
    {15, -1, 10, 3000, 3, 30, 300, 150, 0.75, 0.75, 30, 30},
    {-1, 5, 10, 2800, 4, 30, 300, 150, 0.85, 0.8, 25, 35},
    {-1, 5, 12, 2600, 4, 30, 300, 150, 0.95, 0.85, 25, 40},
    {-1, 6, 12, 2400, 4, 32, 300, 150, 1.05, 0.9, 20, 45},
    {25, -1, 14, 2200, 4, 32, 300, 150, 1.15, 0.95, 20, 50},
    {-1, 7, 14, 2000, 4, 34, 300, 150, 1.25, 1.0, 15, 55},
    {-1, 7, 16, 1900, 4, 34, 300, 150, 1.35, 1.05, 15, 60},
    {30, -1, 16, 1800, 4, 34, 300, 150, 1.45, 1.1, 10, 60},
    {-1, 7, 18, 1700, 4, 36, 300, 150, 1.55, 1.15, 10, 60},
    {-1, 7, 18, 1600, 4, 36, 300, 150, 1.65, 1.2, 10, 60},
    {-1, 7, 20, 1500, 4, 38, 290, 140, 1.8, 1.3, 10, 60},
    {35, -1, 20, 1400, 4, 38, 290, 140, 1.95, 1.4, 10, 60},
    {-1, 7, 22, 1300, 4, 40, 280, 130, 2.1, 1.5, 10, 60},
    {-1, 7, 24, 1200, 4, 40, 280, 130, 2.3, 1.6, 10, 60},
    {-1, 10, 26, 1000, 4, 42, 270, 120, 2.5, 1.75, 10, 60},
};

// The first hint line of levels 3 to 15; levels 1 and 2 have none.
constexpr const char* kOwnHints[kLevelCount] = {
    "",
    "",
    "Extras appear over time - grab them!",
    "Shoot 5 rocks for a shield reward",
    "Watch for extra lives among the debris",
    "Fast bullets appear regularly - use them",
    "An emergency shield arrives after 20 seconds",
    "Extras become rarer - make them count",
    "Zoom-out extras reveal incoming danger",
    "Halfway there - stay sharp",
    "Time is ticking - extras keep coming",
    "Extras are scarce now",
    "A rare extra life awaits every 15 rocks",
    "One extra arrives midway - don't miss it",
    "Final wave - good luck!",
};

// The braces fill the struct in its declared order. With repeat, each firing adds `rocks` to
// StartAt, so (5, 0, true) fires at 5, 10, 15 destroyed rocks; without it the trigger is removed
// after one firing.
TriggerCompletedRocks onRocks(int64_t rocks, int64_t startAt, bool repeat, TriggerAction action) {
    return {rocks, startAt, repeat, std::move(action)};
}

// The time test is a strict less-than on whole seconds: with 8 and a level start at second 100,
// the first firing comes at second 109, and a repeat at 117.
TriggerTime onSeconds(int64_t seconds, bool repeat, TriggerAction action) {
    return {seconds, 0, repeat, std::move(action)};
}

// What each level releases, by level number (1 to 15).
void installTriggers(int levelNumber, Level& l) {
    // Cases append to the lists, so a second call on the same level would release everything
    // twice.
    switch (levelNumber) {
        case 2:
            l.TriggerCompletedRocks.push_back(onRocks(5, 0, true, releaseExtra(ExtraPoint)));
            break;
        case 3:
            l.TriggerTime.push_back(onSeconds(8, true, releaseRandomExtra()));
            break;
        case 4:
            l.TriggerCompletedRocks.push_back(onRocks(5, 0, false, releaseExtra(ExtraShield)));
            // The first release comes at 10 + 10 = 20 destroyed rocks, then at 30, 40 and so on,
            // well after the single shield at 5.
            l.TriggerCompletedRocks.push_back(onRocks(10, 10, true, releaseRandomExtra()));
            break;
        case 5:
            l.TriggerCompletedRocks.push_back(onRocks(15, 0, true, releaseExtra(ExtraLife)));
            break;
        case 6:
            l.TriggerTime.push_back(onSeconds(6, true, releaseExtra(ExtraBullet)));
            break;
        case 7:
            l.TriggerCompletedRocks.push_back(onRocks(7, 0, true, releaseRandomExtra()));
            l.TriggerTime.push_back(onSeconds(20, false, releaseExtra(ExtraShield)));
            break;
        case 8:
            l.TriggerCompletedRocks.push_back(onRocks(10, 0, true, releaseRandomExtra()));
            break;
        case 9:
            l.TriggerCompletedRocks.push_back(onRocks(6, 0, true, releaseExtra(ExtraZoom)));
            break;
        case 10:
            l.TriggerCompletedRocks.push_back(onRocks(12, 0, true, releaseRandomExtra()));
            break;
        case 11:
            l.TriggerTime.push_back(onSeconds(10, true, releaseRandomExtra()));
            break;
        case 12:
            l.TriggerCompletedRocks.push_back(onRocks(20, 0, true, releaseRandomExtra()));
            break;
        case 13:
            l.TriggerCompletedRocks.push_back(onRocks(15, 0, true, releaseExtra(ExtraLife)));
            break;
        case 14:
            l.TriggerTime.push_back(onSeconds(30, false, releaseRandomExtra()));
            break;
        case 15:
            l.TriggerCompletedRocks.push_back(onRocks(25, 0, true, releaseRandomExtra()));
            break;
        default:  // level 1: nothing is released
            break;
    }
}

}  // namespace

// Firing triggers advances or erases them inside the Level objects, so a list already played is
// not in its starting state; a new call gives new objects.
std::vector<LevelPtr> GenerateLevels() {
    std::vector<LevelPtr> levels;
    levels.reserve(kLevelCount);
    for (size_t i = 0; i < kLevelCount; i++) {
        auto l = std::make_shared<Level>(NewDefaultLevel());
        const LevelRow& row = kLevelRows[i];
        // A column added to LevelRow has no effect until it is copied here as well.
        l->RocksToProduce = row.rocksToProduce;
        l->PointsToEndLevel = row.pointsToEndLevel;
        l->MaxRocks = row.maxRocks;
        l->MinRockProductionTime = row.minRockProductionTime;
        l->InitialRockSize = row.initialRockSize;
        l->BulletVelocity = row.bulletVelocity;
        l->MinBulletFireTime = row.minBulletFireTime;
        l->MinFastBulletFireTime = row.minFastBulletFireTime;
        l->RockVelocityOffset = row.rockVelocityOffset;
        l->RockVelocityInterval = row.rockVelocityInterval;
        l->MaxRockVelocityAngle = row.maxRockVelocityAngle;
        l->MaxExtraVelocityAngle = row.maxExtraVelocityAngle;
        // The pick-ups' times and the zoom-out keep the defaults in every level.
        // The default hint goes to the second line first; it moves up below
        // when the level has no line of its own.
        l->Hint2 = defaultHint(l->PointsToEndLevel);
        levels.push_back(std::move(l));
    }
    // This pass must come before the one that moves hints up: run later, it would overwrite the
    // moved line. Level 3 ends with its own line in Hint and "Collect 5 points to complete the
    // level!" in Hint2.
    for (size_t i = 0; i < levels.size(); i++) {
        levels[i]->Hint = kOwnHints[i];
        // Index 6 becomes level number 7, matching the case labels.
        installTriggers(static_cast<int>(i) + 1, *levels[i]);
    }
    for (const LevelPtr& l : levels) {
        if (l->Hint.empty()) {
            // A moved-from string has an unspecified value, hence the explicit clear that follows;
            // otherwise the goal might appear on both lines.
            l->Hint = std::move(l->Hint2);
            l->Hint2.clear();
        }
    }
    return levels;
}

}  // namespace shardfall
