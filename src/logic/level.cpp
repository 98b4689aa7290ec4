/*
 * Builds the list of fifteen separately allocated default levels and picks random extra types.
 */
#include "level.h"

namespace shardfall {

void Level::DoTriggers(Game&) {}
Level NewDefaultLevel() { return Level{}; }
std::vector<LevelPtr> GenerateLevels() {
    std::vector<LevelPtr> out;
    for (int i = 0; i < 15; i++) out.push_back(std::make_shared<Level>());
    return out;
}
// The drawn number is cast directly, so the numbering of ExtraType decides the result.
ExtraType randomExtraType(Random& random) { return static_cast<ExtraType>(random.intN(5)); }

}  // namespace shardfall
