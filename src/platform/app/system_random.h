// The game's one random source on the real machine: the game's own seeded
// draws, each new game's seed from the system's entropy.
#pragma once

#include <cstdint>

#include "logic/core/seeded_random.h"

namespace shardfall {

class SystemRandom : public SeededRandom {
public:
    // Seeded from the system's entropy, for what is drawn before a game.
    SystemRandom();
    uint64_t newSeed() override;
};

}  // namespace shardfall
