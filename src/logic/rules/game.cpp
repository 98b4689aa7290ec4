// The state machine, the game clock, the in-game tick and level flow.
#include "logic/rules/game.h"

#include <algorithm>

#include "logic/core/bits.h"
#include "logic/core/trig.h"
#include "logic/replay/replay_store.h"
#include "logic/replay/state_checksum.h"
#include "logic/rules/game_rules.h"
#include "logic/world/lists.h"

namespace shardfall {

void LayoutSize(int64_t outsideWidth, int64_t outsideHeight, int64_t& width, int64_t& height) {
    width = kLogicalWidth;
    height = outsideWidth > 0 ? outsideHeight * kLogicalWidth / outsideWidth : outsideHeight;
}

// ------------------------------------------------------------ the clock ----

int64_t Game::getTime() const {
    const int64_t now = wallClock();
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

std::vector<Key> Game::screenKeys() const {
    if (inOptions) return {Key::Up, Key::Down, Key::Left, Key::Right, Key::Enter, Key::Backspace};
    // Watching a game: its pause, speed and end.
    if (watching_) return {Key::P, Key::Left, Key::Right, Key::Space, Key::Backspace};
    if (inGame) return {};  // the keys of play are the actions' own
    if (inOutro) {
        if (enteringHighscore) return {Key::Up, Key::Down, Key::Left, Key::Right, Key::Enter};
        // The table: back to the intro, and a game to watch chosen and watched.
        return {Key::Space, Key::Up, Key::Down, Key::Enter};
    }
    return {Key::Space, Key::O};
}

bool Game::screenOwns(KeyCode key) const {
    for (const Key own : screenKeys()) {
        const std::vector<KeyCode> codes = KeyboardKeysOf(bindings.names(), own);
        if (std::find(codes.begin(), codes.end(), key) != codes.end()) return true;
    }
    return false;
}

bool Game::soundWentDown() const {
    const Keyboard& keys = services_.keyboard;
    const KeyCode key = bindings.key(Action::Sound);
    return (keys.keyWentDown(key) && !screenOwns(key)) || keys.padWentDown(actionInfo(Action::Sound).padKey);
}

PlayInput Game::liveInput() const {
    PlayInput input;
    for (Action action : {Action::TurnLeft, Action::TurnRight, Action::Thrust, Action::Fire, Action::FastBullets})
        if (actionHeld(action)) input.bits |= static_cast<uint8_t>(1u << static_cast<int>(action));
    if (actionWentDown(Action::Pause)) input.bits |= PlayInput::kPauseBit;
    return input;
}

namespace {

bool holds(const PlayInput& input, Action action) { return (input.bits >> static_cast<int>(action)) & 1; }

// The wall clock's reading of one tick, held while the tick runs.
class TickReading {
public:
    TickReading(std::optional<int64_t>& reading, int64_t now) : reading_(reading) { reading_ = now; }
    ~TickReading() { reading_.reset(); }
    TickReading(const TickReading&) = delete;
    TickReading& operator=(const TickReading&) = delete;

private:
    std::optional<int64_t>& reading_;
};

}  // namespace

bool Game::Update() {
    const TickReading reading(tickClock_, services_.clock.nowMs());
    const Keyboard& keys = services_.keyboard;
    if (inOptions) {
        // Escape goes back from here, and every key may be one to bind.
        audio->CleanUp();
        updateOptions();
        return true;
    }
    if (soundWentDown()) {
        audio->toggleMuted();
        if (watching_) matchWatchedSound();
    }
    if (keys.wentDown(Key::Escape)) {
        recorder_.drop();  // a game quit is not kept
        return false;
    }
    audio->CleanUp();
    if (watching_) {
        updateWatching();
        return true;
    }

    if (inGame) {
        const PlayInput input = liveInput();
        recorder_.add(TickRecord{.frames = std::min(framesSinceTick_, kMaxFramesPerTick),
                                 .screenWidth = frameWidth_,
                                 .screenHeight = frameHeight_,
                                 .focusLost = focusLostMs_.has_value(),
                                 .focusLostMs = focusLostMs_.value_or(0),
                                 .clockMs = *tickClock_,
                                 .input = input});
        framesSinceTick_ = 0;
        focusLostMs_.reset();
        playTick(input);
        if (recorder_.checksumDue()) recorder_.addChecksum(stateChecksum());
        if (!inGame && recorder_.recording()) {
            lastReplay_ = recorder_.finish(score, level + 1);
            SaveLastReplay(services_.files, *lastReplay_);
            if (!enteringHighscore) readRowReplays();  // the table shows now
        }
        return true;
    }
    if (inOutro) {
        if (enteringHighscore) {
            updateHighscoreEntry();
            if (!enteringHighscore) readRowReplays();  // the new row may have its game
        } else if (keys.wentDown(Key::Space)) {
            inOutro = false;
            watchNote_.clear();
        } else {
            updateTableChoice();
        }
        return true;
    }
    if (keys.wentDown(Key::O)) {
        openOptions();
        return true;
    }
    if (keys.wentDown(Key::Space)) {
        const uint64_t seed = services_.random.newSeed();
        ReplayHeader header;
        header.assets = AssetsHash(*this);
        header.seed = seed;
        header.startMs = *tickClock_;
        header.pausedOffset = pausedOffset;
        header.screenWidth = frameWidth_;
        header.screenHeight = frameHeight_;
        header.fieldHalfWidth = playfieldHalfWidth;
        header.fieldHalfHeight = playfieldHalfHeight;
        startGame(seed);
        recorder_.start(header);
        framesSinceTick_ = 0;
    }
    return true;
}

void Game::startGame(uint64_t seed) {
    services_.random.seed(seed);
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

void Game::playTick(const PlayInput& input) {
    if (input.bits & PlayInput::kPauseBit) togglePause();
    if (!paused) tick(input);
}

void Game::FocusLost() { focusLostAt(services_.clock.nowMs()); }

void Game::focusLostAt(int64_t wallMs) {
    if (!inGame || paused) return;
    const TickReading reading(tickClock_, wallMs);
    togglePause();
    if (recorder_.recording()) focusLostMs_ = wallMs;  // goes with the next tick's record
}

void Game::replayTick(const TickRecord& record) {
    if (record.focusLost) focusLostAt(record.focusLostMs);
    const TickReading reading(tickClock_, record.clockMs);
    audio->CleanUp();
    if (inGame) playTick(record.input);
}

void Game::Closing() {
    // Escape saves nothing; every other way out keeps what the player
    // changed and has not saved yet.
    if (inOptions) saveOptions();
    if (inOutro && enteringHighscore) storeNewEntry();
}

void Game::togglePause() {
    const int64_t now = wallClock();
    if (!paused) {
        paused = true;
        pauseStartedAt = now;
    } else {
        paused = false;
        pausedOffset += now - pauseStartedAt;
    }
}

void Game::Draw(Screen& screen) {
    frameWidth_ = screen.width();
    frameHeight_ = screen.height();
    if (inGame) framesSinceTick_++;
    if (inOptions) {
        drawOptionsScreen(screen);
    } else if (watching_) {
        drawWatching(screen);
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
    ship.angle = kShipStartAngle;
    thrusting = false;  // no flames until a tick of the new level reads the keys
    collider->Restart();
    rockShotCounter = 0;
    rocksProduced = 0;
    levelIntro = kLevelIntroTicks;
    levelStartTime = getTime() / kMsPerSecond;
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

void Game::tick(const PlayInput& input) {
    // The order is the game's rule book: each step sees what the steps
    // before it did in this tick.
    flightKeys(input);  // first: a shot fired now moves with the other bullets below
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

void Game::flightKeys(const PlayInput& input) {
    thrusting = false;
    if (!running()) return;  // an exploding ship hears no keys
    if (holds(input, Action::Thrust)) {
        thrusting = true;  // the frame shows the flames; a pause keeps them as they are
        thrustTicks++;
        // Thrust pushes the world, not the ship: (cos, sin) of the heading
        // points from the nose to the tail, so the world streams tailwards.
        const auto [sn, cs] = sinCos(ship.angle);
        velocityX += cs;
        velocityY += sn;
        if (vecLongerThan(velocityX, velocityY, kTopSpeed))
            normalizeVec(velocityX, velocityY, kTopSpeed, velocityX, velocityY);
    }
    if (holds(input, Action::TurnLeft)) ship.angle -= kTurnRate;
    if (holds(input, Action::TurnRight)) ship.angle += kTurnRate;
    if (holds(input, Action::FastBullets)) addExtra(ExtraBullet);
    if (holds(input, Action::Fire)) addBullet();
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
    backgroundPosX += truncatedToInt64(velocityX);
    backgroundPosY += truncatedToInt64(velocityY);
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
