// Spawning rocks, pick-ups and bullets; splitting shot rocks; wrapping rocks
// around the visible field and dropping bullets and pick-ups that left it.
#include <algorithm>
#include <cmath>

#include "logic/core/trig.h"
#include "logic/rules/game.h"
#include "logic/rules/game_rules.h"
#include "logic/world/lists.h"

namespace shardfall {

namespace {

// A split rock's two halves fly off its heading turned this far, one either way.
constexpr double kFragmentTurn = kPi / 4;  // radians

// Drops, sweeping from the back, every object that lies beyond the field
// (half extents w × h) grown by its picture's larger half extent at its scale,
// on a side its own velocity carries it further out of.
template <typename T>
void dropLeavers(std::vector<std::shared_ptr<T>>& list, const Image& picture, double w, double h) {
    // A picture 40 × 60 gives half = 30, so at scale 0.5 the margin is 15 on all four sides.
    const double half = std::max(static_cast<double>(picture.width()) * 0.5, 0.5 * static_cast<double>(picture.height()));
    // Going from the back, an erase shifts only entries already visited, so none is skipped.
    for (size_t i = list.size(); i-- > 0;) {
        const T& o = *list[i];
        const double x = o.sprite.posX, y = o.sprite.posY, margin = o.sprite.scale * half;
        // The velocity test spares objects just spawned outside the field and heading in. Only the
        // object's own velocity counts, not the scroll: one that the scroll alone carried out
        // stays listed.
        if ((x < -w - margin && o.velocityX < 0) || (x > w + margin && o.velocityX > 0) ||
            (y < -h - margin && o.velocityY < 0) || (y > h + margin && o.velocityY > 0))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace

// `size` indexes RockScale unchecked, so it must be in range. The rock is only returned; the
// caller adds it to the list.
RockPtr newRock(const ImageRef& image, int64_t size, double x, double y, double angle, double vx, double vy,
                double rotationSpeed) {
    auto rock = std::make_shared<Rock>();
    rock->sprite.posX = x;
    rock->sprite.posY = y;
    rock->sprite.angle = angle;
    rock->sprite.scale = RockScale[size];
    rock->sprite.image = image;
    rock->sprite.collisionCircleRadius = kCollisionRadius;
    // A raw pointer, because a shared one inside the rock would keep it alive for ever. AddShapes
    // calls shared_from_this through it, which needs the rock to be owned by a shared_ptr, as
    // make_shared arranges.
    rock->sprite.rock = rock.get();
    rock->velocityX = vx;
    rock->velocityY = vy;
    rock->rotationSpeed = rotationSpeed;
    rock->size = size;
    return rock;
}

// Picks a random point just outside one edge of the field and a unit direction from it towards the
// centre, turned by at most `maxVelocityAngle` degrees either way. Callers multiply (vx, vy) by a
// speed. Three random numbers are drawn, in the order edge, place, turn; another order would give
// other objects from the same random sequence.
void Game::getNewObjectFroumOutterSpaceParameters(double imageHalfWidth, double imageHalfHeight,
                                                  double maxVelocityAngle, double& px, double& py,
                                                  double& vx, double& vy) {
    Random& random = services_.random;
    const double w = playfieldHalfWidth, h = playfieldHalfHeight;
    const int64_t edge = random.intN(4);
    const double r = random.float01();
    switch (edge) {
        case 0:  // left
            px = -w - imageHalfWidth;
            // Maps r from 0..1 to -h..h: r = 0.25 with h = 300 gives -150.
            py = 2 * r * h - h;
            break;
        case 1:  // right
            px = imageHalfWidth + w;
            py = 2 * r * h - h;
            break;
        case 2:  // top
            px = 2 * r * w - w;
            py = -h - imageHalfHeight;
            break;
        default:  // bottom
            px = 2 * r * w - w;
            py = imageHalfHeight + h;
            break;
    }
    // The point lies outside the field, so with a field of positive size the length is not 0 and
    // the division below is defined.
    const double velocityLength = std::sqrt(px * px + py * py);
    const double hx = -px / velocityLength, hy = -py / velocityLength;
    const double velocityAngleMax = kPi * maxVelocityAngle / 180;
    const double r2 = random.float01();
    // r2 = 0.5 aims straight at the centre; r2 = 0.75 with a maximum of 30 degrees turns by 15.
    const double velocityAngle = (2 * r2) * velocityAngleMax - velocityAngleMax;
    const auto [sn, cs] = sinCos(velocityAngle);
    vx = hx * cs - sn * hy;
    vy = hy * cs + sn * hx;
}

// Adds one rock of the level's initial size at the edge. The half extents are taken at the rock's
// scale, so that a large picture starts further out than a small one.
void Game::addRock() {
    const Level& l = currentLevel();
    const double s = RockScale[l.InitialRockSize];
    const double halfW = static_cast<double>(rockImage->width()) * s * 0.5;
    const double halfH = s * static_cast<double>(rockImage->height()) * 0.5;
    double px, py, vx, vy;
    getNewObjectFroumOutterSpaceParameters(halfW, halfH, l.MaxRockVelocityAngle, px, py, vx, vy);
    Random& random = services_.random;
    const double speed = random.float01() * l.RockVelocityInterval + l.RockVelocityOffset;
    // Drawn into locals because C++ leaves the evaluation order of function arguments open;
    // drawing inside the call below could swap heading and spin between builds.
    const double r2 = random.float01();
    const double r3 = random.float01();

    rocks.push_back(newRock(rockImage, l.InitialRockSize, px, py, kPi * (r2 + r2), vx * speed, speed * vy,
                            spinFrom(r3)));
    rocksProduced++;
}

// Adds one pick-up at the edge. After the three draws for place and direction come speed, heading
// and spin, in that order.
void Game::addExtra(ExtraType extraType) {
    const Level& l = currentLevel();
    // The outer ring's picture at the pick-up scale sizes every kind.
    const double halfW = static_cast<double>(extraImageOutter->width()) * kPickUpScale * 0.5;
    const double halfH = kPickUpScale * static_cast<double>(extraImageOutter->height()) * 0.5;
    double px, py, vx, vy;
    getNewObjectFroumOutterSpaceParameters(halfW, halfH, l.MaxExtraVelocityAngle, px, py, vx, vy);
    Random& random = services_.random;
    const double speed = kPickUpMinSpeed + kPickUpSpeedRange * random.float01();
    ImageRef extraImage;
    switch (extraType) {
        case ExtraShield: extraImage = extraImageShield; break;
        case ExtraPoint: extraImage = extraImagePoint; break;
        case ExtraZoom: extraImage = extraImageZoom; break;
        case ExtraLife: extraImage = extraImageLife; break;
        case ExtraBullet: extraImage = extraImageBullet; break;
    }
    const double r2 = random.float01();
    const double r3 = random.float01();

    auto extra = std::make_shared<Extra>();
    extra->sprite.posX = px;
    extra->sprite.posY = py;
    extra->sprite.angle = kPi * (r2 + r2);
    extra->sprite.scale = kPickUpScale;
    extra->sprite.image = extraImage;
    extra->sprite.collisionCircleRadius = kCollisionRadius;
    // Through this reference Draw finds the two rings and AddShapes registers the circle; without
    // it the pick-up would be a bare picture that nothing touches.
    extra->sprite.extra = extra.get();
    // The pairs hold pointers, so the loop writes to the extra's own rings although each pair is
    // copied.
    for (auto [ring, img] : {std::pair{&extra->spriteInner, extraImageInner}, std::pair{&extra->spriteOutter, extraImageOutter}}) {
        ring->posX = px;
        ring->posY = py;
        ring->angle = 0;
        ring->scale = kPickUpScale;
        ring->image = img;
    }
    extra->velocityX = vx * speed;
    extra->velocityY = speed * vy;
    extra->rotationSpeed = spinFrom(r3);
    extra->extraType = extraType;
    extras.push_back(std::move(extra));
}

// Fires one bullet from the ship's nose unless the last shot is too recent. A call that comes too
// early changes nothing, so it can be repeated every tick while the trigger is held.
void Game::addBullet() {
    const Level& l = currentLevel();
    const int64_t now = getTime();
    const int64_t bulletWaitTime = now < fastBulletsTill ? l.MinFastBulletFireTime : l.MinBulletFireTime;
    // With the last shot at 1000 and a wait of 200, a call at 1199 is refused and one at 1200
    // fires. The time is stored only after this test, so refused calls do not prolong the wait.
    if (now < lastBulletFiredTime + bulletWaitTime) return;
    lastBulletFiredTime = now;

    const double theta = ship.angle;  // the nose points along (−cos θ, −sin θ)
    auto bullet = std::make_shared<Bullet>();
    const auto [sn, cs] = sinCos(theta);
    // The ship stays at the world origin, so the offset alone is the position; θ = 0 starts the
    // bullet to the left.
    bullet->sprite.posX = -cs * kBulletStartDistance;
    bullet->sprite.posY = -sn * kBulletStartDistance;
    bullet->sprite.angle = theta;
    bullet->sprite.scale = 1;
    bullet->sprite.image = bulletImage;
    // No collision radius is set, because a bullet is tested as a point.
    bullet->sprite.bullet = bullet.get();
    bullet->velocityX = -cs * l.BulletVelocity;
    bullet->velocityY = -sn * l.BulletVelocity;
    bullets.push_back(std::move(bullet));
    audio->PlayShot();
}

// Shrinks a shot rock and adds a second one of the same new size, or removes it when it already
// has the smallest size.
void Game::splitRock(const RockPtr& rock) {
    audio->PlayExplosion();
    if (rock->size > 1) {
        // Scored with the size before the hit, so this must precede the decrement: a rock of size
        // 3 scores as 3, then becomes size 2 with scale 0.3.
        score += kSplitScoreBase - kSplitScorePerSize * rock->size;
        rock->size -= 1;
        rock->sprite.scale = RockScale[rock->size];
        double nvx, nvy, ovx, ovy;
        // Both turns start from the old velocity, which is why the results wait in locals until
        // both are done. The halves keep its speed and part at a right angle.
        rotateVec(rock->velocityX, rock->velocityY, kFragmentTurn, nvx, nvy);
        rotateVec(rock->velocityX, rock->velocityY, -kFragmentTurn, ovx, ovy);
        rock->velocityX = ovx;
        rock->velocityY = ovy;
        Random& random = services_.random;
        const double r1 = random.float01();
        const double r2 = random.float01();

        // The new half starts at the same place with a random heading and spin, while the old one
        // keeps its own. It does not count in rocksProduced.
        rocks.push_back(newRock(rockImage, rock->size, rock->sprite.posX, rock->sprite.posY, kPi * (r1 + r1), nvx,
                                nvy, spinFrom(r2)));
    } else {
        score += kDestroyScore;
        // Counts only rocks shot at the smallest size, not splits.
        rockShotCounter++;
        removeRock(rock.get());
    }
}

void Game::removeRock(const Rock* rock) { removeFirst(rocks, rock); }

// Moves a rock that has left the field to the opposite side, where its own velocity carries it
// back in.
void Game::beamRocks() {
    const double w = playfieldHalfWidth, h = playfieldHalfHeight;
    const double iw = static_cast<double>(rockImage->width()), ih = static_cast<double>(rockImage->height());
    for (size_t i = rocks.size(); i-- > 0;) {
        Rock& rock = *rocks[i];
        const double hw = iw * 0.5 * rock.sprite.scale;
        const double hh = ih * 0.5 * rock.sprite.scale;
        const double left = -w - hw, right = w + hw;
        if (rock.sprite.posX < left) {
            // With w = 400 and hw = 50, a rock at -451 moving left goes to 450. The comparisons
            // are strict, so at exactly 450 it is not outside again. A rock outside but not moving
            // further out by itself is left alone.
            if (rock.velocityX < 0) rock.sprite.posX = right;
        } else if (rock.sprite.posX > right) {
            if (rock.velocityX > 0) rock.sprite.posX = left;
        } else {
            // Top and bottom are looked at only while x is within bounds, so a rock past a corner
            // is wrapped in x first and in y by a later call.
            const double top = -h - hh, bottom = h + hh;
            if (rock.sprite.posY < top && rock.velocityY < 0) {
                rock.sprite.posY = bottom;
            } else if (rock.sprite.posY > bottom && rock.velocityY > 0) {
                rock.sprite.posY = top;
            }
        }
    }
}

// Measured by the outer ring's picture, as in addExtra, whatever the kind of pick-up.
void Game::removeOldExtras() { dropLeavers(extras, *extraImageOutter, playfieldHalfWidth, playfieldHalfHeight); }

void Game::removeOldBullets() { dropLeavers(bullets, *bulletImage, playfieldHalfWidth, playfieldHalfHeight); }

}  // namespace shardfall
