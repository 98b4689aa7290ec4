// Entering a name on the outro screen with the arrow keys, the blinking
// caret, and the highscore table as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_rig.h"

using namespace shardfall;
using fakes::GameRig;
using Rows = std::vector<HighscoreEntry>;

namespace {

// Plays name entry and the drawing of the highscore table on a GameRig, whose keyboard, clock and
// files the tests set and read. startEntry opens an entry, keys are pressed, and entryTick applies
// them to newEntryName and newEntryCursor; Enter moves the entry into highscores and
// highscore.json. renderHighscoreTable draws on a RecordingScreen, and lines reads the texts back
// in drawing order. The clock must be set before drawing, because it decides whether the caret
// shows. Names under edit are 16 characters long, so name16 pads the short ones written here with
// blanks.
std::u32string name16(const std::u32string& start) {
    std::u32string n = start;
    n.resize(16, U' ');
    return n;
}

// Puts the game on the outro with the default table and a blank name. A score that does not make
// the table leaves newEntryIndex negative and enteringHighscore false. levelIndex counts from 0;
// the table shows and stores it plus one.
void startEntry(GameRig& rig, int64_t finalScore, int64_t levelIndex) {
    Game& g = rig.game;
    g.highscores = defaultHighscores();
    g.score = finalScore;
    g.level = levelIndex;
    g.inOutro = true;
    g.newEntryIndex = HighscoreRank(g.highscores, finalScore);
    g.enteringHighscore = g.newEntryIndex >= 0;
    g.newEntryName = blankHighscoreName();
    g.newEntryCursor = 0;
}

}  // namespace

// ------------------------------------------------------------- key handling ----

TEST(NameEntry, KeysInOneTick) {
    struct Case {
        const char* what;
        std::u32string name;
        int64_t cursor;
        // All pressed before a single tick. Up and Down act on the character first, and Left and
        // Right move afterwards: Up with Right at cursor 3 writes the minus at 3 and ends at 4.
        std::vector<Key> keys;
        // Up runs through blank, minus, 0 to 9, A to Z and back to blank; Down runs the other way.
        // A character outside this set is treated as A, so Up turns a into B.
        std::u32string nameAfter;
        int64_t cursorAfter;
    } cases[] = {
        {"blank, Up gives minus", U" ", 0, {Key::Up}, U"-", 0},
        {"blank, Down gives Z", U" ", 0, {Key::Down}, U"Z", 0},
        {"9, Up wraps to A", U"9", 0, {Key::Up}, U"A", 0},
        {"A, Down wraps to 9", U"A", 0, {Key::Down}, U"9", 0},
        {"Z, Up gives blank", U"Z", 0, {Key::Up}, U" ", 0},
        {"minus, Up gives 0", U"-", 0, {Key::Up}, U"0", 0},
        {"0, Down gives minus", U"0", 0, {Key::Down}, U"-", 0},
        {"Up and Down together: unchanged", U"Q", 0, {Key::Up, Key::Down}, U"Q", 0},
        {"changes only the character under the cursor", U"AAAA", 2, {Key::Up}, U"AABA", 2},
        {"a character outside the set counts as A", U"a", 0, {Key::Up}, U"B", 0},
        {"Left at 0 stays", U"", 0, {Key::Left}, U"", 0},
        {"Left moves", U"", 5, {Key::Left}, U"", 4},
        {"Right at 15 stays", U"", 15, {Key::Right}, U"", 15},
        {"Right moves", U"", 5, {Key::Right}, U"", 6},
        {"Left and Right together: back where it was", U"", 5, {Key::Left, Key::Right}, U"", 5},
        {"Up, then the cursor moves", U"", 3, {Key::Up, Key::Right}, U"   -", 4},
        {"other keys do nothing", U"K", 0, {Key::Space, Key::P, Key::M, Key::FastBullets}, U"K", 0},
    };
    for (const auto& c : cases) {
        GameRig rig;
        startEntry(rig, 1, 0);
        // A score of 1 is below the last default row, 5000, and the table is full, so startEntry
        // alone would open no entry.
        rig.game.enteringHighscore = true;
        rig.game.newEntryIndex = 0;
        rig.game.newEntryName = name16(c.name);
        rig.game.newEntryCursor = c.cursor;
        for (Key k : c.keys) rig.keyboard.press(k);
        rig.entryTick();
        EXPECT_EQ(rig.game.newEntryName, name16(c.nameAfter)) << c.what;
        EXPECT_EQ(rig.game.newEntryCursor, c.cursorAfter) << c.what;
        EXPECT_TRUE(rig.game.enteringHighscore) << c.what;
        EXPECT_TRUE(rig.files.writes.empty()) << c.what;
    }
}

