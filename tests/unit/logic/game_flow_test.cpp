// The state machine, the game clock and pause, the logical screen size, and
// level start and game over.
#include <gtest/gtest.h>

#include "game_fixture.h"

using namespace shardfall;
using fakes::GameFixture;

// The height follows from 1920 * height / width in whole numbers: 1366x768 gives 1474560 / 1366 =
// 1079.47, hence 1079. A width of 0 has no ratio to keep, so that case expects the height 777
// unchanged rather than a division by zero.
TEST(Layout, KeepsWidth1920AndTheAspectRatio) {
    struct Case {
        int64_t ow, oh, w, h;
    } cases[] = {{2560, 1440, 1920, 1080}, {1280, 1024, 1920, 1536}, {0, 777, 1920, 777}, {1920, 1200, 1920, 1200},
                 {1366, 768, 1920, 1079}, {3440, 1440, 1920, 803}};  // 803.7: the quotient is cut, not rounded
    for (const auto& c : cases) {
        int64_t w, h;
        LayoutSize(c.ow, c.oh, w, h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h) << c.ow << "x" << c.oh;
    }
}

// The score, the lives and the hint of a level other than the first are spoiled beforehand, so the
// test passes only if starting resets the counters and also restores the level data.
TEST(StateMachine, SpaceStartsAFreshGame) {
    GameFixture f;
    Game& g = *f;
    g.score = 999;
    g.lives = 0;
    g.levels[1]->Hint = "changed";
    f.startGame();
    EXPECT_TRUE(g.inGame);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.level, 0);
    EXPECT_NE(g.levels[1]->Hint, "changed");
    // The full 200 ticks are still to run, so the tick that starts the game does not count the
    // level intro down.
    EXPECT_EQ(g.levelIntro, 200);
    EXPECT_DOUBLE_EQ(g.ship.angle, kPi / 2);
    EXPECT_DOUBLE_EQ(g.scale, 0.5);
    EXPECT_FALSE(g.audio->isInIntro());
}

TEST(StateMachine, ANewGameCarriesNoPickUpOver) {
    GameFixture f;
    Game& g = *f;
    f.startGame();
    g.StartLevel(14);
    // The last level ends with a shield, a zoom-out and fast bullets running
    // for ten more seconds, and a score that enters no table.
    const int64_t t = g.getTime();
    // These deadlines are in game time and lie far enough ahead that they cannot run out by
    // themselves during the test. Only a reset at game start can end them.
    g.shieldTill = t + 10'000;
    g.zoomTill = t + 10'000;
    g.targetScale = g.currentLevel().Zoom;
    g.fastBulletsTill = t + 10'000;
    // A score of 0 does not rank in a full table, so the outro skips name entry and a single Space
    // can leave it.
    g.score = 0;
    g.LevelCompleted();
    ASSERT_TRUE(g.inOutro);
    ASSERT_FALSE(g.enteringHighscore);
    f.keyboard.press(Key::Space);
    f.step();
    ASSERT_FALSE(g.inOutro);
    f.startGame();
    ASSERT_TRUE(g.inGame);
    // A deadline at or before the present game time counts as expired, so its exact value does not
    // matter here. The zoom deadline is held to exactly 0.
    EXPECT_LE(g.shieldTill, g.getTime());
    EXPECT_EQ(g.zoomTill, 0);
    EXPECT_LE(g.fastBulletsTill, g.getTime());
    EXPECT_DOUBLE_EQ(g.targetScale, g.levels[0]->InitialScale);
}

// The update returns false to end the loop. Escape is tried on the intro screen and again in a
// paused game, and leaving either way writes no file.
TEST(StateMachine, EscapeEndsTheLoopInEveryState) {
    GameFixture f;
    f.keyboard.press(Key::Escape);
    EXPECT_FALSE(f.update());
    f.startGame();
    f.keyboard.press(Key::P);
    f.update();
    f.keyboard.press(Key::Escape);
    EXPECT_FALSE(f.update());
    EXPECT_TRUE(f.files.writes.empty());
}

TEST(StateMachine, FinishedSoundsAreClosedInEveryState) {
    // A shot that has played to its end is closed and forgotten by the next
    // tick, whatever the screen (the options screen plays the shot as its
    // effects volume changes).
    struct Case {
        const char* state;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*enter)(GameFixture&);
    } cases[] = {
        {"intro", [](GameFixture&) {}},
        {"in game", [](GameFixture& f) { f.startGame(); }},
        {"paused", [](GameFixture& f) {
             f.startGame();
             f.keyboard.press(Key::P);
             f.update();
         }},
        {"outro, name entry", [](GameFixture& f) {
             f.startGame();
             // This score is meant to earn a place in the table and so lead to name entry. The
             // next case ends the game with the score still at 0 and lands on the table.
             f->score = 1'000'000;
             f->gameOver();
         }},
        {"outro, table", [](GameFixture& f) {
             f.startGame();
             f->gameOver();
         }},
        {"options", [](GameFixture& f) {
             f.keyboard.press(Key::O);
             f.update();
         }},
    };
    for (const auto& c : cases) {
        // A new fixture for each state keeps players from an earlier case out of the count.
        GameFixture f;
        c.enter(f);
        f->audio->PlayShot();
        ASSERT_EQ(f->audio->effectPlayerCount(), 1u) << c.state;
        // The player is fetched before the tick, because the audio has forgotten it afterwards
        // while its closed flag must still be read.
        auto shot = f.audioSystem.output->players.back();
        shot->playing = false;  // played to its end
        f.update();
        EXPECT_EQ(f->audio->effectPlayerCount(), 0u) << c.state;
        EXPECT_TRUE(shot->closed) << c.state;
    }
}

