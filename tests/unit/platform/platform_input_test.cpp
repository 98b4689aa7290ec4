// The keyboard's per-tick view of key events, the tick schedule of the loop,
// the frame cap, the wall clock and the random source.
#include <gtest/gtest.h>

#include <cctype>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fakes.h"
#include "logic/rules/controls.h"
#include "logic/rules/controls.h"
#include "platform/app/sdl_loop.h"
#include "platform/app/system_clock.h"
#include "platform/app/system_random.h"
#include "platform/app/timing.h"
#include "platform/input/sdl_keyboard.h"

using namespace shardfall;

// ------------------------------------------------------------- keyboard ----

namespace {

// A script of key events and ticks for Space: on the keyboard 'd' down, 'r'
// repeat, 'u' up; controller 0 'A' holds, 'a' releases, 'x' is unplugged;
// controller 1 'B' holds, 'b' releases; the touch controls 'T' hold, 't'
// release, '1' and '3' queue one or three taps; '|' a tick. The result lists
// held/wentDown per tick as "H"/"D"/"HD"/"-".
std::string runScript(const std::string& script) {
    KeyTracker keys;
    std::string out;
    for (char c : script) {
        switch (c) {
            case 'd': keys.keyDown(Key::Space, false); break;
            case 'r': keys.keyDown(Key::Space, true); break;
            case 'u': keys.keyUp(Key::Space); break;
            case 'A': keys.set(0, Key::Space, true); break;
            case 'a': keys.set(0, Key::Space, false); break;
            case 'x': keys.releaseAll(0); break;
            case 'B': keys.set(1, Key::Space, true); break;
            case 'b': keys.set(1, Key::Space, false); break;
            case 'T': keys.set(KeyTracker::kTouch, Key::Space, true); break;
            case 't': keys.set(KeyTracker::kTouch, Key::Space, false); break;
            case '1': keys.queueTaps(KeyTracker::kTouch, Key::Space, 1); break;
            case '3': keys.queueTaps(KeyTracker::kTouch, Key::Space, 3); break;
            case '|': {
                std::string tick;
                if (keys.held(Key::Space)) tick += "H";
                if (keys.wentDown(Key::Space)) tick += "D";
                out += (tick.empty() ? "-" : tick) + " ";
                keys.tickDone();
                break;
            }
        }
    }
    if (!out.empty()) out.pop_back();
    return out;
}

}  // namespace

TEST(KeyTracker, WentDownOncePerPressHeldWhileDown) {
    struct Case {
        const char* script;
        const char* ticks;
    } cases[] = {
        {"||", "- -"},
        {"d|||u||", "HD H H - -"},             // held press: down once, held until up
        {"du||", "HD -"},                      // quick tap between two ticks still counts
        {"dudu|", "HD"},                       // two taps before one tick: one press
        {"d|rrr|r|u|", "HD H H -"},            // repeats are no new presses
        {"d|dd|u|", "HD H -"},                 // a down while down (lost up) is a repeat
        {"d|u|d|u|", "HD - HD -"},             // two presses, two ticks apart
        {"d|ud|u|", "HD HD -"},                // released and pressed again between ticks
        {"u|u|", "- -"},                       // stray key-up
    };
    for (const auto& c : cases) EXPECT_EQ(runScript(c.script), c.ticks) << "script " << c.script;
}

TEST(KeyTracker, SourcesMergeHeldWhileAnyHoldsDownWhenTheFirstTakesHold) {
    struct Case {
        const char* script;
        const char* ticks;
    } cases[] = {
        {"A||a|", "HD H -"},         // a controller button, as a key
        {"Aa|", "HD"},               // tapped between two ticks
        {"A|aA|", "HD HD"},          // released and pressed again between ticks
        {"A|AA|", "HD H"},           // saying "held" again is no new press
        {"dA|u|a|", "HD H -"},       // keyboard and controller at once: one press
        {"A|d|a|u|", "HD H H -"},    // the keyboard joins: no new press, held till both let go
        {"d|A|u|a|", "HD H H -"},    // the same, the other way round
        {"AB|a|b|", "HD H -"},       // two controllers: one lets go, the other holds on
        {"A|B|b|a|", "HD H H -"},
        {"A|x|", "HD -"},            // unplugged mid-press: released
        {"Ax|", "HD"},               // pressed and unplugged before the tick: still one press
        {"AB|x|b|", "HD H -"},       // unplugging one keeps the other's hold
        {"A|xd|", "HD HD"},          // unplugged, then the keyboard: a new press
        {"a|x|b|", "- - -"},         // stray releases and an unknown controller
    };
    for (const auto& c : cases) EXPECT_EQ(runScript(c.script), c.ticks) << "script " << c.script;
}

