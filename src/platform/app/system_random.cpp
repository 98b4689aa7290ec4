// The game's random source: a 64-bit Mersenne Twister seeded by the system.
#include "platform/app/system_random.h"

namespace shardfall {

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
