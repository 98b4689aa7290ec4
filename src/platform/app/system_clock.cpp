// The game's clock: the epoch time once, then the monotonic clock.
#include "platform/app/system_clock.h"

#include <chrono>
#include <utility>

namespace shardfall {

SystemClock::SystemClock()
    : SystemClock(
          [] {
              using namespace std::chrono;
              return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
          },
          [] {
              using namespace std::chrono;
              return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
          }) {}

// startMonotonicNs_ calls the member, not the parameter, which has been moved from by then; this
// works because the class declares monotonicNs_ before it.
SystemClock::SystemClock(Source wallMs, Source monotonicNs)
    : monotonicNs_(std::move(monotonicNs)), startWallMs_(wallMs()), startMonotonicNs_(monotonicNs_()) {}

// The division drops part milliseconds: 1'999'999 ns after the start adds 1.
int64_t SystemClock::nowMs() { return startWallMs_ + (monotonicNs_() - startMonotonicNs_) / 1'000'000; }

}  // namespace shardfall