// The touch controls are one more source, and a controller's kind: what
// they hold the game sees as a controller's buttons. Queued taps count one
// a tick, each held in its own tick only, and leave what is held alone.
TEST(KeyTracker, TouchHoldsAsAControllerAndQueuedTapsCountOneATick) {
    struct Case {
        const char* script;
        const char* ticks;
    } cases[] = {
        {"T||t|", "HD H -"},          // held as a controller's button is
        {"AT|a|t|", "HD H -"},        // and with one: one press, held till both let go
        {"1||", "HD -"},              // a tap: one press, held in its tick
        {"3||||", "HD HD HD -"},      // three, a tick each
        {"31|||||", "HD HD HD HD -"},  // queued behind those before
        {"T|1|t|", "HD H -"},         // a tap on a held key: no new press, still held
        {"1T|t|", "HD -"},            // held after a tap in the same tick: one press
    };
    for (const auto& c : cases) EXPECT_EQ(runScript(c.script), c.ticks) << "script " << c.script;

    KeyTracker keys;
    keys.set(KeyTracker::kTouch, Key::Left, true);
    keys.queueTaps(KeyTracker::kTouch, Key::Down, 2);
    EXPECT_TRUE(keys.padHeld(Key::Left));
    EXPECT_TRUE(keys.padWentDown(Key::Left));
    EXPECT_TRUE(keys.padWentDown(Key::Down));
    EXPECT_TRUE(keys.tapsPending());
    keys.tickDone();
    EXPECT_TRUE(keys.padWentDown(Key::Down));
    EXPECT_TRUE(keys.tapsPending()) << "the second tap has not counted yet";
    keys.tickDone();
    EXPECT_FALSE(keys.tapsPending());
    EXPECT_FALSE(keys.held(Key::Down));
    EXPECT_TRUE(keys.held(Key::Left));
    keys.releaseAll(KeyTracker::kTouch);
    EXPECT_FALSE(keys.held(Key::Left));
}

TEST(KeyTracker, KeysAreIndependent) {
    KeyTracker keys;
    keys.keyDown(Key::Up, false);
    keys.keyDown(Key::Enter, false);
    keys.keyUp(Key::Enter);
    EXPECT_TRUE(keys.held(Key::Up));
    EXPECT_TRUE(keys.wentDown(Key::Enter));
    EXPECT_TRUE(keys.held(Key::Enter));
    EXPECT_FALSE(keys.held(Key::Down));
    EXPECT_FALSE(keys.wentDown(Key::Escape));
    keys.tickDone();
    EXPECT_TRUE(keys.held(Key::Up));
    EXPECT_FALSE(keys.wentDown(Key::Up));
    EXPECT_FALSE(keys.held(Key::Enter));
}

// Keyboard keys by code: any key, held while down, down in one tick per
// press, repeats ignored, the first of a tick's presses kept for the options
// screen; a controller's press is no keyboard key, and a keyboard key no
// controller's.
TEST(KeyTracker, KeyboardKeysByCodeAndControllersApart) {
    KeyTracker keys;
    keys.codeDown(SDLK_a, false);
    keys.codeDown(SDLK_LCTRL, false);
    keys.keyDown(Key::Space, false);
    keys.codeDown(SDLK_SPACE, false);
    EXPECT_TRUE(keys.keyWentDown(SDLK_LCTRL));
    EXPECT_TRUE(keys.keyHeld(SDLK_a));
    EXPECT_EQ(keys.firstKeyDown(), SDLK_a);
    EXPECT_TRUE(keys.held(Key::Space));
    EXPECT_FALSE(keys.padHeld(Key::Space));
    EXPECT_FALSE(keys.padWentDown(Key::Space));
    keys.tickDone();
    keys.codeDown(SDLK_LCTRL, true);  // a repeat
    keys.codeDown(SDLK_a, false);     // still down: no second press
    EXPECT_FALSE(keys.keyWentDown(SDLK_LCTRL));
    EXPECT_FALSE(keys.keyWentDown(SDLK_a));
    EXPECT_TRUE(keys.keyHeld(SDLK_LCTRL));
    EXPECT_EQ(keys.firstKeyDown(), kNoKey);
    keys.codeUp(SDLK_LCTRL);
    EXPECT_FALSE(keys.keyHeld(SDLK_LCTRL));
    // A quick tap between two ticks: down and held in the next one.
    keys.codeDown(SDLK_q, false);
    keys.codeUp(SDLK_q);
    EXPECT_TRUE(keys.keyWentDown(SDLK_q));
    EXPECT_TRUE(keys.keyHeld(SDLK_q));
    keys.tickDone();
    EXPECT_FALSE(keys.keyHeld(SDLK_q));
    // A controller holding Space.
    keys.set(0, Key::Space, true);
    EXPECT_TRUE(keys.padWentDown(Key::Space));
    EXPECT_TRUE(keys.padHeld(Key::Space));
    keys.tickDone();
    keys.keyUp(Key::Space);
    keys.codeUp(SDLK_SPACE);
    EXPECT_TRUE(keys.padHeld(Key::Space));
    EXPECT_FALSE(keys.keyHeld(SDLK_SPACE));
}

