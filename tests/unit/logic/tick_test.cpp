// Scripted scenarios of the in-game tick: flight, rock production, contacts,
// the ship's explosion, lives, the triggers at work, level ends, and what a
// level start leaves of the level before.
#include <gtest/gtest.h>

#include <cmath>

#include "game_fixture.h"

using namespace shardfall;
using fakes::GameFixture;

namespace {

struct Play : GameFixture {
    Play() { startGame(); }

    // Ticks without drawing (the clock advances 16 ms each).
    void ticks(int n) {
        for (int i = 0; i < n; i++) {
            clock.advance(16);
            update();
        }
    }
    void draw() {
        screen.calls.clear();
        game.Draw(screen);
    }
    RockPtr rockAt(double x, double y, int64_t size = 1) { return addRock(x, y, size); }
    ExtraPtr extraAtShip(ExtraType type) {
        game.addExtra(type);
        auto e = game.extras.back();
        e->velocityX = e->velocityY = 0;
        e->sprite.posX = e->sprite.posY = 0;
        e->spriteInner.posX = e->spriteInner.posY = 0;
        e->spriteOutter.posX = e->spriteOutter.posY = 0;
        return e;
    }
    BulletPtr bulletAt(double x, double y) {
        auto b = std::make_shared<Bullet>();
        b->sprite.posX = x;
        b->sprite.posY = y;
        b->sprite.scale = 1;
        b->sprite.image = game.bulletImage;
        b->sprite.bullet = b.get();
        game.bullets.push_back(b);
        return b;
    }
    // Holds the level-end rule off and keeps rock production away.
    void quietLevel() {
        for (auto& l : game.levels) {
            l->MaxRocks = 0;
            l->TriggerCompletedRocks.clear();
            l->TriggerTime.clear();
        }
    }
};

}  // namespace

TEST(Flight, ThrustReachesAndHoldsTopSpeed) {
    Play p;
    p.quietLevel();
    p.keyboard.hold(Key::Up);
    for (int i = 1; i <= 25; i++) {
        p.ticks(1);
        const double speed = std::hypot(p->velocityX, p->velocityY);
        if (i < 20) {
            EXPECT_NEAR(speed, i, 1e-9) << i;
        } else {
            EXPECT_NEAR(speed, 20, 1e-9) << i;
        }
    }
    // Heading π/2: the world streams down, the ship flies up.
    EXPECT_NEAR(p->velocityY, 20, 1e-9);
    p.keyboard.hold(Key::Right);
    p.ticks(30);
    EXPECT_NEAR(std::hypot(p->velocityX, p->velocityY), 20, 1e-9);
    EXPECT_NEAR(p->ship.angle, kPi / 2 + 30 * 0.05, 1e-9);
    EXPECT_LT(p->velocityX, 0);
    // Both arrows cancel; without thrust nothing slows the world.
    p.keyboard.release(Key::Up);
    p.keyboard.hold(Key::Left);
    const double vx = p->velocityX, angle = p->ship.angle;
    p.ticks(10);
    EXPECT_DOUBLE_EQ(p->ship.angle, angle);
    EXPECT_DOUBLE_EQ(p->velocityX, vx);
    // The background scrolls by the whole part of the velocity.
    EXPECT_NE(p->backgroundPosY, 0);
}

TEST(Flight, ViewEasesATwentiethOfTheGapPerTick) {
    Play p;
    p.quietLevel();
    p->scale = 0.5;
    p->targetScale = 0.3;
    p.ticks(1);
    EXPECT_DOUBLE_EQ(p->scale, 0.49);
    p.ticks(1);
    EXPECT_DOUBLE_EQ(p->scale, 0.4805);
}

TEST(Flight, BackgroundMovesByTheWholePartOfTheDrift) {
    struct Case {
        double drift;
        int64_t moved;
    } cases[] = {{1.7, 1}, {-1.7, -1}, {0.6, 0}, {-0.6, 0}, {19.99, 19}, {2, 2}};
    for (const auto& c : cases) {
        Play p;
        p.quietLevel();
        p->velocityX = c.drift;
        p->velocityY = -c.drift;
        p->backgroundPosX = p->backgroundPosY = -100;
        p.ticks(1);
        EXPECT_EQ(p->backgroundPosX, -100 + c.moved) << c.drift;
        EXPECT_EQ(p->backgroundPosY, -100 - c.moved) << c.drift;
    }
}