// Thirty ticks with Up held move one step, from blank to minus, so a step needs a new press and
// not just a key that is down.
TEST(NameEntry, HeldKeyCountsOnce) {
    GameRig rig;
    startEntry(rig, 6000, 0);
    rig.keyboard.hold(Key::Up);
    for (int i = 0; i < 30; i++) rig.entryTick();
    EXPECT_EQ(rig.game.newEntryName, name16(U"-"));
    rig.keyboard.release(Key::Up);
    // Gives the game a tick in which the key is up; without it, the next hold would follow the
    // last one unnoticed.
    rig.entryTick();
    rig.keyboard.hold(Key::Up);  // a new press
    rig.entryTick();
    EXPECT_EQ(rig.game.newEntryName, name16(U"0"));

    // Up is still held from above. Right is a new press of its own and moves the cursor once, from
    // 0 to 1.
    rig.keyboard.hold(Key::Right);
    for (int i = 0; i < 30; i++) rig.entryTick();
    EXPECT_EQ(rig.game.newEntryCursor, 1);
}

// The set has 38 characters: the blank, the minus, ten digits and 26 letters. One step per press
// therefore ends on the blank it began with.
TEST(NameEntry, WalkingTheWholeSetComesBack) {
    GameRig rig;
    startEntry(rig, 6000, 0);
    for (int i = 0; i < 38; i++) {
        rig.keyboard.press(Key::Down);
        rig.entryTick();
    }
    EXPECT_EQ(rig.game.newEntryName, blankHighscoreName());
}

// ------------------------------------------------------------------- Enter ----

