// The intro and outro screens: backdrop placement, logo, texts, the rotating
// credit line and the outro with the highscore table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "affine_check.h"
#include "logic/screens/screen_layout.h"
#include "screen_rig.h"

using namespace shardfall;
using fakes::DrawCall;
using fakes::GameRig;
using fakes::mapsTo;
using fakes::RecordingScreen;

namespace {

// The credit line and the blinking caret both take their phase from the clock, so a test starts
// here to get the first credit line and a visible caret, and adds milliseconds to reach any other
// state. Five credit lines of 3000 ms make up the 15000 ms cycle.
constexpr int64_t kBase = 1'200'000'000'000;  // a multiple of 15000 ms

// With centre alignment, x is the middle of the text and not its left edge. The alpha must be
// exactly 1, so a text drawn half faded fails too.
void expectCentredText(const DrawCall& c, const std::string& text, double x, double y, double scale) {
    EXPECT_EQ(c.kind, DrawCall::TextCall);
    EXPECT_EQ(c.name, text);
    EXPECT_DOUBLE_EQ(c.x, x) << text;
    EXPECT_DOUBLE_EQ(c.y, y) << text;
    EXPECT_EQ(c.align, TextAlign::Center) << text;
    EXPECT_EQ(c.scale, scale) << text;
    EXPECT_EQ(c.color.a, 1.0f) << text;
}

// Draws the intro screen as the frame does, and keeps what comes before the
// key hints drawn after it (each a text aligned at its start, while the
// intro's own texts are centred).
void drawIntro(GameRig& rig, RecordingScreen& screen) {
    // A failed ASSERT returns from this helper only, and the calling test runs on. That is why
    // callers check the number of calls or texts before they index into them.
    ASSERT_FALSE(rig.game.inGame || rig.game.inOutro);
    rig.game.Draw(screen);
    auto& calls = screen.calls;
    const auto hints = std::find_if(calls.begin(), calls.end(), [](const DrawCall& c) {
        return c.kind == DrawCall::TextCall && c.align == TextAlign::Start;
    });
    // This trims the caller's own recording, so later calls to screen.texts() no longer see the
    // hints. If no hint was drawn, the range is empty and nothing is removed.
    calls.erase(hints, calls.end());
}

// Draws the outro screen as the frame does, and keeps what comes before the
// prompt of a new highscore, which begins with its headline.
void drawOutro(GameRig& rig, RecordingScreen& screen) {
    ASSERT_TRUE(rig.game.inOutro && !rig.game.inGame);
    rig.game.Draw(screen);
    auto& calls = screen.calls;
    // The alignment cannot mark the cut here as it does for the intro, because the table's header
    // and rows are aligned at their start as well. The headline's exact wording is the mark
    // instead, so changing it in the game means changing it here.
    const auto prompt = std::find_if(calls.begin(), calls.end(),
                                     [](const DrawCall& c) { return c.name == "new highscore - sign the book!"; });
    // The prompt must be there exactly while a name is being entered. This has to be checked
    // before the erase, which invalidates the iterator.
    EXPECT_EQ(prompt != calls.end(), rig.game.enteringHighscore);
    calls.erase(prompt, calls.end());
}

}  // namespace

// ------------------------------------------------------------------- intro ----

TEST(IntroScreen, BackdropLogoAndTexts) {
    // The backdrop is scaled to the screen's width and stands on its bottom edge: scale = sw / bw
    // and top = sh - bh * scale. For 960 × 400 on 1920 × 1080 that gives a scale of 2 and a top of
    // 1080 - 800 = 280.
    struct Case {
        int64_t bw, bh, sw, sh;
        double scale, top;
    } cases[] = {
        {1920, 600, 1920, 1080, 1, 480},
        {960, 400, 1920, 1080, 2, 280},
        {960, 400, 1920, 1440, 2, 640},
        {1920, 1200, 1920, 1080, 1, -120},  // taller than the screen: begins above it
    };
    for (const auto& c : cases) {
        GameRig rig;
        rig.game.introImage = fakes::image("intro_ground", c.bw, c.bh);
        rig.game.logoImage = fakes::image("logo", 800, 301);
        rig.clock.now = kBase;
        RecordingScreen screen(c.sw, c.sh);
        drawIntro(rig, screen);
        ASSERT_EQ(screen.calls.size(), 4u);
        const auto& backdrop = screen.calls[0];
        const auto& logo = screen.calls[1];
        EXPECT_EQ(backdrop.name, "intro_ground");
        EXPECT_FALSE(backdrop.hasColor);
        EXPECT_TRUE(mapsTo(backdrop.transform, 0, 0, 0, c.top));
        // The bottom corner on the screen's bottom edge.
        EXPECT_TRUE(mapsTo(backdrop.transform, static_cast<double>(c.bw), static_cast<double>(c.bh),
                           static_cast<double>(c.sw), static_cast<double>(c.sh)));
        // Two corners alone do not settle an affine transform. This third point, one picture unit
        // to the right, rules out a turn or a shear.
        EXPECT_TRUE(mapsTo(backdrop.transform, 1, 0, c.scale, c.top));
        EXPECT_EQ(logo.name, "logo");
        EXPECT_FALSE(logo.hasColor);
        const double halfW = static_cast<double>(c.sw) * 0.5;
        // Two thirds of the logo's height lie above the screen's middle: on a screen 1080 high the
        // top is 540 - 200.67 = 339.33.
        const double logoTop = static_cast<double>(c.sh) * 0.5 - 301 / 1.5;
        EXPECT_TRUE(mapsTo(logo.transform, 0, 0, halfW - 400, logoTop));
        EXPECT_TRUE(mapsTo(logo.transform, 1, 1, halfW - 399, logoTop + 1));  // unscaled
        expectCentredText(screen.calls[2], "Press space to start", halfW, c.top - 60, 2);
        expectCentredText(screen.calls[3], "--- coded by Tobrin ---", halfW, c.top, 1);
    }
}