// The key of its own that the options screen takes, tick by tick, from a
// script of events: a key (a, Tab, Left, Return) or a modifier (C Ctrl, A
// Alt, S Super, H Shift) in capitals goes down, in small letters up; '*' is
// a key that never reaches the game (Alt+Enter's Enter); '|' a tick. A
// modifier counts only pressed and released alone, when it is released.
TEST(KeyTracker, AModifierIsAKeyOfItsOwnOnlyPressedAndReleasedAlone) {
    const struct Case {
        const char* what;
        const char* script;
        const char* ticks;  // the key of its own in each tick, "-" for none
    } cases[] = {
        {"a key", "Q|q|", "Q -"},
        {"Ctrl alone", "C|c|", "- Left Ctrl"},
        {"Ctrl tapped within a tick", "Cc|", "Left Ctrl"},
        {"Alt+Enter switches the window", "A*|a|", "- -"},
        {"Alt+Enter within a tick", "A*a|", "-"},
        {"Alt+Tab", "AT|ta|", "- -"},
        {"Alt+Tab, Tab first released", "A|T|t|a|", "- - - -"},
        {"Ctrl+Alt+Left", "CAL|lac|", "- -"},
        {"Super+D", "SD|ds|", "- -"},
        {"Super alone", "S|s|", "- Left GUI"},
        {"Shift, then a key", "H|hQ|q|", "- Left Shift -"},
        {"a key held, then Ctrl alone", "Q|C|c|q|", "Q - Left Ctrl -"},
        {"Shift held while Ctrl goes down and up", "H|C|c|h|", "- - - -"},
        {"Return", "R|r|", "Return -"},
    };
    for (const Case& c : cases) {
        KeyTracker keys;
        std::string out;
        for (const char ch : std::string(c.script)) {
            const auto code = [](char k) -> SDL_Keycode {
                switch (std::toupper(static_cast<unsigned char>(k))) {
                    case 'C': return SDLK_LCTRL;
                    case 'A': return SDLK_LALT;
                    case 'S': return SDLK_LGUI;
                    case 'H': return SDLK_LSHIFT;
                    case 'T': return SDLK_TAB;
                    case 'L': return SDLK_LEFT;
                    case 'D': return SDLK_d;
                    case 'R': return SDLK_RETURN;
                    default: return SDLK_q;
                }
            };
            if (ch == '|') {
                const KeyCode first = keys.firstKeyDown();
                out += (first == kNoKey ? std::string("-") : keys.names().name(first)) + " ";
                keys.tickDone();
            } else if (ch == '*') {
                keys.keyElsewhere();
            } else if (std::isupper(static_cast<unsigned char>(ch))) {
                keys.codeDown(code(ch), false);
            } else {
                keys.codeUp(code(ch));
            }
        }
        out.pop_back();
        EXPECT_EQ(out, c.ticks) << c.what;
    }
}

namespace {

// The key in each place on a US keyboard, as SDL names the places.
int32_t usLayout(int scancode) {
    const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
    return name && *name ? SDL_GetKeyFromName(name) : SDLK_UNKNOWN;
}

// A US keyboard with some places changed: {scancode, key code}, the first
// for a place counting.
KeyLayout layoutWith(std::vector<std::pair<int, int32_t>> changes) {
    return [changes](int scancode) {
        for (const auto& [place, key] : changes)
            if (place == scancode) return key;
        return usLayout(scancode);
    };
}

// The letters' places of a layout of another script: each gives a letter of
// it, from `first` on, in the order of the places.
std::vector<std::pair<int, int32_t>> lettersFrom(int32_t first) {
    std::vector<std::pair<int, int32_t>> places;
    for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_Z; sc++) places.push_back({sc, first + (sc - SDL_SCANCODE_A)});
    return places;
}

}  // namespace