// Escape must not cut the tick short before M is handled: the update reports the end and the sound
// is muted all the same.
TEST(StateMachine, MAndEscapeInOneTickToggleSoundThenEnd) {
    GameFixture f;
    f.keyboard.press(Key::M);
    f.keyboard.press(Key::Escape);
    EXPECT_FALSE(f.update());
    EXPECT_TRUE(f->audio->isMuted());
}

TEST(StateMachine, POnlyWorksInGame) {
    GameFixture f;
    f.keyboard.press(Key::P);
    f.update();
    EXPECT_FALSE(f->paused);
    // The outro flag is set by hand, without playing a game, so P is tried on a second screen
    // where no game is running.
    f->inOutro = true;
    f.keyboard.press(Key::P);
    f.update();
    EXPECT_FALSE(f->paused);
}

TEST(StateMachine, OutroSpaceReturnsToIntroOnlyAfterNameEntry) {
    GameFixture f;
    Game& g = *f;
    g.inOutro = true;
    // While a name is being entered, Space has to leave the outro standing. Clearing this flag
    // further down is all that lets the same key close it.
    g.enteringHighscore = true;
    g.newEntryName = blankHighscoreName();
    f.keyboard.press(Key::Space);
    f.update();
    EXPECT_TRUE(g.inOutro);
    g.enteringHighscore = false;
    f.keyboard.press(Key::Space);
    f.update();
    EXPECT_FALSE(g.inOutro);
    EXPECT_FALSE(g.inGame);  // a further press is needed to start a game
    f.keyboard.press(Key::Space);
    f.update();
    EXPECT_TRUE(g.inGame);
}

// Game time is the clock less the time spent paused. Over the whole test the clock moves 1000 +
// 60000 + 5 + 30000 + 5 = 91010 ms, of which 90000 are pauses, so game time ends at t0 + 1010.
TEST(GameClock, StandsStillWhilePausedAndGoesOnAfter) {
    GameFixture f;
    Game& g = *f;
    f.startGame();
    const int64_t t0 = g.getTime();
    f.clock.advance(1000);
    EXPECT_EQ(g.getTime(), t0 + 1000);
    f.keyboard.press(Key::P);
    f.update();
    EXPECT_TRUE(g.paused);
    f.clock.advance(60000);
    EXPECT_EQ(g.getTime(), t0 + 1000);
    f.keyboard.press(Key::P);
    f.update();
    EXPECT_FALSE(g.paused);
    EXPECT_EQ(g.getTime(), t0 + 1000);
    f.clock.advance(5);
    EXPECT_EQ(g.getTime(), t0 + 1005);
    EXPECT_EQ(g.pausedOffset, 60000);
    // A second pause adds to the first.
    f.keyboard.press(Key::P);
    f.update();
    f.clock.advance(30000);
    EXPECT_EQ(g.getTime(), t0 + 1005);
    f.keyboard.press(Key::P);
    f.update();
    f.clock.advance(5);
    EXPECT_EQ(g.getTime(), t0 + 1010);
    EXPECT_EQ(g.pausedOffset, 90000);
}

TEST(GameClock, PauseFreezesTheWorldAndTheLevelIntro) {
    GameFixture f;
    Game& g = *f;
    f.startGame();
    f.step(10);
    const int64_t intro = g.levelIntro;
    f.keyboard.press(Key::P);
    f.update();
    // Up is held through 100 paused ticks. The velocity staying 0 shows that steering input is
    // ignored during a pause, not just that the ship is left undrawn.
    f.keyboard.hold(Key::Up);
    for (int i = 0; i < 100; i++) {
        f.clock.advance(16);
        f.update();
    }
    EXPECT_EQ(g.levelIntro, intro);
    EXPECT_EQ(g.velocityX, 0);
    EXPECT_EQ(g.velocityY, 0);
    // M still works while paused.
    f.keyboard.press(Key::M);
    f.update();
    EXPECT_TRUE(g.audio->isMuted());
}

// Deadlines such as this one are stored in game time, which stands still in a pause. They
// therefore need no correction on resuming: the 3000 ms left are still left after 100000 ms on the
// clock.
TEST(GameClock, PauseKeepsRemainingDurations) {
    GameFixture f;
    Game& g = *f;
    f.startGame();
    g.shieldTill = g.getTime() + 3000;
    const int64_t left = g.shieldTill - g.getTime();
    f.keyboard.press(Key::P);
    f.update();
    f.clock.advance(100000);
    f.keyboard.press(Key::P);
    f.update();
    EXPECT_EQ(g.shieldTill - g.getTime(), left);
}

