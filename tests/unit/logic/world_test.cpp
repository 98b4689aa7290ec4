// Spawning, splitting, wrap-around and culling.
#include <gtest/gtest.h>

#include <cmath>

#include "game_fixture.h"

using namespace shardfall;
using fakes::GameFixture;

namespace {

// A game in level `index` with a 1920×1080 field at view scale 1 (W 960, H 540).
struct World : GameFixture {
    explicit World(int64_t index = 0) {
        game.lives = 3;
        game.StartLevel(index);
        game.inGame = true;
        game.playfieldHalfWidth = 960;
        game.playfieldHalfHeight = 540;
    }
    RockPtr rock(double x, double y, double vx, double vy, int64_t size = 4) { return addRock(x, y, size, vx, vy); }
};

}  // namespace

TEST(Spawning, StartPointOnEachEdge) {
    // Image half extents 100 × 50; r = 0.25 along the edge.
    struct Case {
        int64_t edge;
        double px, py;
    } cases[] = {{0, -1060, -270}, {1, 1060, -270}, {2, -480, -590}, {3, -480, 590}};
    for (const auto& c : cases) {
        World w;
        w.random.ints = {c.edge};
        w.random.floats = {0.25, 0.5};  // r, then r2 = 0.5: no turn
        double px, py, vx, vy;
        w->getNewObjectFroumOutterSpaceParameters(100, 50, 30, px, py, vx, vy);
        EXPECT_DOUBLE_EQ(px, c.px) << c.edge;
        EXPECT_DOUBLE_EQ(py, c.py) << c.edge;
        const double l = std::hypot(px, py);
        EXPECT_NEAR(vx, -px / l, 1e-12);
        EXPECT_NEAR(vy, -py / l, 1e-12);
    }
}

TEST(Spawning, HeadingWithinTheLevelsAngle) {
    World w;
    for (int i = 0; i < 500; i++) {
        double px, py, vx, vy;
        w->getNewObjectFroumOutterSpaceParameters(10, 10, 30, px, py, vx, vy);
        EXPECT_NEAR(std::hypot(vx, vy), 1.0, 1e-12);
        const double toShip = std::atan2(-py, -px), heading = std::atan2(vy, vx);
        double diff = std::remainder(heading - toShip, kTwoPi);
        EXPECT_LE(std::abs(diff), kPi / 6 + 1e-9);
        EXPECT_GE(px, -970);
        EXPECT_LE(px, 970);
        EXPECT_GE(py, -550);
        EXPECT_LE(py, 550);
    }
    // Angle 0: straight at the ship.
    double px, py, vx, vy;
    w->getNewObjectFroumOutterSpaceParameters(10, 10, 0, px, py, vx, vy);
    EXPECT_NEAR(vx * py - vy * px, 0, 1e-9);
}

TEST(Spawning, RockFromTheLevel) {
    World w(4);  // level 5: size 4, speeds [1.15, 2.1)
    w.random.ints = {0};
    w.random.floats = {0.5, 0.5, 0.0, 0.25, 1.0 - 1e-9};
    w->addRock();
    ASSERT_EQ(w->rocks.size(), 1u);
    const Rock& r = *w->rocks[0];
    EXPECT_DOUBLE_EQ(r.sprite.posX, -960 - 480 * 0.5 * 0.5);  // a quarter of the picture beyond the edge
    EXPECT_DOUBLE_EQ(r.sprite.scale, 0.5);
    EXPECT_EQ(r.size, 4);
    EXPECT_NEAR(std::hypot(r.velocityX, r.velocityY), 1.15, 1e-12);
    EXPECT_DOUBLE_EQ(r.sprite.angle, kPi * 0.5);
    EXPECT_NEAR(r.rotationSpeed, 0.01, 1e-9);
    EXPECT_EQ(r.sprite.rock, &r);
    EXPECT_DOUBLE_EQ(r.sprite.collisionCircleRadius, 0.95);
    EXPECT_EQ(w->rocksProduced, 1);
}

