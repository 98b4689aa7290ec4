// The state machine, the game clock, the in-game tick and level flow.
#include "logic/rules/game.h"

#include <cmath>

#include "logic/rules/game_rules.h"
#include "logic/world/lists.h"

namespace shardfall {

void LayoutSize(int64_t outsideWidth, int64_t outsideHeight, int64_t& width, int64_t& height) {
    width = kLogicalWidth;
    height = outsideWidth > 0 ? outsideHeight * kLogicalWidth / outsideWidth : outsideHeight;
}

// ------------------------------------------------------------ the clock ----

int64_t Game::getTime() const {
    const int64_t now = services_.clock.nowMs();
    int64_t offset = pausedOffset;
    if (paused) offset += now - pauseStartedAt;
    return now - offset;
}

// -------------------------------------------------------- state machine ----

bool Game::actionHeld(Action action) const {
    const Keyboard& keys = services_.keyboard;
    return keys.keyHeld(bindings.key(action)) || keys.padHeld(actionInfo(action).padKey);
}

bool Game::actionWentDown(Action action) const {
    const Keyboard& keys = services_.keyboard;
    return keys.keyWentDown(bindings.key(action)) || keys.padWentDown(actionInfo(action).padKey);
}

bool Game::Update() {
    const Keyboard& keys = services_.keyboard;
    if (inOptions) {
        // Escape goes back from here, and every key may be one to bind.
        audio->CleanUp();
        updateOptions();
        return true;
    }
    if (actionWentDown(Action::Sound)) audio->toggleMuted();
    if (keys.wentDown(Key::Escape)) return false;
    audio->CleanUp();

    if (inGame && actionWentDown(Action::Pause)) togglePause();

    if (inGame) {
        if (!paused) tick();
        return true;
    }
    if (inOutro) {
        if (enteringHighscore) {
            updateHighscoreEntry();
        } else if (keys.wentDown(Key::Space)) {
            inOutro = false;
        }
        return true;
    }
    if (keys.wentDown(Key::O)) {
        openOptions();
        return true;
    }
    if (keys.wentDown(Key::Space)) {
        audio->PlayInGame();
        score = 0;
        lives = kNewGameLives;
        // Nothing collected in the last game carries over: no shield, no
        // zoom-out (StartLevel sets the view scale), no fast bullets.
        shieldTill = 0;
        zoomTill = 0;
        fastBulletsTill = 0;
        levels = GenerateLevels();
        StartLevel(0);
        inGame = true;
    }
    return true;
}

void Game::Closing() {
    // Escape saves nothing; every other way out keeps what the player
    // changed and has not saved yet.
    if (inOptions) saveOptions();
    if (inOutro && enteringHighscore) storeNewEntry();
}

void Game::FocusLost() {
    if (inGame && !paused) togglePause();
}

void Game::togglePause() {
    const int64_t now = services_.clock.nowMs();
    if (!paused) {
        paused = true;
        pauseStartedAt = now;
    } else {
        paused = false;
        pausedOffset += now - pauseStartedAt;
    }
}

void Game::Draw(Screen& screen) {
    if (inOptions) {
        drawOptionsScreen(screen);
    } else if (inGame) {
        drawInGame(screen);
    } else if (inOutro) {
        drawOutroScreen(screen);
    } else {
        drawIntroScreen(screen);
    }
}

// ----------------------------------------------------------- level flow ----

void Game::StartLevel(int64_t index) {
    if (index >= static_cast<int64_t>(levels.size())) {
        gameOver();
        return;
    }
    level = index;
    const Level& l = currentLevel();
    lastRockProducedTime = getTime() - l.MinRockProductionTime + kFirstRockDelayMs;
    lastBulletFiredTime = getTime();
    ship.scale = l.ShipScale;
    scale = l.InitialScale;
    targetScale = l.InitialScale;
    bullets.clear();
    rocks.clear();
    extras.clear();
    explosion.scale = 0;
    velocityX = 0;
    velocityY = 0;
    ship.angle = kPi / 2;
    thrusting = false;  // no flames until a tick of the new level reads the keys
    collider->Restart();
    rockShotCounter = 0;
    rocksProduced = 0;
    levelIntro = kLevelIntroTicks;
    levelStartTime = getTime() / 1000;
    collectedExtraPoints = 0;
    fastBulletsTill = 0;
    paused = false;
}

void Game::gameOver() {
    inGame = false;
    inOutro = true;
    collider->Clear();
    audio->PlayIntro();
    const int64_t rank = HighscoreRank(highscores, score);
    newEntryIndex = rank;
    enteringHighscore = rank >= 0;
    if (rank >= 0) {
        newEntryName = blankHighscoreName();
        newEntryCursor = 0;
    }
}

// --------------------------------------------------------- in-game tick ----

void Game::tick() {
    // The order is the game's rule book: each step sees what the steps
    // before it did in this tick.
    flightKeys();  // first: a shot fired now moves with the other bullets below
    const int64_t now = getTime();  // one reading for the zoom-out's end and rock production
    easeView(now);
    explosionStep();  // may restart the level or end the game; the steps below go on regardless
    moveWorld();      // the background, rocks and pick-ups, then wrap-around and culling
    produceRock(now);
    // Bullets move after the sweeps: one that leaves the field now is dropped in the next tick.
    for (auto& bullet : bullets) bullet->Update(velocityX, velocityY);
    // Contacts come from the shapes of the last drawn frame.
    pickUp();
    bulletHits();
    ram();
    currentLevel().DoTriggers(*this);  // after the hits, so a destroyed rock counts at once
    levelEnd();
    if (levelIntro > 0) levelIntro -= 1;  // last: a level started in this tick shows 199 left
}

void Game::flightKeys() {
    thrusting = false;
    if (!running()) return;  // an exploding ship hears no keys
    if (actionHeld(Action::Thrust)) {
        thrusting = true;  // the frame shows the flames; a pause keeps them as they are
        thrustTicks++;
        // Thrust pushes the world, not the ship: (cos, sin) of the heading
        // points from the nose to the tail, so the world streams tailwards.
        velocityX += std::cos(ship.angle);
        velocityY += std::sin(ship.angle);
        if (vecLongerThan(velocityX, velocityY, kTopSpeed))
            normalizeVec(velocityX, velocityY, kTopSpeed, velocityX, velocityY);
    }
    if (actionHeld(Action::TurnLeft)) ship.angle -= kTurnRate;
    if (actionHeld(Action::TurnRight)) ship.angle += kTurnRate;
    if (actionHeld(Action::FastBullets)) addExtra(ExtraBullet);
    if (actionHeld(Action::Fire)) addBullet();
}

void Game::easeView(int64_t now) {
    if (zoomTill != 0 && now > zoomTill) {
        targetScale = currentLevel().InitialScale;
        zoomTill = 0;
    }
    scale = scale + (targetScale - scale) * kZoomEasing;
}

void Game::explosionStep() {
    if (running()) return;
    explosion.scale += kExplosionGrowth;
    explosion.angle += kExplosionTurn;
    if (explosion.scale <= kExplosionEndScale) return;
    lives -= 1;
    if (lives <= 0) {
        gameOver();
    } else {
        StartLevel(level);
    }
}

void Game::moveWorld() {
    // The background moves by whole screen units: the drift truncated towards zero.
    backgroundPosX += static_cast<int64_t>(velocityX);
    backgroundPosY += static_cast<int64_t>(velocityY);
    for (auto& rock : rocks) rock->Update(velocityX, velocityY);
    for (auto& extra : extras) extra->Update(velocityX, velocityY);
    beamRocks();
    removeOldBullets();
    removeOldExtras();
}

void Game::produceRock(int64_t now) {
    const Level& l = currentLevel();
    const bool roomForOne = static_cast<int64_t>(rocks.size()) < l.MaxRocks;
    const bool due = now - lastRockProducedTime > l.MinRockProductionTime;
    const bool moreToCome = rocksProduced < l.RocksToProduce || l.RocksToProduce == -1;  // -1: no end
    if (roomForOne && due && moreToCome) {
        addRock();
        lastRockProducedTime = now;
    }
}

// A contact is answered only while the objects it names are still in play: a
// pick-up already collected, a rock already destroyed, or anything cleared by
// a level start is never answered again, however many ticks share a frame.

void Game::pickUp() {
    const ExtraShipContact picked = collider->ExtraShipCollisionDetected();
    if (!picked.extra || !inList(extras, picked.extra.get())) return;
    const Level& l = currentLevel();
    switch (picked.extra->extraType) {
        case ExtraShield: shieldTill = getTime() + l.ShieldTime; break;
        case ExtraPoint:
            collectedExtraPoints += 1;
            score += kPointExtraScore;
            if (l.PointsToEndLevel < 0 && collectedExtraPoints >= kPointBonusEvery) {
                collectedExtraPoints = 0;
                score += kPointBonusScore;
                lives += 1;
            }
            break;
        case ExtraZoom:
            targetScale = l.Zoom;
            zoomTill = getTime() + l.ZoomTime;
            break;
        case ExtraLife: lives += 1; break;
        case ExtraBullet: fastBulletsTill = getTime() + l.FastBulletsTime; break;
    }
    while (lives > kMaxLives) {
        lives -= 1;
        score += kSurplusLifeScore;
    }
    removeFirst(extras, picked.extra.get());
}

void Game::bulletHits() {
    const BulletRockContacts hits = collider->BulletRockCollisionDetected();
    if (hits.bullets.empty()) return;
    // Every pair is judged against what was in play when this step began,
    // not as the pairs before it left things: a bullet in two rocks splits
    // both, and a rock holding two bullets is split twice, even when the
    // first pair already took the bullet or destroyed the rock.
    std::vector<char> inPlay(hits.bullets.size());
    for (size_t i = 0; i < hits.bullets.size(); i++)
        inPlay[i] = inList(bullets, hits.bullets[i].get()) && inList(rocks, hits.rocks[i].get());
    for (size_t i = 0; i < hits.bullets.size(); i++) {
        if (!inPlay[i]) continue;
        splitRock(hits.rocks[i]);
        removeFirst(bullets, hits.bullets[i].get());
    }
}

void Game::ram() {
    const RockShipContact rammed = collider->RockShipCollisionDetected();
    if (!rammed.rock || !inList(rocks, rammed.rock.get())) return;
    if (getTime() < shieldTill) {
        audio->PlayExplosion();
        score += kRamScorePerSize * rammed.rock->size;
    } else {
        collider->Stop();
        explosion.posX = rammed.x;  // on the ship's outline, in screen units
        explosion.posY = rammed.y;
        explosion.scale = kExplosionStartScale;
        audio->PlayBigExplosion();
    }
    removeRock(rammed.rock.get());
}

void Game::levelEnd() {
    const Level& l = currentLevel();
    const bool cleared = rocks.empty() && rockShotCounter > 0;
    const bool goalReached = l.PointsToEndLevel >= 0 && collectedExtraPoints >= l.PointsToEndLevel;
    if (cleared || goalReached) LevelCompleted();
}

}  // namespace shardfall
