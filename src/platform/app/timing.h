// The loop's timing: the fixed tick rate, the frame cap and the check that
// presenting really waits for the display. Plain arithmetic on the monotonic
// clock's readings and durations, in nanoseconds; the loop (sdl_loop.cpp)
// feeds it.
#pragma once

#include <cstdint>

namespace shardfall {

// Fixed 60 ticks per second from the frames' readings of the monotonic
// clock. The accumulator starts half a tick full, so the jitter of a frame
// cadence near 60 Hz does not make single frames run zero or two ticks.
class TickScheduler {
public:
    static constexpr int64_t kTicksPerSecond = 60;
    static constexpr int kMaxTicksPerFrame = 8;
    // The ticks are counted from this reading on.
    void start(int64_t nowNs) { lastNs_ = nowNs; }
    // Ticks to run for a frame that reads the clock at `nowNs`, for the time
    // since the last reading; at most kMaxTicksPerFrame (the rest of a long
    // stall is dropped). A clock that stepped back counts as no time passing,
    // and the count goes on from where it stepped to.
    int ticksAt(int64_t nowNs);

private:
    static constexpr int64_t kSecondNs = 1'000'000'000;
    int64_t lastNs_ = 0;
    int64_t accumulator_ = kSecondNs / 2;  // nanoseconds × 60
};

// Sleeps frames up to a given rate when the display does not pace them.
class FramePacer {
public:
    explicit FramePacer(int64_t periodNs) : periodNs_(periodNs) {}
    // How long to sleep now (given the monotonic time) so frames come at most
    // once a period; a frame late by more than a period restarts the cadence.
    int64_t sleepNs(int64_t nowNs);
    // How long from now until the cadence's next frame is due, for a frame
    // that is not shown: the cadence stays as it is. A whole period before
    // the cadence has started.
    int64_t untilNextNs(int64_t nowNs) const;

private:
    int64_t periodNs_;
    int64_t nextNs_ = -1;
};

// Tells whether presenting really waits for the display: the frames after
// the first few must take about a display period each.
class VsyncWatch {
public:
    static constexpr int kSkipped = 5;
    static constexpr int kFrames = 30;
    explicit VsyncWatch(int64_t periodNs) : periodNs_(periodNs) {}
    // Given the time between two presented frames. False from the moment
    // that kFrames frames (after kSkipped) took on average less than 80 % of
    // a display period; true before and otherwise.
    bool waits(int64_t frameNs);

private:
    int64_t periodNs_;
    int frames_ = 0;
    int64_t totalNs_ = 0;
    bool waits_ = true;
};

}  // namespace shardfall