TEST(Flight, LevelIntroRunsTwoHundredTicksThenGoes) {
    Play p;
    p.quietLevel();
    EXPECT_EQ(p->levelIntro, 200);
    p.ticks(199);
    EXPECT_EQ(p->levelIntro, 1);
    p.draw();
    EXPECT_FALSE(p.screen.images("level").empty());
    p.ticks(1);
    EXPECT_EQ(p->levelIntro, 0);
    p.ticks(10);
    EXPECT_EQ(p->levelIntro, 0);
    p.draw();
    EXPECT_TRUE(p.screen.images("level").empty());
}

TEST(Production, FirstRockAfter500msThenTheCadence) {
    Play p;  // level 1: 3000 ms between rocks, at most 10, 15 in all
    Game& g = *p;
    // To the millisecond: a tick at 500 ms makes none, one a millisecond
    // later makes the first; then none 3000 ms after it, one a millisecond on.
    struct Step {
        int64_t ms;
        size_t rocks;
    } steps[] = {{500, 0}, {1, 1}, {3000, 1}, {1, 2}};
    for (const Step& s : steps) {
        p.clock.advance(s.ms);
        p.update();
        EXPECT_EQ(g.rocks.size(), s.rocks) << "after " << s.ms << " ms more";
    }
    EXPECT_EQ(g.rocksProduced, 2);
}

TEST(Production, StopsAtRocksToProduceAndAtMaxRocks) {
    Play p;
    Game& g = *p;
    g.levels[0]->MinRockProductionTime = 0;
    g.StartLevel(0);
    g.playfieldHalfWidth = 960;
    g.playfieldHalfHeight = 540;
    p.ticks(100);
    EXPECT_EQ(g.rocks.size(), 10u);  // MaxRocks
    g.rocks.clear();
    p.ticks(100);
    EXPECT_EQ(g.rocksProduced, 15);  // RocksToProduce
    EXPECT_EQ(g.rocks.size(), 5u);
    for (const auto& r : g.rocks) EXPECT_EQ(r->size, 3);  // the first level's rocks are a size smaller
}

TEST(Production, ALevelWithoutALimitNeverRunsOut) {
    Play p;  // level 2: rocks without end, at most 10 at a time
    Game& g = *p;
    g.levels[1]->MinRockProductionTime = 0;
    g.StartLevel(1);
    for (int round = 1; round <= 5; round++) {
        p.ticks(50);
        EXPECT_EQ(g.rocks.size(), 10u) << "round " << round;
        g.rocks.clear();
    }
    EXPECT_EQ(g.rocksProduced, 50);
}

TEST(Contacts, BulletSplitsRockAndLeaves) {
    Play p;
    p.quietLevel();
    auto r = p.rockAt(0, -400, 3);
    auto b = p.bulletAt(0, -400);
    b->velocityY = 0;
    p.draw();
    p.ticks(1);
    EXPECT_EQ(p->score, 20);
    EXPECT_EQ(p->rocks.size(), 2u);
    EXPECT_TRUE(p->bullets.empty());
}

TEST(Contacts, ShieldRamScoresAndKeepsTheShip) {
    Play p;
    p.quietLevel();
    p->shieldTill = p->getTime() + 10000;
    p.rockAt(0, 0, 3);
    p.rockAt(300, 0, 3);
    p.draw();
    p.ticks(1);
    EXPECT_EQ(p->score, 60);
    EXPECT_TRUE(p->running());
    EXPECT_EQ(p->rocks.size(), 1u);
    EXPECT_EQ(p->rockShotCounter, 0);
}

TEST(Contacts, TheShieldEndsAtItsDeadline) {
    // Rammed in the tick at the shield's last millisecond, then at its end.
    for (int64_t left : {1, 0}) {
        Play p;
        p.quietLevel();
        p->shieldTill = p->getTime() + 16 + left;
        p.rockAt(0, 0, 3);
        p.draw();
        p.ticks(1);
        EXPECT_EQ(p->running(), left > 0) << left << " ms of shield left";
    }
}

TEST(Contacts, UnshieldedHitExplodesLosesALifeAndRestarts) {
    Play p;
    p.quietLevel();
    Game& g = *p;
    p.rockAt(0, 0, 2);
    p.draw();
    p.ticks(1);
    EXPECT_FALSE(g.running());
    EXPECT_FALSE(g.collider->running);
    EXPECT_DOUBLE_EQ(g.explosion.scale, 0.1);
    EXPECT_TRUE(g.rocks.empty());
    // Keys do nothing while exploding.
    p.keyboard.hold(Key::Up);
    p.keyboard.hold(Key::FastBullets);
    int ticks = 0;  // ticks after the one that hit
    while (!g.running() && ticks < 200) {
        p.ticks(1);
        ticks++;
    }
    EXPECT_EQ(ticks, 97);
    EXPECT_EQ(g.velocityY, 0);
    EXPECT_TRUE(g.extras.empty());  // E was never heard, and the restart cleared the field
    EXPECT_EQ(g.lives, 2);
    EXPECT_TRUE(g.inGame);
    EXPECT_EQ(g.level, 0);
    EXPECT_TRUE(g.collider->running);
}

