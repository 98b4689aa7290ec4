// The game's draws: a generator whose whole sequence follows from one 64-bit
// seed, with the same bits on every build (xoshiro256**, seeded through
// splitmix64), and the two kinds of draw the rules make from it, both by
// exact arithmetic on its bits (no library distribution, which differs
// between standard libraries).
#pragma once

#include <array>
#include <cstdint>

#include "logic/core/platform.h"

namespace shardfall {

class SeededRandom : public Random {
public:
    explicit SeededRandom(uint64_t seed = 0) { SeededRandom::seed(seed); }
    void seed(uint64_t seed) override;
    // Multiples of 2^-53 in [0, 1): the top 53 bits of one draw.
    double float01() override;
    // Uniform in [0, n), without bias (draws that would favour the low
    // values are drawn again); 0 when n <= 0.
    int64_t intN(int64_t n) override;
    // A new game's seed: here simply the next draw (see Random::newSeed).
    uint64_t newSeed() override { return next(); }
    // The next 64 bits.
    uint64_t next();

private:
    std::array<uint64_t, 4> state_{};
};

}  // namespace shardfall
