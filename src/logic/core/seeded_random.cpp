#include "logic/core/seeded_random.h"

namespace shardfall {

namespace {

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// splitmix64: spreads one seed over the generator's whole state, so that
// nearby seeds give unrelated sequences and no seed gives the all-zero state.
uint64_t splitMix(uint64_t& s) {
    uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

void SeededRandom::seed(uint64_t seed) {
    for (auto& word : state_) word = splitMix(seed);
}

uint64_t SeededRandom::next() {
    const uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

double SeededRandom::float01() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

int64_t SeededRandom::intN(int64_t n) {
    if (n <= 0) return 0;
    const uint64_t range = static_cast<uint64_t>(n);
    // 2^64 mod range: draws below it would make the low values more likely.
    const uint64_t threshold = (0 - range) % range;
    uint64_t x = next();
    while (x < threshold) x = next();
    return static_cast<int64_t>(x % range);
}

}  // namespace shardfall