TEST(Contacts, LastLifeEndsTheGame) {
    Play p;
    p.quietLevel();
    Game& g = *p;
    g.lives = 1;
    g.StartLevel(3);
    g.score = 7000;
    p.rockAt(0, 0, 2);
    p.draw();
    p.ticks(100);
    EXPECT_FALSE(g.inGame);
    EXPECT_TRUE(g.inOutro);
    EXPECT_EQ(g.lives, 0);
    EXPECT_EQ(g.level, 3);
    EXPECT_TRUE(g.enteringHighscore);
    EXPECT_EQ(g.newEntryIndex, 9);
}

TEST(Contacts, PointExtrasAndTheFifthBonus) {
    struct Case {
        int64_t lives, score, livesAfter;
    } cases[] = {{3, 2500, 4}, {8, 7500, 8}};
    for (const auto& c : cases) {
        Play p;
        p.quietLevel();
        Game& g = *p;  // level 1 has no points goal
        g.lives = c.lives;
        g.collectedExtraPoints = 4;
        p.extraAtShip(ExtraPoint);
        p.draw();
        p.ticks(1);
        EXPECT_EQ(g.score, c.score);
        EXPECT_EQ(g.lives, c.livesAfter);
        EXPECT_EQ(g.collectedExtraPoints, 0);
        EXPECT_TRUE(g.extras.empty());
    }
}

TEST(Contacts, EachPickUpKind) {
    // A pick-up at the ship in level 1 (10 s of shield, of fast bullets and
    // of a zoom-out to 0.3): deadlines 10 s after the tick, 0 = untouched.
    struct Case {
        ExtraType type;
        int64_t livesBefore;
        int64_t shieldIn, zoomIn, fastIn;
        double targetScale;
        int64_t lives, score;
    } cases[] = {
        {ExtraShield, 3, 10000, 0, 0, 0.5, 3, 0},
        {ExtraZoom, 3, 0, 10000, 0, 0.3, 3, 0},
        {ExtraBullet, 3, 0, 0, 10000, 0.5, 3, 0},
        {ExtraLife, 3, 0, 0, 0, 0.5, 4, 0},
        {ExtraLife, 8, 0, 0, 0, 0.5, 8, 5000},  // a ninth life turns into points
    };
    for (const auto& c : cases) {
        Play p;
        p.quietLevel();
        Game& g = *p;
        g.lives = c.livesBefore;
        p.extraAtShip(c.type);
        p.draw();
        p.ticks(1);
        const int64_t now = g.getTime();
        const auto deadline = [&](int64_t in) { return in ? now + in : 0; };
        EXPECT_EQ(g.shieldTill, deadline(c.shieldIn)) << c.type;
        EXPECT_EQ(g.zoomTill, deadline(c.zoomIn)) << c.type;
        EXPECT_EQ(g.fastBulletsTill, deadline(c.fastIn)) << c.type;
        EXPECT_DOUBLE_EQ(g.targetScale, c.targetScale) << c.type;
        EXPECT_EQ(g.lives, c.lives) << c.type;
        EXPECT_EQ(g.score, c.score) << c.type;
        EXPECT_TRUE(g.extras.empty()) << c.type;
    }
}

TEST(Contacts, ZoomOutEasesOutAndBackWhenItRunsOut) {
    Play p;
    p.quietLevel();
    Game& g = *p;
    p.extraAtShip(ExtraZoom);
    p.draw();
    p.ticks(200);
    EXPECT_NEAR(g.scale, 0.3, 0.01);
    p.clock.advance(10000);
    p.ticks(200);
    EXPECT_NEAR(g.scale, 0.5, 0.01);
    EXPECT_EQ(g.zoomTill, 0);
}

