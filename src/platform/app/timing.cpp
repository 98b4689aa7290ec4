// The fixed tick rate, the frame cap and the check that presenting waits.
#include "platform/app/timing.h"

#include <algorithm>

namespace shardfall {

int TickScheduler::ticksAt(int64_t nowNs) {
    // Anything beyond a second is a stall whose ticks are dropped anyway;
    // clamping keeps the arithmetic small.
    const int64_t elapsedNs = std::clamp<int64_t>(nowNs - lastNs_, 0, kSecondNs);
    lastNs_ = nowNs;
    accumulator_ += elapsedNs * kTicksPerSecond;
    int64_t ticks = accumulator_ / kSecondNs;
    accumulator_ %= kSecondNs;
    return static_cast<int>(std::min<int64_t>(ticks, kMaxTicksPerFrame));
}

int64_t FramePacer::sleepNs(int64_t nowNs) {
    if (nextNs_ < 0 || nowNs >= nextNs_ + periodNs_) {
        nextNs_ = nowNs + periodNs_;
        return 0;
    }
    const int64_t sleep = std::max<int64_t>(0, nextNs_ - nowNs);
    nextNs_ += periodNs_;
    return sleep;
}

int64_t FramePacer::untilNextNs(int64_t nowNs) const {
    if (nextNs_ < 0) return periodNs_;
    if (nowNs < nextNs_) return nextNs_ - nowNs;
    return periodNs_ - (nowNs - nextNs_) % periodNs_;
}

bool VsyncWatch::waits(int64_t frameNs) {
    if (!waits_ || frames_ >= kSkipped + kFrames) return waits_;
    if (++frames_ <= kSkipped) return waits_;  // the first frames upload textures
    totalNs_ += frameNs;
    if (frames_ == kSkipped + kFrames) waits_ = totalNs_ * 5 >= periodNs_ * kFrames * 4;  // 80 % of a period
    return waits_;
}

}  // namespace shardfall
