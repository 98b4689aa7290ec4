// Every screen at every window shape from 9:16 to 32:9: the intro (with and
// without a controller and the touch controls, every credit line), the outro with and without a
// name being entered, a paused level intro and the options screen. No text meets another text,
// the logo, the level intro's number and picture or the table, and every
// text lies on the screen; at 16:9 and 16:10 the fixed texts and pictures
// stand where they always stood. Extreme windows draw without a crash and
// with no text in a wrong place.
//
// A text's box is measured here on its own: from the anchor, the alignment
// and the fake face's 14 units a character (× scale) across, and the real
// face's line box, 28 units × scale, down. The caret is measured by the ink
// of the face's "^": 4.8 to 11.3 units below its line box's top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "affine_check.h"
#include "game_fixture.h"
#include "logic/replay/replay_store.h"
#include "logic/rules/game_rules.h"
#include "logic/screens/screen_layout.h"
#include "recorded_game.h"

using namespace shardfall;
using namespace fakes;

namespace {

struct Window {
    int64_t w, h;
};

// The window shapes of the table, in window pixels: 9:16, 5:4, 16:9 (twice),
// 16:10, 21:9 (twice) and 32:9.
const Window kShapes[] = {{1080, 1920}, {1280, 1024}, {1280, 720}, {1920, 1080},
                          {1920, 1200}, {2560, 1080}, {3440, 1440}, {3840, 1080}};
// Windows no one plays in, drawn all the same.
const Window kExtremes[] = {{1, 1}, {16000, 200}, {200, 200}};

struct Rect {
    double left, top, right, bottom;
    bool meets(const Rect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool onScreen(double w, double h) const { return left >= 0 && top >= 0 && right <= w && bottom <= h; }
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "[" << r.left << ", " << r.top << " .. " << r.right << ", " << r.bottom << "]";
}

struct Text {
    std::string text;
    Rect box;  // the line box; the caret's ink
    bool outline;  // a black copy drawn behind a text
    bool caret;
};

std::vector<Text> textsOf(const RecordingScreen& screen) {
    std::vector<Text> out;
    for (const DrawCall& c : screen.texts()) {
        const double width = static_cast<double>(utf8Length(c.name)) * 14 * c.scale;
        const double left = c.align == TextAlign::Center ? c.x - width / 2 : c.x;
        Text t{c.name, {left, c.y, left + width, c.y + 28 * c.scale}, false, c.name == "^"};
        t.outline = c.color.r == 0 && c.color.g == 0 && c.color.b == 0;
        if (t.caret) t.box = {left, c.y + 4.8 * c.scale, left + width, c.y + 11.3 * c.scale};
        out.push_back(t);
    }
    return out;
}

// The box a picture's transform gives it (unturned pictures only).
Rect pictureBox(const DrawCall& call, double w, double h) {
    double x0, y0, x1, y1;
    call.transform.apply(0, 0, x0, y0);
    call.transform.apply(w, h, x1, y1);
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// The pictures no text may lie on, at their sizes in the fixture: the
// intro's logo, and the level intro's "level" picture and digits.
struct Picture {
    std::string name;
    double w, h;
};
const std::vector<Picture>& keptClear() {
    static const std::vector<Picture> pictures = [] {
        std::vector<Picture> p = {{"logo", 1100, 260}, {"level", 360, 120}};
        for (int d = 0; d < 10; d++) p.push_back({std::to_string(d), 120, 160});
        return p;
    }();
    return pictures;
}

// Every text on the screen; none meets another (a caret may meet only the
// row it stands under) or one of those pictures.
void expectClear(const RecordingScreen& screen, const std::string& what) {
    const double w = static_cast<double>(screen.width()), h = static_cast<double>(screen.height());
    const auto texts = textsOf(screen);
    std::vector<std::pair<std::string, Rect>> pictures;
    for (const Picture& p : keptClear())
        for (const DrawCall& c : screen.images(p.name)) pictures.push_back({p.name, pictureBox(c, p.w, p.h)});
    for (size_t i = 0; i < texts.size(); i++) {
        const Text& a = texts[i];
        EXPECT_TRUE(a.box.onScreen(w, h)) << what << ": \"" << a.text << "\" " << a.box << " off the screen";
        if (a.outline) continue;
        for (const auto& [name, box] : pictures)
            EXPECT_FALSE(a.box.meets(box)) << what << ": \"" << a.text << "\" " << a.box << " on the picture \""
                                           << name << "\" " << box;
        for (size_t j = i + 1; j < texts.size(); j++) {
            const Text& b = texts[j];
            if (b.outline) continue;
            // The caret's own row is the one whose line box it starts in.
            const Text* caret = a.caret ? &a : (b.caret ? &b : nullptr);
            const Text* other = caret == &a ? &b : &a;
            if (caret && caret->box.top > other->box.top && caret->box.top < other->box.bottom) continue;
            EXPECT_FALSE(a.box.meets(b.box))
                << what << ": \"" << a.text << "\" " << a.box << " meets \"" << b.text << "\" " << b.box;
        }
    }
}

struct Screens {
    std::string name;
    RecordingScreen screen;
};

std::string label(const Window& win, const std::string& what) {
    std::ostringstream s;
    s << win.w << "x" << win.h << " " << what;
    return s.str();
}

RecordingScreen screenFor(const Window& win) {
    int64_t w = 0, h = 0;
    LayoutSize(win.w, win.h, w, h);
    return RecordingScreen(w, h, static_cast<double>(win.w) / static_cast<double>(w));
}

// The intro at every credit line, with the keys' legend or, while the page's
// touch controls show, theirs.
void checkIntro(const Window& win, size_t controllers, bool touch, bool whole) {
    GameFixture f;
    f->ControllersChanged(controllers);
    f->TouchControlsChanged(touch);
    for (int line = 0; line < 5; line++) {
        RecordingScreen screen = screenFor(win);
        f->Draw(screen);
        const std::string what = label(win, "intro, credit line " + std::to_string(line) + ", controllers " +
                                                std::to_string(controllers) + (touch ? ", touch" : ""));
        expectClear(screen, what);
        f.clock.advance(3000);
        if (!whole) continue;
        // The fixed texts, the keys (or the touch controls), and the buttons
        // while a controller is in (the words without the blanks that line
        // them up in a column).
        std::vector<std::string> shown;
        for (const auto& t : screen.texts())
            if (t.color.r != 0) shown.push_back(t.name.substr(std::min(t.name.find_first_not_of(' '), t.name.size())));
        EXPECT_EQ(shown.size(), 2u + (touch ? 6 : 16) + (controllers > 0 ? 12 : 0)) << what;
        const auto shows = [&](const char* text) { return std::find(shown.begin(), shown.end(), text) != shown.end(); };
        EXPECT_TRUE(shows("Press space to start")) << what;
        for (const char* text : {"←/→", "↑", "Space", "P", "M", "O", "F11", "Esc"})
            EXPECT_EQ(shows(text), !touch) << what << " " << text;
        for (const char* text : {"tap", "to start", "left thumb", "right thumb"})
            EXPECT_EQ(shows(text), touch) << what << " " << text;
        EXPECT_EQ(shows("stick/D-pad"), controllers > 0) << what;
    }
}

bool isRow(const std::string& text) { return text.size() > 5 && text.substr(2, 3) == ".  "; }

// The outro: a name being entered in row `rank` (caret showing), or none.
// On the shapes of the table (`whole`) nothing may be left out.
void checkOutro(const Window& win, int64_t rank, size_t controllers, bool whole) {
    GameFixture f;
    Game& g = *f;
    g.ControllersChanged(controllers);
    g.inOutro = true;
    g.level = 4;
    const auto table = defaultHighscores();
    g.score = rank < 0 ? 1 : table[static_cast<size_t>(rank)].Score + 1;
    g.newEntryIndex = HighscoreRank(g.highscores, g.score);
    ASSERT_EQ(g.newEntryIndex, rank);
    g.enteringHighscore = rank >= 0;
    g.newEntryName = blankHighscoreName();
    g.newEntryName[0] = U'W';
    g.newEntryCursor = 0;
    ASSERT_TRUE(g.cursorBlinkOn());
    RecordingScreen screen = screenFor(win);
    g.Draw(screen);
    expectClear(screen, label(win, rank < 0 ? "outro" : "name entry in row " + std::to_string(rank + 1)));
    if (whole) {
        // The table is there whole, and so is what to do next.
        int rows = 0;
        bool caret = false, pressSpace = false, prompt = false;
        for (const auto& t : screen.texts()) {
            if (isRow(t.name)) rows++;
            caret = caret || t.name == "^";
            pressSpace = pressSpace || t.name == "Press space";
            prompt = prompt || t.name == "new highscore - sign the book!";
        }
        EXPECT_EQ(rows, 10) << label(win, "outro");
        EXPECT_EQ(caret, rank >= 0) << label(win, "outro");
        EXPECT_EQ(pressSpace, rank < 0) << label(win, "outro");
        EXPECT_EQ(prompt, rank >= 0) << label(win, "outro");
    }
}

// A level intro with both hint lines, paused with "tea break!" showing.
void pauseLevelIntro(GameFixture& f, size_t controllers) {
    f.startGame();
    Game& g = *f;
    g.ControllersChanged(controllers);
    g.level = 2;  // a hint of its own and one about its goal
    ASSERT_FALSE(g.currentLevel().Hint.empty());
    ASSERT_FALSE(g.currentLevel().Hint2.empty());
    g.levelIntro = 100;
    g.lives = 3;
    g.collectedExtraPoints = 2;
    g.score = 1234567;
    g.paused = true;
    g.pauseStartedAt = f.clock.now;
    ASSERT_LT(f.clock.now % kBlinkPeriodMs, kBlinkOnMs);
}

bool shows(const std::vector<std::string>& shown, const std::string& text) {
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

// That scene at a window shape: clear everywhere, and whole where it can be.
// On the table's shapes up to 21:9 "tea break!" finds room under the
// level's number; at 32:9 it takes the place of the level's hint lines,
// which are left out.
void checkPausedLevelIntro(const Window& win, size_t controllers, bool whole) {
    GameFixture f;
    ASSERT_NO_FATAL_FAILURE(pauseLevelIntro(f, controllers));
    Game& g = *f;
    RecordingScreen screen = screenFor(win);
    g.Draw(screen);
    expectClear(screen, label(win, "paused level intro"));
    if (!whole) return;
    std::vector<std::string> shown;
    for (const auto& t : screen.texts())
        if (t.color.r != 0) shown.push_back(t.name);
    for (const std::string& text : {std::string("tea break!"), formatScore(g.score), std::string("press "),
                                    std::string("P")})
        EXPECT_TRUE(shows(shown, text)) << label(win, text);
    const bool hintsStay = win.w * 9 <= win.h * 22;
    EXPECT_EQ(shows(shown, g.currentLevel().Hint), hintsStay) << label(win, "hint");
    EXPECT_EQ(shows(shown, g.currentLevel().Hint2), hintsStay) << label(win, "hint 2");
    EXPECT_EQ(shows(shown, "Start"), controllers > 0) << label(win, "Start");
}

// The options screen with item `item` chosen (and waiting for its key when
// `binding`), with a note under the items: clear everywhere; on the table's
// shapes (`whole`) every item, the title and the keys' hints show.
void checkOptions(const Window& win, size_t controllers, bool whole, int64_t item, bool binding) {
    GameFixture f;
    Game& g = *f;
    g.ControllersChanged(controllers);
    g.openOptions();
    g.optionsItem = item;
    g.bindingKey = binding;
    g.optionsNote = "fire now on ↑";
    RecordingScreen screen = screenFor(win);
    g.Draw(screen);
    const std::string what = label(win, "options, item " + std::to_string(item) + (binding ? ", binding" : "") +
                                            ", controllers " + std::to_string(controllers));
    expectClear(screen, what);
    if (!whole) return;
    std::vector<std::string> shown;
    for (const auto& t : screen.texts())
        if (t.color.r != 0) shown.push_back(t.name);
    for (int64_t i = 0; i < Game::kOptionCount; i++) {
        const std::string name = g.optionName(i);
        const bool found = std::any_of(shown.begin(), shown.end(), [&](const std::string& t) {
            return t.size() > 2 && t.compare(2, name.size(), name) == 0;
        });
        EXPECT_TRUE(found) << what << ": item " << name;
    }
    for (const std::string text : {"options", "fire now on ↑", "Esc"})
        EXPECT_TRUE(shows(shown, text)) << what << ": " << text;
    EXPECT_EQ(shows(shown, "B"), controllers > 0) << what;
}

}  // namespace

// The options screen on every shape of the table: every item, the title
// and the hints, none meeting another, with any item chosen.
TEST(ScreenShapes, TheOptionsScreenShowsEveryItemOnEveryShape) {
    for (const Window& win : kShapes) {
        for (size_t pads : {0u, 1u}) {
            for (const int64_t item : {int64_t{0}, Game::kOptionFirstKey + 3, Game::kOptionBack}) {
                checkOptions(win, pads, true, item, false);
            }
            checkOptions(win, pads, true, Game::kOptionFirstKey + 3, true);
        }
    }
    for (const Window& win : kExtremes) {
        for (size_t pads : {0u, 2u}) {
            for (int64_t item = 0; item < Game::kOptionCount; item++) checkOptions(win, pads, false, item, false);
        }
    }
}

// On every shape of the table, moreover, nothing is left out: the fixed
// texts, the keys on the intro (with the controller's buttons when one is
// plugged in), the prompt with a name being entered and the hint under
// "tea break!".
TEST(ScreenShapes, NoTextMeetsAnotherOrLeavesTheScreen) {
    for (const Window& win : kShapes) {
        for (size_t pads : {0u, 1u}) {
            for (const bool touch : {false, true}) checkIntro(win, pads, touch, true);
            checkPausedLevelIntro(win, pads, true);
            for (int64_t rank : {-1, 0, 4, 9}) checkOutro(win, rank, pads, true);
        }
    }
}

// Paused during the level intro on windows of every height from 4:1 to
// 1:2, in steps of 1/80 of the width, at three widths (the pause's hint
// grown on the narrowest), at level 3 without a controller and at level 15
// with one (the longer hint): "tea break!" and its hint always
// show, clear of the level's number, its picture and its hint lines. The
// hint lines show both or, where the pause took their place, neither; up
// to 32:9 the number and picture stay, and only on flatter windows, where
// the pause finds room neither under nor above them, is the level intro
// left out.
TEST(ScreenShapes, APausedLevelIntroKeepsThePauseClearOfItAtEveryHeight) {
    const struct {
        int64_t level;
        size_t pads;
    } scenes[] = {{2, 0}, {14, 1}};
    for (const auto& scene : scenes) {
        GameFixture f;
        ASSERT_NO_FATAL_FAILURE(pauseLevelIntro(f, scene.pads));
        Game& g = *f;
        g.level = scene.level;
        for (const int64_t w : {960, 1920, 3840}) {
            for (int64_t h = w / 4; h <= 2 * w; h += w / 80) {
                const Window win{w, h};
                RecordingScreen screen = screenFor(win);
                g.Draw(screen);
                const std::string what = label(win, "paused level intro, level " + std::to_string(scene.level + 1));
                expectClear(screen, what);
                std::vector<std::string> shown;
                for (const auto& t : screen.texts())
                    if (t.color.r != 0) shown.push_back(t.name);
                EXPECT_TRUE(shows(shown, "tea break!")) << what;
                EXPECT_TRUE(shows(shown, " to get back to the rocks")) << what;
                EXPECT_EQ(shows(shown, g.currentLevel().Hint), shows(shown, g.currentLevel().Hint2)) << what;
                // The level intro whole or not at all: whole up to 32:9, not at all at 4:1.
                const size_t pictures = screen.images("level").size();
                size_t digits = 0;
                for (int d = 0; d < 10; d++) digits += screen.images(std::to_string(d)).size();
                EXPECT_EQ(digits, 2 * pictures) << what;
                if (h * 32 >= w * 9) {
                    EXPECT_EQ(pictures, 1u) << what;
                }
                if (h * 4 == w) {
                    EXPECT_EQ(pictures, 0u) << what;
                }
            }
        }
    }
}

// Phones and a tablet, upright and on their sides, in the CSS pixels of a
// browser page: the intro's legend of the touch controls whole there too.
TEST(ScreenShapes, TheTouchControlsLegendFitsPhonesAndTablets) {
    const Window pages[] = {{390, 844}, {844, 390}, {360, 740}, {740, 360}, {768, 1024}, {1024, 768}};
    for (const Window& win : pages)
        for (size_t pads : {0u, 1u}) checkIntro(win, pads, true, true);
}

TEST(ScreenShapes, ExtremeWindowsLeaveOutWhatDoesNotFit) {
    for (const Window& win : kExtremes) {
        for (size_t pads : {0u, 2u}) {
            for (const bool touch : {false, true}) checkIntro(win, pads, touch, false);
            checkPausedLevelIntro(win, pads, false);
            for (int64_t rank : {-1, 0, 9}) checkOutro(win, rank, pads, false);
        }
    }
}

// The outro's table with games to watch: a game played to its end and
// entered in the last row of a full table, two more rows with a replay
// kept (of other assets, which cannot be played), the marker on the "Your
// score" line, on the top row or on the last, with and without the reason
// why the top row's replay cannot be played under it (the longest the game
// gives). On every shape of the table the legend shows whole, clear of
// everything; extreme windows leave out what does not fit.
TEST(ScreenShapes, TheGamesToWatchAndTheirLegendFitEveryShape) {
    GameFixture f;
    Game& g = *f;
    g.highscores.clear();
    for (int i = 0; i < 9; i++) g.highscores.push_back({"ROW " + std::to_string(i + 1), 9, 9'000'000 - i});
    g.highscores.push_back({"LOW", 1, -1});
    for (const size_t row : {size_t{0}, size_t{4}}) {
        Replay kept;
        kept.header.name = g.highscores[row].Name;
        kept.header.level = g.highscores[row].Level;
        kept.header.score = g.highscores[row].Score;
        kept.header.seed = row + 1;
        kept.header.screenWidth = 1920;
        kept.header.screenHeight = 1080;
        f.files.files[RowReplayPath(kept)] = EncodeReplay(kept);
    }
    ASSERT_TRUE(PlayRecordedGame(f, {}));
    ASSERT_EQ(g.newEntryIndex, 9);
    const auto press = [&](Key key) {
        f.keyboard.press(key);
        f.update();
    };
    press(Key::Enter);
    ASSERT_EQ(g.watchChoices(), (std::vector<int64_t>{Game::kLastGameChoice, 0, 4, 9}));
    const auto markOn = [&](int64_t choice) {
        while (g.markedChoice() != choice) press(g.markedChoice() < choice ? Key::Down : Key::Up);
    };
    for (const bool note : {false, true}) {
        g.readRowReplays();
        if (note) {
            markOn(0);
            press(Key::Enter);
            ASSERT_FALSE(g.watchNote().empty());
        }
        for (const int64_t marked : {Game::kLastGameChoice, int64_t{0}, int64_t{9}}) {
            markOn(marked);
            for (size_t pads : {0u, 1u}) {
                g.ControllersChanged(pads);
                for (const Window& win : kShapes) {
                    RecordingScreen screen = screenFor(win);
                    g.Draw(screen);
                    const std::string what = label(win, "outro to watch, marked " + std::to_string(marked) +
                                                            (note ? ", with a note" : "") + ", controllers " +
                                                            std::to_string(pads));
                    expectClear(screen, what);
                    // The legend keeps clear of the table and of the column
                    // its markers stand in, whichever row they mark.
                    const auto texts = textsOf(screen);
                    Rect table{1e9, 140, static_cast<double>(screen.width()), 0};
                    for (const Text& t : texts)
                        if (isRow(t.text) || t.text.rfind(" #   NAME", 0) == 0) {
                            table.left = std::min(table.left, t.box.left - 2 * 14);
                            table.bottom = std::max(table.bottom, t.box.bottom);
                        }
                    for (const Text& t : texts) {
                        const bool ofTheTable = isRow(t.text) || t.text.rfind(" #   NAME", 0) == 0 ||
                                                t.text == kWatchMarker || t.text.rfind("Your score", 0) == 0;
                        if (!ofTheTable && !t.outline) {
                            EXPECT_FALSE(t.box.meets(table)) << what << ": \"" << t.text << "\" " << t.box
                                                             << " meets the table " << table;
                        }
                    }
                    std::vector<std::string> shown;
                    int rows = 0;
                    for (const auto& t : screen.texts()) {
                        if (t.color.r == 0) continue;
                        shown.push_back(t.name);
                        rows += isRow(t.name);
                    }
                    EXPECT_EQ(rows, 10) << what;
                    for (const char* text : {kWatchMarker, "↑/↓",
                                                   " watch it", "→/←",
                                                   "Press space"})
                        EXPECT_TRUE(shows(shown, text)) << what << ": " << text;
                    EXPECT_EQ(shows(shown, "A/B"), pads > 0) << what;
                    // The note, every word of it.
                    std::string words;
                    for (const std::string& t : shown)
                        if (!words.empty() || t.rfind("cannot", 0) == 0) words += (words.empty() ? "" : " ") + t;
                    EXPECT_EQ(words, g.watchNote()) << what;
                }
                for (const Window& win : kExtremes) {
                    RecordingScreen screen = screenFor(win);
                    g.Draw(screen);
                    expectClear(screen, label(win, "outro to watch"));
                }
            }
        }
    }
}

// ------------------------------------------------- the fixed places ----

TEST(ScreenShapes, AtSixteenByNineAndSixteenByTenNothingFixedMoves) {
    const Window shapes[] = {{1920, 1080}, {1280, 720}, {1920, 1200}, {2560, 1440}, {2560, 1600}};
    for (const Window& win : shapes) {
        const std::string at = label(win, "");
        RecordingScreen probe = screenFor(win);
        const double W = static_cast<double>(probe.width()), H = static_cast<double>(probe.height());
        const double top = H - 360;  // the backdrop, 1920 × 360
        ASSERT_EQ(W, 1920) << at;

        auto find = [](const RecordingScreen& s, const std::string& text) -> const DrawCall* {
            for (const auto& c : s.calls)
                if (c.kind == DrawCall::TextCall && c.name == text && c.color.r != 0) return &c;
            return nullptr;
        };
        auto expectAt = [&](const DrawCall* c, const std::string& text, double x, double y, double scale,
                            TextAlign align) {
            ASSERT_NE(c, nullptr) << at << text;
            EXPECT_DOUBLE_EQ(c->x, x) << at << text;
            EXPECT_DOUBLE_EQ(c->y, y) << at << text;
            EXPECT_EQ(c->scale, scale) << at << text;
            EXPECT_EQ(c->align, align) << at << text;
        };

        {  // the intro
            GameFixture f;
            f->ControllersChanged(1);
            f.clock.now = 1'200'000'000'000;  // the first credit line
            RecordingScreen s = screenFor(win);
            f->Draw(s);
            expectAt(find(s, "Press space to start"), "Press space to start", 960, top - 60, 2, TextAlign::Center);
            expectAt(find(s, "--- coded by Tobrin ---"), "credit", 960, top, 1, TextAlign::Center);
            const auto logo = s.images("logo");
            ASSERT_EQ(logo.size(), 1u);
            EXPECT_TRUE(mapsTo(logo[0].transform, 0, 0, 960 - 550, H / 2 - 260 / 1.5)) << at;
            EXPECT_TRUE(mapsTo(logo[0].transform, 1100, 260, 960 + 550, H / 2 - 260 / 1.5 + 260)) << at;
        }
        {  // the outro, and the table with a name being entered
            for (const bool entering : {false, true}) {
                GameFixture f;
                Game& g = *f;
                g.inOutro = true;
                g.score = entering ? 3'000'000 : 5;
                g.enteringHighscore = entering;
                g.newEntryIndex = entering ? 0 : -1;
                g.newEntryName = blankHighscoreName();
                RecordingScreen s = screenFor(win);
                g.Draw(s);
                expectAt(find(s, "Your score: " + formatScore(g.score)), "score", 960, 40, 2, TextAlign::Center);
                expectAt(find(s, " #   NAME              LEVEL       SCORE"), "header", 960 - 25 * 14, 140, 1,
                         TextAlign::Start);
                int rows = 0;
                for (const auto& c : s.texts()) {
                    if (!isRow(c.name)) continue;
                    rows++;
                    EXPECT_DOUBLE_EQ(c.x, 960 - 25 * 14) << at << c.name;
                    EXPECT_DOUBLE_EQ(c.y, 140 + 32 * rows) << at << c.name;
                }
                EXPECT_EQ(rows, 10) << at;
                if (entering)
                    EXPECT_EQ(find(s, "Press space"), nullptr) << at;
                else
                    expectAt(find(s, "Press space"), "Press space", 960, top - 40, 1, TextAlign::Center);
            }
        }
        {  // paused in play: "tea break!" at the centre
            GameFixture f;
            ASSERT_NO_FATAL_FAILURE(pauseLevelIntro(f, 0));
            f->levelIntro = 0;
            RecordingScreen s = screenFor(win);
            f->Draw(s);
            expectAt(find(s, "tea break!"), "tea break!", 960, H / 2, 3, TextAlign::Center);
        }
        // The level intro and the HUD, paused or not. Paused, "tea break!"
        // stands under the level's number (160 high), 32 below it.
        for (const bool paused : {false, true}) {
            GameFixture f;
            ASSERT_NO_FATAL_FAILURE(pauseLevelIntro(f, 0));
            Game& g = *f;
            g.paused = paused;
            RecordingScreen s = screenFor(win);
            g.Draw(s);
            const double half = std::floor(H / 2);  // the level intro halves in whole units
            if (paused)
                expectAt(find(s, "tea break!"), "tea break!", 960, half + 160 + 32, 3, TextAlign::Center);
            else
                EXPECT_EQ(find(s, "tea break!"), nullptr) << at;
            expectAt(find(s, g.currentLevel().Hint), "hint", 960, half - 120 - 150, 2, TextAlign::Center);
            expectAt(find(s, g.currentLevel().Hint2), "hint 2", 960, half - 120 - 70, 2, TextAlign::Center);
            const auto levelPicture = s.images("level");
            const auto tens = s.images("0"), units = s.images("3");  // level index 2: "03"
            ASSERT_EQ(levelPicture.size(), 1u) << at;
            ASSERT_EQ(tens.size(), 1u) << at;
            ASSERT_EQ(units.size(), 1u) << at;
            EXPECT_TRUE(mapsTo(levelPicture[0].transform, 0, 0, 960 - 180, half - 120)) << at;
            EXPECT_TRUE(mapsTo(tens[0].transform, 0, 0, 960 - 120, half)) << at;
            EXPECT_TRUE(mapsTo(units[0].transform, 0, 0, 960, half)) << at;
            expectAt(find(s, formatScore(g.score)), "score", 50, 20, 1, TextAlign::Start);
            std::vector<DrawCall> lifeIcons, pointIcons;
            for (const auto& c : s.images("raumschiff"))
                if (!c.hasColor) lifeIcons.push_back(c);
            for (const auto& c : s.images("extra_point"))
                if (!c.hasColor) pointIcons.push_back(c);
            ASSERT_EQ(lifeIcons.size(), 4u) << at;  // the ship, then three lives
            ASSERT_EQ(pointIcons.size(), 2u) << at;
            for (int k = 0; k < 3; k++) {
                // The ship (600 × 440) turned a quarter, a tenth of its size,
                // from the top right corner 80 apart.
                EXPECT_TRUE(mapsTo(lifeIcons[1 + k].transform, 0, 0, 1920 - 22 - 80 * k, 0)) << at << k;
                EXPECT_TRUE(mapsTo(lifeIcons[1 + k].transform, 600, 440, 1920 - 66 - 80 * k, 60)) << at << k;
            }
            for (int i = 0; i < 2; i++) {
                // A tenth of the point picture (400 × 400), 30 apart.
                EXPECT_TRUE(mapsTo(pointIcons[i].transform, 0, 0, 20 + 30 * i, 74)) << at << i;
                EXPECT_TRUE(mapsTo(pointIcons[i].transform, 400, 400, 60 + 30 * i, 114)) << at << i;
            }
        }
    }
}

// A screen a little wider than 16:9, where "Press space to start", hanging
// from the backdrop's top, would come nearer the logo than a 16:9 screen
// lets it: it keeps 32 units below the logo, the credit line 60 below it.
TEST(ScreenShapes, JustWiderThanSixteenByNinePressToStartKeepsItsDistanceFromTheLogo) {
    const Window win{1920, 1040};  // the backdrop's top at 680: the text at 620, the logo down to 606.7
    GameFixture f;
    f.clock.now = 1'200'000'000'000;  // the first credit line
    RecordingScreen s = screenFor(win);
    f->Draw(s);
    const double logoBottom = 1040 / 2.0 - 260 / 1.5 + 260;
    const DrawCall* press = nullptr;
    const DrawCall* credit = nullptr;
    for (const auto& c : s.calls) {
        if (c.kind != DrawCall::TextCall || c.color.r == 0) continue;
        if (c.name == "Press space to start") press = &c;
        if (c.name == "--- coded by Tobrin ---") credit = &c;
    }
    ASSERT_NE(press, nullptr);
    ASSERT_NE(credit, nullptr);
    EXPECT_DOUBLE_EQ(press->y, logoBottom + 32);
    EXPECT_DOUBLE_EQ(credit->y, logoBottom + 32 + 60);
}
