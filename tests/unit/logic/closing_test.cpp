// The game closed other than through Escape (its window, a signal, the page
// going away): what the player changed and had not saved yet is saved, the
// options as they stand and a name as typed so far; Escape saves nothing.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "game_fixture.h"

using namespace shardfall;
using namespace fakes;

namespace {

void press(GameFixture& f, Key key) {
    f.keyboard.press(key);
    f.update();
}

// On the options screen, the music at 7 and fire on Left Ctrl.
void changeOptions(GameFixture& f) {
    press(f, Key::O);
    ASSERT_TRUE(f->inOptions);
    press(f, Key::Left);
    press(f, Key::Left);
    press(f, Key::Left);
    for (int64_t i = 0; i < Game::kOptionFirstKey + static_cast<int64_t>(Action::Fire); i++) press(f, Key::Down);
    press(f, Key::Enter);
    f.keyboard.pressCode(kLeftCtrl);
    f.update();
    ASSERT_EQ(f->bindings.key(Action::Fire), kLeftCtrl);
    ASSERT_EQ(f->audio->musicVolume(), 7);
}

// At game over in the first level with a score that ranks 4th, "AB" typed
// and the cursor after it.
void typeAName(GameFixture& f) {
    f.startGame();
    f->score = 1'400'000;
    f->gameOver();
    ASSERT_TRUE(f->enteringHighscore);
    f->newEntryName = std::u32string(U"AB") + std::u32string(14, U' ');
    f->newEntryCursor = 2;
}

}  // namespace

TEST(Closing, SavesWhatThePlayerChangedAndEscapeSavesNothing) {
    const std::string changedKeys =
        "{\n  \"TurnLeft\": \"Left\",\n  \"TurnRight\": \"Right\",\n  \"Thrust\": \"Up\",\n"
        "  \"Fire\": \"Left Ctrl\",\n  \"FastBullets\": \"E\",\n  \"Pause\": \"P\",\n  \"Sound\": \"M\"\n}";
    const std::string changedVolumes = "{\n  \"MusicVolume\": 7,\n  \"EffectsVolume\": 10\n}";
    HighscoreEntry entry{"AB", 1, 1'400'000};
    const std::string tableWithAB = encodeHighscores(InsertHighscore(defaultHighscores(), 3, entry));
    using Disk = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        std::function<void(GameFixture&)> setUp;
        bool escape;  // Escape instead of the close
        Disk after;   // every stored file afterwards
    } cases[] = {
        {"the options screen", changeOptions, false,
         {{"controls.json", changedKeys}, {"volume.json", changedVolumes}}},
        {"a name being entered", typeAName, false, {{"highscore.json", tableWithAB}}},
        {"the intro", [](GameFixture&) {}, false, {}},
        {"in play", [](GameFixture& f) { f.startGame(); }, false, {}},
        {"a name being entered, then Escape", typeAName, true, {}},
    };
    for (const auto& c : cases) {
        GameFixture f;
        c.setUp(f);
        f.files.writes.clear();
        if (c.escape) {
            f.keyboard.press(Key::Escape);
            EXPECT_FALSE(f.update()) << c.what;
        } else {
            f->Closing();
        }
        Disk stored = f.files.files;
        for (auto it = stored.begin(); it != stored.end();)
            it = it->first.rfind("assets/", 0) == 0 ? stored.erase(it) : std::next(it);
        EXPECT_EQ(stored, c.after) << c.what;
    }
}

// The entry is made once: the game goes on with it stored, and a second
// close (or Enter) stores nothing more. The options screen stays open, its
// settings saved again as they stand.
TEST(Closing, TheEntryIsMadeOnceAndTheGameGoesOn) {
    GameFixture f;
    typeAName(f);
    f->Closing();
    EXPECT_FALSE(f->enteringHighscore);
    EXPECT_TRUE(f->inOutro);
    EXPECT_EQ(f->highscores[3], (HighscoreEntry{"AB", 1, 1'400'000}));
    f.files.writes.clear();
    f->Closing();
    press(f, Key::Enter);
    EXPECT_TRUE(f.files.writes.empty());
    EXPECT_EQ(f->highscores, InsertHighscore(defaultHighscores(), 3, {"AB", 1, 1'400'000}));

    GameFixture o;
    changeOptions(o);
    o->Closing();
    EXPECT_TRUE(o->inOptions);
    while (o->optionsItem != Game::kOptionMusic) press(o, Key::Up);
    press(o, Key::Right);
    o->Closing();
    EXPECT_EQ(LoadVolumes(o.files), (VolumeSettings{8, 10}));
}