TEST(Spawning, ExtrasSpeedAndRings) {
    World w;
    for (int i = 0; i < 200; i++) w->addExtra(static_cast<ExtraType>(i % 5));
    for (const auto& e : w->extras) {
        const double speed = std::hypot(e->velocityX, e->velocityY);
        EXPECT_GE(speed, 0.75 - 1e-12);
        EXPECT_LT(speed, 1.5);
        EXPECT_EQ(e->sprite.extra, e.get());
        EXPECT_EQ(e->spriteInner.extra, nullptr);
        EXPECT_EQ(e->spriteInner.posX, e->sprite.posX);
        EXPECT_EQ(e->spriteOutter.scale, 0.3);
        EXPECT_GE(e->rotationSpeed, -0.01);
        EXPECT_LT(e->rotationSpeed, 0.01);
    }
    auto name = [](const ImageRef& img) { return std::static_pointer_cast<const fakes::FakeImage>(img)->name; };
    EXPECT_EQ(name(w->extras[0]->sprite.image), "extra_shield");
    EXPECT_EQ(name(w->extras[4]->sprite.image), "extra_bullet");
    EXPECT_EQ(w->rocksProduced, 0);
}

TEST(Spawning, BulletLeavesTheNoseAtTheFireRate) {
    World w;
    Game& g = *w;
    const auto shots = [&] { return w.audioSystem.output->players.size(); };
    const size_t before = shots();
    g.addBullet();  // level start: wait one interval
    EXPECT_TRUE(g.bullets.empty());
    w.clock.advance(299);
    g.addBullet();
    EXPECT_TRUE(g.bullets.empty());
    EXPECT_EQ(shots(), before);
    w.clock.advance(1);
    g.addBullet();
    ASSERT_EQ(g.bullets.size(), 1u);
    EXPECT_EQ(shots(), before + 1);
    const Bullet& b = *g.bullets[0];
    EXPECT_NEAR(b.sprite.posX, 0, 1e-12);
    EXPECT_NEAR(b.sprite.posY, -100, 1e-12);
    EXPECT_NEAR(b.velocityY, -30, 1e-12);
    EXPECT_DOUBLE_EQ(b.sprite.angle, kPi / 2);
    EXPECT_EQ(b.sprite.scale, 1);
    // Fast bullets: 150 ms apart until fastBulletsTill is reached.
    g.fastBulletsTill = g.getTime() + 200;
    w.clock.advance(150);
    g.addBullet();
    EXPECT_EQ(g.bullets.size(), 2u);
    w.clock.advance(50);  // fastBulletsTill reached: the normal interval again
    g.addBullet();
    EXPECT_EQ(g.bullets.size(), 2u);
}

TEST(Spawning, RocksPickUpsAndShotsAsTheLevelHasThem) {
    // Level 15, whose values here all differ from the first level's: rocks at
    // 2.5 to 4.25 units a tick, turned up to 10° off the line to the ship,
    // pick-ups up to 60°, shots at 42 units a tick, 270 ms apart (120 ms with
    // fast bullets).
    World w(14);
    Game& g = *w;
    const auto turnDegrees = [](const Sprite& s, double vx, double vy) {
        return std::remainder(std::atan2(vy, vx) - std::atan2(-s.posY, -s.posX), kTwoPi) * 180 / kPi;
    };
    // Each draws an edge, then the place along it, the turn, the speed (the
    // two rocks: at both ends of their draws), the angle and the spin.
    w.random.ints = {0, 3, 1};
    const double top = 1.0 - 1e-12;
    w.random.floats = {0.5, 0.0, 0.0, 0.5, 0.5, 0.5, top, top, 0.5, 0.5, 0.5, 0.0, 0.5, 0.5, 0.5};
    g.addRock();
    g.addRock();
    g.addExtra(ExtraShield);
    ASSERT_EQ(g.rocks.size(), 2u);
    const Rock &slow = *g.rocks[0], &fast = *g.rocks[1];
    EXPECT_NEAR(std::hypot(slow.velocityX, slow.velocityY), 2.5, 1e-9);
    EXPECT_NEAR(std::hypot(fast.velocityX, fast.velocityY), 4.25, 1e-9);
    EXPECT_NEAR(turnDegrees(slow.sprite, slow.velocityX, slow.velocityY), -10, 1e-6);
    EXPECT_NEAR(turnDegrees(fast.sprite, fast.velocityX, fast.velocityY), 10, 1e-6);
    ASSERT_EQ(g.extras.size(), 1u);
    const Extra& e = *g.extras[0];
    EXPECT_NEAR(turnDegrees(e.sprite, e.velocityX, e.velocityY), -60, 1e-6);

    w.clock.advance(269);
    g.addBullet();
    EXPECT_TRUE(g.bullets.empty());
    w.clock.advance(1);
    g.addBullet();
    ASSERT_EQ(g.bullets.size(), 1u);
    EXPECT_NEAR(std::hypot(g.bullets[0]->velocityX, g.bullets[0]->velocityY), 42, 1e-9);
    g.fastBulletsTill = g.getTime() + 10'000;
    w.clock.advance(119);
    g.addBullet();
    EXPECT_EQ(g.bullets.size(), 1u);
    w.clock.advance(1);
    g.addBullet();
    EXPECT_EQ(g.bullets.size(), 2u);
}

