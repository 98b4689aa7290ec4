// The game's fixed numbers, each named once: the rules of play here, with
// the few places on the screens that two files share; a place or size that
// only one file draws with is named at the top of that file. The levels' own
// numbers (their tuning, what they release and when) stand in the level
// files' tables instead. Units as everywhere: world units, world units per
// tick, screen units, game milliseconds, ticks (60 a second), radians
// turning clockwise on the screen.
#pragma once

#include <cstdint>

#include "logic/world/sprite.h"

namespace shardfall {

// --------------------------------------------------------------- screens ----
// The logical screen is always this wide; its height keeps the window's
// aspect ratio.
inline constexpr int64_t kLogicalWidth = 1920;  // screen units

// ------------------------------------------------------------ game clock ----
// The level start and the time triggers count whole game seconds: game ms
// divided by this, truncated.
inline constexpr int64_t kMsPerSecond = 1000;

// ---------------------------------------------------------------- flight ----
inline constexpr double kTopSpeed = 20;       // world units per tick
inline constexpr double kTurnRate = 0.05;     // radians per tick
inline constexpr double kZoomEasing = 0.05;   // share of the gap to the target scale closed per tick

// ------------------------------------------------------------ a new game ----
inline constexpr int64_t kNewGameLives = 3;
inline constexpr int64_t kMaxLives = 8;       // each life beyond turns into kSurplusLifeScore

// ---------------------------------------------------------- level start ----
inline constexpr int64_t kLevelIntroTicks = 200;     // the level intro overlay's length
inline constexpr int64_t kLevelIntroFadeTicks = 30;  // its fade in, and its fade out
inline constexpr int64_t kFirstRockDelayMs = 500;    // game ms from the level start to the first rock
inline constexpr double kShipStartAngle = kPi / 2;   // radians: each level starts with the nose up the screen

// --------------------------------------------------------------- scoring ----
inline constexpr int64_t kPointExtraScore = 500;
inline constexpr int64_t kPointBonusEvery = 5;       // every fifth point extra, in levels without a points goal,
inline constexpr int64_t kPointBonusScore = 2000;    // brings this much more and a life
inline constexpr int64_t kSurplusLifeScore = 5000;
inline constexpr int64_t kRamScorePerSize = 20;      // a rock rammed under the shield: × its size
inline constexpr int64_t kSplitScoreBase = 50;       // a rock split by a bullet: 50 − 10 × its size
inline constexpr int64_t kSplitScorePerSize = 10;
inline constexpr int64_t kDestroyScore = 100;        // a smallest rock destroyed by a bullet

// --------------------------------------------------------- the explosion ----
// The ship's explosion grows and turns every tick from its start scale until
// it passes its end scale (the 97th tick), when a life is lost.
inline constexpr double kExplosionStartScale = 0.1;
inline constexpr double kExplosionGrowth = 0.03;
inline constexpr double kExplosionTurn = 0.1;        // radians per tick
inline constexpr double kExplosionEndScale = 3;

// ---------------------------------------------------- rocks and pick-ups ----
inline constexpr double kCollisionRadius = 0.95;     // of half the picture's width, rocks and pick-ups
inline constexpr double kPickUpScale = 0.3;          // every pick-up's pictures are drawn at this scale
inline constexpr double kPickUpMinSpeed = 0.75;      // world units per tick; pick-ups drift at
inline constexpr double kPickUpSpeedRange = 0.75;    // [0.75, 1.5) whatever the level
inline constexpr double kMaxSpin = 0.01;             // radians per tick, either way, of a rock or pick-up
inline constexpr double kBulletStartDistance = 100;  // world units from the ship's centre to a new bullet

// Spin of a new rock, fragment or pick-up from a uniform draw r in [0, 1).
inline double spinFrom(double r) { return 2 * kMaxSpin * r - kMaxSpin; }

// A pick-up's two rings turn against each other: the inner one backwards,
// the outer one forwards, this much every tick.
inline constexpr double kPickUpRingTurn = 0.1;       // radians per tick

// ---------------------------------------------------------------- shield ----
// The shield around the ship turns once per drawn frame (not per tick). In
// its last kShieldBlinkFromMs it blinks: shown while the game clock modulo
// kShieldBlinkPeriodMs is kShieldBlinkLastShownMs or less, hidden otherwise.
inline constexpr double kShieldTurn = 0.1;           // radians per drawn frame
inline constexpr int64_t kShieldBlinkFromMs = 2000;  // game ms before it ends
inline constexpr int64_t kShieldBlinkPeriodMs = 100;  // game ms
inline constexpr int64_t kShieldBlinkLastShownMs = 50;  // game ms into each period

// ------------------------------------------------------------- blinking ----
// The pause text and the name-entry caret show for the first 300 ms of every
// 600 (the pause by the wall clock, the caret by the game clock).
inline constexpr int64_t kBlinkPeriodMs = 600;
inline constexpr int64_t kBlinkOnMs = 300;

// ----------------------------------------------------- highscore table ----
// From one row's line box to the next, the header's to the first row's
// included (screen units); the outro's layout counts with it too.
inline constexpr double kRowPitch = 32;
// The table's left edge lies this many characters left of the screen's
// centre line (the outro's legends keep clear of it).
inline constexpr double kTableHalfWidthChars = 25;

}  // namespace shardfall
