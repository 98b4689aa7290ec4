/*
 * Takes 64-bit seeds from std::random_device, one for the base generator at construction and one
 * per newSeed call.
 */
#include "platform/app/system_random.h"

#include <random>

namespace shardfall {

namespace {

uint64_t entropy() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

}  // namespace

SystemRandom::SystemRandom() : SeededRandom(entropy()) {}

uint64_t SystemRandom::newSeed() { return entropy(); }

}  // namespace shardfall