// Each layout's keys as the game counts them: a Latin layout keeps its own,
// another script's counts by places, and a key SDL has no name for takes its
// place's name, when that is free.
TEST(KeyFromEvent, LatinLayoutsKeepTheirKeysOthersCountByPlace) {
    std::vector<std::pair<int, int32_t>> russian = {
        {SDL_SCANCODE_O, 0x449},  {SDL_SCANCODE_P, 0x437}, {SDL_SCANCODE_M, 0x44C},     {SDL_SCANCODE_E, 0x443},
        {SDL_SCANCODE_A, 0x444},  {SDL_SCANCODE_Q, 0x439}, {SDL_SCANCODE_PERIOD, 0x44E}, {SDL_SCANCODE_SLASH, '.'},
        {SDL_SCANCODE_GRAVE, 0x451}, {SDL_SCANCODE_LEFTBRACKET, 0x445}, {SDL_SCANCODE_NONUSBACKSLASH, '/'},
        {SDL_SCANCODE_INTERNATIONAL1, 0x44A}};
    for (const auto& place : lettersFrom(0x430)) russian.push_back(place);  // the other letters' places
    const KeyLayout us = usLayout;
    const KeyLayout ru = layoutWith(russian);
    const KeyLayout fr = layoutWith({{SDL_SCANCODE_A, 'q'}, {SDL_SCANCODE_Q, 'a'}, {SDL_SCANCODE_SEMICOLON, 'm'},
                                     {SDL_SCANCODE_M, ','}, {SDL_SCANCODE_LEFTBRACKET, kNamelessKey},
                                     {SDL_SCANCODE_1, '&'}, {SDL_SCANCODE_2, 0xE9}});
    const KeyLayout de = layoutWith({{SDL_SCANCODE_GRAVE, kNamelessKey}, {SDL_SCANCODE_EQUALS, kNamelessKey},
                                     {SDL_SCANCODE_Y, 'z'}, {SDL_SCANCODE_Z, 'y'}, {SDL_SCANCODE_APOSTROPHE, 0xE4},
                                     {SDL_SCANCODE_MINUS, 0xDF}});
    auto greekPlaces = lettersFrom(0x3B1);
    greekPlaces.push_back({SDL_SCANCODE_Q, ';'});
    greekPlaces.push_back({SDL_SCANCODE_SEMICOLON, kNamelessKey});
    const KeyLayout el = layoutWith(greekPlaces);
    const KeyLayout dvorak = layoutWith({{SDL_SCANCODE_Q, '\''}, {SDL_SCANCODE_W, ','}, {SDL_SCANCODE_E, '.'},
                                         {SDL_SCANCODE_Z, ';'}, {SDL_SCANCODE_S, 'o'}, {SDL_SCANCODE_SEMICOLON, 's'}});
    // A Latin layout with a dead key in the place of =, and = elsewhere.
    const KeyLayout deadOnEquals = layoutWith({{SDL_SCANCODE_EQUALS, kNamelessKey}, {SDL_SCANCODE_MINUS, '='}});
    const struct Case {
        const char* what;
        const KeyLayout& layout;
        int32_t keycode;
        SDL_Scancode scancode;
        int32_t counts;
    } cases[] = {
        {"us: O", us, 'o', SDL_SCANCODE_O, 'o'},
        {"us: Up", us, SDLK_UP, SDL_SCANCODE_UP, SDLK_UP},
        {"us: Left Ctrl", us, SDLK_LCTRL, SDL_SCANCODE_LCTRL, SDLK_LCTRL},
        {"ru: the key of O", ru, 0x449, SDL_SCANCODE_O, 'o'},
        {"ru: the key of P", ru, 0x437, SDL_SCANCODE_P, 'p'},
        {"ru: the key of M", ru, 0x44C, SDL_SCANCODE_M, 'm'},
        {"ru: the key of E", ru, 0x443, SDL_SCANCODE_E, 'e'},
        {"ru: the key of [", ru, 0x445, SDL_SCANCODE_LEFTBRACKET, '['},
        {"ru: the key of `", ru, 0x451, SDL_SCANCODE_GRAVE, '`'},
        {"ru: '.' in the place of /", ru, '.', SDL_SCANCODE_SLASH, '/'},
        {"ru: the key of . (not the / key's '.')", ru, 0x44E, SDL_SCANCODE_PERIOD, '.'},
        {"ru: a digit", ru, '1', SDL_SCANCODE_1, '1'},
        {"ru: Space", ru, ' ', SDL_SCANCODE_SPACE, ' '},
        {"ru: Up", ru, SDLK_UP, SDL_SCANCODE_UP, SDLK_UP},
        {"ru: the < > key gives '/', the / key's", ru, '/', SDL_SCANCODE_NONUSBACKSLASH, kNamelessKey},
        {"ru: a letter in a place with no US name", ru, 0x44A, SDL_SCANCODE_INTERNATIONAL1, 0x44A},
        {"el: ; in the place of Q", el, ';', SDL_SCANCODE_Q, 'q'},
        {"el: a letter", el, 0x3B1, SDL_SCANCODE_A, 'a'},
        {"el: the dead key in the place of ;", el, kNamelessKey, SDL_SCANCODE_SEMICOLON, ';'},
        {"fr: the key marked M", fr, 'm', SDL_SCANCODE_SEMICOLON, 'm'},
        {"fr: the key in M's place", fr, ',', SDL_SCANCODE_M, ','},
        {"fr: A", fr, 'a', SDL_SCANCODE_Q, 'a'},
        {"fr: &", fr, '&', SDL_SCANCODE_1, '&'},
        {"fr: é", fr, 0xE9, SDL_SCANCODE_2, 0xE9},
        {"fr: the dead ^", fr, kNamelessKey, SDL_SCANCODE_LEFTBRACKET, '['},
        {"de: the dead ^", de, kNamelessKey, SDL_SCANCODE_GRAVE, '`'},
        {"de: the dead ´", de, kNamelessKey, SDL_SCANCODE_EQUALS, '='},
        {"de: Z", de, 'z', SDL_SCANCODE_Y, 'z'},
        {"de: ä", de, 0xE4, SDL_SCANCODE_APOSTROPHE, 0xE4},
        {"de: ß", de, 0xDF, SDL_SCANCODE_MINUS, 0xDF},
        {"dvorak: the key marked O", dvorak, 'o', SDL_SCANCODE_S, 'o'},
        {"dvorak: ' in the place of Q", dvorak, '\'', SDL_SCANCODE_Q, '\''},
        {"us: Compose on the Menu key", us, kNamelessKey, SDL_SCANCODE_APPLICATION, SDLK_APPLICATION},
        {"us: Linefeed on the Pause key", us, kNamelessKey, SDL_SCANCODE_PAUSE, SDLK_PAUSE},
        {"a dead key where = is another key's", deadOnEquals, kNamelessKey, SDL_SCANCODE_EQUALS, kNamelessKey},
        {"a dead key in a place with no US name", us, kNamelessKey, SDL_SCANCODE_NONUSBACKSLASH, kNamelessKey},
    };
    const SdlKeyNames names;
    for (const Case& c : cases) {
        const int32_t key = KeyFromEvent(c.keycode, c.scancode, c.layout);
        EXPECT_EQ(key, c.counts) << c.what;
        // What a key counts as has a name that the stored keys keep, or none:
        // read back on the layout it was chosen on (here, with no layout of
        // the display's, for the keys of a US keyboard's places).
        const std::string name = names.name(key);
        if (!name.empty() && SDL_GetScancodeFromName(name.c_str()) != SDL_SCANCODE_UNKNOWN) {
            EXPECT_EQ(names.fromName(name), key) << c.what << ": " << name;
        }
    }
    EXPECT_EQ(names.name(kNamelessKey), "");
}

