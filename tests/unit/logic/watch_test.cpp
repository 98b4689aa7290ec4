// Watching a recorded game from the outro's table: the marker goes over what
// can be watched, Enter plays it letterboxed with its mark, its keys pause it
// and change its speed, Space or Backspace or its own end bring the table
// back, a replay that cannot be played says why, and nothing is stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "logic/replay/replay_store.h"
#include "logic/rules/game.h"
#include "logic/screens/screen_layout.h"
#include "recorded_game.h"

using namespace shardfall;
using namespace fakes;

namespace {

constexpr int64_t kLast = Game::kLastGameChoice;

// The texts drawn, in order.
std::vector<std::string> textsOf(const RecordingScreen& screen) {
    std::vector<std::string> out;
    for (const DrawCall& c : screen.texts())
        if (c.color.r != 0) out.push_back(c.name);
    return out;
}

bool shows(const RecordingScreen& screen, const std::string& text) {
    const auto texts = textsOf(screen);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool isKeyColour(const ColorScale& c) { return c.r == kKeyColor.r && c.g == kKeyColor.g && c.b == kKeyColor.b; }

}  // namespace

// A game played on the fakes to its game over and entered as "Z" in the
// fourth row of a table whose second row, BOB's, has a replay kept of other
// assets (its record alone): the outro offers the last game, BOB's row and
// the new row.
class Watch : public ::testing::Test {
protected:
    void SetUp() override {
        f->highscores = {{"ANN", 9, 9'000'000}, {"BOB", 8, 8'000'000}, {"CY", 7, 7'000'000}, {"LOW", 1, -1}};
        bob.header.name = "BOB";
        bob.header.level = 8;
        bob.header.score = 8'000'000;
        bob.header.seed = 7;
        bob.header.screenWidth = 1920;
        bob.header.screenHeight = 1080;
        f.files.files[RowReplayPath(bob)] = EncodeReplay(bob);
        auto replay = PlayRecordedGame(f, {});
        ASSERT_TRUE(replay) << "the game did not end";
        played = *replay;
        ASSERT_TRUE(f->enteringHighscore);
        ASSERT_EQ(f->newEntryIndex, 3);
        press(Key::Down);  // Z
        press(Key::Enter);
        ASSERT_FALSE(f->enteringHighscore);
        played.header.name = "Z";
        ASSERT_EQ(f->highscores[3].Name, "Z");
    }

    // One tick with `key` pressed in it, and a frame.
    void press(Key key) {
        f.keyboard.press(key);
        f.step();
    }
    // The recorded ticks the watched game has played.
    int64_t played_ticks() const { return f.game.watchStatus().ticks; }
    std::string rowFile(size_t row) { return RowReplayFiles(f.files, f->highscores)[row]; }

