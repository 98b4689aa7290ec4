// The in-game frame: the field's extent for the view scale, the scrolling
// background, the objects and the ship, each registering its collision shape
// as it is drawn, then the explosion and the overlays (game_overlays.cpp).
#include "game.h"

namespace shardfall {

void Game::drawInGame(Screen& screen) {
    const int64_t sw = screen.width(), sh = screen.height();
    playfieldHalfWidth = static_cast<double>(sw) / (2 * scale);
    playfieldHalfHeight = static_cast<double>(sh) / (2 * scale);
    collider->Clear();
    renderBackground(screen);
    for (const auto& rock : rocks) rock->sprite.Draw(screen, scale, collider.get());
    for (const auto& extra : extras) extra->sprite.Draw(screen, scale, collider.get());
    for (const auto& bullet : bullets) bullet->sprite.Draw(screen, scale, collider.get());
    ship.Draw(screen, scale, collider.get());
    if (getTime() < shieldTill) renderShield(screen);
    explosion.Draw(screen, scale, nullptr);
    renderLives(screen);
    renderScore(screen);
    if (levelIntro > 0) renderLevelIntro(screen);
    if (paused) renderPause(screen);
}

void Game::renderBackground(Screen& screen) {
    const int64_t w = backgroundImage->width(), h = backgroundImage->height();
    if (backgroundPosX > 0) backgroundPosX -= w;
    if (backgroundPosX < -w) backgroundPosX += w;
    if (backgroundPosY > 0) backgroundPosY -= h;
    if (backgroundPosY < -h) backgroundPosY += h;
    const int64_t sw = screen.width(), sh = screen.height();
    for (int64_t y = backgroundPosY; y < sh; y += h) {
        for (int64_t x = backgroundPosX; x < sw; x += w) {
            Affine t;
            t.translate(static_cast<double>(x), static_cast<double>(y));
            screen.drawImage(*backgroundImage, t);
        }
    }
}

}  // namespace shardfall