TEST(LevelEnd, WhatEndsALevel) {
    // One tick after the frame that showed the scene; level numbers from 0.
    struct Case {
        const char* what;
        int64_t levelIndex;
        void (*scene)(Play&);
        int64_t levelAfter;
        bool inGame;
        int64_t lives, score;
    } cases[] = {
        {"nothing: a fresh level's empty rock list", 0, [](Play&) {}, 0, true, 3, 0},
        {"the last rock destroyed by a bullet", 0,
         [](Play& p) {
             p.rockAt(0, -400, 1);
             p.bulletAt(0, -400)->velocityY = 0;
         },
         1, true, 3, 100},
        {"the points goal reached, rocks still in play", 1,  // level 2: five points
         [](Play& p) {
             p->collectedExtraPoints = 4;
             p.rockAt(500, 300, 4);
             p.extraAtShip(ExtraPoint);
         },
         2, true, 3, 500},
        {"the last rock rams the ship after a destroyed one: no life lost", 0,
         [](Play& p) {
             p->rockShotCounter = 1;
             p.rockAt(0, 0, 2);
         },
         1, true, 3, 0},
        {"the fifteenth level's goal ends the game", 14,
         [](Play& p) {
             p->collectedExtraPoints = 9;
             p.extraAtShip(ExtraPoint);
         },
         14, false, 3, 500},
    };
    for (const auto& c : cases) {
        Play p;
        p.quietLevel();
        Game& g = *p;
        g.StartLevel(c.levelIndex);
        c.scene(p);
        p.draw();
        p.ticks(1);
        EXPECT_EQ(g.level, c.levelAfter) << c.what;
        EXPECT_EQ(g.inGame, c.inGame) << c.what;
        EXPECT_EQ(g.inOutro, !c.inGame) << c.what;
        EXPECT_EQ(g.lives, c.lives) << c.what;
        EXPECT_EQ(g.score, c.score) << c.what;
        EXPECT_TRUE(g.running()) << c.what;
        // A level that started in this tick already counts its intro down.
        if (c.inGame) {
            EXPECT_EQ(g.levelIntro, 199) << c.what;
        }
    }
}

TEST(TriggersInPlay, ARockDestroyedCountsInTheSameTick) {
    // Level 2 releases a point with every fifth rock destroyed.
    Play p;
    Game& g = *p;
    for (auto& l : g.levels) l->MaxRocks = 0;
    g.StartLevel(1);
    g.rockShotCounter = 4;
    p.rockAt(0, -400, 1);
    p.bulletAt(0, -400)->velocityY = 0;
    p.rockAt(600, 300, 4);  // keeps the level going
    p.draw();
    p.ticks(1);
    EXPECT_EQ(g.rockShotCounter, 5);
    ASSERT_EQ(g.extras.size(), 1u);
    EXPECT_EQ(g.extras[0]->extraType, ExtraPoint);
}

// ---------------------------------------------------------- level start ----

TEST(LevelStart, ALostLifeReplaysTheLevelFromItsStart) {
    // Late in level 1: all 15 of its rocks have come and three are
    // destroyed, four points are collected, the world drifts, a zoom-out and
    // fast bullets run, a shot and a pick-up are on their way; then a rock
    // rams the ship.
    Play p;
    Game& g = *p;
    g.score = 1234;
    g.rocksProduced = 15;
    g.rockShotCounter = 3;
    g.collectedExtraPoints = 4;
    g.velocityX = 5;
    g.velocityY = -3;
    const int64_t now = g.getTime();
    g.zoomTill = now + 60'000;
    g.targetScale = g.scale = 0.3;
    g.fastBulletsTill = now + 60'000;
    p.bulletAt(-800, -400);
    g.addExtra(ExtraLife);
    p.rockAt(0, 0, 2);      // rams the ship
    p.rockAt(600, 300, 4);  // keeps the level going
    p.draw();
    p.ticks(1);
    ASSERT_FALSE(g.running());
    for (int i = 0; i < 200 && !g.running(); i++) p.ticks(1);
    ASSERT_TRUE(g.running());
    // The same level, not ended by its empty field; a life less, the score kept.
    EXPECT_EQ(g.level, 0);
    EXPECT_EQ(g.lives, 2);
    EXPECT_EQ(g.score, 1234);
    EXPECT_TRUE(g.rocks.empty());
    EXPECT_TRUE(g.bullets.empty());
    EXPECT_TRUE(g.extras.empty());
    EXPECT_EQ(g.scale, g.levels[0]->InitialScale);  // at once, not eased back
    // The points count from none again: this one brings no bonus.
    p.extraAtShip(ExtraPoint);
    p.draw();  // the last frame drawn here; it folds the background's offsets
    const int64_t backgroundX = g.backgroundPosX, backgroundY = g.backgroundPosY;
    p.ticks(1);
    EXPECT_EQ(g.score, 1234 + 500);
    EXPECT_EQ(g.lives, 2);
    // Fire held for the next 30 ticks (496 ms since the restart): one shot, at
    // 300 ms; the first rock comes in the tick after 500 ms, the rocks of the
    // level all to come again.
    p.keyboard.hold(Key::Space);
    p.ticks(30);
    EXPECT_EQ(g.bullets.size(), 1u);
    EXPECT_TRUE(g.rocks.empty());
    p.ticks(1);
    EXPECT_EQ(g.rocks.size(), 1u);
    // All along the world stood still and the view stayed.
    EXPECT_EQ(g.backgroundPosX, backgroundX);
    EXPECT_EQ(g.backgroundPosY, backgroundY);
    EXPECT_DOUBLE_EQ(g.scale, g.levels[0]->InitialScale);
}