// The events of a Russian keyboard reach the game as the keys in those
// places: O, P, M and E; a key counts as it went down until it is released,
// though the layout changes in between.
TEST(KeyTracker, KeysOfAnotherScriptCountByPlaceUntilReleased) {
    KeyTracker keys;
    const KeyLayout ru = layoutWith(lettersFrom(0x430));
    keys.keyboardDown(0x43E, SDL_SCANCODE_O, false, ru);
    keys.keyboardDown(0x43F, SDL_SCANCODE_P, false, ru);
    EXPECT_TRUE(keys.wentDown(Key::O));
    EXPECT_TRUE(keys.wentDown(Key::P));
    EXPECT_TRUE(keys.keyWentDown(SDLK_p));
    EXPECT_EQ(keys.firstKeyDown(), SDLK_o);
    keys.tickDone();
    // Released once the layout is a US one again: still the keys of O and P.
    keys.keyboardUp('o', SDL_SCANCODE_O, usLayout);
    keys.keyboardUp('p', SDL_SCANCODE_P, usLayout);
    EXPECT_FALSE(keys.held(Key::O));
    EXPECT_FALSE(keys.keyHeld(SDLK_p));
    // M pressed on a French layout (in the place of ;), released once the
    // layout is a US one: M is let go, not ;.
    const KeyLayout fr = layoutWith({{SDL_SCANCODE_SEMICOLON, 'm'}, {SDL_SCANCODE_M, ','}});
    keys.keyboardDown('m', SDL_SCANCODE_SEMICOLON, false, fr);
    EXPECT_TRUE(keys.wentDown(Key::M));
    keys.tickDone();
    keys.keyboardUp(';', SDL_SCANCODE_SEMICOLON, usLayout);
    EXPECT_FALSE(keys.held(Key::M));
    EXPECT_FALSE(keys.keyHeld(SDLK_m));
    // Repeats are none.
    keys.keyboardDown(0x435, SDL_SCANCODE_E, false, ru);
    keys.tickDone();
    keys.keyboardDown(0x435, SDL_SCANCODE_E, true, ru);
    EXPECT_FALSE(keys.keyWentDown(SDLK_e));
    EXPECT_TRUE(keys.held(Key::FastBullets));
}

// The names the screens and the stored keys give the game's keys are the
// keys that the platform maps to them, and no others.
TEST(KeyFromSdl, TheGamesKeysByNameAreTheKeysMappedToThem) {
    const SdlKeyNames names;
    for (size_t i = 0; i < KeyTracker::kKeys; i++) {
        const Key key = static_cast<Key>(i);
        const std::vector<KeyCode> codes = KeyboardKeysOf(names, key);
        EXPECT_FALSE(codes.empty()) << i;
        for (const KeyCode code : codes) {
            Key mapped = Key::Escape;
            EXPECT_TRUE(KeyFromSdl(static_cast<int32_t>(code), mapped)) << names.name(code);
            EXPECT_EQ(mapped, key) << names.name(code);
        }
    }
    for (int sc = SDL_SCANCODE_A; sc < SDL_NUM_SCANCODES; sc++) {
        const int32_t code = usLayout(sc);
        Key key;
        if (code == SDLK_UNKNOWN || !KeyFromSdl(code, key)) continue;
        const std::vector<KeyCode> codes = KeyboardKeysOf(names, key);
        EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << names.name(code);
    }
}

// SDL's names, both ways, in any letter case; none for no key.
TEST(SdlKeyNames, NameAndKeyBothWays) {
    const SdlKeyNames names;
    const struct {
        SDL_Keycode key;
        const char* name;
    } cases[] = {{SDLK_LCTRL, "Left Ctrl"}, {SDLK_SPACE, "Space"}, {SDLK_e, "E"},         {SDLK_LEFT, "Left"},
                 {SDLK_UP, "Up"},           {SDLK_ESCAPE, "Escape"}, {SDLK_F11, "F11"},   {SDLK_RETURN, "Return"},
                 {SDLK_KP_8, "Keypad 8"},   {SDLK_RSHIFT, "Right Shift"}};
    for (const auto& c : cases) {
        EXPECT_EQ(names.name(c.key), c.name);
        EXPECT_EQ(names.fromName(c.name), c.key) << c.name;
        std::string lower = c.name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(names.fromName(lower), c.key) << lower;
    }
    EXPECT_EQ(names.fromName("No Such Key"), kNoKey);
    EXPECT_EQ(names.fromName(""), kNoKey);
    EXPECT_EQ(names.name(kNoKey), "");
}

