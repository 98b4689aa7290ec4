// The in-game frame: the field's extent for the view scale, the scrolling
// background, the objects and the ship, each registering its collision shape
// as it is drawn (the engine flames register none), then the explosion and
// the overlays (game_overlays.cpp).
#include <array>

#include "logic/rules/game.h"

namespace shardfall {

namespace {

// The flames' opacity, tick by tick while thrusting: a slight flicker.
constexpr std::array<float, 4> kFlameFlicker = {1.0f, 0.86f, 0.95f, 0.8f};

}  // namespace

void Game::drawInGame(Screen& screen) {
    const int64_t sw = screen.width(), sh = screen.height();
    playfieldHalfWidth = static_cast<double>(sw) / (2 * scale);
    playfieldHalfHeight = static_cast<double>(sh) / (2 * scale);
    collider->Clear();
    renderBackground(screen);
    for (const auto& rock : rocks) rock->sprite.Draw(screen, scale, collider.get());
    for (const auto& extra : extras) extra->sprite.Draw(screen, scale, collider.get());
    for (const auto& bullet : bullets) bullet->sprite.Draw(screen, scale, collider.get());
    renderFlame(screen);
    ship.Draw(screen, scale, collider.get());
    if (getTime() < shieldTill) renderShield(screen);
    explosion.Draw(screen, scale, nullptr);
    renderOverlays(screen);
}

void Game::renderFlame(Screen& screen) {
    if (!thrusting || !running() || !flameImage || !ship.image || ship.scale == 0) return;
    const Image& flame = *flameImage;
    const double fw = static_cast<double>(flame.width()), fh = static_cast<double>(flame.height());
    const double iw = static_cast<double>(ship.image->width());
    const double sw = static_cast<double>(screen.width()), sh = static_cast<double>(screen.height());
    // The flames' centre on the middle of the ship picture's right edge, the
    // tail: (iw, ih / 2) of the picture, (iw / 2, 0) from its centre. From
    // there on, the ship's own steps (Sprite::Draw): its scale times the view
    // scale, its angle, its place about the screen's centre.
    Affine t;
    t.translate(-fw / 2, -fh / 2)
        .translate(iw / 2, 0)
        .scale(ship.scale * scale)
        .rotate(ship.angle)
        .translate(ship.posX * scale + sw * 0.5, ship.posY * scale + sh * 0.5);
    const float alpha = kFlameFlicker[static_cast<size_t>(thrustTicks) % kFlameFlicker.size()];
    screen.drawImage(flame, t, ColorScale::fade(alpha));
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