TEST(LevelStart, TheNextLevelStartsStillInItsOwnViewAndKeepsTheShield) {
    // Level 1 ends while the ship thrusts and drifts under a zoom-out, with a
    // shield on for 5 s more.
    Play p;
    p.quietLevel();
    Game& g = *p;
    g.levels[1]->InitialScale = 0.4;  // level 2's own view, told apart from level 1's
    const int64_t now = g.getTime();
    g.zoomTill = now + 10'000;
    g.targetScale = g.scale = 0.3;
    g.shieldTill = now + 5'000;
    g.velocityX = 5;
    p.keyboard.hold(Key::Up);
    p.rockAt(0, -400, 1);
    p.bulletAt(0, -400)->velocityY = 0;  // destroys the last rock
    p.draw();
    p.ticks(1);
    ASSERT_EQ(g.level, 1);
    EXPECT_EQ(g.scale, 0.4);
    p.draw();
    EXPECT_TRUE(p.screen.images("flame").empty());  // until a tick of the new level hears Up
    p.keyboard.release(Key::Up);
    p.rockAt(0, 0, 3);
    p.draw();
    const int64_t backgroundX = g.backgroundPosX, backgroundY = g.backgroundPosY;
    p.ticks(1);
    EXPECT_TRUE(g.running());
    EXPECT_EQ(g.score, 100 + 60);  // the ram scored against the shield
    EXPECT_EQ(g.backgroundPosX, backgroundX);
    EXPECT_EQ(g.backgroundPosY, backgroundY);
    EXPECT_DOUBLE_EQ(g.scale, 0.4);
}

