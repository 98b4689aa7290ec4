// The options screen: reached from the intro with O (a controller's Y), left
// with Escape, Backspace or B; the volumes, the sound, the window and the
// keys change at once; the keys and volumes are saved when it is left, and
// the new keys play. The intro's legend and the pause's hint name the keys
// as bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "logic/rules/game_rules.h"

using namespace shardfall;
using namespace fakes;

namespace {

// One tick with `key` pressed.
void press(GameFixture& f, Key key) {
    f.keyboard.press(key);
    EXPECT_TRUE(f.update());
}
void pressCode(GameFixture& f, KeyCode code) {
    f.keyboard.pressCode(code);
    EXPECT_TRUE(f.update());
}
void padPress(GameFixture& f, Key key) {
    f.keyboard.padPress(key);
    EXPECT_TRUE(f.update());
}

// From the intro into the options, onto `item`.
void openAt(GameFixture& f, int64_t item) {
    press(f, Key::O);
    ASSERT_TRUE(f->inOptions);
    for (int64_t i = 0; i < item; i++) press(f, Key::Down);
    ASSERT_EQ(f->optionsItem, item);
}

bool drawsText(GameFixture& f, const std::string& text) {
    f.screen.calls.clear();
    f->Draw(f.screen);
    const auto texts = f.screen.texts();
    return std::any_of(texts.begin(), texts.end(), [&](const DrawCall& c) { return c.name == text; });
}

}  // namespace

// Each way in and out; leaving saves both files and changes nothing else.
TEST(OptionsScreen, OpensFromTheIntroAndGoesBackWithoutQuitting) {
    const struct Case {
        const char* what;
        bool pad;
        Key key;
    } ways[] = {{"Escape", false, Key::Escape}, {"Backspace", false, Key::Backspace}, {"B", true, Key::Backspace}};
    for (const Case& c : ways) {
        for (const bool openWithPad : {false, true}) {
            GameFixture f;
            if (openWithPad) {
                padPress(f, Key::O);
            } else {
                press(f, Key::O);
            }
            ASSERT_TRUE(f->inOptions) << c.what;
            EXPECT_TRUE(drawsText(f, "options")) << c.what;
            EXPECT_TRUE(f.files.writes.empty()) << c.what;
            f.keyboard.endTick();
            if (c.pad) {
                f.keyboard.padPress(c.key);
            } else {
                f.keyboard.press(c.key);
            }
            EXPECT_TRUE(f.update()) << c.what << ": the game must not end";
            EXPECT_FALSE(f->inOptions) << c.what;
            EXPECT_FALSE(f->inGame) << c.what;
            EXPECT_EQ(f.files.files.count(kControlsFile), 1u) << c.what;
            EXPECT_EQ(f.files.files.count(kVolumeFile), 1u) << c.what;
            // Back on the intro, Escape quits as before.
            f.keyboard.press(Key::Escape);
            EXPECT_FALSE(f.update()) << c.what;
        }
    }
}

TEST(OptionsScreen, UpAndDownWalkTheItemsRoundAndTheStickDoesToo) {
    GameFixture f;
    press(f, Key::O);
    press(f, Key::Up);
    EXPECT_EQ(f->optionsItem, Game::kOptionCount - 1);
    press(f, Key::Down);
    EXPECT_EQ(f->optionsItem, 0);
    padPress(f, Key::Down);
    padPress(f, Key::Down);
    EXPECT_EQ(f->optionsItem, 2);
    EXPECT_EQ(f->optionName(Game::kOptionFirstKey + 3), "fire");
    EXPECT_EQ(f->optionName(Game::kOptionReset), "reset to defaults");
    EXPECT_EQ(f->optionName(Game::kOptionBack), "back");
}