    GameFixture f;
    Replay played, bob;
};

TEST_F(Watch, TheMarkerGoesOverTheGamesThatCanBeWatchedOnly) {
    EXPECT_EQ(f->watchChoices(), (std::vector<int64_t>{kLast, 1, 3}));
    EXPECT_EQ(f->markedChoice(), kLast);  // the game just played first
    const struct {
        Key key;
        int64_t marked;
    } steps[] = {{Key::Down, 1}, {Key::Down, 3}, {Key::Down, 3}, {Key::Up, 1}, {Key::Up, kLast}, {Key::Up, kLast}};
    for (const auto& s : steps) {
        press(s.key);
        EXPECT_EQ(f->markedChoice(), s.marked);
    }
    // Drawn: the marked line in the keys' colour with the marker left of it,
    // the rest as ever.
    for (const int64_t marked : {int64_t{1}, kLast}) {
        while (f->markedChoice() != marked) press(marked == kLast ? Key::Up : Key::Down);
        std::optional<DrawCall> marker;
        for (const DrawCall& c : f.screen.texts())
            if (c.name == kWatchMarker) marker = c;
        ASSERT_TRUE(marker);
        EXPECT_TRUE(isKeyColour(marker->color));
        for (const DrawCall& c : f.screen.texts()) {
            const bool row2 = c.name.rfind(" 2.  BOB", 0) == 0, score = c.name.rfind("Your score: ", 0) == 0;
            if (c.name.size() > 4 && c.name.substr(2, 3) == ".  ") {
                EXPECT_EQ(isKeyColour(c.color), row2 && marked == 1) << c.name;
            }
            if (score) {
                EXPECT_EQ(isKeyColour(c.color), marked == kLast);
            }
        }
        if (marked == 1) {
            EXPECT_DOUBLE_EQ(marker->y, 140 + 2 * 32);
            EXPECT_DOUBLE_EQ(marker->x, 960 - 25 * 14 - 2 * 14);
        } else {
            EXPECT_DOUBLE_EQ(marker->y, 40);
            EXPECT_EQ(marker->scale, 2);
        }
    }
    // And the legend says how.
    for (const char* text : {"↑/↓", " choose a game", "Enter", " watch it", "P", "→/←", "Space", " stop"})
        EXPECT_TRUE(shows(f.screen, text)) << text;
    // The next game's name entry shows no marker, wherever it stood.
    press(Key::Down);
    ASSERT_EQ(f->markedChoice(), 1);
    f->gameOver();
    ASSERT_TRUE(f->enteringHighscore);
    f.screen.calls.clear();
    f->Draw(f.screen);
    EXPECT_FALSE(shows(f.screen, kWatchMarker));
    EXPECT_FALSE(shows(f.screen, " watch it"));
}

TEST_F(Watch, EnterWatchesTheMarkedGameLetterboxedAndItsEndBringsTheTableBack) {
    press(Key::Down);
    press(Key::Down);
    ASSERT_EQ(f->markedChoice(), 3);
    f.keyboard.press(Key::Enter);
    f.update();
    ASSERT_TRUE(f->watching());
    EXPECT_EQ(f->watchStatus().state, Game::WatchState::Playing);
    EXPECT_EQ(f->watchStatus().whose, "Z");
    EXPECT_EQ(f->watchStatus().length, played.header.ticks);
    EXPECT_EQ(played_ticks(), 0);

    // On a 5:4 screen the 16:9 game stands in the middle, bars above and
    // below it covered black, its mark in its bottom left corner.
    RecordingScreen tall(1920, 1536, 0.75);
    f->Draw(tall);
    const double top = (1536 - 1080) / 2.0;
    const auto ship = tall.images("raumschiff");
    ASSERT_FALSE(ship.empty());
    double x = 0, y = 0;
    ship[0].transform.apply(300, 220, x, y);  // the ship picture's centre: the recorded screen's
    EXPECT_NEAR(x, 960, 1e-6);
    EXPECT_NEAR(y, top + 540, 1e-6);
    int covers = 0;
    for (const DrawCall& c : tall.images("background"))
        if (c.hasColor && c.color.r == 0 && c.color.a == 1) covers++;
    EXPECT_EQ(covers, 2);
    std::optional<DrawCall> mark;
    for (const DrawCall& c : tall.texts())
        if (c.name == "REPLAY" && c.color.r != 0) mark = c;
    ASSERT_TRUE(mark);
    EXPECT_TRUE(isKeyColour(mark->color));
    EXPECT_DOUBLE_EQ(mark->x, 16);
    EXPECT_NEAR(mark->y + 28 * mark->scale, top + 1080 - 16, 1e-9);
    EXPECT_TRUE(shows(tall, "  Z  1×"));
    EXPECT_FALSE(shows(tall, " #   NAME              LEVEL       SCORE"));

    // One recorded tick a tick to its end, which brings the table back.
    int64_t ticks = 0;
    while (f->watching() && ticks < played.header.ticks + 10) {
        f.step();
        ticks++;
    }
    EXPECT_FALSE(f->watching());
    EXPECT_EQ(ticks, played.header.ticks);
    EXPECT_EQ(f->watchStatus().state, Game::WatchState::Ended);
    EXPECT_EQ(f->watchStatus().score, played.header.score);
    EXPECT_EQ(f->watchStatus().level, played.header.level);
    EXPECT_EQ(f->watchStatus().ticks, played.header.ticks);
    EXPECT_TRUE(f->inOutro);
    EXPECT_FALSE(f->inGame);
    EXPECT_EQ(f->markedChoice(), 3);
    EXPECT_TRUE(shows(f.screen, " #   NAME              LEVEL       SCORE"));
    EXPECT_TRUE(f->watchNote().empty());
}

TEST_F(Watch, PPausesRightPlaysFourTimesAsFastLeftGoesBack) {
    press(Key::Enter);  // the last game
    ASSERT_TRUE(f->watching());
    EXPECT_EQ(f->watchStatus().whose, "Z");
    const struct {
        std::optional<Key> key;
        int64_t ticks;     // played in that tick
        const char* mark;  // after it
    } steps[] = {
        {std::nullopt, 1, "  Z  1×"}, {Key::P, 0, "  Z  paused"}, {std::nullopt, 0, "  Z  paused"},
        {Key::P, 1, "  Z  1×"},       {Key::Right, 4, "  Z  4×"},  {std::nullopt, 4, "  Z  4×"},
        {Key::Left, 1, "  Z  1×"},
    };
    for (const auto& s : steps) {
        const int64_t before = played_ticks();
        if (s.key) f.keyboard.press(*s.key);
        f.step();
        EXPECT_EQ(played_ticks() - before, s.ticks) << s.mark;
        EXPECT_TRUE(shows(f.screen, s.mark)) << s.mark;
    }
    // Space ends it: the table again, and only a further Space leaves it.
    press(Key::Space);
    EXPECT_FALSE(f->watching());
    EXPECT_EQ(f->watchStatus().state, Game::WatchState::Ended);
    EXPECT_TRUE(f->inOutro);
    EXPECT_EQ(f->markedChoice(), kLast);
    press(Key::Space);
    EXPECT_FALSE(f->inOutro);
    // Backspace too, here with a replay the host hands in on the intro,
    // which shows again afterwards.
    ASSERT_TRUE(f->watchReplay(EncodeReplay(played), "ANN"));
    press(Key::Right);
    EXPECT_TRUE(shows(f.screen, "  ANN  4×"));
    press(Key::Backspace);
    EXPECT_FALSE(f->watching());
    EXPECT_FALSE(f->inOutro);
    EXPECT_FALSE(f->inGame);
    EXPECT_TRUE(shows(f.screen, "Press space to start"));
    // Escape quits while watching, as everywhere.
    ASSERT_TRUE(f->watchReplay(EncodeReplay(played), "ANN"));
    f.keyboard.press(Key::Escape);
    EXPECT_FALSE(f.update());
}

TEST_F(Watch, MIsTheSoundKeyWhileWatchingAndTheTablesMusicWaits) {
    if (f->audio->isMuted()) press(Key::M);  // as the restless player left it
    auto* intro = dynamic_cast<FakePlayer*>(f->audio->IntroPlayer.get());
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(intro->isPlaying());
    press(Key::Enter);
    ASSERT_TRUE(f->watching());
    EXPECT_FALSE(intro->isPlaying());
    EXPECT_FALSE(f->watchedGame().audio->isMuted());
    auto* music = dynamic_cast<FakePlayer*>(f->watchedGame().audio->InGamePlayer.get());
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());
    const size_t journal = f.files.journal.size();
    press(Key::M);
    EXPECT_TRUE(f->audio->isMuted());
    EXPECT_TRUE(f->watchedGame().audio->isMuted());
    EXPECT_FALSE(music->isPlaying());
    ASSERT_GT(f.files.journal.size(), journal);
    EXPECT_EQ(f.files.journal.back(), "write audio_settings.json");  // the player's own setting, saved
    press(Key::M);
    EXPECT_FALSE(f->watchedGame().audio->isMuted());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(intro->isPlaying());
    // Paused, the watched game is silent too.
    press(Key::P);
    EXPECT_FALSE(music->isPlaying());
    press(Key::P);
    EXPECT_TRUE(music->isPlaying());
    press(Key::Space);
    EXPECT_TRUE(intro->isPlaying());
}