TEST(LevelStart, TimeTriggersCountFromTheLevelsOwnStart) {
    // Level 3, reached a minute into the game, releases a pick-up every 8 s:
    // the first once more than 8 whole seconds have passed since its start.
    Play p;
    Game& g = *p;
    for (auto& l : g.levels) l->MaxRocks = 0;
    p.clock.advance(60'000);
    g.StartLevel(2);
    p.clock.advance(8'000);
    p.update();
    EXPECT_TRUE(g.extras.empty());
    p.clock.advance(2'000);
    p.update();
    EXPECT_EQ(g.extras.size(), 1u);
}

// Two ticks between two drawn frames share the frame's shapes: what the first
// answered is not answered again.
TEST(ContactsOnce, TwoTicksBetweenTwoFrames) {
    Play p;
    p.quietLevel();
    Game& g = *p;
    p.extraAtShip(ExtraPoint);
    auto small = p.rockAt(0, -400, 1);
    auto b = p.bulletAt(0, -400);
    b->velocityY = 0;
    auto shielded = p.rockAt(0, 0, 4);
    g.shieldTill = g.getTime() + 10000;
    auto other = p.rockAt(600, 300, 4);  // keeps the level going
    p.draw();
    p.ticks(2);
    EXPECT_EQ(g.collectedExtraPoints, 1);
    EXPECT_EQ(g.rockShotCounter, 1);
    EXPECT_EQ(g.score, 500 + 100 + 80);
    ASSERT_EQ(g.rocks.size(), 1u);
    EXPECT_EQ(g.rocks[0], other);
}

TEST(ContactsOnce, SplitRockStaysInPlayForASecondBullet) {
    Play p;
    p.quietLevel();
    Game& g = *p;
    auto r = p.rockAt(0, -400, 3);
    p.bulletAt(0, -400)->velocityY = 0;
    p.bulletAt(0, -400)->velocityY = 0;
    p.draw();
    p.ticks(1);
    EXPECT_EQ(g.score, 50);
    EXPECT_EQ(r->size, 1);
    EXPECT_EQ(g.rocks.size(), 3u);
    EXPECT_TRUE(g.bullets.empty());
}

// Every pair of one tick is answered against what was in play when the
// step began: a bullet in two rocks splits both, a rock holding two bullets
// is split twice, each bullet leaves; the next tick, with no frame drawn in
// between, answers none of them again.
TEST(ContactsOnce, EveryPairOfATickIsAnswered) {
    struct Case {
        const char* what;
        std::vector<int64_t> rockSizes;  // all at (0, -400)
        int bulletCount;                 // all at (0, -400)
        int64_t score;
        int64_t destroyed;   // rockShotCounter
        size_t rocksAfter;   // besides the one that keeps the level going
    } cases[] = {
        {"one bullet in two rocks", {3, 3}, 1, 20 + 20, 0, 4},
        {"two bullets in one large rock", {3}, 2, 20 + 30, 0, 3},
        {"two bullets in one smallest rock", {1}, 2, 100 + 100, 2, 0},
        {"two bullets in two smallest rocks", {1, 1}, 2, 4 * 100, 4, 0},
        {"one bullet in a smallest and a large rock", {1, 4}, 1, 100 + 10, 1, 2},
    };
    for (const Case& c : cases) {
        Play p;
        p.quietLevel();
        Game& g = *p;
        for (int64_t size : c.rockSizes) p.rockAt(0, -400, size);
        for (int i = 0; i < c.bulletCount; i++) p.bulletAt(0, -400)->velocityY = 0;
        auto other = p.rockAt(600, 300, 4);  // keeps the level going
        p.draw();
        p.ticks(1);
        EXPECT_EQ(g.score, c.score) << c.what;
        EXPECT_EQ(g.rockShotCounter, c.destroyed) << c.what;
        EXPECT_EQ(g.rocks.size(), c.rocksAfter + 1) << c.what;
        EXPECT_TRUE(g.bullets.empty()) << c.what;
        p.ticks(1);  // the same frame's shapes once more
        EXPECT_EQ(g.score, c.score) << c.what << ", second tick";
        EXPECT_EQ(g.rockShotCounter, c.destroyed) << c.what << ", second tick";
        EXPECT_EQ(g.rocks.size(), c.rocksAfter + 1) << c.what << ", second tick";
    }
}

TEST(ContactsOnce, RestartIgnoresTheOldFramesShapes) {
    Play p;
    p.quietLevel();
    Game& g = *p;
    p.rockAt(0, 0, 2);  // rams the ship
    p.draw();
    p.ticks(1);
    ASSERT_FALSE(g.running());
    // A rock and a pick-up at the ship, drawn into the last frame before the
    // explosion ends; the restart clears them from play.
    p.rockAt(0, 0, 4);
    p.extraAtShip(ExtraLife);
    p.draw();
    p.ticks(97);  // the explosion ends in the last of these ticks, no frame drawn since
    EXPECT_TRUE(g.running());
    EXPECT_EQ(g.lives, 2);
    EXPECT_TRUE(g.collider->running);
    EXPECT_TRUE(g.rocks.empty());
    EXPECT_TRUE(g.extras.empty());
}

TEST(Scenario, PlaysTheFirstLevelToCompletion) {
    // Level 1: 15 rocks of size 3. The ship turns towards the oldest rock and
    // fires until the field is clear.
    Play p;
    Game& g = *p;
    for (int frame = 0; frame < 60 * 600 && g.level == 0 && g.inGame; frame++) {
        p.keyboard.release(Key::Left);
        p.keyboard.release(Key::Right);
        p.keyboard.release(Key::Space);
        if (!g.rocks.empty()) {
            const Rock& target = *g.rocks.front();
            // Nose direction (−cos, −sin) of the heading; aim at the target.
            const double want = std::atan2(-target.sprite.posY, -target.sprite.posX);
            const double diff = std::remainder(want - g.ship.angle, kTwoPi);
            if (diff > 0.03) p.keyboard.hold(Key::Right);
            if (diff < -0.03) p.keyboard.hold(Key::Left);
            if (std::abs(diff) < 0.1) p.keyboard.hold(Key::Space);
        }
        g.shieldTill = g.getTime() + 1000;  // the test plays to finish, not to survive
        p.step();
    }
    EXPECT_EQ(g.level, 1);
    EXPECT_TRUE(g.inGame);
    EXPECT_EQ(g.lives, 3);
    EXPECT_GT(g.score, 15 * 100);
}
