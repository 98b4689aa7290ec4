// The overlays drawn over the in-game frame: shield, lives, score with point
// icons, the level intro and the pause text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "affine_check.h"
#include "screen_rig.h"

using namespace shardfall;
using fakes::DrawCall;
using fakes::GameFixture;
using fakes::GameRig;
using fakes::mapsTo;
using fakes::RecordingScreen;

namespace {

// Adding a phase below 100 to this gives a clock whose value mod 100 is that phase, so a shield
// test can write the point of the blink it wants as plain addition: kBase + 70 is phase 70.
constexpr int64_t kBase = 1'200'000'000'000;  // a wall-clock time that is 0 mod 600 and mod 100

}  // namespace

// ------------------------------------------------------------------ shield ----

TEST(ShieldOverlay, CentredAtHalfSizeAndTurned) {
    GameRig rig;  // shield picture 301 × 201
    rig.clock.now = kBase;
    rig.game.shieldTill = kBase + 5000;
    rig.game.shieldRotation = 0.3;
    // The picture's odd sides and the screen's odd sides matter together: halves taken as
    // fractions would give 150.5 and 960.5, so the exact points below hold just for integer halves
    // on both.
    RecordingScreen screen(1921, 1081);  // integer halves: 960, 540
    rig.game.renderShield(screen);
    const auto calls = screen.images("extra_shield");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].hasColor);
    const Affine& t = calls[0].transform;
    EXPECT_TRUE(mapsTo(t, 150, 100, 960, 540));  // (w ÷ 2, h ÷ 2) lands on the centre
    // 20 picture units to the right of the centre become 10 at half size, then turn by 0.3 into
    // (10 cos 0.3, 10 sin 0.3). The next point does the same for 20 units down.
    EXPECT_TRUE(mapsTo(t, 170, 100, 960 + 10 * std::cos(0.3), 540 + 10 * std::sin(0.3)));
    EXPECT_TRUE(mapsTo(t, 150, 120, 960 - 10 * std::sin(0.3), 540 + 10 * std::cos(0.3)));
    EXPECT_DOUBLE_EQ(rig.game.shieldRotation, 0.4);  // drawn with the value before the step
}

// The shield is hidden when less than 2000 ms are left and the clock's phase is above 50. Both
// limits are tested from each side: 2000 left at phase 75 still shows and 1999 does not; with 1500
// left, phase 50 shows and 51 does not.
TEST(ShieldOverlay, BlinksInItsLastTwoSeconds) {
    struct Case {
        int64_t left;  // shieldTill − game clock
        int64_t phase;  // game clock mod 100
        bool shown;
    } cases[] = {
        {5000, 0, true},  {5000, 50, true},  {5000, 51, true},  {5000, 99, true},
        {2000, 75, true},  // not yet in the last two seconds
        {1999, 75, false}, {1500, 0, true},   {1500, 50, true},  {1500, 51, false},
        {1500, 99, false}, {1, 20, true},     {1, 60, false},
    };
    for (const auto& c : cases) {
        GameRig rig;
        rig.clock.now = kBase + c.phase;
        // The end is set from the clock that already includes the phase, so the time left is
        // exactly c.left whatever the phase is.
        rig.game.shieldTill = rig.clock.now + c.left;
        rig.game.shieldRotation = 1.0;
        RecordingScreen screen;
        rig.game.renderShield(screen);
        EXPECT_EQ(screen.images("extra_shield").size(), c.shown ? 1u : 0u) << c.left << "/" << c.phase;
        // A hidden frame does not turn the shield.
        EXPECT_DOUBLE_EQ(rig.game.shieldRotation, c.shown ? 1.1 : 1.0) << c.left << "/" << c.phase;
    }
}