// Left and Right step a volume within 0..10, Enter (or A) counts it up and
// round; each change reaches the output at once, and a new effects volume
// plays the shot.
TEST(OptionsScreen, VolumesChangeAtOnceAndTheEffectsPlayTheShot) {
    GameFixture f;
    FakeAudioOutput& out = *f.audioSystem.output;
    openAt(f, Game::kOptionMusic);
    press(f, Key::Right);
    EXPECT_EQ(out.musicVolume, 10) << "already full";
    for (int i = 0; i < 3; i++) press(f, Key::Left);
    EXPECT_EQ(out.musicVolume, 7);
    press(f, Key::Enter);
    EXPECT_EQ(out.musicVolume, 8);
    EXPECT_EQ(out.players.size(), 2u) << "the music plays no shot";

    press(f, Key::Down);
    for (int i = 0; i < 12; i++) press(f, Key::Left);
    EXPECT_EQ(out.effectsVolume, 0);
    EXPECT_EQ(out.players.size(), 2u + 10) << "one shot for each step, none at the end of the range";
    EXPECT_EQ(out.players.back()->sound, f->audio->Shot);
    padPress(f, Key::Space);  // A
    EXPECT_EQ(out.effectsVolume, 1);
    EXPECT_TRUE(out.players.back()->playing);
    for (int i = 0; i < 9; i++) press(f, Key::Enter);
    EXPECT_EQ(out.effectsVolume, 10);
    press(f, Key::Enter);
    EXPECT_EQ(out.effectsVolume, 0) << "round from full to silence";
    EXPECT_TRUE(f.files.writes.empty()) << "nothing saved before the screen is left";

    press(f, Key::Escape);
    EXPECT_EQ(LoadVolumes(f.files), (VolumeSettings{8, 0}));
    EXPECT_EQ(f.files.files.count(kAudioSettingsFile), 0u) << "the sound setting is M's";
}

// The sound item is M's setting, and saved at once as M's is; the window
// item switches as F11 does.
TEST(OptionsScreen, SoundAndWindowSwitchAsMAndF11Do) {
    GameFixture f;
    openAt(f, Game::kOptionSound);
    EXPECT_EQ(f->optionValue(Game::kOptionSound), "on");
    press(f, Key::Right);
    EXPECT_TRUE(f->audio->isMuted());
    EXPECT_EQ(f->optionValue(Game::kOptionSound), "off");
    EXPECT_TRUE(LoadMutedState(f.files, false)) << "saved at once";
    press(f, Key::M);
    EXPECT_FALSE(f->audio->isMuted()) << "M works here too";

    press(f, Key::Down);
    EXPECT_EQ(f->optionValue(Game::kOptionWindow), "full screen");
    press(f, Key::Enter);
    EXPECT_EQ(f.loop.toggles, 1);
    EXPECT_EQ(f->optionValue(Game::kOptionWindow), "a window");
    press(f, Key::Left);
    EXPECT_EQ(f.loop.toggles, 2);
}

// Fire on Left Ctrl: set on the screen, kept through the save, and in play
// Ctrl fires while Space does not; a controller's A still fires.
TEST(OptionsScreen, ANewFireKeyFiresAndTheOldOneNoLonger) {
    GameFixture f;
    const int64_t fire = Game::kOptionFirstKey + static_cast<int64_t>(Action::Fire);
    openAt(f, fire);
    press(f, Key::Enter);
    EXPECT_TRUE(f->bindingKey);
    EXPECT_EQ(f->optionValue(fire), "press a key ...");
    pressCode(f, kLeftCtrl);
    EXPECT_FALSE(f->bindingKey);
    EXPECT_EQ(f->optionValue(fire), "Left Ctrl");
    press(f, Key::Escape);
    EXPECT_FALSE(f->inOptions);
    EXPECT_EQ(LoadKeyBindings(f.files, f.keyboard.keyNames).key(Action::Fire), kLeftCtrl);

    f.startGame();
    f->levelIntro = 0;
    const auto shots = [&](auto hold, auto release) {
        f->bullets.clear();
        hold();
        f.clock.advance(1000);
        f.update();
        release();
        return f->bullets.size();
    };
    EXPECT_EQ(shots([&] { f.keyboard.hold(Key::Space); }, [&] { f.keyboard.release(Key::Space); }), 0u);
    EXPECT_EQ(shots([&] { f.keyboard.holdCode(kLeftCtrl); }, [&] { f.keyboard.releaseCode(kLeftCtrl); }), 1u);
    EXPECT_EQ(shots([&] { f.keyboard.padHold(Key::Space); }, [&] { f.keyboard.padRelease(Key::Space); }), 1u);
}

