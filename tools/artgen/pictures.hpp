// Every picture Shardfall ships with, one function each. Sizes are fixed
// because the game's drawing transforms assume them.
#pragma once

#include "art.hpp"

#include <vector>

namespace artgen {

// The player's ship, 600x440, nose pointing left (towards x = 0).
constexpr int kShipWidth = 600;
constexpr int kShipHeight = 440;

// Outline of the ship in picture pixels, in outline order (the last point
// joins the first). The picture is painted from this outline, and the
// collision outline is written from it too.
std::vector<Point> shipSilhouette();

// The engine flames, drawn behind the ship only while it thrusts, with the
// flame picture's centre on the middle of the ship picture's right edge,
// (kShipWidth, kShipHeight / 2) in ship picture pixels, turned and scaled
// with the ship.
constexpr int kFlameWidth = 280;
constexpr int kFlameHeight = 112;

Canvas makeShip();            // raumschiff.png  600x440, no flames
Canvas makeFlame();           // flame.png       280x112
Canvas makeBullet();          // bullet.png       72x28
Canvas makeAsteroid();        // asteroid.png    480x480
Canvas makeExplosion();       // explosion.png   512x512
Canvas makeBackground();      // background.png  512x512, opaque, tiles
Canvas makeOuterRing();       // extra_outter.png 400x400
Canvas makeInnerRing();       // extra_inner.png  400x400
Canvas makeShieldExtra();     // extra_shield.png 400x400
Canvas makePointExtra();      // extra_point.png  400x400
Canvas makeLifeExtra();       // extra_life.png   400x400
Canvas makeZoomExtra();       // extra_zoom.png   400x400
Canvas makeBulletExtra();     // extra_bullet.png 400x400
Canvas makeIntroGround();     // intro_ground.png 1920x360
Canvas makeLogo();            // logo.png        1100x260
Canvas makeDigit(int digit);  // 0.png .. 9.png  120x160
Canvas makeLevelWord();       // level.png        360x120

// The ship as the icons show it, with a short exhaust on the picture itself
// (not written to assets/).
Canvas makeShipUnderThrust();
// The icons' own backdrop, 512x512 (not written to assets/).
Canvas makeIconBackdrop();

// The application icon, size x size, from the finished ship (under thrust),
// rock and icon backdrop.
Canvas makeIcon(int size, const Canvas& ship, const Canvas& rock, const Canvas& backdrop);

}  // namespace artgen