// Wall and game clock are 60 ms apart, so in the last two steps they disagree about the blink:
// wall phase 70 would hide what game phase 10 shows, and wall phase 20 would show what game phase
// 60 hides.
TEST(ShieldOverlay, BlinkFollowsTheGameClockNotTheWallClock) {
    GameRig rig;
    rig.game.pausedOffset = 60;  // game clock = wall − 60
    rig.clock.now = kBase + 110;  // wall mod 100 = 10, game mod 100 = 50
    // shieldTill is game time, so it is taken from getTime() and not from the wall clock. It lies
    // at kBase + 1050; the three steps leave 1000, 1040 and 990 ms, each inside the blinking two
    // seconds.
    rig.game.shieldTill = rig.game.getTime() + 1000;
    RecordingScreen shown;
    rig.game.renderShield(shown);
    EXPECT_EQ(shown.images("extra_shield").size(), 1u);
    rig.clock.now = kBase + 70;  // wall mod 100 = 70 → game mod 100 = 10: shown
    RecordingScreen shownToo;
    rig.game.renderShield(shownToo);
    EXPECT_EQ(shownToo.images("extra_shield").size(), 1u);
    rig.clock.now = kBase + 120;  // wall 20, game 60: hidden
    RecordingScreen hidden;
    rig.game.renderShield(hidden);
    EXPECT_TRUE(hidden.images("extra_shield").empty());
}

// Each drawn frame adds 0.1 and takes off a full turn once the sum passes it: 6.25 + 0.1 = 6.35 is
// above 2π (about 6.283) and becomes about 0.067, while 6.1 + 0.1 = 6.2 is below it and stays.
TEST(ShieldOverlay, RotationStaysWithinOneTurn) {
    struct Case {
        double before, after;
    } cases[] = {
        {6.25, 6.35 - kTwoPi},
        {6.1, 6.2},
        {0.0, 0.1},
    };
    for (const auto& c : cases) {
        GameRig rig;
        rig.clock.now = kBase;
        rig.game.shieldTill = kBase + 10000;
        rig.game.shieldRotation = c.before;
        RecordingScreen screen;
        rig.game.renderShield(screen);
        // Taking off a full turn rounds in floating point, hence a tolerance and no exact
        // comparison.
        EXPECT_NEAR(rig.game.shieldRotation, c.after, 1e-12) << c.before;
    }
}

// ------------------------------------------------------------------- lives ----

TEST(LivesOverlay, ShipIconsFromTheTopRightLeftwards) {
    // With no lives the expected count is 0, and the comparison with screen.calls below then also
    // requires that nothing else was drawn.
    for (int64_t lives : {0, 1, 3}) {
        GameRig rig;
        // The odd height tells integer from real division: 121 ÷ 2 must give 60. With 60.5 each
        // icon would sit 0.05 further left and the points below would not match.
        rig.game.ship.image = fakes::image("raumschiff", 200, 121);  // ih ÷ 2 = 60
        rig.game.lives = lives;
        RecordingScreen screen(1920, 1080);
        fakes::drawLives(rig.game, screen);
        const auto calls = screen.images("raumschiff");
        ASSERT_EQ(calls.size(), static_cast<size_t>(lives));
        EXPECT_EQ(screen.calls.size(), calls.size());
        for (size_t k = 0; k < calls.size(); k++) {
            // The first icon is the rightmost; each further one stands 80 units to its left.
            const double shift = 80.0 * static_cast<double>(k);
            EXPECT_FALSE(calls[k].hasColor);
            // x = sw − 0.1 × (py + ih ÷ 2) − 80k, y = 0.1 × (px + iw × 0.5) − 30
            EXPECT_TRUE(mapsTo(calls[k].transform, 0, 0, 1920 - 6 - shift, 10 - 30));
            // Picture (10, 20) lies 0.1 × (20 + 60) = 8 left of the screen's edge and 0.1 × (10 +
            // 100) = 11 down before the 30 are taken off. The picture's x thus runs down the
            // screen and its y to the left: a quarter turn at a tenth of the size.
            EXPECT_TRUE(mapsTo(calls[k].transform, 10, 20, 1920 - 8 - shift, 11 - 30));
            EXPECT_TRUE(mapsTo(calls[k].transform, 200, 121, 1920 - 18.1 - shift, 30 - 30));
        }
    }
}

// ------------------------------------------------------------------- score ----