// Binding a key that another action has swaps the two; Escape (or B) keeps
// the old key; the game's own keys are refused and the screen goes on
// waiting; "reset to defaults" brings back today's keys and full volumes.
TEST(OptionsScreen, SwapCancelRefuseAndReset) {
    GameFixture f;
    const int64_t thrust = Game::kOptionFirstKey + static_cast<int64_t>(Action::Thrust);
    openAt(f, thrust);
    press(f, Key::Enter);
    pressCode(f, fakeCode(Key::Space));
    EXPECT_EQ(f->bindings.key(Action::Thrust), fakeCode(Key::Space));
    EXPECT_EQ(f->bindings.key(Action::Fire), fakeCode(Key::Up));
    EXPECT_EQ(f->optionsNote, "fire now on ↑");

    press(f, Key::Enter);
    press(f, Key::Escape);
    EXPECT_FALSE(f->bindingKey);
    EXPECT_TRUE(f->inOptions) << "Escape cancels, and stays";
    EXPECT_EQ(f->bindings.key(Action::Thrust), fakeCode(Key::Space));
    press(f, Key::Enter);
    padPress(f, Key::Backspace);
    EXPECT_FALSE(f->bindingKey);
    EXPECT_TRUE(f->inOptions);

    press(f, Key::Enter);
    pressCode(f, kKeyF11);
    EXPECT_TRUE(f->bindingKey) << "still waiting";
    EXPECT_EQ(f->optionsNote, "F11 is the game's own");
    pressCode(f, kNamelessKey);  // could be neither shown nor stored
    EXPECT_TRUE(f->bindingKey);
    EXPECT_EQ(f->optionsNote, "that key has no name");
    press(f, Key::M);  // while waiting, M is a key like any other
    EXPECT_FALSE(f->audio->isMuted());
    EXPECT_EQ(f->bindings.key(Action::Thrust), fakeCode(Key::M));
    EXPECT_EQ(f->bindings.key(Action::Sound), fakeCode(Key::Space));

    f->audio->setMusicVolume(2);
    f->audio->toggleMuted();
    while (f->optionsItem != Game::kOptionReset) press(f, Key::Down);
    press(f, Key::Right);
    EXPECT_NE(f->bindings, KeyBindings(f.keyboard.keyNames)) << "only Enter resets";
    press(f, Key::Enter);
    EXPECT_EQ(f->bindings, KeyBindings(f.keyboard.keyNames));
    EXPECT_FALSE(f->audio->isMuted());
    EXPECT_EQ(f->audio->volumes(), VolumeSettings{});
    press(f, Key::Down);
    press(f, Key::Enter);  // "back"
    EXPECT_FALSE(f->inOptions);
}

// The intro's legend and the pause's hint name the keys as bound.
TEST(OptionsScreen, TheLegendAndThePauseHintShowTheBoundKeys) {
    GameFixture f;
    EXPECT_TRUE(drawsText(f, "←/→"));
    EXPECT_TRUE(drawsText(f, "O"));
    f->bindings.bind(Action::TurnLeft, kKeyA);
    f->bindings.bind(Action::TurnRight, kKeyD);
    f->bindings.bind(Action::Pause, kKeyQ);
    f->bindings.bind(Action::Fire, kLeftCtrl);
    EXPECT_TRUE(drawsText(f, "A/D"));
    EXPECT_TRUE(drawsText(f, "Left Ctrl"));
    // The credit lines that name keys, too.
    f->bindings.bind(Action::Sound, kLeftCtrl);  // fire takes M
    f.clock.now += 3000 - f.clock.now % 15000;  // the second line of five, 3 s each
    EXPECT_TRUE(drawsText(f, "press [left ctrl] to toggle sound"));
    f.clock.now += 3000;
    EXPECT_TRUE(drawsText(f, "press [q] for pause"));
    EXPECT_FALSE(drawsText(f, "←/→"));
    EXPECT_FALSE(drawsText(f, "Space"));
    EXPECT_TRUE(drawsText(f, "M")) << "fire on M";
    f.startGame();
    f->levelIntro = 0;
    press(f, Key::P);
    EXPECT_FALSE(f->paused) << "P is no longer the pause";
    pressCode(f, kKeyQ);
    ASSERT_TRUE(f->paused);
    f.clock.now -= f.clock.now % kBlinkPeriodMs;
    EXPECT_TRUE(drawsText(f, "Q"));
    EXPECT_FALSE(drawsText(f, "P"));
}

