// A double's bit pattern and back (std::bit_cast, which not every standard
// library of the game's builds has yet).
#pragma once

#include <cstdint>
#include <cstring>

namespace shardfall {

inline uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double doubleFromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace shardfall