TEST(ScoreOverlay, ScoreTextAndPointIcons) {
    for (int64_t points : {0, 1, 7}) {
        GameRig rig;  // point picture 90 × 70, ship picture 200 × 120
        rig.game.score = 1234567;
        rig.game.collectedExtraPoints = points;
        RecordingScreen screen;
        fakes::drawScore(rig.game, screen);
        const auto texts = screen.texts();
        ASSERT_EQ(texts.size(), 1u);
        // The score is shown as seven digits grouped in threes from the right by dots; a smaller
        // number is filled up with zeros in front.
        EXPECT_EQ(texts[0].name, "1.234.567");
        EXPECT_EQ(texts[0].x, 50);
        EXPECT_EQ(texts[0].y, 20);
        EXPECT_EQ(texts[0].align, TextAlign::Start);
        EXPECT_EQ(texts[0].scale, 1);
        EXPECT_EQ(texts[0].color.a, 1.0f);
        const auto icons = screen.images("extra_point");
        ASSERT_EQ(icons.size(), static_cast<size_t>(points));
        // With no points this text is the only call, so index 0 exists in each case.
        EXPECT_EQ(screen.calls[0].kind, DrawCall::TextCall);  // the text first
        for (size_t i = 0; i < icons.size(); i++) {
            const double x = 30.0 * static_cast<double>(i);
            // Top left at (0.05 × wP + 30i, 0.1 × hS + 30), a tenth of the size.
            EXPECT_TRUE(mapsTo(icons[i].transform, 0, 0, 4.5 + x, 12 + 30));
            // The first icon starts at 0.05 × 90 = 4.5 across and 0.1 × 120 + 30 = 42 down, so the
            // ship's picture height sets how low the row hangs. The far corner adds a tenth of 90
            // × 70, which is (9, 7).
            EXPECT_TRUE(mapsTo(icons[i].transform, 90, 70, 13.5 + x, 19 + 30));
        }
    }
}

// A score below zero is drawn as zero, with no minus sign and still with all seven digits.
TEST(ScoreOverlay, NegativeScoreShowsZero) {
    GameRig rig;
    rig.game.score = -20;
    RecordingScreen screen;
    fakes::drawScore(rig.game, screen);
    ASSERT_EQ(screen.texts().size(), 1u);
    EXPECT_EQ(screen.texts()[0].name, "0.000.000");
}

// ------------------------------------------------------------- level intro ----

namespace {

// Appends levels that share the same two hints, so the expected texts do not depend on which level
// is shown. It leaves level and levelIntro alone; the tests that set level keep it below count.
void giveLevels(GameRig& rig, int count, const std::string& hint, const std::string& hint2) {
    for (int i = 0; i < count; i++) {
        auto l = std::make_shared<Level>();
        l->Hint = hint;
        l->Hint2 = hint2;
        rig.game.levels.push_back(l);
    }
}

}  // namespace

// Above 170 the alpha is (200 − levelIntro) ÷ 30, below 30 it is levelIntro ÷ 30, and between them
// it is 1. So 185 gives 15 ÷ 30 = 0.5, and 171 and 29 both give 29 ÷ 30, one step away from full.
TEST(LevelIntroOverlay, FadesInAndOut) {
    struct Case {
        int64_t levelIntro;
        float alpha;
    } cases[] = {
        {200, 0.0f}, {185, 0.5f}, {171, 29.0f / 30}, {170, 1.0f}, {100, 1.0f},
        {30, 1.0f},  {29, 29.0f / 30}, {15, 0.5f},   {1, 1.0f / 30},
    };
    for (const auto& c : cases) {
        GameRig rig;
        giveLevels(rig, 15, "hint one", "hint two");
        rig.game.levelIntro = c.levelIntro;
        RecordingScreen screen;
        fakes::drawLevelIntro(rig.game, screen);
        // Two digits, the level picture and two hints make five calls. Both hints must have text
        // for this count, since an empty one is not drawn.
        ASSERT_EQ(screen.calls.size(), 5u) << c.levelIntro;
        for (const auto& call : screen.calls) {
            EXPECT_TRUE(call.hasColor) << call.name;
            // Red, green and blue fall together with alpha: the fade is white already multiplied
            // by its alpha, not white with a lower alpha alone.
            EXPECT_FLOAT_EQ(call.color.r, c.alpha) << c.levelIntro << " " << call.name;
            EXPECT_FLOAT_EQ(call.color.g, c.alpha);
            EXPECT_FLOAT_EQ(call.color.b, c.alpha);
            EXPECT_FLOAT_EQ(call.color.a, c.alpha);
        }
    }
}