TEST(NameEntry, EnterStoresTheNameWithoutTrailingBlanks) {
    struct Case {
        // Only blanks at the end are dropped. Those in front and between stay, sixteen blanks
        // become an empty name, and a name using all sixteen places is stored whole.
        std::u32string typed;
        std::string stored;
    } cases[] = {
        {U"AB", "AB"},
        {U"A B", "A B"},
        {U" A", " A"},
        {U"  9-", "  9-"},
        {U"", ""},
        {U"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {U"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
    };
    for (const auto& c : cases) {
        GameRig rig;
        startEntry(rig, 1400000, 6);
        // Three default rows are better than 1400000, so the entry takes index 3, ahead of the row
        // with 1300000.
        ASSERT_EQ(rig.game.newEntryIndex, 3);
        rig.game.newEntryName = name16(c.typed);
        rig.keyboard.press(Key::Enter);
        rig.entryTick();
        const HighscoreEntry stored{c.stored, 7, 1400000};
        EXPECT_FALSE(rig.game.enteringHighscore);
        ASSERT_EQ(rig.game.highscores.size(), 10u);
        EXPECT_EQ(rig.game.highscores[3], stored);
        // The old rows from index 3 on move down by one: old 3 is now 4 and old 8 is now 9. The
        // old last row is dropped, so the table stays at ten.
        EXPECT_EQ(rig.game.highscores[4], defaultHighscores()[3]);
        EXPECT_EQ(rig.game.highscores[9], defaultHighscores()[8]);
        EXPECT_EQ(rig.files.files["highscore.json"], encodeHighscores(rig.game.highscores));
    }
}

TEST(NameEntry, StoresTheLevelNumberAsShown) {
    for (int64_t levelIndex : {0, 2, 14}) {
        GameRig rig;
        startEntry(rig, 3000000, levelIndex);
        rig.keyboard.press(Key::Enter);
        rig.entryTick();
        EXPECT_EQ(rig.game.highscores[0].Level, levelIndex + 1);
        EXPECT_EQ(rig.game.highscores[0].Score, 3000000);
    }
}

// Down turns the blank at cursor 2 into Z before Enter stores the name. With Enter handled first,
// the stored name would be AB.
TEST(NameEntry, KeysOfTheSameTickApplyBeforeEnter) {
    GameRig rig;
    startEntry(rig, 3000000, 0);
    rig.game.newEntryName = name16(U"AB");
    rig.game.newEntryCursor = 2;
    rig.keyboard.press(Key::Down);
    rig.keyboard.press(Key::Enter);
    rig.entryTick();
    EXPECT_EQ(rig.game.highscores[0].Name, "ABZ");
}

// A failed write neither keeps the entry open nor takes the new row back out of the table in
// memory.
TEST(NameEntry, FailedSaveKeepsTheEntryInMemory) {
    GameRig rig;
    rig.files.failWrites = true;
    startEntry(rig, 3000000, 0);
    rig.keyboard.press(Key::Enter);
    rig.entryTick();
    EXPECT_FALSE(rig.game.enteringHighscore);
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(rig.game.highscores[0], (HighscoreEntry{"", 1, 3000000}));
    EXPECT_TRUE(rig.files.files.empty());
}

// Places 0 to 3 end up as minus, Y, blank, minus: the first is set to 0 and changed on the way
// back, the third is passed over. The inner blank is stored, the twelve at the end are dropped.
TEST(NameEntry, TypedNameEndToEnd) {
    GameRig rig;
    startEntry(rig, 800000, 4);  // enters at rank 5 (0-based)
    ASSERT_EQ(rig.game.newEntryIndex, 5);
    // One tick per press, so the same key counts again each time, unlike keys pressed together in
    // one tick.
    auto press = [&](Key k, int times) {
        for (int i = 0; i < times; i++) {
            rig.keyboard.press(k);
            rig.entryTick();
        }
    };
    press(Key::Up, 2);     // blank, minus, 0
    press(Key::Right, 1);
    press(Key::Down, 2);   // blank, Z, Y
    press(Key::Right, 2);  // leave a blank
    press(Key::Up, 1);     // blank, minus
    press(Key::Left, 3);
    press(Key::Down, 1);   // 0, minus
    press(Key::Enter, 1);
    EXPECT_EQ(rig.game.highscores[5], (HighscoreEntry{"-Y -", 5, 800000}));
    Rows back;
    ASSERT_TRUE(decodeHighscores(rig.files.files["highscore.json"], back));
    EXPECT_EQ(back, rig.game.highscores);
}

// ------------------------------------------------------------------- caret ----

TEST(CursorBlink, FirstThreeHundredOfEverySixHundredGameMs) {
    struct Case {
        // The game clock is wall minus pausedOffset. 1'200'000'000'000 is a multiple of 600, so
        // what is added to it gives the place in the cycle: 350 - 100 = 250 is on, though 350
        // without the offset would be off.
        int64_t wall, pausedOffset;
        bool on;
    } cases[] = {
        {1'200'000'000'000, 0, true},  {1'200'000'000'299, 0, true}, {1'200'000'000'300, 0, false},
        {1'200'000'000'599, 0, false}, {1'200'000'000'600, 0, true},
        {1'200'000'000'350, 100, true},  // game clock ...250
        {1'200'000'000'100, 400, false},  // game clock 1'199'999'999'700, mod 600 = 300
        {1'200'000'000'700, 100, true},   // game clock ...600
        {1'200'000'000'700, 300, false},  // game clock ...400
    };
    for (const auto& c : cases) {
        GameRig rig;
        rig.clock.now = c.wall;
        rig.game.pausedOffset = c.pausedOffset;
        const int64_t t = rig.game.getTime();
        EXPECT_EQ(rig.game.cursorBlinkOn(), c.on) << c.wall << " game " << t;
    }
}

// -------------------------------------------------------------- table view ----

namespace {

struct Line {
    std::string text;
    double x, y;
};

// Also checks that every text is start-aligned, unscaled and opaque, so each test that calls this
// covers those too. Index 0 is the header; a caret follows its row and shifts the later rows by
// one index.
std::vector<Line> lines(const fakes::RecordingScreen& s) {
    std::vector<Line> out;
    for (const auto& c : s.texts()) {
        EXPECT_EQ(c.align, TextAlign::Start) << c.name;
        EXPECT_EQ(c.scale, 1.0) << c.name;
        EXPECT_EQ(c.color.a, 1.0f) << c.name;
        out.push_back({c.name, c.x, c.y});
    }
    return out;
}

const char* kHeader = " #   NAME              LEVEL       SCORE";

}  // namespace

TEST(HighscoreTable, DefaultRows) {
    GameRig rig;
    rig.game.highscores = defaultHighscores();
    fakes::RecordingScreen screen(1920, 1080);
    rig.game.renderHighscoreTable(screen, 140);
    const auto l = lines(screen);
    ASSERT_EQ(l.size(), 11u);
    EXPECT_TRUE(screen.images("extra_point").empty());
    // Half the width of 1920 less 25 characters of 14 pixels: 960 - 350 = 610.
    const double left = 960 - 25 * 14;
    EXPECT_EQ(l[0].text, kHeader);
    EXPECT_DOUBLE_EQ(l[0].x, left);
    EXPECT_DOUBLE_EQ(l[0].y, 140);
    EXPECT_EQ(l[1].text, " 1.  ZAPPER ZED         10     2.000.000");
    EXPECT_EQ(l[5].text, " 5.  Z-RAY               6     1.000.000");
    EXPECT_EQ(l[10].text, "10.  DUKE VOID           1     0.005.000");
    for (size_t i = 1; i < l.size(); i++) {
        EXPECT_DOUBLE_EQ(l[i].x, left);
        EXPECT_DOUBLE_EQ(l[i].y, 140 + 32.0 * static_cast<double>(i));
    }
}

// The left edge depends on the face: 25 characters of 10 pixels put it at 710. The row step does
// not; it stays 32, from 7.5 to 39.5.
TEST(HighscoreTable, LeftEdgeFollowsScreenAndFace) {
    GameRig rig;
    rig.face->charWidth = 10;
    rig.game.highscores = {{"A", 1, 1}};
    fakes::RecordingScreen screen(1920, 1440);
    rig.game.renderHighscoreTable(screen, 7.5);
    const auto l = lines(screen);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_DOUBLE_EQ(l[0].x, 960 - 250);
    EXPECT_DOUBLE_EQ(l[0].y, 7.5);
    EXPECT_DOUBLE_EQ(l[1].y, 39.5);
}

TEST(HighscoreTable, RowFormats) {
    // (Fields of the row one by one: g++ 12 takes a nested row record in a
    // table of cases for uninitialised.)
    struct Case {
        std::string name;
        int64_t level, score;
        // The name is padded to 16, the level right-aligned to 3, and the score shown with at
        // least seven digits in groups of three. Twenty characters of name or four digits of level
        // push the rest to the right; a negative score shows as zero. \xC3\x89T\xC3\x89 is 5 bytes
        // but 3 characters, so it gets 13 blanks.
        std::string line;
    } cases[] = {
        {"", 1, 0, " 1.                      1     0.000.000"},
        {"ABCDEFGHIJKLMNOPQRST", 3, 5, " 1.  ABCDEFGHIJKLMNOPQRST    3     0.000.005"},  // not cut
        {"LV", 100, 5, " 1.  LV                100     0.000.005"},
        {"LV", 1234, 5, " 1.  LV                1234     0.000.005"},  // widened
        {"LV", -3, -3, " 1.  LV                 -3     0.000.000"},
        {"\xC3\x89T\xC3\x89", 2, 1000, " 1.  \xC3\x89T\xC3\x89" "                 2     0.001.000"},  // padded by characters
        {" LEAD", 2, 1, " 1.   LEAD               2     0.000.001"},
    };
    for (const auto& c : cases) {
        GameRig rig;
        rig.game.highscores = {{c.name, c.level, c.score}};
        fakes::RecordingScreen screen;
        rig.game.renderHighscoreTable(screen, 140);
        const auto l = lines(screen);
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[1].text, c.line);
    }
}

