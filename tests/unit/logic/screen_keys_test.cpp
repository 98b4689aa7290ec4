// The sound's key where a screen has keys of its own: on the menus, in name
// entry and on the intro and outro, a key the screen uses does only what the
// screen does with it; where the screen leaves it free, it switches the sound.
#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "recorded_game.h"

using namespace shardfall;
using namespace fakes;

namespace {

enum class Shown { Intro, Options, NameEntry, Table, InGame, Paused, Watching };

const char* screenName(Shown s) {
    switch (s) {
        case Shown::Intro: return "intro";
        case Shown::Options: return "options";
        case Shown::NameEntry: return "name entry";
        case Shown::Table: return "outro table";
        case Shown::InGame: return "in game";
        case Shown::Paused: return "paused";
        case Shown::Watching: return "watching";
    }
    return "";
}

// Puts the fixture's game on `screen` with the sound on.
void show(GameFixture& f, Shown screen) {
    switch (screen) {
        case Shown::Intro: break;
        case Shown::Options:
            f->openOptions();
            break;
        case Shown::NameEntry:
        case Shown::Table:
            f.startGame();
            f->score = screen == Shown::NameEntry ? 1'000'000 : 0;
            f->gameOver();
            f->enteringHighscore = screen == Shown::NameEntry;
            break;
        case Shown::InGame:
        case Shown::Paused:
            f.startGame();
            f->paused = screen == Shown::Paused;
            break;
        case Shown::Watching: {
            const auto replay = PlayRecordedGame(f, {});
            ASSERT_TRUE(replay);
            f->enteringHighscore = false;
            ASSERT_TRUE(f->watchReplay(EncodeReplay(*replay), "ANN"));
            break;
        }
    }
}

}  // namespace

// The sound put on each key in turn, and that key pressed on each screen.
TEST(ScreenKeys, TheSoundKeyWorksWhereTheScreenLeavesItFree) {
    const struct Case {
        Shown screen;
        Key key;
        bool switchesSound;
    } cases[] = {
        {Shown::Intro, Key::Space, false},     // starts a game
        {Shown::Intro, Key::O, false},         // opens the options
        {Shown::Intro, Key::Up, true},
        {Shown::Intro, Key::Enter, true},
        {Shown::Intro, Key::Backspace, true},
        {Shown::Options, Key::Up, false},      // the menu's keys
        {Shown::Options, Key::Down, false},
        {Shown::Options, Key::Left, false},
        {Shown::Options, Key::Right, false},
        {Shown::Options, Key::Enter, false},
        {Shown::Options, Key::Backspace, false},
        {Shown::Options, Key::Space, true},
        {Shown::Options, Key::O, true},
        {Shown::NameEntry, Key::Up, false},    // the entry's keys
        {Shown::NameEntry, Key::Down, false},
        {Shown::NameEntry, Key::Left, false},
        {Shown::NameEntry, Key::Right, false},
        {Shown::NameEntry, Key::Enter, false},
        {Shown::NameEntry, Key::Space, true},  // Space does nothing during the entry
        {Shown::NameEntry, Key::O, true},
        {Shown::Table, Key::Space, false},     // back to the intro
        {Shown::Table, Key::Up, false},        // a game to watch chosen and watched
        {Shown::Table, Key::Down, false},
        {Shown::Table, Key::Enter, false},
        {Shown::Table, Key::O, true},
        {Shown::Table, Key::Left, true},
        {Shown::Watching, Key::P, false},      // its pause, speed and end
        {Shown::Watching, Key::Left, false},
        {Shown::Watching, Key::Right, false},
        {Shown::Watching, Key::Space, false},
        {Shown::Watching, Key::Backspace, false},
        {Shown::Watching, Key::Up, true},
        {Shown::InGame, Key::Up, true},        // in play every key is an action's own
        {Shown::InGame, Key::Space, true},
        {Shown::InGame, Key::Enter, true},
        {Shown::Paused, Key::Up, true},
        {Shown::Paused, Key::Space, true},
    };
    for (const Case& c : cases) {
        GameFixture f;
        show(f, c.screen);
        f->bindings.bind(Action::Sound, fakeCode(c.key));
        if (f->audio->isMuted()) f->audio->unmute();  // the player of a recorded game may have muted it
        ASSERT_FALSE(f->audio->isMuted());
        f.keyboard.press(c.key);
        f.update();
        EXPECT_EQ(f->audio->isMuted(), c.switchesSound) << screenName(c.screen) << ", sound on " << f.keyboard.keyNames.name(fakeCode(c.key));
    }
}

// What the screens do with their own keys still happens, once.
TEST(ScreenKeys, AScreensOwnKeyDoesWhatTheScreenDoesOnlyOnce) {
    {
        GameFixture f;  // the sound on Space: Space on the intro starts a game
        f->bindings.bind(Action::Sound, fakeCode(Key::Space));
        f.startGame();
        EXPECT_TRUE(f->inGame);
        EXPECT_FALSE(f->audio->isMuted());
    }
    {
        GameFixture f;  // the sound on Up: Up on the options moves the cursor
        f->bindings.bind(Action::Sound, fakeCode(Key::Up));
        f->openOptions();
        f->optionsItem = Game::kOptionSound;
        f.keyboard.press(Key::Up);
        f.update();
        EXPECT_EQ(f->optionsItem, Game::kOptionEffects);
        EXPECT_FALSE(f->audio->isMuted());
    }
    {
        GameFixture f;  // the sound on Return: Enter on the sound row switches it once
        f->bindings.bind(Action::Sound, fakeCode(Key::Enter));
        f->openOptions();
        f->optionsItem = Game::kOptionSound;
        f.keyboard.press(Key::Enter);
        f.update();
        EXPECT_TRUE(f->audio->isMuted());
        EXPECT_EQ(f->optionValue(Game::kOptionSound), "off");
    }
    {
        GameFixture f;  // the sound on Up: Up in the name entry changes the letter
        f->bindings.bind(Action::Sound, fakeCode(Key::Up));
        show(f, Shown::NameEntry);
        f.keyboard.press(Key::Up);
        f.update();
        EXPECT_EQ(f->newEntryName[0], U'-');
        EXPECT_FALSE(f->audio->isMuted());
    }
}

// A controller's Back switches the sound on every screen: no screen takes it.
TEST(ScreenKeys, TheControllersBackSwitchesTheSoundEverywhere) {
    for (const Shown s : {Shown::Intro, Shown::Options, Shown::NameEntry, Shown::Table, Shown::InGame}) {
        GameFixture f;
        show(f, s);
        f.keyboard.padPress(Key::M);
        f.update();
        EXPECT_TRUE(f->audio->isMuted()) << screenName(s);
    }
}
