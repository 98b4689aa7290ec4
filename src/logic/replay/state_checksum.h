// What a replay checks as it plays: a checksum of the game's state, and a
// hash of what the game's rules take from the assets.
#pragma once

#include <cstdint>

namespace shardfall {

class Game;

// The pictures' sizes (those of the game's fixed pictures, in the order
// start-up loads them) and the ship's outline: what decides where shapes
// touch. A replay recorded over other assets would play differently.
uint64_t AssetsHash(const Game& game);

}  // namespace shardfall