TEST(FocusLoss, PausesAGameInPlayLikeP) {
    GameFixture f;
    Game& g = *f;
    f.startGame();
    f.step(30);
    const int64_t t0 = g.getTime();
    const int64_t intro = g.levelIntro;
    g.FocusLost();
    EXPECT_TRUE(g.paused);
    // The start of the pause is taken from the running clock, not from game time, since game time
    // no longer moves and could not measure the pause.
    EXPECT_EQ(g.pauseStartedAt, f.clock.now);
    f.step(100);  // the loop goes on: nothing moves, the game clock stands
    EXPECT_EQ(g.getTime(), t0);
    EXPECT_EQ(g.levelIntro, intro);
    // A repeated loss must not restart the pause. The 100 steps of 16 ms have passed by now, so a
    // new start time here would make the offset 0 on resuming instead of 1600, and game time would
    // jump ahead.
    g.FocusLost();  // lost again (the focus came back and went): still paused
    EXPECT_TRUE(g.paused);
    f.keyboard.press(Key::P);
    f.update();
    EXPECT_FALSE(g.paused);
    EXPECT_EQ(g.getTime(), t0);
    EXPECT_EQ(g.pausedOffset, 1600);
    EXPECT_EQ(g.levelIntro, intro - 1);  // the tick of that P ran again
}

TEST(FocusLoss, ChangesNothingOutsideAGameInPlay) {
    struct Case {
        const char* state;
        bool inGame, paused, inOutro, entering;
    } cases[] = {
        {"intro screen", false, false, false, false},
        {"paused", true, true, false, false},
        {"outro, name entry", false, false, true, true},
        {"outro, table only", false, false, true, false},
    };
    for (const auto& c : cases) {
        GameFixture f;
        Game& g = *f;
        if (c.inGame) f.startGame();
        g.paused = c.paused;
        // An arbitrary marker: if it changes, the call has started a pause or restarted the one
        // already running.
        g.pauseStartedAt = 123;
        g.inOutro = c.inOutro;
        g.enteringHighscore = c.entering;
        g.FocusLost();
        EXPECT_EQ(g.inGame, c.inGame) << c.state;
        EXPECT_EQ(g.paused, c.paused) << c.state;
        EXPECT_EQ(g.inOutro, c.inOutro) << c.state;
        EXPECT_EQ(g.enteringHighscore, c.entering) << c.state;
        EXPECT_EQ(g.pauseStartedAt, 123) << c.state;
        EXPECT_EQ(g.pausedOffset, 0) << c.state;
    }
}

// Completing level 14, the last, must end the game without moving the level number on, since no
// level data lies behind it. The score of 3,000,000 tops the table, so name entry opens for row 0
// with 16 blanks and the cursor on the first.
TEST(LevelFlow, PastTheLastLevelTheGameEndsKeepingTheLevel) {
    GameFixture f;
    Game& g = *f;
    f.startGame();
    g.StartLevel(14);
    g.score = 3'000'000;
    g.LevelCompleted();
    EXPECT_FALSE(g.inGame);
    EXPECT_TRUE(g.inOutro);
    EXPECT_EQ(g.level, 14);
    EXPECT_TRUE(g.enteringHighscore);
    EXPECT_EQ(g.newEntryIndex, 0);
    EXPECT_EQ(g.newEntryName, std::u32string(16, U' '));
    EXPECT_EQ(g.newEntryCursor, 0);
    EXPECT_TRUE(g.audio->isInIntro());
}

TEST(LevelFlow, GameOverRanksTheScore) {
    const std::vector<HighscoreEntry> three = {{"A", 3, 3000}, {"B", 2, 2000}, {"C", 1, 1000}};
    struct Case {
        std::vector<HighscoreEntry> table;
        int64_t score, rank;
    } cases[] = {
        {defaultHighscores(), 5000, -1},
        {defaultHighscores(), 5001, 9},
        {defaultHighscores(), 0, -1},
        {defaultHighscores(), 2'000'001, 0},
        {defaultHighscores(), 1'500'000, 3},
        // A table with free rows (a file holding [] or a few rows) takes
        // even a score below all of them.
        {{}, 0, 0},
        {{}, 700, 0},
        {three, 500, 3},
        {three, 2500, 1},
    };
    for (const auto& c : cases) {
        GameFixture f;
        Game& g = *f;
        // The table is replaced before the game starts, so the ranks below also depend on a new
        // game leaving the highscores alone.
        g.highscores = c.table;
        f.startGame();
        g.score = c.score;
        g.gameOver();
        // The rank is the index of the new row, or -1 for none. An equal score goes below the row
        // it ties with: 1,500,000 matches the third default row and gets index 3, and 5000 only
        // ties with the tenth and stays out.
        EXPECT_EQ(g.newEntryIndex, c.rank) << c.score;
        EXPECT_EQ(g.enteringHighscore, c.rank >= 0) << c.score;
        // Game over also empties the collision shapes, so nothing of the finished game can be hit
        // afterwards.
        EXPECT_TRUE(g.collider->rockCircles.empty());
        EXPECT_TRUE(g.collider->shipLines.empty());
    }
}