TEST(IntroScreen, CreditLineChangesEveryThreeSeconds) {
    const char* credits[] = {
        "--- coded by Tobrin ---", "press [m] to toggle sound", "press [p] for pause", "credits to Atari 2600",
        "be nice!",
    };
    // The expected index is gameMs / 3000 in whole numbers, modulo 5. The pairs 2999/3000 and
    // 14999/15000 sit on either side of a change: 15000 / 3000 = 5 wraps to 0, and 44999 gives 14,
    // which wraps to 4.
    struct Case {
        int64_t gameMs;  // past kBase
        int index;
    } cases[] = {
        {0, 0},     {2999, 0},  {3000, 1},  {5999, 1},  {6000, 2},  {9000, 3},
        {12000, 4}, {14999, 4}, {15000, 0}, {18000, 1}, {44999, 4},
    };
    for (const auto& c : cases) {
        GameRig rig;
        rig.clock.now = kBase + c.gameMs;
        RecordingScreen screen;
        drawIntro(rig, screen);
        const auto texts = screen.texts();
        // With the hints cut off, "Press space to start" and the credit line remain, in that
        // order.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1].name, credits[c.index]) << c.gameMs;
    }
}

TEST(IntroScreen, CreditLineFollowsTheGameClock) {
    GameRig rig;
    rig.clock.now = kBase + 3000;
    // Time spent paused is taken off the clock. One millisecond is enough to show it: the raw
    // clock, at 3000, would already give the second line.
    rig.game.pausedOffset = 1;  // game clock 2999 past kBase
    RecordingScreen screen;
    drawIntro(rig, screen);
    ASSERT_EQ(screen.texts().size(), 2u);
    EXPECT_EQ(screen.texts()[1].name, "--- coded by Tobrin ---");
}

// ------------------------------------------------------------------- outro ----

TEST(OutroScreen, ScoreTableAndPressSpace) {
    // The score is shown as seven digits in groups, padded with zeros, and a negative score is
    // shown as zero.
    struct Case {
        int64_t score;
        const char* shown;
    } cases[] = {
        {5000, "Your score: 0.005.000"},
        {0, "Your score: 0.000.000"},
        {-7, "Your score: 0.000.000"},
        {2345678, "Your score: 2.345.678"},
    };
    for (const auto& c : cases) {
        GameRig rig;  // backdrop 1920 × 600 on 1920 × 1080: top 480
        rig.game.highscores = defaultHighscores();
        rig.game.score = c.score;
        rig.game.inOutro = true;
        RecordingScreen screen(1920, 1080);
        drawOutro(rig, screen);
        // The backdrop, the score line, the header with ten rows, and "Press space"; the logo is
        // not drawn here. The score of 2345678 would top the table, but as no entry is under way
        // it adds no row.
        ASSERT_EQ(screen.calls.size(), 1u + 1 + 11 + 1);
        EXPECT_EQ(screen.calls[0].name, "intro_ground");
        EXPECT_TRUE(mapsTo(screen.calls[0].transform, 0, 0, 0, 480));
        expectCentredText(screen.calls[1], c.shown, 960, 40, 2);
        // The table with its header at 140.
        EXPECT_EQ(screen.calls[2].name, " #   NAME              LEVEL       SCORE");
        EXPECT_DOUBLE_EQ(screen.calls[2].y, 140);
        EXPECT_EQ(screen.calls[3].name, " 1.  ZAPPER ZED         10     2.000.000");
        // The rows are calls 3 to 12, each 32 below the one before, so the tenth stands 320 below
        // the header.
        EXPECT_DOUBLE_EQ(screen.calls[12].y, 140 + 320);
        expectCentredText(screen.calls[13], "Press space", 960, 480 - 40, 1);
    }
}

