// The 15 levels: tuning values, hint lines and the triggers that release
// pick-ups during a level.
//
// Times are game milliseconds; speeds world units per tick; view scales are
// screen units per world unit; angles here are in degrees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logic/core/platform.h"
#include "logic/world/sprite.h"

namespace shardfall {

class Game;
struct Level;

using TriggerAction = std::function<void(Game&, Level&)>;

// Fires when the level's destroyed-rock count reaches StartAt + Rocks.
struct TriggerCompletedRocks {
    int64_t Rocks = 0;
    int64_t StartAt = 0;
    bool Repeat = false;
    TriggerAction Trigger;
};

// Fires when levelStartTime + Seconds + StartAt < the game clock's whole seconds.
struct TriggerTime {
    int64_t Seconds = 0;
    int64_t StartAt = 0;
    bool Repeat = false;
    TriggerAction Trigger;
};

// Fires when the level's collected point extras reach StartAt + Points.
struct TriggerPoints {
    int64_t Points = 0;
    int64_t StartAt = 0;
    bool Repeat = false;
    TriggerAction Trigger;
};

struct Level {
    int64_t RocksToProduce = 15;  // -1: no limit
    int64_t MaxRocks = 10;
    int64_t PointsToEndLevel = 100;  // negative: no points goal
    int64_t MinRockProductionTime = 3000;  // game ms
    int64_t InitialRockSize = 4;
    double BulletVelocity = 30.0;  // world units per tick
    int64_t MinBulletFireTime = 300;  // game ms
    int64_t MinFastBulletFireTime = 150;  // game ms
    double InitialScale = 0.5;  // view scale
    double ShipScale = 0.5;  // sprite scale
    double RockVelocityInterval = 0.75;  // world units per tick
    double RockVelocityOffset = 0.75;  // world units per tick
    int64_t FastBulletsTime = 10000;  // game ms
    int64_t ShieldTime = 10000;  // game ms
    double MaxExtraVelocityAngle = 30.0;  // degrees
    double MaxRockVelocityAngle = 30.0;  // degrees
    double Zoom = 0.3;  // view scale
    int64_t ZoomTime = 10000;  // game ms
    std::string Hint;
    std::string Hint2;
    std::vector<shardfall::TriggerCompletedRocks> TriggerCompletedRocks;
    std::vector<shardfall::TriggerTime> TriggerTime;
    std::vector<shardfall::TriggerPoints> TriggerPoints;

    // Runs the triggers whose threshold is reached: the rock triggers, then
    // the time triggers, then the points triggers, each list from its last
    // element to its first, at most one firing per trigger per call. A firing
    // runs the action, then advances StartAt by the step (Repeat) or removes
    // the trigger. Called once per in-game tick for the current level.
    void DoTriggers(Game& game);
};

using LevelPtr = std::shared_ptr<Level>;

inline constexpr size_t kLevelCount = 15;  // levels in a game

Level NewDefaultLevel();
// A fresh list of the 15 levels, first level first, triggers included.
std::vector<LevelPtr> GenerateLevels();

// The level-intro line that states the goal: "Collect N points to complete
// the level!" for a points goal above 0, else "Shoot the rocks to clear the level!".
std::string defaultHint(int64_t pointsToEndLevel);

// Trigger actions: one extra of the kind, or of a random kind, enters the field.
TriggerAction releaseExtra(ExtraType type);
TriggerAction releaseRandomExtra();

// A random extra kind: one draw in [0, 5); a life (3) is drawn again once and
// that second value kept, so a life comes with chance 1/25, the others 6/25.
ExtraType randomExtraType(Random& random);

}  // namespace shardfall
