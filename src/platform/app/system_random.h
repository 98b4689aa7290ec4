// The game's one random source on the real machine.
#pragma once

#include <cstdint>
#include <random>

#include "logic/core/platform.h"

namespace shardfall {

class SystemRandom : public Random {
public:
    SystemRandom();
    double float01() override;           // uniform in [0, 1)
    int64_t intN(int64_t n) override;    // uniform in [0, n); 0 when n <= 0

private:
    std::mt19937_64 engine_;
};

}  // namespace shardfall