TEST(Spawning, BulletStartsAtTheNoseForEveryHeading) {
    // Level 11: bullets at 38 world units per tick. The nose points along
    // (−cos, −sin) of the heading; the bullet starts 100 units out.
    struct Case {
        double heading, x, y, vx, vy;
    } cases[] = {
        {0, -100, 0, -38, 0},
        {kPi / 2, 0, -100, 0, -38},
        {kPi, 100, 0, 38, 0},
        {1.0, -54.03023058681398, -84.14709848078965, -20.53148762298931, -31.97589742270007},
        {-2.5, 80.11436155469337, 59.84721441039566, 30.44345739078348, 22.741941475950348},
    };
    for (const auto& c : cases) {
        World w(10);
        w->ship.angle = c.heading;
        w->lastBulletFiredTime = w->getTime() - 1000;
        w->addBullet();
        ASSERT_EQ(w->bullets.size(), 1u) << c.heading;
        const Bullet& b = *w->bullets[0];
        EXPECT_NEAR(b.sprite.posX, c.x, 1e-9) << c.heading;
        EXPECT_NEAR(b.sprite.posY, c.y, 1e-9) << c.heading;
        EXPECT_NEAR(b.velocityX, c.vx, 1e-9) << c.heading;
        EXPECT_NEAR(b.velocityY, c.vy, 1e-9) << c.heading;
        EXPECT_DOUBLE_EQ(b.sprite.angle, c.heading);
    }
}

TEST(Spawning, PickUpStartsItsOuterRingsHalfExtentBeyondTheEdge) {
    // The outer ring's picture at scale 0.3 sizes every pick-up: 400 × 200
    // pixels give half extents of 60 × 30 world units.
    struct Case {
        int64_t edge;
        double px, py;
    } cases[] = {{0, -1020, 0}, {1, 1020, 0}, {2, 0, -570}, {3, 0, 570}};
    for (const auto& c : cases) {
        World w;
        w->extraImageOutter = fakes::image("extra_outter", 400, 200);
        w.random.ints = {c.edge};
        w.random.floats = {0.5, 0.5};  // the middle of the edge, no turn
        w->addExtra(ExtraZoom);
        ASSERT_EQ(w->extras.size(), 1u);
        EXPECT_DOUBLE_EQ(w->extras[0]->sprite.posX, c.px) << c.edge;
        EXPECT_DOUBLE_EQ(w->extras[0]->sprite.posY, c.py) << c.edge;
    }
}

