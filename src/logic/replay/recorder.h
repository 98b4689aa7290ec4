// Records a game as it is played: the ticks compressed as they come, into
// room reserved when the game starts, and a checksum of the game's state
// every kChecksumTicks ticks.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "logic/replay/replay.h"
#include "logic/replay/tick_codec.h"

namespace shardfall {

class Recorder {
public:
    // Room reserved at the start of a game: about four hours of play, far
    // beyond any real game, so that no tick of one allocates.
    static constexpr size_t kReservedBytes = 256u << 10;
    static constexpr size_t kReservedChecksums = 4 * 60 * 60;

    // A new game started: `header` holds its seed, clock, screen and where
    // its assets come from. An unfinished recording is dropped.
    void start(const ReplayHeader& header);
    bool recording() const { return encoder_.has_value(); }
    // The next tick, before it runs.
    void add(const TickRecord& tick);
    // After a tick has run: whether its state's checksum is due, and then
    // the checksum.
    bool checksumDue() const { return recording() && replay_.header.ticks % kChecksumTicks == 0; }
    void addChecksum(uint32_t checksum) { replay_.checksums.push_back(checksum); }
    // The game ended, at `level` (from 1) with `score`: the whole replay.
    Replay finish(int64_t score, int64_t level);
    // Drops what was recorded (the game did not end, Escape).
    void drop() { encoder_.reset(); }

private:
    std::optional<TickEncoder> encoder_;
    Replay replay_;
};

}  // namespace shardfall