TEST_F(Watch, WatchingStoresNothing) {
    const auto files = f.files.files;
    const auto table = f->highscores;
    const std::string last = EncodeReplay(*f->lastReplay());
    const size_t journal = f.files.journal.size();
    press(Key::Enter);
    press(Key::Right);
    while (f->watching()) f.step();
    EXPECT_EQ(f->watchStatus().state, Game::WatchState::Ended);
    press(Key::Down);
    press(Key::Enter);  // BOB's, which cannot be played
    press(Key::Down);
    press(Key::Enter);
    press(Key::P);
    press(Key::Space);
    press(Key::Space);  // and back to the intro
    for (size_t i = journal; i < f.files.journal.size(); i++)
        EXPECT_EQ(f.files.journal[i].rfind("read ", 0), 0u) << f.files.journal[i];
    EXPECT_EQ(f.files.files, files);
    EXPECT_EQ(f->highscores, table);
    EXPECT_EQ(EncodeReplay(*f->lastReplay()), last);
}

TEST_F(Watch, AReplayThatCannotBePlayedSaysWhyAndTheGameGoesOn) {
    const std::string row = rowFile(3);
    ASSERT_FALSE(row.empty());
    const std::string good = f.files.files[row];
    std::string damaged = good;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 4);
    const struct {
        const char* what;
        int64_t choice;
        std::string file;  // the row's file as it is when Enter goes down; "-": gone
        std::string reason;
    } cases[] = {
        {"other assets", 1, "", "the replay was recorded over other assets (the pictures' sizes or the ship's outline differ)"},
        {"damaged since the table showed", 3, damaged, "the replay is damaged"},
        {"removed since the table showed", 3, "-", "open " + row + ": no such file or directory"},
    };
    for (const auto& c : cases) {
        while (f->markedChoice() != c.choice) press(Key::Down);
        if (c.file == "-") f.files.files.erase(row);
        else if (!c.file.empty()) f.files.files[row] = c.file;
        press(Key::Enter);
        EXPECT_FALSE(f->watching()) << c.what;
        EXPECT_EQ(f->watchStatus().state, Game::WatchState::Refused) << c.what;
        EXPECT_EQ(f->watchStatus().reason, c.reason) << c.what;
        EXPECT_EQ(f->watchNote(), "cannot be played: " + c.reason) << c.what;
        // The table shows why, word for word, and goes on.
        std::string shown;
        for (const std::string& t : textsOf(f.screen))
            if (!shown.empty() || t.rfind("cannot", 0) == 0) shown += (shown.empty() ? "" : " ") + t;
        EXPECT_EQ(shown, f->watchNote()) << c.what;
        EXPECT_TRUE(f->inOutro) << c.what;
        f.files.files[row] = good;
        while (f->markedChoice() != kLast) press(Key::Up);
    }
    press(Key::Space);
    EXPECT_FALSE(f->inOutro);
    EXPECT_TRUE(f->watchNote().empty());
    press(Key::Space);
    EXPECT_TRUE(f->inGame);  // a new game, as ever
}