// SDL reads any one character as the key code of that value; a name that
// no key has is none all the same, and a stored key of that name is the
// action's default, so that the file written back reads again.
TEST(SdlKeyNames, ANameNoKeyHasIsNone) {
    const SdlKeyNames names;
    const std::string noKeys[] = {
        "\x01", "\x1f", "\x7f", "\t", "\r", "\x1b",  // control characters, also those of keys that have names
        "\xC2\xA0",                           // a no-break space
        "\xF0\x9F\x98\x80",                     // an emoji
        "~",                                  // typed only with Shift
        std::string("E\0", 2),               // a name cut short by a NUL
    };
    for (const std::string& name : noKeys) EXPECT_EQ(names.fromName(name), kNoKey) << name;
    EXPECT_EQ(names.fromName("Tab"), SDLK_TAB);
    EXPECT_EQ(names.fromName("`"), SDLK_BACKQUOTE);

    fakes::MemFiles files;
    files.files[kControlsFile] = R"({"Fire": "\u0001", "Thrust": "\u00a0", "Sound": "\ud83d\ude00", "Pause": "Q"})";
    const KeyBindings read = LoadKeyBindings(files, names);
    const KeyBindings defaults(names);
    for (const Action a : {Action::Fire, Action::Thrust, Action::Sound})
        EXPECT_EQ(read.key(a), defaults.key(a)) << actionInfo(a).fileKey;
    EXPECT_EQ(read.key(Action::Pause), SDLK_q);
    SaveKeyBindings(files, read);
    const auto again = StoredKeyBindings(files, names);
    ASSERT_TRUE(again.has_value()) << files.files[kControlsFile];
    EXPECT_EQ(*again, read);
    EXPECT_EQ(files.files.count("controls.json.unreadable"), 0u);
}

TEST(KeyFromSdl, MapsTheGamesKeysOnly) {
    struct Case {
        SDL_Keycode code;
        bool known;
        Key key;
    } cases[] = {
        {SDLK_ESCAPE, true, Key::Escape}, {SDLK_m, true, Key::M},
        {SDLK_p, true, Key::P},           {SDLK_SPACE, true, Key::Space},
        {SDLK_UP, true, Key::Up},         {SDLK_DOWN, true, Key::Down},
        {SDLK_LEFT, true, Key::Left},     {SDLK_RIGHT, true, Key::Right},
        {SDLK_e, true, Key::FastBullets}, {SDLK_RETURN, true, Key::Enter},
        {SDLK_KP_ENTER, true, Key::Enter}, {SDLK_o, true, Key::O},
        {SDLK_BACKSPACE, true, Key::Backspace}, {SDLK_a, false, Key::Escape},
        {SDLK_q, false, Key::Escape},     {SDLK_LSHIFT, false, Key::Escape},
    };
    for (const auto& c : cases) {
        Key key = Key::Escape;
        EXPECT_EQ(KeyFromSdl(c.code, key), c.known) << SDL_GetKeyName(c.code);
        if (c.known) {
            EXPECT_EQ(key, c.key) << SDL_GetKeyName(c.code);
        }
    }
}

