// A double's bit pattern and back (std::bit_cast, which not every standard
// library of the game's builds has yet), and a double made a whole number
// the same way on every build, even where it lies out of range.
#pragma once

#include <cstdint>
#include <cstring>

namespace shardfall {

inline uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Truncated towards zero; NaN gives 0, and a value beyond the range of
// int64_t its nearest end (a plain conversion would be undefined there).
inline int64_t truncatedToInt64(double value) {
    if (!(value == value)) return 0;
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}

inline double doubleFromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace shardfall