TEST(HighscoreTable, EmptyAndLongTables) {
    GameRig rig;
    fakes::RecordingScreen empty;
    rig.game.renderHighscoreTable(empty, 140);
    ASSERT_EQ(lines(empty).size(), 1u);
    EXPECT_EQ(lines(empty)[0].text, kHeader);

    // Twelve rows, more than the ten of the default table: drawing takes the table as it is and
    // does not cut it to ten.
    for (int i = 0; i < 12; i++) rig.game.highscores.push_back({"R", 1, 100 - i});
    fakes::RecordingScreen screen;
    rig.game.renderHighscoreTable(screen, 140);
    const auto l = lines(screen);
    ASSERT_EQ(l.size(), 13u);
    EXPECT_EQ(l[12].text.substr(0, 5), "12.  ");
    EXPECT_DOUBLE_EQ(l[12].y, 140 + 32 * 12);
}

TEST(HighscoreTable, EditedRowWithCaret) {
    GameRig rig;
    startEntry(rig, 1234567, 4);
    ASSERT_EQ(rig.game.newEntryIndex, 4);
    rig.game.newEntryName = name16(U"AB");
    rig.game.newEntryCursor = 3;
    rig.clock.now = 1'200'000'000'100;  // blink on
    fakes::RecordingScreen screen;
    rig.game.renderHighscoreTable(screen, 140);
    const auto l = lines(screen);
    // Header, ten rows and the caret. Until Enter, the edited row is drawn in place of the row at
    // its index, not added, so DUKE VOID still holds rank 10.
    ASSERT_EQ(l.size(), 12u);
    const double left = 960 - 350;
    EXPECT_EQ(l[4].text, " 4.  METEOR MAX          7     1.300.000");
    // The edited row replaces rank 5's row ("Z-RAY"); the caret follows it.
    EXPECT_EQ(l[5].text, " 5.  AB                  5     1.234.567");
    EXPECT_EQ(l[6].text, "^");
    // Five characters for the rank and its gap, then the cursor: 610 + 70 + 42 = 722.
    EXPECT_DOUBLE_EQ(l[6].x, left + 5 * 14 + 3 * 14);
    EXPECT_DOUBLE_EQ(l[6].y, 140 + 32 * 5 + 19);  // nearer its own row than the next
    EXPECT_EQ(l[7].text, " 6.  PIXEL PANDA         5     0.700.000");
    EXPECT_EQ(l[11].text, "10.  DUKE VOID           1     0.005.000");
}

