// The game's clock on the real machine.
#pragma once

#include <cstdint>
#include <functional>

#include "logic/core/platform.h"

namespace shardfall {

// Milliseconds since the Unix epoch, truncated, as a steady count: the epoch
// time read once at construction plus the time elapsed since then on the
// monotonic clock. Setting the system clock (by hand, or a time service
// stepping it) therefore never makes the game clock jump.
class SystemClock : public Clock {
public:
    using Source = std::function<int64_t()>;
    // The system's wall clock (ms since the epoch) and monotonic clock (ns).
    SystemClock();
    SystemClock(Source wallMs, Source monotonicNs);
    int64_t nowMs() override;

private:
    Source monotonicNs_;
    int64_t startWallMs_;
    int64_t startMonotonicNs_;
};

}  // namespace shardfall
