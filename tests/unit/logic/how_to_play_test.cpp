// What the screens tell a new player: the keys (and a controller's buttons)
// on the intro, how to go on from a pause, and what to do with a new
// highscore, with the row being entered standing out and its caret nearer
// its own row than the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "logic/rules/game_rules.h"
#include "logic/screens/screen_layout.h"

using namespace shardfall;
using namespace fakes;

namespace {

bool isKeyColor(const ColorScale& c) {
    return c.r == kKeyColor.r && c.g == kKeyColor.g && c.b == kKeyColor.b && c.a == 1;
}
bool isWhite(const ColorScale& c) { return c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1; }
bool isBlack(const ColorScale& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

// The coloured texts on the screen whose left end lies in [fromX, toX), put
// back together into lines: by their y, left to right, the room between two
// texts as blanks (14 units a character at the text's scale). Key names in
// [brackets], so that the colours are read too.
std::vector<std::string> linesOf(const RecordingScreen& screen, const std::vector<std::string>& leaveOut = {},
                                 double fromX = -1e9, double toX = 1e9) {
    std::map<double, std::vector<DrawCall>> rows;
    for (DrawCall c : screen.texts()) {
        if (c.align == TextAlign::Center) {
            c.x -= static_cast<double>(utf8Length(c.name)) * 14 * c.scale / 2;
            c.align = TextAlign::Start;
        }
        if (isBlack(c.color) || c.x < fromX || c.x >= toX) continue;
        if (std::find(leaveOut.begin(), leaveOut.end(), c.name) != leaveOut.end()) continue;
        rows[c.y].push_back(c);
    }
    std::vector<std::string> out;
    for (auto& [y, calls] : rows) {
        std::sort(calls.begin(), calls.end(), [](const DrawCall& a, const DrawCall& b) { return a.x < b.x; });
        std::string line;
        double end = calls.front().x;
        for (const DrawCall& c : calls) {
            const double cell = 14 * c.scale;
            line += std::string(static_cast<size_t>(std::lround((c.x - end) / cell)), ' ');
            line += isKeyColor(c.color) ? "[" + c.name + "]" : c.name;
            EXPECT_TRUE(isKeyColor(c.color) || isWhite(c.color)) << c.name;
            end = c.x + static_cast<double>(utf8Length(c.name)) * cell;
        }
        out.push_back(line);
    }
    return out;
}

const std::vector<std::string> kIntroTexts = {"Press space to start", "--- coded by Tobrin ---"};

}  // namespace

// ------------------------------------------------------------ the intro ----

TEST(IntroKeys, KeysAndWhileAControllerIsInItsButtons) {
    const std::vector<std::string> keys = {
        "[←/→] turn   [↑] thrust   [Space] fire   [P] pause",
        "[M] sound   [O] options   [F11] full screen   [Esc] quit",
    };
    const std::vector<std::string> buttons = {
        "[stick/D-pad] turn & thrust   [RT] thrust   [A] fire",
        "[Start] pause   [Back] sound   [Y] options",
    };
    struct Case {
        std::vector<size_t> changes;  // what the loop tells, in order
        bool buttonsShown;
    } cases[] = {
        {{}, false}, {{1}, true}, {{3}, true}, {{2, 0}, false}, {{0, 1}, true},
    };
    for (const auto& c : cases) {
        GameFixture f;
        f.clock.now = 1'200'000'000'000;  // the first credit line
        for (size_t n : c.changes) f->ControllersChanged(n);
        RecordingScreen screen(1920, 1080);
        f->Draw(screen);
        std::vector<std::string> expected = keys;
        if (c.buttonsShown) expected.insert(expected.end(), buttons.begin(), buttons.end());
        EXPECT_EQ(linesOf(screen, kIntroTexts), expected) << c.changes.size();
        // Above the logo (1100 × 260 at 540 − 173.3), clear of it.
        for (const auto& t : screen.texts())
            if (t.name != kIntroTexts[0] && t.name != kIntroTexts[1]) {
                EXPECT_LT(t.y + 28, 540 - 260 / 1.5) << t.name;
            }
    }
}

TEST(IntroKeys, OnAShortScreenBesideTheLogo) {
    // 3840 × 1080 is 1920 × 540 units: above the logo there is room for the
    // keys alone; with the buttons too they stand in columns on either side.
    GameFixture f;
    f->ControllersChanged(1);
    f.clock.now = 1'200'000'000'000;
    RecordingScreen screen(1920, 540, 2);
    f->Draw(screen);
    const double logoLeft = 960 - 550, logoRight = 960 + 550;
    EXPECT_EQ(linesOf(screen, kIntroTexts, 0, logoLeft),
              (std::vector<std::string>{"[←/→]   turn", "[↑]     thrust", "[Space] fire", "[P]     pause",
                                        "[M]     sound", "[O]     options", "[F11]   full screen", "[Esc]   quit"}));
    EXPECT_EQ(linesOf(screen, kIntroTexts, logoRight, 1920),
              (std::vector<std::string>{"[stick/D-pad] turn & thrust", "[RT]          thrust", "[A]           fire",
                                        "[Start]       pause", "[Back]        sound", "[Y]           options"}));

    f->ControllersChanged(0);
    RecordingScreen keysOnly(1920, 540, 2);
    f->Draw(keysOnly);
    EXPECT_EQ(linesOf(keysOnly, kIntroTexts), (std::vector<std::string>{
                                                  "[←/→] turn   [↑] thrust   [Space] fire   [P] pause",
                                                  "[M] sound   [O] options   [F11] full screen   [Esc] quit",
                                              }));
}

TEST(IntroKeys, NeverSmallerThanAtTwelveEightyBySevenTwenty) {
    struct Case {
        int64_t windowWidth, height;  // the logical screen is 1920 wide
        double scale;
    } cases[] = {{3840, 1080, 1}, {1920, 1080, 1}, {1280, 1080, 1}, {1080, 3413, 1280.0 / 1080}, {960, 1080, 4.0 / 3}};
    for (const auto& c : cases) {
        GameFixture f;
        f.clock.now = 1'200'000'000'000;  // the first credit line
        const double ppu = static_cast<double>(c.windowWidth) / 1920;
        RecordingScreen screen(1920, c.height, ppu);
        f->Draw(screen);
        int keys = 0;
        for (const auto& t : screen.texts()) {
            if (t.name == kIntroTexts[0] || t.name == "--- coded by Tobrin ---") continue;
            keys++;
            EXPECT_NEAR(t.scale, c.scale, 1e-12) << c.windowWidth << " " << t.name;
            EXPECT_GE(24 * t.scale * ppu, 16 - 1e-9) << c.windowWidth << " " << t.name;  // glyphs of 16 px or more
        }
        EXPECT_GT(keys, 0) << c.windowWidth;
    }
}

// ------------------------------------------------------------ the pause ----

TEST(PauseHint, HowToGoOnStandsStillUnderTeaBreak) {
    struct Case {
        size_t controllers;
        int64_t wallPhase;  // wall clock mod 600: "tea break!" shows below 300
        std::string hint;
    } cases[] = {
        {0, 0, "press [P] to get back to the rocks"},
        {0, 450, "press [P] to get back to the rocks"},
        {1, 100, "press [P] or [Start] to get back to the rocks"},
        {2, 599, "press [P] or [Start] to get back to the rocks"},
    };
    for (const auto& c : cases) {
        GameFixture f;
        f.startGame();
        Game& g = *f;
        g.ControllersChanged(c.controllers);
        g.levelIntro = 0;
        f.clock.now = 1'200'000'000'000 + c.wallPhase;
        g.paused = true;
        g.pauseStartedAt = f.clock.now;
        RecordingScreen screen(1920, 1080);
        g.Draw(screen);
        const bool teaBreak = c.wallPhase < kBlinkOnMs;
        const std::vector<std::string> leaveOut = {formatScore(g.score)};
        std::vector<std::string> expected;
        if (teaBreak) expected.push_back("tea break!");
        expected.push_back(c.hint);
        EXPECT_EQ(linesOf(screen, leaveOut), expected) << c.wallPhase;
        const auto texts = screen.texts();
        if (teaBreak) {
            EXPECT_EQ(texts.back().name, "tea break!");  // last, over everything
        }
        // The hint's line box lies under "tea break!"'s (540 + 3 × 28) and
        // has its outline: four black copies of the whole line first.
        int copies = 0;
        for (const auto& t : texts) {
            if (t.name == "tea break!" || t.name == formatScore(g.score)) continue;
            EXPECT_GE(t.y, 540 + 84 - (isBlack(t.color) ? 2 : 0)) << t.name;
            if (isBlack(t.color)) {
                copies++;
                EXPECT_EQ(t.name.substr(0, 6), "press ");
            }
        }
        EXPECT_EQ(copies, 4);
    }
}

// -------------------------------------------------------- the name entry ----

namespace {

void startEntry(GameFixture& f, int64_t rank, size_t controllers) {
    Game& g = *f;
    g.ControllersChanged(controllers);
    g.inOutro = true;
    g.score = defaultHighscores()[static_cast<size_t>(rank)].Score + 1;
    g.newEntryIndex = HighscoreRank(g.highscores, g.score);
    ASSERT_EQ(g.newEntryIndex, rank);
    g.enteringHighscore = true;
    g.newEntryName = blankHighscoreName();
    g.newEntryName[0] = U'E';
    g.newEntryCursor = 0;
    f.clock.now = 1'200'000'000'000;  // the caret shows
}

bool isRow(const std::string& text) { return text.size() > 5 && text.substr(2, 3) == ".  "; }

}  // namespace

TEST(EntryPrompt, WhatToDoUnderTheTableUntilEnter) {
    struct Case {
        size_t controllers;
        std::vector<std::string> prompt;
    } cases[] = {
        {0, {"[new highscore - sign the book!]", "[↑/↓] change a letter   [←/→] move   [Enter] store it"}},
        {1,
         {"[new highscore - sign the book!]", "[↑/↓] change a letter   [←/→] move   [Enter] store it",
          "[stick/D-pad] the same   [Start] store it"}},
    };
    for (const auto& c : cases) {
        GameFixture f;
        startEntry(f, 3, c.controllers);
        RecordingScreen screen(1920, 1080);
        f->Draw(screen);
        std::vector<std::string> prompt;
        for (const auto& line : linesOf(screen)) {
            if (line.find("Your score") != std::string::npos || line.find("NAME") != std::string::npos) continue;
            if (line == "[^]" || isRow(line) || isRow(line.substr(1))) continue;
            prompt.push_back(line);
        }
        EXPECT_EQ(prompt, c.prompt);
        // All of it under the table's ten rows (their line boxes end at 488).
        for (const auto& t : screen.texts())
            if (!isRow(t.name) && t.name != "^" && t.y > 140) {
                EXPECT_GE(t.y, 488 + 12) << t.name;
            }

        // Enter stores the name: the prompt goes, "Press space" comes.
        f.keyboard.press(Key::Enter);
        f.update();
        RecordingScreen after(1920, 1080);
        f->Draw(after);
        std::vector<std::string> names;
        for (const auto& t : after.texts()) names.push_back(t.name);
        EXPECT_EQ(std::count(names.begin(), names.end(), "new highscore - sign the book!"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "Press space"), 1);
    }
}

TEST(EntryPrompt, TheEditedRowAndItsCaretStandOut) {
    for (const int64_t rank : {0, 4, 9}) {
        GameFixture f;
        startEntry(f, rank, 0);
        RecordingScreen screen(1920, 1080);
        f->Draw(screen);
        int rows = 0;
        for (const auto& t : screen.texts()) {
            if (t.name == "^") {
                EXPECT_TRUE(isKeyColor(t.color)) << rank;
                continue;
            }
            if (!isRow(t.name)) continue;
            const bool edited = rows == rank;
            EXPECT_TRUE(edited ? isKeyColor(t.color) : isWhite(t.color)) << rank << " " << t.name;
            EXPECT_EQ(t.name.substr(5, 1) == "E", edited) << t.name;
            rows++;
        }
        EXPECT_EQ(rows, 10);
        // Stored, the row is white like the others.
        f.keyboard.press(Key::Enter);
        f.update();
        RecordingScreen after(1920, 1080);
        f->Draw(after);
        for (const auto& t : after.texts()) EXPECT_TRUE(isWhite(t.color)) << t.name;
    }
}

TEST(EntryPrompt, TheCaretStandsNearerItsOwnRowThanTheNext) {
    // The face's ink, below the top of a line box at scale 1: capitals and
    // digits from 4.8 to the baseline at 22.3, accents over capitals from 0,
    // the caret "^" from 4.8 to 11.3.
    for (const int64_t rank : {0, 5}) {
        GameFixture f;
        startEntry(f, rank, 0);
        RecordingScreen screen(1920, 1080);
        f->Draw(screen);
        double rowY = -1, caretY = -1;
        for (const auto& t : screen.texts()) {
            if (isRow(t.name) && isKeyColor(t.color)) rowY = t.y;
            if (t.name == "^") caretY = t.y;
        }
        ASSERT_GE(rowY, 0);
        ASSERT_GE(caretY, 0);
        const double caretTop = caretY + 4.8, caretBottom = caretY + 11.3;
        const double ownBaseline = rowY + 22.3;
        const double nextAccents = rowY + 32, nextCapitals = rowY + 32 + 4.8;
        EXPECT_GT(caretTop, ownBaseline);
        EXPECT_LT(caretBottom, nextAccents);
        EXPECT_LT(caretTop - ownBaseline, nextCapitals - caretBottom);
        EXPECT_LT(caretTop - ownBaseline, nextAccents - caretBottom);
    }
}
