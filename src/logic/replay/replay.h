// A recorded game: everything the rules saw from the tick that started it
// (Space on the intro) to its game over, so that the same game can be played
// again, bit for bit, on any build. Its file form is described in the README
// ("Replays").
//
// What a game sees from outside is exactly this: the seed of its draws, the
// wall clock read once each tick (milliseconds since the Unix epoch), the
// actions of each tick, the frames drawn before each tick (the contacts of a
// tick come from the last drawn frame) with the logical screen size they had
// (screen units, 1920 wide), and the window losing the keyboard focus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logic/core/result.h"

namespace shardfall {

// What the player does in one tick of a game, as the rules read it: bits
// 0 to 4 hold the actions TurnLeft, TurnRight, Thrust, Fire and FastBullets
// (held), bit 5 the pause (pressed in this tick).
struct PlayInput {
    static constexpr uint8_t kPauseBit = 1u << 5;
    static constexpr uint8_t kAllBits = 0x3f;
    uint8_t bits = 0;
    bool operator==(const PlayInput&) const = default;
};

// One recorded tick and what came before it since the tick before.
struct TickRecord {
    int64_t frames = 0;       // frames drawn before it (0 when none was)
    int64_t screenWidth = 0;  // the size of those frames, screen units
    int64_t screenHeight = 0;
    bool focusLost = false;   // the window lost the focus before it...
    int64_t focusLostMs = 0;  // ...with the wall clock read then
    int64_t clockMs = 0;      // the wall clock of the tick
    PlayInput input;
    bool operator==(const TickRecord&) const = default;
};

// Changes whenever a rule or a level changes, so that a replay recorded
// under other rules is refused instead of played wrongly.
inline constexpr uint32_t kRulesVersion = 1;
// The version of the file form itself.
inline constexpr uint16_t kReplayFormat = 1;
// A checksum of the game's state is kept after every this many ticks.
inline constexpr int64_t kChecksumTicks = 60;
// The largest replay file read (about a day of play): anything longer is
// refused unread.
inline constexpr size_t kMaxReplayBytes = 8u << 20;
inline constexpr int64_t kMaxReplayTicks = 24 * 60 * 60 * 60;
// Frames kept of those drawn between two ticks: a display at 3,840 Hz. Only
// whether a tick had a frame before it decides what it sees; more are
// recorded as this many.
inline constexpr int64_t kMaxFramesPerTick = 64;
// The tallest logical screen a replay may have (screen units): a window a
// thousand times as tall as it is wide.
inline constexpr int64_t kMaxReplayScreenHeight = 1000 * 1920;

struct ReplayHeader {
    uint32_t rules = kRulesVersion;
    uint64_t assets = 0;  // AssetsHash of the pictures' sizes and the ship's outline
    uint64_t seed = 0;
    int64_t startMs = 0;        // the wall clock of the starting tick
    int64_t pausedOffset = 0;   // the game clock's offset then (ms)
    int64_t screenWidth = 0;    // the logical screen at the start, screen units
    int64_t screenHeight = 0;
    // The visible field's half extents at the start (world units): what the
    // last frame drawn in play left, which holds until the game's first frame.
    double fieldHalfWidth = 0;
    double fieldHalfHeight = 0;
    // How the game ended.
    int64_t ticks = 0;  // recorded ticks after the starting one
    int64_t score = 0;
    int64_t level = 0;  // the level the game ended in, from 1
    std::string name;   // as stored in the table (UTF-8), empty when none was entered
};

struct Replay {
    ReplayHeader header;
    std::string ticks;  // the ticks, compressed (see TickEncoder)
    std::vector<uint32_t> checksums;  // after ticks 60, 120, ...
};

// The whole file.
std::string EncodeReplay(const Replay& replay);
// Reads a file; the error names why it cannot be used (damaged, cut short,
// too large, not a replay, another format or rules version). The ticks are
// checked only as far as their container: they are decoded as they play.
Result<Replay> DecodeReplay(const std::string& bytes);

}  // namespace shardfall