TEST(HighscoreTable, CaretBlinksAndOnlyWhileEntering) {
    struct Case {
        int64_t wall;
        // With entering false the caret stays away even in the lit half of the cycle, and the
        // default row shows again.
        bool entering;
        int64_t cursor;
        bool caret;
    } cases[] = {
        {1'200'000'000'000, true, 0, true},   {1'200'000'000'299, true, 15, true},
        {1'200'000'000'300, true, 0, false},  {1'200'000'000'599, true, 0, false},
        {1'200'000'000'600, true, 0, true},   {1'200'000'000'000, false, 0, false},
    };
    for (const auto& c : cases) {
        GameRig rig;
        startEntry(rig, 3000000, 0);
        rig.game.enteringHighscore = c.entering;
        rig.game.newEntryCursor = c.cursor;
        rig.clock.now = c.wall;
        fakes::RecordingScreen screen;
        rig.game.renderHighscoreTable(screen, 140);
        const auto l = lines(screen);
        ASSERT_EQ(l.size(), c.caret ? 12u : 11u) << c.wall;
        if (c.caret) {
            EXPECT_EQ(l[2].text, "^");
            EXPECT_DOUBLE_EQ(l[2].x, 610 + 70 + 14.0 * static_cast<double>(c.cursor));
            EXPECT_DOUBLE_EQ(l[2].y, 140 + 32 + 19);
        }
        // While entering, row 1 shows the blank entry; afterwards the stored row.
        EXPECT_EQ(l[1].text, c.entering ? " 1.                      1     3.000.000"
                                        : " 1.  ZAPPER ZED         10     2.000.000");
    }
}