TEST(IsWindowModeKey, F11AndAltEnterOnly) {
    struct Case {
        SDL_Keycode code;
        uint16_t mod;
        bool toggles;
    } cases[] = {
        {SDLK_F11, KMOD_NONE, true},        {SDLK_F11, KMOD_LSHIFT, true},
        {SDLK_RETURN, KMOD_LALT, true},     {SDLK_RETURN, KMOD_RALT, true},
        {SDLK_KP_ENTER, KMOD_LALT, true},   {SDLK_RETURN, KMOD_LALT | KMOD_NUM, true},
        {SDLK_RETURN, KMOD_NONE, false},    {SDLK_RETURN, KMOD_LCTRL, false},
        {SDLK_RETURN, KMOD_NUM, false},     {SDLK_KP_ENTER, KMOD_NONE, false},
        {SDLK_SPACE, KMOD_LALT, false},     {SDLK_F10, KMOD_NONE, false},
        {SDLK_LALT, KMOD_LALT, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWindowModeKey(c.code, c.mod), c.toggles) << SDL_GetKeyName(c.code) << " mod " << c.mod;
}

TEST(FocusWatch, PausesOnlyAfterTheWindowHadTheFocus) {
    FocusWatch focus;
    EXPECT_FALSE(focus.lost());  // never had it: a display without a window manager
    EXPECT_FALSE(focus.lost());
    focus.gained();
    EXPECT_TRUE(focus.lost());
    EXPECT_TRUE(focus.lost());  // lost again without a gain in between: still pauses
    focus.gained();
    EXPECT_TRUE(focus.lost());
}

// A key held in another window while the focus comes back is no press until
// it has been released; keys that were up count at once, and before the
// window ever lost the focus every key counts.
TEST(FocusedPresses, AKeyHeldAcrossTheFocusCountsOnlyOnceReleased) {
    FocusedPresses presses;
    const int escape = SDL_SCANCODE_ESCAPE, space = SDL_SCANCODE_SPACE, p = SDL_SCANCODE_P;
    EXPECT_TRUE(presses.counts(escape));
    presses.focusLost();
    // The display's key repeat may report it before the focus is back.
    EXPECT_FALSE(presses.counts(escape));
    EXPECT_FALSE(presses.counts(p));
    presses.focusGained({escape, space});
    EXPECT_FALSE(presses.counts(escape));
    EXPECT_FALSE(presses.counts(space));
    EXPECT_TRUE(presses.counts(p));  // up when the focus came
    presses.released(escape);
    EXPECT_TRUE(presses.counts(escape));  // pressed again: a press
    EXPECT_FALSE(presses.counts(space));
    presses.focusLost();
    presses.focusGained({});
    EXPECT_TRUE(presses.counts(space));
    EXPECT_TRUE(presses.counts(FocusedPresses::kScancodes));  // out of range: never held back
}

// --------------------------------------------------------------- timing ----

namespace {

// Frames of the loop, each reading the clock some time after the last.
struct Frames {
    TickScheduler scheduler;
    int64_t now = 1'000'000'000'000;  // the monotonic clock, from some time after boot
    Frames() { scheduler.start(now); }
    // Ticks to run for a frame `ns` after the last one.
    int after(int64_t ns) { return scheduler.ticksAt(now += ns); }
};

// Ticks run over `seconds` of frames that follow each other every `frameNs`.
int64_t ticksOver(int64_t frameNs, int64_t seconds, int& maxPerFrame, int& minPerFrame) {
    Frames frames;
    int64_t total = 0, elapsed = 0;
    maxPerFrame = 0;
    minPerFrame = 1000;
    while (elapsed + frameNs <= seconds * 1'000'000'000) {
        elapsed += frameNs;
        int n = frames.after(frameNs);
        total += n;
        maxPerFrame = std::max(maxPerFrame, n);
        minPerFrame = std::min(minPerFrame, n);
    }
    return total;
}

}  // namespace

TEST(TickScheduler, SixtyTicksPerSecondAtAnyFrameRate) {
    struct Case {
        int64_t hz;
        int expectMin, expectMax;  // ticks per frame
    } cases[] = {
        {30, 2, 2}, {60, 1, 1}, {144, 0, 1}, {75, 0, 1}, {50, 1, 2}, {240, 0, 1}, {24, 2, 3},
    };
    for (const auto& c : cases) {
        int maxPer = 0, minPer = 0;
        const int64_t frameNs = 1'000'000'000 / c.hz;
        const int64_t ticks = ticksOver(frameNs, 100, maxPer, minPer);
        // Integer frame periods lose a fraction of a nanosecond per frame.
        EXPECT_NEAR(static_cast<double>(ticks), 6000.0, 1.0) << c.hz << " Hz";
        EXPECT_EQ(maxPer, c.expectMax) << c.hz << " Hz";
        EXPECT_EQ(minPer, c.expectMin) << c.hz << " Hz";
    }
}

TEST(TickScheduler, JitterAroundSixtyHertzStillOneTickPerFrame) {
    Frames frames;
    const int64_t period = 16'666'667;
    const int64_t jitter[] = {-3'000'000, 2'500'000, 500'000, -1'000'000, 4'000'000, -4'000'000};
    int64_t total = 0;
    for (int i = 0; i < 600; i++) {
        // Each frame is early or late, the next one makes up for it.
        const int64_t j = jitter[i % 6];
        const int n1 = frames.after(period + j);
        const int n2 = frames.after(period - j);
        EXPECT_EQ(n1, 1) << "frame " << i;
        EXPECT_EQ(n2, 1) << "frame " << i;
        total += n1 + n2;
    }
    EXPECT_EQ(total, 1200);
}

TEST(TickScheduler, SlowFramesCatchUpButAStallDropsTheExcess) {
    Frames frames;
    EXPECT_EQ(frames.after(100'000'000), 6);    // a 100 ms frame: six ticks
    EXPECT_EQ(frames.after(133'333'333), 8);    // eight: the bound
    EXPECT_EQ(frames.after(5'000'000'000), 8);  // a 5 s stall: still eight
    // After the stall the cadence is back to normal, no burst follows.
    EXPECT_EQ(frames.after(16'666'667), 1);
    EXPECT_EQ(frames.after(16'666'667), 1);
    EXPECT_EQ(frames.after(0), 0);
}

// The monotonic clock should never step back; if it does, that frame runs no
// tick, and the frames after it run theirs as before: none owed for the
// step, none lost waiting for the clock to come back to where it was.
TEST(TickScheduler, AClockThatStepsBackCountsAsNoTime) {
    const int64_t period = 16'666'667;
    for (const int64_t back : {int64_t{5}, period, int64_t{1'000'000'000}, int64_t{3600} * 1'000'000'000}) {
        Frames frames;
        EXPECT_EQ(frames.after(period), 1);
        EXPECT_EQ(frames.after(-back), 0) << back;
        for (int i = 0; i < 3; i++) EXPECT_EQ(frames.after(period), 1) << back << " ns back, frame " << i;
    }
}

TEST(FramePacer, CapsFramesToThePeriod) {
    FramePacer pacer(10);
    EXPECT_EQ(pacer.sleepNs(100), 0);   // first frame: the cadence starts, next at 110
    EXPECT_EQ(pacer.sleepNs(103), 7);   // fast frame: sleep until 110 (next 120)
    EXPECT_EQ(pacer.sleepNs(112), 8);   // until 120 (next 130)
    EXPECT_EQ(pacer.sleepNs(135), 0);   // a little late: no sleep, cadence kept (next 140)
    EXPECT_EQ(pacer.sleepNs(138), 2);   // (next 150)
    EXPECT_EQ(pacer.sleepNs(160), 0);   // late by a whole period: restart (next 170)
    EXPECT_EQ(pacer.sleepNs(161), 9);   // (next 180)
    EXPECT_EQ(pacer.sleepNs(200), 0);   // late by more than a period: restart (next 210)
    EXPECT_EQ(pacer.sleepNs(201), 9);
}

TEST(FramePacer, AFrameNotShownWaitsForTheNextWithoutMovingTheCadence) {
    FramePacer pacer(10);
    EXPECT_EQ(pacer.untilNextNs(100), 10);  // no cadence yet: a whole period
    EXPECT_EQ(pacer.sleepNs(100), 0);       // next at 110
    EXPECT_EQ(pacer.untilNextNs(104), 6);
    EXPECT_EQ(pacer.untilNextNs(104), 6);   // asking changes nothing
    EXPECT_EQ(pacer.untilNextNs(110), 10);  // at the frame's time: the one after
    EXPECT_EQ(pacer.untilNextNs(127), 3);   // past it: the cadence's next, 130
    EXPECT_EQ(pacer.sleepNs(106), 4);       // the cadence as it was: 110 (next 120)
}

TEST(VsyncWatch, NoticesAPresentThatDoesNotWait) {
    const int64_t period = 16'666'665;  // 60 Hz to 2 ns, and 80 % of it a whole number
    struct Case {
        int64_t firstFrames, laterFrames;
        bool waits;
    } cases[] = {
        {period, period, true},              // a real vsync
        {period, period * 3, true},          // slow drawing: still waiting
        {period, period * 7 / 10, false},    // 70 % of the period: no vsync
        {period, period * 8 / 10, true},     // 80 %: the least that counts as waiting
        {2'000'000, 2'000'000, false},       // frames as fast as drawing goes
        {900'000'000, 2'000'000, false},     // slow first frames are not counted
    };
    for (const auto& c : cases) {
        VsyncWatch watch(period);
        for (int i = 0; i < VsyncWatch::kSkipped; i++) EXPECT_TRUE(watch.waits(c.firstFrames));
        bool waits = true;
        for (int i = 0; i < VsyncWatch::kFrames; i++) waits = watch.waits(c.laterFrames);
        EXPECT_EQ(waits, c.waits) << c.firstFrames << " " << c.laterFrames;
        // The verdict stands, whatever comes later.
        EXPECT_EQ(watch.waits(c.waits ? 1 : period * 10), c.waits);
    }
}

// ------------------------------------------------------- clock, random ----

TEST(SystemClock, MillisecondsSinceTheEpochThatNeverGoBack) {
    SystemClock clock;
    int64_t last = clock.nowMs();
    EXPECT_GT(last, 1'600'000'000'000);  // after September 2020, so milliseconds
    for (int i = 0; i < 100000; i++) {
        const int64_t now = clock.nowMs();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(SystemClock, StepsOfTheWallClockNeverReachTheGame) {
    int64_t wallMs = 1'700'000'000'000;
    int64_t monotonicNs = 5'000'000'000;
    SystemClock clock([&] { return wallMs; }, [&] { return monotonicNs; });
    EXPECT_EQ(clock.nowMs(), 1'700'000'000'000);
    struct Step {
        int64_t wallStepMs, elapsedNs, expectedMs;
    } steps[] = {
        {0, 16'666'667, 1'700'000'000'016},           // a tick
        {-3'600'000, 1'000'000'000, 1'700'000'001'016},  // the system clock set back an hour
        {+7'200'000, 500'000'000, 1'700'000'001'516},    // and two hours forward
        {0, 999'999, 1'700'000'001'517},               // truncated to whole milliseconds
    };
    for (const auto& s : steps) {
        wallMs += s.wallStepMs;
        monotonicNs += s.elapsedNs;
        EXPECT_EQ(clock.nowMs(), s.expectedMs) << s.wallStepMs;
    }
}

TEST(SystemRandom, DrawsStayInRangeAndCoverIt) {
    SystemRandom random;
    double lo = 1, hi = 0;
    for (int i = 0; i < 20000; i++) {
        const double f = random.float01();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_LT(lo, 0.01);
    EXPECT_GT(hi, 0.99);

    for (int64_t n : {1, 2, 7, 1000}) {
        std::set<int64_t> seen;
        for (int i = 0; i < 20000; i++) {
            const int64_t v = random.intN(n);
            ASSERT_GE(v, 0) << n;
            ASSERT_LT(v, n) << n;
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<int64_t>(seen.size()), n) << n;
    }
    EXPECT_EQ(random.intN(0), 0);
}

TEST(SystemRandom, TwoSourcesAreSeededDifferently) {
    SystemRandom a, b;
    std::vector<int64_t> da, db;
    for (int i = 0; i < 8; i++) {
        da.push_back(a.intN(1'000'000'000));
        db.push_back(b.intN(1'000'000'000));
    }
    EXPECT_NE(da, db);
}
