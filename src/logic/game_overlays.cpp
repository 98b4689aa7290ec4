#include "game.h"

namespace shardfall {

void Game::renderShield(Screen&) {}
void Game::renderLives(Screen&) {}
void Game::renderScore(Screen&) {}
void Game::renderLevelIntro(Screen&) {}
void Game::renderPause(Screen&) {}
void Game::renderIntro(Screen&) {}
void Game::renderOutro(Screen&) {}

}  // namespace shardfall
