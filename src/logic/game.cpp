// The state machine, the game clock, the in-game tick, level flow and the
// in-game frame.
#include "game.h"

#include <cmath>

#include "lists.h"

namespace shardfall {

namespace {

constexpr double kTopSpeed = 20;  // world units per tick
constexpr double kTurnRate = 0.05;  // radians per tick
constexpr double kZoomEasing = 0.05;  // share of the gap closed per tick
constexpr int64_t kPointExtraScore = 500;
constexpr int64_t kPointBonusScore = 2000;  // every fifth point extra without a points goal
constexpr int64_t kMaxLives = 8;
constexpr int64_t kSurplusLifeScore = 5000;
constexpr int64_t kLevelIntroTicks = 200;
constexpr int64_t kNewGameLives = 3;

}  // namespace

// The width is fixed and the height follows the window's proportions, rounded down: a 1600 by 900
// window gets 9/16 of kLogicalWidth. A width of zero or less would break the division, so the
// outside height is then passed through.
void LayoutSize(int64_t outsideWidth, int64_t outsideHeight, int64_t& width, int64_t& height) {
    width = kLogicalWidth;
    height = outsideWidth > 0 ? outsideHeight * kLogicalWidth / outsideWidth : outsideHeight;
}

// ------------------------------------------------------------ the clock ----

int64_t Game::getTime() const {
    // Game time is the wall clock less all time spent paused. During a pause the offset grows as
    // fast as the clock, so the result stands still: paused at 1000 with no earlier pauses, a
    // clock of 1500 gives 1500 - 500 = 1000. Every deadline kept in this time, such as shieldTill,
    // therefore waits out a pause.
    const int64_t now = services_.clock.nowMs();
    int64_t offset = pausedOffset;
    if (paused) offset += now - pauseStartedAt;
    return now - offset;
}

// -------------------------------------------------------- state machine ----

bool Game::Update() {
    const Keyboard& keys = services_.keyboard;
    // Handled before any state is looked at, so muting works on every screen and during a pause.
    // Escape is the one case in which Update returns false.
    if (keys.wentDown(Key::M)) audio->toggleMuted();
    if (keys.wentDown(Key::Escape)) return false;
    audio->CleanUp();

    if (inGame && keys.wentDown(Key::P)) {
        const int64_t now = services_.clock.nowMs();
        if (!paused) {
            paused = true;
            pauseStartedAt = now;
        } else {
            paused = false;
            // Adding the length of the pause just as `paused` is cleared lets getTime go on from
            // the value it was frozen at, without a jump.
            pausedOffset += now - pauseStartedAt;
        }
    }

    if (inGame) {
        if (!paused) tick();
        return true;
    }
    if (inOutro) {
        // While a name is being entered, Space does not leave the outro.
        if (enteringHighscore) {
            updateHighscoreEntry();
        } else if (keys.wentDown(Key::Space)) {
            inOutro = false;
        }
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
        // Has to come before StartLevel, which checks its index against `levels` and reads the
        // level's settings.
        levels = GenerateLevels();
        StartLevel(0);
        inGame = true;
    }
    return true;
}

void Game::Draw(Screen& screen) {
    if (inGame) {
        drawInGame(screen);
    } else if (inOutro) {
        renderOutro(screen);
    } else {
        renderIntro(screen);
    }
}

// ----------------------------------------------------------- level flow ----

void Game::StartLevel(int64_t index) {
    // Running past the last level ends the game in the same way as losing the last life, highscore
    // entry included.
    if (index >= static_cast<int64_t>(levels.size())) {
        gameOver();
        return;
    }
    level = index;
    const Level& l = currentLevel();
    // Backdated so that the first rock is due just over 500 ms into the level, whatever the
    // interval. With an interval of 2000 the stored time is 1500 ms ago, and the test in tick
    // passes once more than 500 ms have gone by.
    lastRockProducedTime = getTime() - l.MinRockProductionTime + 500;
    lastBulletFiredTime = getTime();
    ship.scale = l.ShipScale;
    // Both scales are set together; otherwise tick would ease the view over from the previous
    // scale.
    scale = l.InitialScale;
    targetScale = l.InitialScale;
    bullets.clear();
    rocks.clear();
    extras.clear();
    explosion.scale = 0;
    velocityX = 0;
    velocityY = 0;
    ship.angle = kPi / 2;
    collider->Restart();
    rockShotCounter = 0;
    rocksProduced = 0;
    levelIntro = kLevelIntroTicks;
    levelStartTime = getTime() / 1000;
    collectedExtraPoints = 0;
    // shieldTill is not reset here, so a shield still running carries on after a level start; only
    // a new game clears it.
    fastBulletsTill = 0;
    paused = false;
}

void Game::gameOver() {
    inGame = false;
    inOutro = true;
    collider->Clear();
    audio->PlayIntro();
    // A negative rank means the score earns no place: no name is asked for.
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
    const Keyboard& keys = services_.keyboard;

    // Flight keys, only while the ship is flying.
    if (running()) {
        // Thrust adds a vector of length 1 along the heading. Above the top speed the vector is
        // shortened but keeps its new direction, so the ship can still be steered at full speed:
        // (20, 0) with thrust along y becomes (20, 1), then about (19.98, 1.00).
        if (keys.held(Key::Up)) {
            velocityX += std::cos(ship.angle);
            velocityY += std::sin(ship.angle);
            if (vecLongerThan(velocityX, velocityY, kTopSpeed))
                normalizeVec(velocityX, velocityY, kTopSpeed, velocityX, velocityY);
        }
        if (keys.held(Key::Left)) ship.angle -= kTurnRate;
        if (keys.held(Key::Right)) ship.angle += kTurnRate;
        if (keys.held(Key::E)) addExtra(ExtraBullet);
        if (keys.held(Key::Space)) addBullet();
    }

    const int64_t now = getTime();
    // A zoomTill of 0 means that no zoom is running.
    if (zoomTill != 0 && now > zoomTill) {
        targetScale = currentLevel().InitialScale;
        zoomTill = 0;
    }
    // Closes 5% of the remaining gap per tick: from 1 towards 0.5 the scale goes to 0.975, then
    // 0.95125.
    scale = scale + (targetScale - scale) * kZoomEasing;

    // The ship's explosion runs its course, then a life is lost.
    if (!running()) {
        // From the 0.1 set on impact the scale passes 3 after 97 ticks; only then is the life
        // taken and the same level started again, with the score kept.
        explosion.scale += 0.03;
        explosion.angle += 0.1;
        if (explosion.scale > 3) {
            lives -= 1;
            if (lives <= 0) {
                gameOver();  // the rest of the tick runs on the ended game
            } else {
                StartLevel(level);
            }
        }
    }

    // The cast drops the fraction, so a speed below 1 along an axis does not move the background
    // on it.
    backgroundPosX += static_cast<int64_t>(velocityX);
    backgroundPosY += static_cast<int64_t>(velocityY);
    for (auto& rock : rocks) rock->Update(velocityX, velocityY);
    for (auto& extra : extras) extra->Update(velocityX, velocityY);
    beamRocks();
    removeOldBullets();
    removeOldExtras();

    Level& l = currentLevel();
    // A new rock needs room on the field, enough time since the last one and some of the level's
    // quota left; a RocksToProduce of -1 means no quota.
    if (static_cast<int64_t>(rocks.size()) < l.MaxRocks && now - lastRockProducedTime > l.MinRockProductionTime &&
        (rocksProduced < l.RocksToProduce || l.RocksToProduce == -1)) {
        addRock();
        lastRockProducedTime = now;
    }

    for (auto& bullet : bullets) bullet->Update(velocityX, velocityY);

    // Contacts come from the shapes of the last drawn frame. One is answered
    // only while the objects it names are still in play: a pick-up already
    // collected, a rock already destroyed, or anything cleared by a level
    // start is never answered again, however many ticks share that frame.
    const ExtraShipContact picked = collider->ExtraShipCollisionDetected();
    if (picked.extra && inList(extras, picked.extra.get())) {
        switch (picked.extra->extraType) {
            case ExtraShield: shieldTill = getTime() + l.ShieldTime; break;
            case ExtraPoint:
                collectedExtraPoints += 1;
                score += kPointExtraScore;
                // Without a points goal, every fifth point extra is worth 500 + 2000 and a life,
                // and the count starts over.
                if (l.PointsToEndLevel < 0 && collectedExtraPoints >= 5) {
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
        // Placed after the switch so that it catches lives from either kind of extra: a ninth life
        // turns into 5000 points.
        while (lives > kMaxLives) {
            lives -= 1;
            score += kSurplusLifeScore;
        }
        removeFirst(extras, picked.extra.get());
    }

    const BulletRockContacts hits = collider->BulletRockCollisionDetected();
    // The two lists run in parallel, entry i naming one contact. A bullet touching two rocks is
    // removed with the first, so the second pair is skipped.
    for (size_t i = 0; i < hits.bullets.size(); i++) {
        if (!inList(bullets, hits.bullets[i].get()) || !inList(rocks, hits.rocks[i].get())) continue;
        splitRock(hits.rocks[i]);
        removeFirst(bullets, hits.bullets[i].get());
    }

    const RockShipContact rammed = collider->RockShipCollisionDetected();
    if (rammed.rock && inList(rocks, rammed.rock.get())) {
        // Under a shield the rock only scores, 20 times its size. Otherwise the explosion starts
        // at the point of contact, and the life is lost later, when it has run its course. The
        // rock goes in both cases.
        if (getTime() < shieldTill) {
            audio->PlayExplosion();
            score += 20 * rammed.rock->size;
        } else {
            collider->Stop();
            explosion.posX = rammed.x;
            explosion.posY = rammed.y;
            explosion.scale = 0.1;
            audio->PlayBigExplosion();
        }
        removeRock(rammed.rock.get());
    }

    l.DoTriggers(*this);

    // An empty field counts only after a rock has been shot, since a level also starts empty. A
    // negative PointsToEndLevel switches the points goal off.
    if ((rocks.empty() && rockShotCounter > 0) ||
        (l.PointsToEndLevel >= 0 && collectedExtraPoints >= l.PointsToEndLevel)) {
        LevelCompleted();
    }

    // Counted in ticks, so the intro also holds still during a pause.
    if (levelIntro > 0) levelIntro -= 1;
}

// ------------------------------------------------------- in-game frame ----

void Game::drawInGame(Screen& screen) {
    const int64_t sw = screen.width(), sh = screen.height();
    // Half the visible area in world units: 1000 screen units at scale 0.5 give 1000 / (2 * 0.5) =
    // 1000.
    playfieldHalfWidth = static_cast<double>(sw) / (2 * scale);
    playfieldHalfHeight = static_cast<double>(sh) / (2 * scale);
    // The shapes of the previous frame have to go before the sprites below hand in theirs; tick
    // tests contacts against what this pass leaves. The explosion gets no collider, so it touches
    // nothing.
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
    // Keeps the first tile's corner at or left of the screen's edge, so no gap opens there: with
    // an image 1000 wide, 15 becomes -985. One step per frame is enough as long as the background
    // moves less than an image between frames.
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