// Unlike the drawing during entry, which covers a row, Enter inserts one: 1900000 goes in second,
// DUST DEVIL moves to third, BRIXEL to tenth and DUKE VOID drops out.
TEST(HighscoreTable, AfterEnterTheRowsMoveDown) {
    GameRig rig;
    startEntry(rig, 1900000, 0);
    rig.game.newEntryName = name16(U"NEW");
    rig.keyboard.press(Key::Enter);
    rig.entryTick();
    fakes::RecordingScreen screen;
    rig.game.renderHighscoreTable(screen, 140);
    const auto l = lines(screen);
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[1].text, " 1.  ZAPPER ZED         10     2.000.000");
    EXPECT_EQ(l[2].text, " 2.  NEW                 1     1.900.000");
    EXPECT_EQ(l[3].text, " 3.  DUST DEVIL          9     1.700.000");
    EXPECT_EQ(l[10].text, "10.  BRIXEL              2     0.020.000");
}

TEST(HighscoreTable, AfterEnterTheTableShownIsTheOneStoredWithAnotherGamesEntries) {
    // While this player typed, another game in the same folder stored a
    // better score at the same rank, or filled the table with better ones.
    Rows full;
    for (int i = 0; i < 10; i++) full.push_back({"BEST", 9, 9000000 - i});
    struct Case {
        const char* what;
        Rows storedMeanwhile;
        std::vector<std::string> rows;  // rows 2 to 4 as drawn afterwards
    } cases[] = {
        {"a better score at the same rank",
         InsertHighscore(defaultHighscores(), 1, {"OTHER", 3, 1950000}),
         {" 2.  OTHER               3     1.950.000", " 3.  NEW                 1     1.900.000",
          " 4.  DUST DEVIL          9     1.700.000"}},
        {"better scores only: the entry no longer enters", full,
         {" 2.  BEST                9     8.999.999", " 3.  BEST                9     8.999.998",
          " 4.  BEST                9     8.999.997"}},
    };
    for (const auto& c : cases) {
        GameRig rig;
        startEntry(rig, 1900000, 0);
        ASSERT_EQ(rig.game.newEntryIndex, 1);
        // Written after startEntry, so the game still holds the default table and index 1. Enter
        // has to rank the score in what the file now holds: 1950000 pushes the entry to index 2,
        // and the full table leaves no place for it.
        rig.files.files["highscore.json"] = encodeHighscores(c.storedMeanwhile);
        rig.game.newEntryName = name16(U"NEW");
        rig.keyboard.press(Key::Enter);
        rig.entryTick();
        EXPECT_EQ(rig.files.files["highscore.json"], encodeHighscores(rig.game.highscores)) << c.what;
        fakes::RecordingScreen screen;
        rig.game.renderHighscoreTable(screen, 140);
        const auto l = lines(screen);
        ASSERT_EQ(l.size(), 11u) << c.what;  // no caret
        for (size_t i = 0; i < c.rows.size(); i++) EXPECT_EQ(l[2 + i].text, c.rows[i]) << c.what;
        // No row is marked as being entered any more.
        for (const auto& t : screen.texts()) {
            EXPECT_FLOAT_EQ(t.color.g, 1.0f) << c.what << ": " << t.name;
            EXPECT_FLOAT_EQ(t.color.b, 1.0f) << c.what << ": " << t.name;
        }
    }
}