// The number shown is level + 1 in two digits, so level 0 reads 01 and level 9 reads 10. The cases
// lie on both sides of that change of the tens digit.
TEST(LevelIntroOverlay, DigitsLevelPictureAndHints) {
    struct Case {
        int64_t level;
        const char *tens, *units;
        double tensWidth;
    } cases[] = {
        {0, "0", "1", 101}, {8, "0", "9", 101}, {9, "1", "0", 102}, {14, "1", "5", 102},
    };
    for (const auto& c : cases) {
        GameRig rig;  // digit d is (101 + d) × 160, "level" 401 × 151
        giveLevels(rig, 15, "first hint", "second hint");
        rig.game.level = c.level;
        rig.game.levelIntro = 100;
        RecordingScreen screen(1921, 1081);  // integer halves 960, 540
        fakes::drawLevelIntro(rig.game, screen);
        ASSERT_EQ(screen.calls.size(), 5u);
        // The calls are read by position, so this also fixes the drawing order: tens, units, then
        // the level picture.
        const auto& tens = screen.calls[0];
        const auto& units = screen.calls[1];
        const auto& pic = screen.calls[2];
        EXPECT_EQ(tens.name, c.tens);
        EXPECT_EQ(units.name, c.units);
        EXPECT_EQ(pic.name, "level");
        // The tens digit ends at the screen's centre and the units digit begins there. Digit
        // pictures differ in width, so the tens must be moved left by its own width: 101 for "0",
        // 102 for "1".
        EXPECT_TRUE(mapsTo(tens.transform, 0, 0, 960 - c.tensWidth, 540));
        EXPECT_TRUE(mapsTo(tens.transform, 1, 1, 961 - c.tensWidth, 541));  // unscaled
        EXPECT_TRUE(mapsTo(units.transform, 0, 0, 960, 540));
        // The picture stands on the centre line: half its width to the left, 401 ÷ 2 = 200 in
        // integers, and its full height of 151 above.
        EXPECT_TRUE(mapsTo(pic.transform, 0, 0, 960 - 200, 540 - 151));
        const auto texts = screen.texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].name, "first hint");
        EXPECT_EQ(texts[0].x, 960);
        // The hints are measured from the top of the level picture, 540 − 151 = 389: the first is
        // 150 above it at 239, the second 70 above it at 319.
        EXPECT_EQ(texts[0].y, 540 - 151 - 150);
        EXPECT_EQ(texts[0].align, TextAlign::Center);
        EXPECT_EQ(texts[0].scale, 2);
        EXPECT_EQ(texts[1].name, "second hint");
        EXPECT_EQ(texts[1].x, 960);
        EXPECT_EQ(texts[1].y, 540 - 151 - 70);
        EXPECT_EQ(texts[1].align, TextAlign::Center);
        EXPECT_EQ(texts[1].scale, 2);
    }
}

TEST(LevelIntroOverlay, EmptyHintsDrawNothing) {
    struct Case {
        const char *hint, *hint2;
        std::vector<std::string> texts;
    } cases[] = {
        {"", "", {}},
        {"only", "", {"only"}},
        {"", "second", {"second"}},
    };
    for (const auto& c : cases) {
        GameRig rig;
        giveLevels(rig, 3, c.hint, c.hint2);
        rig.game.level = 2;
        rig.game.levelIntro = 100;
        RecordingScreen screen;
        fakes::drawLevelIntro(rig.game, screen);
        std::vector<std::string> texts;
        // The names are kept in drawing order, so a missing hint must leave no empty text call
        // behind, and a lone second hint must come through by itself.
        for (const auto& t : screen.texts()) texts.push_back(t.name);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(screen.images("level").size(), 1u);
    }
}

// ------------------------------------------------------------------- pause ----