TEST(Splitting, SizesPointsAndRightAngles) {
    struct Case {
        int64_t size, points;
        double pieceScale;
    } cases[] = {{4, 10, 0.4}, {3, 20, 0.3}, {2, 30, 0.2}};
    for (const auto& c : cases) {
        World w;
        auto r = w.rock(10, 20, 1, 0, c.size);
        w->splitRock(r);
        ASSERT_EQ(w->rocks.size(), 2u);
        EXPECT_EQ(w->score, c.points);
        const Rock& a = *w->rocks[0];
        const Rock& b = *w->rocks[1];
        EXPECT_EQ(a.size, c.size - 1);
        EXPECT_EQ(b.size, c.size - 1);
        EXPECT_DOUBLE_EQ(a.sprite.scale, c.pieceScale);
        EXPECT_DOUBLE_EQ(b.sprite.scale, c.pieceScale);
        EXPECT_EQ(b.sprite.posX, 10);
        EXPECT_NEAR(a.velocityX * b.velocityX + a.velocityY * b.velocityY, 0, 1e-12);
        EXPECT_NEAR(std::hypot(b.velocityX, b.velocityY), 1, 1e-12);
        EXPECT_NEAR(b.velocityY, std::sqrt(0.5), 1e-12);  // fragment turned by +π/4
        EXPECT_EQ(b.sprite.rock, &b);
        EXPECT_EQ(w->rockShotCounter, 0);
    }
}

TEST(Splitting, FragmentSpinsWithinASmallRange) {
    // The fragment's picture angle is π·2·r1, its spin 0.02·r2 − 0.01 radians per tick.
    struct Case {
        double r1, r2, angle, spin;
    } cases[] = {{0, 0, 0, -0.01}, {0.25, 0.25, kPi / 2, -0.005}, {0.5, 0.75, kPi, 0.005},
                 {0.75, 0.999, 1.5 * kPi, 0.00998}};
    for (const auto& c : cases) {
        World w;
        auto r = w.rock(0, 0, 1, 0, 3);
        w.random.floats = {c.r1, c.r2};
        w->splitRock(r);
        ASSERT_EQ(w->rocks.size(), 2u);
        const Rock& fragment = *w->rocks[1];
        EXPECT_NEAR(fragment.sprite.angle, c.angle, 1e-12) << c.r1;
        EXPECT_NEAR(fragment.rotationSpeed, c.spin, 1e-12) << c.r2;
    }
}

TEST(Splitting, SmallestRockIsDestroyedAndCounted) {
    World w;
    auto r = w.rock(0, 0, 1, 0, 1);
    w.rock(5, 5, 1, 0, 2);
    w->splitRock(r);
    EXPECT_EQ(w->score, 100);
    EXPECT_EQ(w->rockShotCounter, 1);
    ASSERT_EQ(w->rocks.size(), 1u);
    EXPECT_EQ(w->rocks[0]->size, 2);
    // Splitting a rock already gone still scores; nothing to remove.
    w->splitRock(r);
    EXPECT_EQ(w->score, 200);
    EXPECT_EQ(w->rockShotCounter, 2);
    EXPECT_EQ(w->rocks.size(), 1u);
}

TEST(Splitting, TwiceInOneTick) {
    World w;
    auto r = w.rock(0, 0, 1, 0, 3);
    w->splitRock(r);
    w->splitRock(r);
    EXPECT_EQ(w->score, 50);
    ASSERT_EQ(w->rocks.size(), 3u);
    EXPECT_EQ(r->size, 1);
    EXPECT_NEAR(r->velocityX, 0, 1e-12);
    EXPECT_NEAR(r->velocityY, -1, 1e-12);
    EXPECT_EQ(w->rocks[1]->size, 2);
    EXPECT_EQ(w->rocks[2]->size, 1);
}

TEST(WrapAround, AtAndBeyondEachLimit) {
    // Size 4 rock: half extent 480 · 0.5 · 0.5 = 120, so L = −1080, R = 1080, T = −660, B = 660.
    struct Case {
        double x, y, vx, vy, ex, ey;
    } cases[] = {
        {-1080, 0, -1, 0, -1080, 0},          // exactly on L: stays
        {-1080.5, 0, -1, 0, 1080, 0},         // beyond L, drifting out: to R
        {-1080.5, 0, 0, 0, -1080.5, 0},       // beyond L, not drifting out: stays
        {-1080.5, -700, 1, -1, -1080.5, -700},  // beyond L: no vertical test
        {1080.5, 0, 1, 0, -1080, 0},          // beyond R
        {1080, 0, 1, 0, 1080, 0},             // on R
        {0, -660.5, 0, -1, 0, 660},           // beyond T
        {0, 660.5, 0, 1, 0, -660},            // beyond B
        {0, 660, 0, 1, 0, 660},               // on B
        {0, 700, 0, -1, 0, 700},              // beyond B coming back in
        {-1100, -700, -1, -1, 1080, -700},    // corner: x first, y later
    };
    for (const auto& c : cases) {
        World w;
        auto r = w.rock(c.x, c.y, c.vx, c.vy);
        w->beamRocks();
        EXPECT_DOUBLE_EQ(r->sprite.posX, c.ex) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(r->sprite.posY, c.ey) << c.x << "," << c.y;
    }
}