// A table with free rows takes a score below all of its rows: the entry is
// made in the row after them, shown there while it is entered, and stored
// there with Enter. An empty table (the file holding [] or null) so takes
// its first row.
TEST(HighscoreTable, AShortTableTakesTheEntryBelowItsRows) {
    struct Case {
        const char* what;
        Rows table;
        std::vector<std::string> drawn;  // the rows while the name is entered
    } cases[] = {
        {"an empty table", {}, {" 1.  AB                  3     0.000.500"}},
        {"two better rows",
         {{"TOP", 9, 900}, {"NEXT", 8, 800}},
         {" 1.  TOP                 9     0.000.900", " 2.  NEXT                8     0.000.800",
          " 3.  AB                  3     0.000.500"}},
    };
    for (const auto& c : cases) {
        GameRig rig;
        Game& g = rig.game;
        // Set up by hand, as startEntry would put in the ten default rows. The rank has to be
        // taken after the table and the score are set.
        g.highscores = c.table;
        g.score = 500;
        g.level = 2;
        g.inOutro = true;
        g.newEntryIndex = HighscoreRank(g.highscores, g.score);
        g.enteringHighscore = g.newEntryIndex >= 0;
        ASSERT_TRUE(g.enteringHighscore) << c.what;
        // The score is below all rows, so its index is the table's size, one past the last row: 0
        // for the empty table and 2 for the other.
        ASSERT_EQ(g.newEntryIndex, static_cast<int64_t>(c.table.size())) << c.what;
        g.newEntryName = name16(U"AB");
        g.newEntryCursor = 1;
        rig.clock.now = 1'200'000'000'100;  // blink on
        fakes::RecordingScreen screen;
        g.renderHighscoreTable(screen, 140);
        const auto l = lines(screen);
        ASSERT_EQ(l.size(), c.drawn.size() + 2) << c.what;  // the header, the rows, the caret
        for (size_t i = 0; i < c.drawn.size(); i++) EXPECT_EQ(l[1 + i].text, c.drawn[i]) << c.what;
        EXPECT_EQ(l.back().text, "^") << c.what;
        EXPECT_DOUBLE_EQ(l.back().y, 140 + 32.0 * static_cast<double>(c.drawn.size()) + 19) << c.what;

        rig.keyboard.press(Key::Enter);
        rig.entryTick();
        // Below ten rows nothing is dropped: the stored table is the old one with the entry at the
        // end.
        Rows stored = c.table;
        stored.push_back({"AB", 3, 500});
        EXPECT_EQ(g.highscores, stored) << c.what;
        EXPECT_EQ(rig.files.files["highscore.json"], encodeHighscores(stored)) << c.what;
    }
}

// ------------------------------------------------- long and odd names ----

TEST(HighscoreTable, ALongNameIsCutToWhatFitsTheScreen) {
    GameRig rig;
    const std::string huge(100000, 'W');
    rig.game.highscores = {{huge, 3, 5}, {"SHORT", 2, 4}};
    struct Case {
        int64_t width;
        size_t shown;  // (width - left) / 14 characters, left = width / 2 - 350
    } cases[] = {{1920, 93}, {1000, 60}};
    for (const auto& c : cases) {
        fakes::RecordingScreen screen(c.width, 1080);
        rig.game.renderHighscoreTable(screen, 140);
        const auto l = lines(screen);
        ASSERT_EQ(l.size(), 3u);
        // The rank and its gap take five of the characters that fit, so 1920 leaves 88 for the
        // name and 1000 leaves 55. Level and score come after the name and are cut off with it.
        EXPECT_EQ(l[1].text, " 1.  " + std::string(c.shown - 5, 'W')) << c.width;
        EXPECT_EQ(l[2].text, " 2.  SHORT               2     0.000.004") << c.width;
    }
    EXPECT_EQ(rig.game.highscores[0].Name, huge);  // kept as stored
}

