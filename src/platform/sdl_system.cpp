// SDL's core, the game's clock and the random source.
#include <SDL.h>

#include <chrono>
#include <utility>

#include "sdl_platform.h"

namespace shardfall {

void StartSdlCore() {
    // Fails only without memory, and then every subsystem reports it again.
    (void)SDL_Init(0);
}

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

SystemClock::SystemClock(Source wallMs, Source monotonicNs)
    : monotonicNs_(std::move(monotonicNs)), startWallMs_(wallMs()), startMonotonicNs_(monotonicNs_()) {}

int64_t SystemClock::nowMs() { return startWallMs_ + (monotonicNs_() - startMonotonicNs_) / 1'000'000; }

SystemRandom::SystemRandom() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    engine_.seed(seed);
}

double SystemRandom::float01() {
    // The top 53 bits as a fraction: every value a multiple of 2^-53, below 1.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

int64_t SystemRandom::intN(int64_t n) {
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int64_t>(0, n - 1)(engine_);
}

}  // namespace shardfall
