#include "game.h"

namespace shardfall {

void LayoutSize(int64_t ow, int64_t oh, int64_t& w, int64_t& h) {
    w = kLogicalWidth;
    h = ow > 0 ? oh * kLogicalWidth / ow : oh;
}
bool Game::Update() { return true; }
void Game::Draw(Screen&) {}
int64_t Game::getTime() const { return services_.clock.nowMs() - pausedOffset; }
void Game::StartLevel(int64_t) {}
void Game::gameOver() {}
void Game::tick() {}
void Game::drawInGame(Screen&) {}
void Game::renderBackground(Screen&) {}

}  // namespace shardfall