TEST(Culling, BulletsAndExtrasLeavingTheField) {
    // Bullet margin: max(48, 24) / 2 · scale 1 = 24 → limits ±984, ±564.
    struct Case {
        double x, y, vx, vy;
        bool kept;
    } cases[] = {
        {-984, 0, -1, 0, true},   {-984.5, 0, -1, 0, false}, {-984.5, 0, 1, 0, true}, {984.5, 0, 1, 0, false},
        {0, -564.5, 0, -1, false}, {0, 564, 0, 1, true},     {0, 564.5, 0, 1, false}, {-2000, 600, 1, 1, false},
    };
    for (const auto& c : cases) {
        World w;
        auto b = std::make_shared<Bullet>();
        b->sprite.posX = c.x;
        b->sprite.posY = c.y;
        b->sprite.scale = 1;
        b->velocityX = c.vx;
        b->velocityY = c.vy;
        w->bullets.push_back(b);
        w->removeOldBullets();
        EXPECT_EQ(w->bullets.size(), c.kept ? 1u : 0u) << c.x << "," << c.y;
    }
    // Extras: margin 0.3 · 200 = 60; one coming back in from the left is kept.
    World w;
    w->addExtra(ExtraPoint);
    w->addExtra(ExtraPoint);
    w->addExtra(ExtraPoint);
    w->extras[0]->sprite.posX = -1020.5;
    w->extras[0]->velocityX = -0.5;
    w->extras[1]->sprite.posX = -5000;
    w->extras[1]->sprite.posY = 0;
    w->extras[1]->velocityX = 1;
    w->extras[1]->velocityY = 0;
    w->extras[2]->sprite.posX = 0;
    w->extras[2]->sprite.posY = 600.5;
    w->extras[2]->velocityY = 1;
    Extra* kept = w->extras[1].get();
    w->removeOldExtras();
    ASSERT_EQ(w->extras.size(), 1u);
    EXPECT_EQ(w->extras[0].get(), kept);
}

TEST(Culling, EachSweepTouchesOnlyItsOwnList) {
    // A rock, a bullet and a pick-up, each beyond the left edge and drifting
    // further out: each sweep deals with its own kind only, and a sweep over
    // an emptied list changes nothing.
    World w;
    auto r = w.rock(-2000, 0, -1, 0);
    auto b = std::make_shared<Bullet>();
    b->sprite.posX = -2000;
    b->sprite.scale = 1;
    b->velocityX = -1;
    w->bullets.push_back(b);
    w->addExtra(ExtraPoint);
    auto e = w->extras[0];
    e->sprite.posX = -2000;
    e->sprite.posY = 0;
    e->velocityX = -1;

    w->beamRocks();
    EXPECT_DOUBLE_EQ(r->sprite.posX, 1080);
    EXPECT_DOUBLE_EQ(b->sprite.posX, -2000);
    EXPECT_DOUBLE_EQ(e->sprite.posX, -2000);
    w->removeOldBullets();
    EXPECT_TRUE(w->bullets.empty());
    EXPECT_EQ(w->extras.size(), 1u);
    EXPECT_EQ(w->rocks.size(), 1u);
    w->removeOldExtras();
    EXPECT_TRUE(w->extras.empty());
    EXPECT_EQ(w->rocks.size(), 1u);

    w->rocks.clear();
    w->beamRocks();
    w->removeOldBullets();
    w->removeOldExtras();
    EXPECT_TRUE(w->rocks.empty() && w->bullets.empty() && w->extras.empty());
}
