// Replays kept beside the table: each row's own, found again by its record;
// those of rows that left the table go; nothing else is touched.
#include <gtest/gtest.h>

#include "fakes.h"
#include "logic/replay/replay_store.h"

using namespace shardfall;
using namespace fakes;

namespace {

// Checks which recorded games stay in storage as the highscore table changes. The first tests
// build replays that carry only a header, hand them to the store together with the table as it
// stands after the entry, and then look at an in-memory file map. A row and its game are matched
// by name, level and score, so these must agree between the two helpers below. The last test
// reaches the same store through a played game and its name entry.
Replay game(const std::string& name, int64_t level, int64_t score, uint64_t seed, int64_t startMs) {
    Replay r;
    r.header.name = name;
    r.header.level = level;
    r.header.score = score;
    r.header.seed = seed;
    r.header.startMs = startMs;
    r.header.screenWidth = 1920;
    r.header.screenHeight = 1080;
    return r;
}

// Gives a braced list its type, and the call's parentheses keep the list's commas from splitting
// the arguments of macros such as EXPECT_EQ.
std::vector<HighscoreEntry> table(std::vector<HighscoreEntry> rows) { return rows; }

}  // namespace

TEST(ReplayStore, EachRowFindsItsOwnGame) {
    MemFiles files;
    const Replay ann = game("ANN", 3, 5000, 1, 100), bob = game("BOB", 2, 4000, 2, 200);
    auto rows = table({{"ANN", 3, 5000}, {"DUKE VOID", 1, 3000}});
    KeepRowReplay(files, ann, rows);
    rows = table({{"ANN", 3, 5000}, {"BOB", 2, 4000}, {"DUKE VOID", 1, 3000}});
    KeepRowReplay(files, bob, rows);
    // One path per row, in table order; DUKE VOID has no recorded game, so its place holds an
    // empty string rather than being skipped.
    EXPECT_EQ(RowReplayFiles(files, rows),
              (std::vector<std::string>{RowReplayPath(ann), RowReplayPath(bob), ""}));
    auto read = ReadReplay(files, RowReplayPath(bob));
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(read->header.name, "BOB");
}

TEST(ReplayStore, AGameWhoseRowLeftTheTableGoes) {
    MemFiles files;
    const Replay ann = game("ANN", 3, 5000, 1, 100), bob = game("BOB", 2, 4000, 2, 200);
    // The table passed in decides what stays: ANN is listed in this call and the next, so her file
    // survives until the call for CY leaves her out.
    KeepRowReplay(files, ann, table({{"ANN", 3, 5000}}));
    KeepRowReplay(files, bob, table({{"ANN", 3, 5000}, {"BOB", 2, 4000}}));
    // Another game's entry pushed ANN out: only BOB's game stays.
    const Replay cy = game("CY", 4, 9000, 3, 300);
    KeepRowReplay(files, cy, table({{"CY", 4, 9000}, {"BOB", 2, 4000}}));
    EXPECT_FALSE(files.files.count(RowReplayPath(ann)));
    EXPECT_TRUE(files.files.count(RowReplayPath(bob)));
    EXPECT_TRUE(files.files.count(RowReplayPath(cy)));
    // A game that makes no row is not kept at all.
    const Replay dee = game("DEE", 1, 10, 4, 400);
    KeepRowReplay(files, dee, table({{"CY", 4, 9000}, {"BOB", 2, 4000}}));
    EXPECT_FALSE(files.files.count(RowReplayPath(dee)));
}

TEST(ReplayStore, EqualRowsKeepTheNewestGamesAndNothingElseIsTouched) {
    MemFiles files;
    files.files["replays/notes.txt"] = "mine";
    // Has the replay extension but can't be decoded, so clean-up must leave it alone instead of
    // taking it for a game without a row.
    files.files["replays/broken.replay"] = "not a replay";
    // Name, level and score are equal, so only seed and start time tell the three apart.
    const Replay older = game("ANN", 1, 100, 1, 100), newer = game("ANN", 1, 100, 2, 200),
                 newest = game("ANN", 1, 100, 3, 300);
    KeepRowReplay(files, older, table({{"ANN", 1, 100}}));
    KeepRowReplay(files, newer, table({{"ANN", 1, 100}, {"ANN", 1, 100}}));
    KeepRowReplay(files, newest, table({{"ANN", 1, 100}, {"ANN", 1, 100}}));
    // Two equal rows for three games: the later start comes first, so 300 takes the first row, 200
    // the second, and 100 is dropped.
    EXPECT_EQ(RowReplayFiles(files, table({{"ANN", 1, 100}, {"ANN", 1, 100}})),
              (std::vector<std::string>{RowReplayPath(newest), RowReplayPath(newer)}));
    EXPECT_FALSE(files.files.count(RowReplayPath(older)));
    EXPECT_EQ(files.files["replays/notes.txt"], "mine");
    EXPECT_EQ(files.files["replays/broken.replay"], "not a replay");
}

TEST(ReplayStore, TheLastGameIsKeptApart) {
    MemFiles files;
    const Replay ann = game("", 1, 10, 1, 100);
    SaveLastReplay(files, ann);
    // The table has no row for the game just saved as the last one, so this clean-up would remove
    // it if it counted as a row's game.
    KeepRowReplay(files, game("BOB", 1, 20, 2, 200), table({{"BOB", 1, 20}}));
    ASSERT_TRUE(files.files.count(kLastReplayFile));
    // The start time here is 0 instead of 200, yet the path must match: it does not depend on when
    // the game began.
    EXPECT_EQ(RowReplayFiles(files, table({{"BOB", 1, 20}})), (std::vector<std::string>{RowReplayPath(game("BOB", 1, 20, 2, 0))}));
    EXPECT_TRUE(ReadReplay(files, kLastReplayFile));
    auto missing = ReadReplay(files, "replays/game-0000000000000009.replay");
    EXPECT_FALSE(missing);
}

#include "game_fixture.h"
#include "recorded_game.h"

TEST(ReplayStore, AGameOverKeepsTheLastGameAndTheNameEnteredKeepsItsRow) {
    GameFixture f;
    f->highscores = {{"LOW", 1, 0}};  // every score above 0 enters
    const auto replay = PlayRecordedGame(f, {});
    ASSERT_TRUE(replay);
    ASSERT_TRUE(f->enteringHighscore);
    auto last = ReadReplay(f.files, kLastReplayFile);
    ASSERT_TRUE(last) << last.error().text;
    EXPECT_EQ(last->header.score, f->score);
    // No name has been entered yet; the same file is read again at the end, when it must carry the
    // name.
    EXPECT_EQ(last->header.name, "");
    f.keyboard.press(Key::Up);  // "B", the letter after the blank
    f.update();
    f.keyboard.press(Key::Enter);
    f.update();
    ASSERT_FALSE(f->enteringHighscore);
    const auto rows = RowReplayFiles(f.files, f->highscores);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_FALSE(rows[0].empty());
    // LOW was put in the table by hand, without a game, and ranks below the new entry.
    EXPECT_TRUE(rows[1].empty());
    auto kept = ReadReplay(f.files, rows[0]);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->header.name, f->highscores[0].Name);
    EXPECT_EQ(kept->header.score, f->highscores[0].Score);
    EXPECT_EQ(ReadReplay(f.files, kLastReplayFile)->header.name, f->highscores[0].Name);
}