TEST_F(Watch, TheHostsReplayIsRefusedWithItsReasonOrWatchedFromTheIntro) {
    press(Key::Space);
    ASSERT_FALSE(f->inOutro);
    Replay otherRules = played;
    otherRules.header.rules = kRulesVersion + 1;
    Replay diverging = played;
    diverging.checksums[4] ^= 1;
    const struct {
        const char* what;
        std::string bytes;
        bool starts;
        std::string reason;
    } cases[] = {
        {"not a replay", "PNG and more", false, "this is not a replay"},
        {"other rules", EncodeReplay(otherRules), false,
         "the replay was recorded under other rules (version " + std::to_string(kRulesVersion + 1) +
             ", this game plays version " + std::to_string(kRulesVersion) + ")"},
        {"diverging", EncodeReplay(diverging), true, "the game diverged in second 5 of play"},
        {"good", EncodeReplay(played), true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f->watchReplay(c.bytes, "ANN"), c.starts) << c.what;
        for (int i = 0; i < 400'000 && f->watching(); i++) press(Key::Right);
        EXPECT_FALSE(f->watching()) << c.what;
        EXPECT_EQ(f->watchStatus().state, c.reason.empty() ? Game::WatchState::Ended : Game::WatchState::Refused)
            << c.what;
        EXPECT_EQ(f->watchStatus().reason, c.reason) << c.what;
        EXPECT_EQ(f->watchStatus().whose, "ANN") << c.what;
        EXPECT_FALSE(f->inOutro) << c.what;
        EXPECT_FALSE(f->inGame) << c.what;
        EXPECT_TRUE(shows(f.screen, "Press space to start")) << c.what;
    }
    EXPECT_EQ(f->watchStatus().score, played.header.score);
    // Not in a game, nor while a name is entered, nor twice at once.
    ASSERT_TRUE(f->watchReplay(EncodeReplay(played), "ANN"));
    EXPECT_FALSE(f->watchReplay(EncodeReplay(played), "BOB"));
    EXPECT_EQ(f->watchStatus().whose, "ANN");
    press(Key::Space);
    press(Key::Space);
    ASSERT_TRUE(f->inGame);
    EXPECT_FALSE(f->watchReplay(EncodeReplay(played), "BOB"));
    EXPECT_FALSE(f->watching());
    EXPECT_EQ(f->watchStatus().state, Game::WatchState::Refused);
    EXPECT_EQ(f->watchStatus().reason, "a game can be watched from the intro or the table only");
    EXPECT_TRUE(f->inGame);
    f->gameOver();
    ASSERT_TRUE(f->enteringHighscore);
    EXPECT_FALSE(f->watchReplay(EncodeReplay(played), "CY"));
    EXPECT_EQ(f->watchStatus().whose, "CY");
    EXPECT_EQ(f->watchStatus().state, Game::WatchState::Refused);
    EXPECT_TRUE(f->enteringHighscore);
}

TEST_F(Watch, TheChosenGameIsHandedOnAsItsFile) {
    // The last game marked first, then BOB's row, then the new row.
    EXPECT_EQ(f->chosenReplay(), EncodeReplay(*f->lastReplay()));
    press(Key::Down);
    EXPECT_EQ(f->chosenReplay(), EncodeReplay(bob));
    press(Key::Down);
    auto read = DecodeReplay(f->chosenReplay());
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(read->header.name, "Z");
    EXPECT_EQ(read->header.seed, played.header.seed);
    press(Key::Enter);
    ASSERT_TRUE(f->watching());
    EXPECT_EQ(f->chosenReplay(), "");  // while watching
    press(Key::Space);
    press(Key::Space);
    ASSERT_FALSE(f->inOutro);
    EXPECT_EQ(f->chosenReplay(), "");  // the intro: no table
}