TEST(PauseOverlay, BlinksByTheWallClock) {
    struct Case {
        int64_t wall;
        bool shown;
    } cases[] = {
        {1'200'000'000, true},   {1'200'000'299, true}, {1'200'000'300, false},
        {1'200'000'599, false},  {1'200'000'600, true},
    };
    for (const auto& c : cases) {
        GameRig rig;
        rig.clock.now = c.wall;
        // Paused, the game clock stands at a value that would hide the text
        // when the wall clock says show, and the other way round.
        rig.game.paused = true;
        // Half a period ahead turns the answer round: at wall phase 299 the stopped clock stands
        // at 599 and would hide the text, at wall phase 300 it stands at 0 of the next period and
        // would show it.
        rig.game.pauseStartedAt = c.wall + 300;
        RecordingScreen screen(1921, 1081);
        fakes::drawPause(rig.game, screen);
        const auto texts = screen.texts();
        ASSERT_EQ(texts.size(), c.shown ? 1u : 0u) << c.wall;
        if (!c.shown) continue;
        EXPECT_EQ(texts[0].name, "tea break!");
        // The pause text is centred on real halves, 1921 ÷ 2 = 960.5, unlike the shield and the
        // level intro, which use integer ones. The odd screen size makes the difference visible.
        EXPECT_EQ(texts[0].x, 960.5);
        EXPECT_EQ(texts[0].y, 540.5);
        EXPECT_EQ(texts[0].align, TextAlign::Center);
        EXPECT_EQ(texts[0].scale, 3);
        EXPECT_EQ(texts[0].color.a, 1.0f);
    }
}

// --------------------------------------------------------------- view scale ----

TEST(Overlays, IndependentOfTheViewScale) {
    auto draw = [](double viewScale) {
        GameRig rig;
        giveLevels(rig, 1, "h", "h2");
        rig.clock.now = kBase;
        rig.game.scale = viewScale;
        // The present and the target scale are both changed, so an overlay that used either one
        // would give different numbers.
        rig.game.targetScale = viewScale;
        rig.game.shieldTill = kBase + 9000;
        rig.game.lives = 2;
        rig.game.collectedExtraPoints = 2;
        rig.game.levelIntro = 100;
        RecordingScreen screen;
        rig.game.renderShield(screen);
        fakes::drawLives(rig.game, screen);
        fakes::drawScore(rig.game, screen);
        fakes::drawLevelIntro(rig.game, screen);
        std::vector<double> out;
        for (const auto& c : screen.calls) {
            double x = 0, y = 0;
            c.transform.apply(7, 9, x, y);
            out.insert(out.end(), {x, y, c.x, c.y, c.scale});
        }
        return out;
    };
    const auto normal = draw(0.5);
    // Five numbers for each of 11 calls: one shield, two lives, one score text, two points and
    // five for the level intro. Without this count two empty lists would compare as equal.
    EXPECT_EQ(normal.size(), 5u * (1 + 2 + 1 + 2 + 5));
    EXPECT_EQ(draw(0.3), normal);
}

// ------------------------------------------------------- HUD on any screen ----

TEST(Hud, NeverSmallerOnTheDisplayThanAtTwelveEightyBySevenTwenty) {
    struct Case {
        double pixelsPerUnit;  // window pixels per screen unit
        double hud;            // the HUD's growth about its corners
    } cases[] = {
        {2, 1},                          // 3840 wide
        {1, 1},                          // 1920
        {1280.0 / 1920, 1},              // 1280 × 720: glyphs of 16 pixels, the least
        {1080.0 / 1920, 1280.0 / 1080},  // a portrait 1080 × 1920
        {0.5, 4.0 / 3},                  // 960 wide
        {0.2, 2.25},                     // grown no further: a row of lives would reach the score
        {1.0 / 1920, 2.25},              // a window one pixel wide
    };
    for (const auto& c : cases) {
        GameRig rig;  // ship picture 200 × 120, point picture 90 × 70
        rig.game.score = 1234567;
        rig.game.lives = 2;
        rig.game.collectedExtraPoints = 2;
        RecordingScreen screen(1920, 1080, c.pixelsPerUnit);
        EXPECT_NEAR(rig.game.hudScale(screen), c.hud, 1e-12) << c.pixelsPerUnit;
        fakes::drawLives(rig.game, screen);
        fakes::drawScore(rig.game, screen);
        const double h = c.hud;
        const auto texts = screen.texts();
        ASSERT_EQ(texts.size(), 1u) << c.pixelsPerUnit;
        EXPECT_NEAR(texts[0].x, 50 * h, 1e-9);
        EXPECT_NEAR(texts[0].y, 20 * h, 1e-9);
        EXPECT_NEAR(texts[0].scale, h, 1e-12);
        // Once the growth is held at 2.25 the least glyph size can no longer be kept: at 0.2
        // pixels per unit the glyphs are 24 × 2.25 × 0.2 = 10.8 pixels. Those cases are therefore
        // left out of this check.
        if (h < 2.25) {
            EXPECT_GE(24 * texts[0].scale * c.pixelsPerUnit, 16 - 1e-9) << c.pixelsPerUnit;  // glyphs' pixels
        }
        const auto lifeIcons = screen.images("raumschiff");
        ASSERT_EQ(lifeIcons.size(), 2u);
        for (size_t k = 0; k < 2; k++) {
            // Unscaled: (0, 0) → (1920 − 6 − 80k, −20); grown about (1920, 0).
            const double x = 1920 - 6 - 80.0 * static_cast<double>(k);
            double outX = 0, outY = 0;
            lifeIcons[k].transform.apply(0, 0, outX, outY);
            // The distance from the right edge grows, not x itself: with a growth of 4/3 the first
            // icon's 6 units become 8, so it lands at 1912. The row stays fixed to its corner and
            // spreads to the left.
            EXPECT_NEAR(outX, 1920 - h * (1920 - x), 1e-9) << c.pixelsPerUnit << " life " << k;
            EXPECT_NEAR(outY, h * -20, 1e-9) << c.pixelsPerUnit << " life " << k;
        }
        const auto points = screen.images("extra_point");
        ASSERT_EQ(points.size(), 2u);
        for (size_t i = 0; i < 2; i++) {
            // Unscaled: (0, 0) → (4.5 + 30i, 42), (90, 70) → (13.5 + 30i, 49); grown about (0, 0).
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            points[i].transform.apply(0, 0, x0, y0);
            // The far corner is checked as well as the near one, so the icon's size must grow with
            // its place and not just its distance from the corner.
            points[i].transform.apply(90, 70, x1, y1);
            const double shift = 30.0 * static_cast<double>(i);
            EXPECT_NEAR(x0, h * (4.5 + shift), 1e-9);
            EXPECT_NEAR(y0, h * 42, 1e-9);
            EXPECT_NEAR(x1, h * (13.5 + shift), 1e-9);
            EXPECT_NEAR(y1, h * 49, 1e-9);
        }
    }
}

// The offset is the smaller of 1.5 ÷ pixelsPerUnit and a tenth of the grown 28-unit line box. At
// 0.5 that is 3 against 3.73, so 3; at 0.05 it is 30 against 6.3, so the line box decides.
TEST(Hud, OutlinedInBlackBeforeItIsDrawn) {
    struct Case {
        double pixelsPerUnit;
        double offset;  // screen units: 1.5 window pixels, at most a tenth of the line box
    } cases[] = {{1, 1.5}, {2, 0.75}, {1280.0 / 1920, 2.25}, {0.5, 3}, {0.05, 0.1 * 28 * 2.25}};
    for (const auto& c : cases) {
        GameFixture f;
        f.startGame();
        Game& g = *f;
        g.score = 4321;
        g.lives = 2;
        g.collectedExtraPoints = 1;
        RecordingScreen screen(1920, 1080, c.pixelsPerUnit);
        g.Draw(screen);
        const double h = g.hudScale(screen);
        // Four black copies of the score, off by the offset diagonally, then the score.
        std::vector<std::pair<double, double>> copies;
        // firstIcon starts past the last call, so std::min below takes the first icon found.
        size_t lastCopy = 0, scoreAt = 0, firstIcon = screen.calls.size();
        int ships = 0;  // the ship itself, then the life icons
        for (size_t i = 0; i < screen.calls.size(); i++) {
            const DrawCall& call = screen.calls[i];
            if (call.kind == DrawCall::TextCall && call.name == "0.004.321") {
                if (call.color.r == 0 && call.color.g == 0 && call.color.b == 0) {
                    EXPECT_FLOAT_EQ(call.color.a, 0.8f);
                    EXPECT_EQ(call.scale, h);
                    // The score's own place at this growth is taken off, which leaves the copy's
                    // offset alone.
                    copies.push_back({call.x - 50 * h, call.y - 20 * h});
                    lastCopy = i;
                } else {
                    scoreAt = i;
                }
            }
            // The order of the conditions matters: ships++ runs just for an uncoloured
            // "raumschiff" picture, so shadows are not counted. The first such picture is the ship
            // in play and is passed over; the next is a life icon.
            if (call.kind == DrawCall::ImageCall && !call.hasColor &&
                (call.name == "extra_point" || (call.name == "raumschiff" && ships++ > 0)))
                firstIcon = std::min(firstIcon, i);
        }
        const double d = c.offset;
        std::vector<std::pair<double, double>> expected = {{-d, -d}, {-d, d}, {d, -d}, {d, d}};
        ASSERT_EQ(copies.size(), 4u) << c.pixelsPerUnit;
        // The copies are compared in drawing order, so a change in the order of the four diagonals
        // fails here even if the picture looks the same.
        for (size_t k = 0; k < 4; k++) {
            EXPECT_NEAR(copies[k].first, expected[k].first, 1e-9) << c.pixelsPerUnit;
            EXPECT_NEAR(copies[k].second, expected[k].second, 1e-9) << c.pixelsPerUnit;
        }
        EXPECT_LT(lastCopy, scoreAt);
        // Each icon has a shadow, its own place moved by (d, d), drawn before any icon.
        for (const char* icon : {"extra_point", "raumschiff"}) {
            std::vector<DrawCall> shadows, icons;
            for (size_t i = 0; i < screen.calls.size(); i++) {
                const DrawCall& call = screen.calls[i];
                if (call.kind != DrawCall::ImageCall || call.name != icon) continue;
                if (call.hasColor) {
                    EXPECT_EQ(call.color.r, 0);
                    EXPECT_FLOAT_EQ(call.color.a, 0.7f);
                    // Shadows of one kind must also come before the icons of the other kind, so no
                    // shadow can darken an icon already drawn.
                    EXPECT_LT(i, firstIcon) << icon;
                    shadows.push_back(call);
                } else {
                    icons.push_back(call);
                }
            }
            // This relies on the ship in play being drawn before the life icons. It has no
            // coloured copy, so leaving it in would make the counts differ by one.
            if (std::string(icon) == "raumschiff") icons.erase(icons.begin());  // the ship itself
            ASSERT_EQ(shadows.size(), icons.size()) << icon;
            ASSERT_FALSE(icons.empty());
            for (size_t k = 0; k < icons.size(); k++) {
                double sx = 0, sy = 0;
                // The same picture point goes through both transforms, so the place they share
                // cancels out and the difference is the shadow's offset.
                shadows[k].transform.apply(10, 20, sx, sy);
                double ix = 0, iy = 0;
                icons[k].transform.apply(10, 20, ix, iy);
                EXPECT_NEAR(sx - ix, d, 1e-9) << icon << " " << c.pixelsPerUnit;
                EXPECT_NEAR(sy - iy, d, 1e-9) << icon << " " << c.pixelsPerUnit;
            }
        }
    }
}

// More icons than play shows (lives beyond kMaxLives, points beyond any
// goal) and as many as it does: the frame draws every icon and its shadow,
// each where the lives and the score drawn on their own put it.
TEST(Hud, AFrameDrawsEveryIconHoweverMany) {
    for (const int64_t many : {2, 40}) {
        GameFixture f;
        f.startGame();
        Game& g = *f;
        g.lives = many;
        g.collectedExtraPoints = many;
        RecordingScreen frame;
        g.Draw(frame);
        // The lives and the score drawn by themselves come without shadows, so this screen holds
        // exactly one picture for each icon and serves as the expected result.
        RecordingScreen alone;
        fakes::drawLives(g, alone);
        fakes::drawScore(g, alone);
        for (const char* icon : {"raumschiff", "extra_point"}) {
            std::vector<DrawCall> icons, shadows;
            // The conditional picks the vector itself, not a copy, so push_back sorts each picture
            // into shadows or icons and keeps the drawing order that the comparison by index
            // needs.
            for (const auto& call : frame.images(icon)) (call.hasColor ? shadows : icons).push_back(call);
            if (std::string(icon) == "raumschiff") icons.erase(icons.begin());  // the ship itself
            const auto expected = alone.images(icon);
            ASSERT_EQ(expected.size(), static_cast<size_t>(many)) << icon;
            ASSERT_EQ(icons.size(), expected.size()) << icon << " " << many;
            EXPECT_EQ(shadows.size(), expected.size()) << icon << " " << many;
            for (size_t k = 0; k < icons.size(); k++) {
                const Affine &a = icons[k].transform, &b = expected[k].transform;
                // The six numbers are compared exactly, with no tolerance: an icon in a full frame
                // must get the very same transform as when drawn alone, also for the fortieth one.
                EXPECT_TRUE(a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty)
                    << icon << " " << k;
            }
        }
    }
}