TEST(OutroScreen, PressSpaceOnlyAfterEnter) {
    GameRig rig;
    rig.game.introImage = fakes::image("intro_ground", 960, 400);  // top 280
    rig.game.highscores = defaultHighscores();
    rig.game.score = 1234;
    rig.game.level = 0;
    rig.game.inOutro = true;
    rig.game.highscores = {{"ONLY", 1, 1000}};
    rig.game.newEntryIndex = HighscoreRank(rig.game.highscores, rig.game.score);
    ASSERT_EQ(rig.game.newEntryIndex, 0);
    rig.game.enteringHighscore = true;
    rig.game.newEntryName = blankHighscoreName();
    rig.game.newEntryCursor = 0;
    rig.clock.now = kBase + 400;  // caret off, keeps the count simple

    // Each call draws on a new screen, since a recording keeps the calls of earlier draws. Through
    // drawOutro it also checks that the prompt comes and goes with the entry.
    auto pressSpaceShown = [&] {
        RecordingScreen screen(1920, 1080);
        drawOutro(rig, screen);
        bool shown = false;
        for (const auto& t : screen.texts())
            if (t.name == "Press space") {
                shown = true;
                EXPECT_DOUBLE_EQ(t.y, 280 - 40);
            }
        return shown;
    };
    EXPECT_FALSE(pressSpaceShown());
    // One press of Up turns the first blank into "-", the name found in the table at the end.
    // Changing a letter must not finish the entry.
    rig.keyboard.press(Key::Up);
    rig.entryTick();
    EXPECT_FALSE(pressSpaceShown());
    rig.keyboard.press(Key::Enter);
    rig.entryTick();
    EXPECT_TRUE(pressSpaceShown());
    ASSERT_EQ(rig.game.highscores.size(), 2u);
    // The new row goes in above "ONLY" because 1234 beats 1000. Its name has lost the trailing
    // blanks, and its level is counted from 1 while game.level is counted from 0.
    EXPECT_EQ(rig.game.highscores[0], (HighscoreEntry{"-", 1, 1234}));
}

// A short table takes a score below all of its rows: the entry is the row
// after them, and what to do with it stands under that row, not over it.
TEST(OutroScreen, TheEntryBelowAShortTableHasItsPromptUnderIt) {
    GameRig rig;
    Game& g = rig.game;
    g.highscores = {{"TOP", 9, 900}};
    g.score = 500;
    g.inOutro = true;
    g.enteringHighscore = true;
    // Equal to the number of rows, so the entry lies one past the end of the stored table.
    g.newEntryIndex = 1;
    g.newEntryName = blankHighscoreName();
    g.newEntryName[0] = U'Q';
    RecordingScreen screen;
    // Drawn directly, because drawOutro would cut off the very prompt this test looks for.
    g.Draw(screen);
    // Both pointers point into screen.calls, so nothing more may be drawn on this screen before
    // the last check.
    const DrawCall* row = nullptr;
    const DrawCall* prompt = nullptr;
    for (const auto& t : screen.calls) {
        if (t.kind != DrawCall::TextCall) continue;
        // A test for a prefix: index 1 is shown as row 2, and the typed Q tells it from a blank
        // row.
        if (t.name.rfind(" 2.  Q ", 0) == 0) row = &t;
        if (t.name == "new highscore - sign the book!") prompt = &t;
    }
    ASSERT_NE(row, nullptr);
    ASSERT_NE(prompt, nullptr);
    EXPECT_GE(prompt->y, row->y + kLineHeight);
}

TEST(OutroScreen, EditedRowShownDuringEntry) {
    GameRig rig;
    rig.game.highscores = defaultHighscores();
    rig.game.score = 3000000;
    rig.game.level = 14;
    rig.game.inOutro = true;
    rig.game.enteringHighscore = true;
    rig.game.newEntryIndex = 0;
    rig.game.newEntryName = blankHighscoreName();
    rig.game.newEntryName[0] = U'Q';
    rig.clock.now = kBase;  // caret on
    RecordingScreen screen;
    drawOutro(rig, screen);
    const auto texts = screen.texts();
    // There are still ten rows: the edited one at the top pushes the last default row out of view.
    // The caret is drawn right after the row it belongs to, which puts it at index 3, ahead of the
    // second row.
    ASSERT_EQ(texts.size(), 1u + 1 + 10 + 1);  // score, header, rows, caret
    EXPECT_EQ(texts[2].name, " 1.  Q                  15     3.000.000");
    EXPECT_EQ(texts[3].name, "^");
    for (const auto& t : texts) EXPECT_NE(t.name, "Press space");
}
