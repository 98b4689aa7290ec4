#include "game.h"

namespace shardfall {

void Game::updateHighscoreEntry() {}
bool Game::cursorBlinkOn() const { return getTime() % 600 < 300; }
void Game::renderHighscoreTable(Screen&, double) {}

}  // namespace shardfall