TEST(HighscoreTable, CharactersThatWouldBreakARowShowAsReplacements) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        // Each control character, line separator or bad byte becomes one U+FFFD, so the row keeps
        // its character count. One literal is split in two because the hex escape would otherwise
        // take in the C that follows it.
        std::string name, shown;
    } cases[] = {
        {std::string("A\0B", 3), "A" + r + "B"},
        {"TAB\tLF\nCR\r", "TAB" + r + "LF" + r + "CR" + r},
        {"\x1B[2J\x7F", r + "[2J" + r},
        {"NEL\xC2\x85" "CSI\xC2\x9B", "NEL" + r + "CSI" + r},        // C1 controls
        {"LS\xE2\x80\xA8PS\xE2\x80\xA9", "LS" + r + "PS" + r},       // U+2028, U+2029
        {"\xC3\xA9\xC2\xA0\xE2\x82\xAC", "\xC3\xA9\xC2\xA0\xE2\x82\xAC"},  // é, no-break space, € stay
        {"BAD\xFF", "BAD" + r},                                        // not UTF-8
    };
    for (const auto& c : cases) {
        GameRig rig;
        rig.game.highscores = {{c.name, 12, 34567}};
        fakes::RecordingScreen screen;
        rig.game.renderHighscoreTable(screen, 140);
        const auto l = lines(screen);
        ASSERT_EQ(l.size(), 2u);
        // Counted in characters, as U+FFFD is three bytes but one place. No name here is longer
        // than 16, or the unsigned subtraction would wrap.
        const size_t pad = 16 - utf8Length(c.shown);
        EXPECT_EQ(l[1].text, " 1.  " + c.shown + std::string(pad, ' ') + "   12     0.034.567") << c.shown;
        EXPECT_EQ(rig.game.highscores[0].Name, c.name);
    }
}

TEST(HighscoreTable, OnlyRowsOnTheScreenAreDrawn) {
    struct Case {
        // (1080 - 140) / 32 = 29.4 gives 29 rows, and (1536 - 140) / 32 = 43.6 gives 43. At height
        // 100 even row 1 lies below the edge.
        int64_t height;
        size_t rows;  // rows whose top lies above the bottom: 140 + 32 n < height
    } cases[] = {{1080, 29}, {1536, 43}, {100, 0}};
    for (const auto& c : cases) {
        GameRig rig;
        for (int i = 0; i < 1000; i++) rig.game.highscores.push_back({"R", 1, 1000 - i});
        // An entry being made far down the table draws no caret either.
        rig.game.enteringHighscore = true;
        // Index 500 is row 501, at 140 + 32 * 501 = 16172, far below all three heights.
        rig.game.newEntryIndex = 500;
        rig.game.newEntryName = blankHighscoreName();
        rig.clock.now = 1'200'000'000'000;  // blink on
        fakes::RecordingScreen screen(1920, c.height);
        rig.game.renderHighscoreTable(screen, 140);
        const auto l = lines(screen);
        // The header is drawn in any case, even at height 100, where its top at 140 is off the
        // screen.
        ASSERT_EQ(l.size(), 1 + c.rows) << c.height;
        if (c.rows > 0) {
            EXPECT_DOUBLE_EQ(l.back().y, 140 + 32.0 * static_cast<double>(c.rows)) << c.height;
            EXPECT_EQ(l.back().text.substr(0, 5), std::to_string(c.rows) + ".  ") << c.height;
        }
    }
}