// A point on an item's line, as the last options screen drawn showed it,
// names that item (a tap there chooses it, in the browser); the room
// between two lines, and two columns, is split between them, a line reaches
// out to the screen's edge, and above the lines, or off the options screen,
// there is none. In one column, in two, and in the window
// of items a tiny screen shows around the one chosen.
TEST(OptionsScreen, APointOnAnItemsLineNamesThatItem) {
    const struct Case {
        int64_t w, h;
        int64_t chosen;
    } screens[] = {{1920, 1080, 0}, {1920, 540, 0}, {1920, 200, 8}};
    for (const Case& c : screens) {
        GameFixture f;
        openAt(f, c.chosen);
        RecordingScreen screen(c.w, c.h);
        f->Draw(screen);
        // Each item's line as drawn: its name, after the marker of the one
        // chosen and padded to its column.
        std::vector<std::pair<int64_t, DrawCall>> lines;
        std::vector<double> columns;
        for (int64_t item = 0; item < Game::kOptionCount; item++) {
            std::string name = f->optionName(item);
            name.resize(17, ' ');
            for (const DrawCall& t : screen.texts()) {
                if (t.color.r == 0 || t.name.size() <= 2 || t.name.substr(2) != name) continue;
                lines.push_back({item, t});
                if (std::find(columns.begin(), columns.end(), t.x) == columns.end()) columns.push_back(t.x);
            }
        }
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + " ";
        if (c.h == 200) {
            EXPECT_GT(lines.size(), 1u);
            EXPECT_LT(lines.size(), static_cast<size_t>(Game::kOptionCount));
        } else {
            EXPECT_EQ(lines.size(), static_cast<size_t>(Game::kOptionCount)) << at;
            EXPECT_EQ(columns.size(), c.h == 540 ? 2u : 1u) << at;
        }
        for (const auto& [item, line] : lines) {
            const std::string what = at + f->optionName(item);
            const double lineHeight = 28 * line.scale, room = (34 - 28) * line.scale;
            const double x = line.x + 14 * line.scale, middle = line.y + lineHeight / 2;
            EXPECT_EQ(f->optionAt(x, middle), item) << what;
            // Half the room to the next line is this line's.
            EXPECT_EQ(f->optionAt(x, line.y + lineHeight + room * 0.4), item) << what;
            EXPECT_EQ(f->optionAt(x, line.y - room * 0.4), item) << what;
            // Sideways it reaches out to the screen's edges, and past the
            // start of a column on its right half way to the one before.
            if (line.x == columns.front()) {
                EXPECT_EQ(f->optionAt(0, middle), item) << what;
            } else {
                EXPECT_EQ(f->optionAt(line.x - 1, middle), item) << what;
            }
            if (line.x == columns.back()) {
                EXPECT_EQ(f->optionAt(1919.5, middle), item) << what;
            }
        }
        EXPECT_FALSE(f->optionAt(960, 1).has_value()) << at << "above every line";
        press(f, Key::Escape);
        ASSERT_FALSE(f->inOptions);
        EXPECT_FALSE(f->optionAt(960, c.h / 2.0).has_value()) << at << "off the options screen";
    }
}
