// Game controllers as the game sees them: through SDL's virtual controllers,
// their events pumped into the same SdlGamepads the loop uses, read back as
// the keyboard of the next tick.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_audio.h"
#include "logic/rules/game.h"
#include "platform/input/sdl_gamepad.h"
#include "virtual_pad.h"

using namespace shardfall;
using shardfall::fakes::kTriggerRest;
using shardfall::fakes::VirtualPad;

namespace {

constexpr int kRest = 0;                  // a stick at rest
constexpr int kTriggerFull = 32767;

const char* const kKeyNames[] = {"Escape", "M",     "P",           "Space", "Up",        "Down",
                                 "Left",   "Right", "FastBullets", "Enter", "Backspace", "O"};
constexpr Key kAllKeys[] = {Key::Escape, Key::M,     Key::P,           Key::Space, Key::Up,        Key::Down,
                            Key::Left,   Key::Right, Key::FastBullets, Key::Enter, Key::Backspace, Key::O};

class Gamepads : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a focused window SDL would drop controller presses; these
        // tests have no window to focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }

    // Hands every waiting event to the controllers, as the loop does between ticks.
    static void pump(SdlGamepads& pads) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) pads.handle(event);
    }
    // The keys one tick sees, e.g. "Space HD, Left H" ("-" for none); the tick then ends.
    std::string tick() {
        std::string out;
        for (size_t i = 0; i < std::size(kAllKeys); i++) {
            const Key k = kAllKeys[i];
            if (!keys.held(k) && !keys.wentDown(k)) continue;
            out += std::string(out.empty() ? "" : ", ") + kKeyNames[i] + " " + (keys.held(k) ? "H" : "") +
                   (keys.wentDown(k) ? "D" : "");
            // Unless the keyboard plays too, what the keys hold the
            // controllers hold, and the controllers alone.
            if (!keyboardToo) {
                EXPECT_EQ(keys.padHeld(k), keys.held(k)) << kKeyNames[i];
                EXPECT_EQ(keys.padWentDown(k), keys.wentDown(k)) << kKeyNames[i];
            }
        }
        EXPECT_EQ(keys.firstKeyDown(), kNoKey) << "a controller presses no keyboard key";
        keys.tickDone();
        return out.empty() ? "-" : out;
    }

    KeyTracker keys;
    bool keyboardToo = false;  // the test presses keyboard keys as well
};

TEST_F(Gamepads, EveryButtonAndAxisMapsOntoTheGamesKeys) {
    struct Row {
        const char* control;
        int button;  // or -1
        int axis;    // or -1
        int value, rest;
        const char* seen;  // in the tick after the press
    } rows[] = {
        {"A", SDL_CONTROLLER_BUTTON_A, -1, 0, 0, "Space HD"},
        {"X", SDL_CONTROLLER_BUTTON_X, -1, 0, 0, "FastBullets HD"},
        {"Start", SDL_CONTROLLER_BUTTON_START, -1, 0, 0, "P HD, Enter HD"},
        {"Back", SDL_CONTROLLER_BUTTON_BACK, -1, 0, 0, "M HD"},
        {"B", SDL_CONTROLLER_BUTTON_B, -1, 0, 0, "Backspace HD"},
        {"Y", SDL_CONTROLLER_BUTTON_Y, -1, 0, 0, "O HD"},
        {"D-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, -1, 0, 0, "Up HD"},
        {"D-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, -1, 0, 0, "Down HD"},
        {"D-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1, 0, 0, "Left HD"},
        {"D-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1, 0, 0, "Right HD"},
        {"stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, -32768, kRest, "Left HD"},
        {"stick right", -1, SDL_CONTROLLER_AXIS_LEFTX, 32767, kRest, "Right HD"},
        {"stick up", -1, SDL_CONTROLLER_AXIS_LEFTY, -32768, kRest, "Up HD"},
        {"stick down", -1, SDL_CONTROLLER_AXIS_LEFTY, 32767, kRest, "Down HD"},
        {"right trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerFull, kTriggerRest, "Up HD"},
        // What the game leaves alone.
        {"Guide", SDL_CONTROLLER_BUTTON_GUIDE, -1, 0, 0, "-"},
        {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, 0, 0, "-"},
        {"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1, 0, 0, "-"},
        {"left stick click", SDL_CONTROLLER_BUTTON_LEFTSTICK, -1, 0, 0, "-"},
        {"right stick click", SDL_CONTROLLER_BUTTON_RIGHTSTICK, -1, 0, 0, "-"},
        {"misc", SDL_CONTROLLER_BUTTON_MISC1, -1, 0, 0, "-"},
        {"paddle", SDL_CONTROLLER_BUTTON_PADDLE4, -1, 0, 0, "-"},
        {"left trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerFull, kTriggerRest, "-"},
        {"right stick left", -1, SDL_CONTROLLER_AXIS_RIGHTX, -32768, kRest, "-"},
        {"right stick right", -1, SDL_CONTROLLER_AXIS_RIGHTX, 32767, kRest, "-"},
        {"right stick up", -1, SDL_CONTROLLER_AXIS_RIGHTY, -32768, kRest, "-"},
        {"right stick down", -1, SDL_CONTROLLER_AXIS_RIGHTY, 32767, kRest, "-"},
    };
    VirtualPad pad;
    SdlGamepads pads(keys);
    pump(pads);
    ASSERT_EQ(pads.connected(), 1u);
    for (const Row& row : rows) {
        if (row.button >= 0) pad.button(row.button, true);
        if (row.axis >= 0) pad.axis(row.axis, row.value);
        pump(pads);
        EXPECT_EQ(tick(), row.seen) << row.control;
        // Held, no second press.
        std::string held = row.seen;
        for (size_t at; (at = held.find(" HD")) != std::string::npos;) held.replace(at, 3, " H");
        EXPECT_EQ(tick(), held) << row.control;
        if (row.button >= 0) pad.button(row.button, false);
        if (row.axis >= 0) pad.axis(row.axis, row.rest);
        pump(pads);
        EXPECT_EQ(tick(), "-") << row.control << " released";
    }
}

// The left stick's x axis tick by tick: a dead zone up to half deflection,
// and once on, off again only below 30 %.
TEST_F(Gamepads, StickHasADeadZoneAndHysteresis) {
    struct Case {
        const char* what;
        std::vector<int> values;  // one per tick
        const char* ticks;
    } cases[] = {
        {"resting and drifting", {0, 3000, -3000, 9000, -9000, 16000, -16000, 0}, "- - - - - - - -"},
        {"pushed right and back", {32767, 0}, "Right HD -"},
        {"pushed left and back", {-32768, 0}, "Left HD -"},
        {"press at half, release below 30 %",
         {16000, 16384, 12000, 10000, 9000, 12000, 16500, 0},
         "- Right HD Right H Right H - - Right HD -"},
        {"hovering at the press point", {16000, 17000, 16000, 17000, 15000, 17000, 16200, 0},
         "- Right HD Right H Right H Right H Right H Right H -"},
        {"straight across", {32767, -32768, 32767, 0}, "Right HD Left HD Right HD -"},
    };
    for (const auto& c : cases) {
        VirtualPad pad;
        SdlGamepads pads(keys);
        pump(pads);
        std::string seen;
        for (int v : c.values) {
            pad.axis(SDL_CONTROLLER_AXIS_LEFTX, v);
            pump(pads);
            seen += (seen.empty() ? "" : " ") + tick();
        }
        EXPECT_EQ(seen, c.ticks) << c.what;
    }
}

TEST_F(Gamepads, APressReleasedBeforeTheTickCountsOnce) {
    VirtualPad pad;
    SdlGamepads pads(keys);
    pump(pads);
    // Press and release both arrive between two ticks.
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    SDL_PumpEvents();
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    SDL_PumpEvents();
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_PumpEvents();
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pump(pads);
    EXPECT_EQ(tick(), "Space HD, Right HD");
    EXPECT_EQ(tick(), "-");
}

TEST_F(Gamepads, TwoControllersActAsOnePlayer) {
    VirtualPad one, two;
    SdlGamepads pads(keys);
    pump(pads);
    ASSERT_EQ(pads.connected(), 2u);
    one.button(SDL_CONTROLLER_BUTTON_A, true);
    pump(pads);
    EXPECT_EQ(tick(), "Space HD");
    two.button(SDL_CONTROLLER_BUTTON_A, true);
    two.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pump(pads);
    EXPECT_EQ(tick(), "Space H, Left HD");
    one.button(SDL_CONTROLLER_BUTTON_A, false);  // the other still holds it
    one.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pump(pads);
    EXPECT_EQ(tick(), "Space H, Left H");
    two.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    two.button(SDL_CONTROLLER_BUTTON_A, false);
    pump(pads);
    EXPECT_EQ(tick(), "Left H");
    // And with the keyboard: a key both hold stays held until both let go.
    keyboardToo = true;
    keys.keyDown(Key::Left, false);
    one.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    pump(pads);
    EXPECT_EQ(tick(), "Left H");
    EXPECT_FALSE(keys.padHeld(Key::Left));
    keys.keyUp(Key::Left);
    EXPECT_EQ(tick(), "-");
}

TEST_F(Gamepads, PluggedInAnyTimeUnpluggedMidPressReleases) {
    auto early = std::make_unique<VirtualPad>();
    SdlGamepads pads(keys);
    EXPECT_EQ(pads.connected(), 1u);  // plugged in before the start
    pump(pads);
    EXPECT_EQ(pads.connected(), 1u);  // and not opened twice for SDL's announcement

    VirtualPad late;
    pump(pads);
    EXPECT_EQ(pads.connected(), 2u);
    late.button(SDL_CONTROLLER_BUTTON_START, true);
    late.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerFull);
    early->button(SDL_CONTROLLER_BUTTON_X, true);
    pump(pads);
    EXPECT_EQ(tick(), "P HD, Up HD, FastBullets HD, Enter HD");

    // Unplugged while held. SDL lets go of the buttons on the way out;
    // unplugging alone must release them as well, so those releases are
    // left out here.
    late.unplug();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_CONTROLLERDEVICEREMOVED) pads.handle(event);
    EXPECT_EQ(pads.connected(), 1u);
    EXPECT_EQ(tick(), "FastBullets H");

    early->unplug();
    pump(pads);
    EXPECT_EQ(pads.connected(), 0u);
    EXPECT_EQ(tick(), "-");

    // Plugged in again: a new controller that works like the first.
    VirtualPad again;
    pump(pads);
    ASSERT_EQ(pads.connected(), 1u);
    again.button(SDL_CONTROLLER_BUTTON_BACK, true);
    pump(pads);
    EXPECT_EQ(tick(), "M HD");
}

TEST_F(Gamepads, ClosingReleasesWhatTheControllersHeld) {
    VirtualPad pad;
    {
        SdlGamepads pads(keys);
        pad.button(SDL_CONTROLLER_BUTTON_A, true);
        pump(pads);
        EXPECT_EQ(tick(), "Space HD");
    }
    EXPECT_EQ(tick(), "-");
}

TEST_F(Gamepads, NonsenseNeverLeavesAKeyDown) {
    VirtualPad pad;
    SdlGamepads pads(keys);
    pump(pads);
    // Every axis to both ends at once, and back.
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; a++) pad.axis(a, -32768);
    pump(pads);
    EXPECT_EQ(tick(), "Up HD, Left HD");
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; a++) pad.axis(a, 32767);
    pump(pads);
    // The stick lets go of Up before the trigger takes it: a new press.
    EXPECT_EQ(tick(), "Up HD, Down HD, Right HD");
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; a++) pad.axis(a, a >= SDL_CONTROLLER_AXIS_TRIGGERLEFT ? kTriggerRest : 0);
    pump(pads);
    EXPECT_EQ(tick(), "-");

    // Events no real controller sends: unknown buttons and axes, a trigger
    // below zero, a controller nobody plugged in, an up without a down.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = pad.id;
    for (int b : {int{SDL_CONTROLLER_BUTTON_MAX}, 99, 255}) {
        e.cbutton.button = static_cast<Uint8>(b);
        push(e);
    }
    e.cbutton.which = pad.id + 1000;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    push(e);
    e.type = SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad.id;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    push(e);
    e = SDL_Event{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad.id;
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    e.caxis.value = -32768;
    push(e);
    for (int a : {int{SDL_CONTROLLER_AXIS_MAX}, 200}) {
        e.caxis.axis = static_cast<Uint8>(a);
        e.caxis.value = -32768;
        push(e);
    }
    e.caxis.which = pad.id + 1000;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    push(e);
    e = SDL_Event{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad.id + 1000;
    push(e);
    e.type = SDL_CONTROLLERDEVICEADDED;
    e.cdevice.which = 77;  // no such device index
    push(e);
    pump(pads);
    EXPECT_EQ(tick(), "-");
    EXPECT_EQ(pads.connected(), 1u);

    // The controller still works after all that.
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    pump(pads);
    EXPECT_EQ(tick(), "Space HD");
}

}  // namespace

// A game walked through the options screen by a controller alone, through
// SDL's controller events: Y opens it, the D-pad and the stick choose and
// change, A switches, B goes back to the intro.
TEST_F(Gamepads, AControllerWalksTheOptionsScreen) {
    ::fakes::FakeClock clock;
    ::fakes::FakeRandom random;
    ::fakes::MemFiles files;
    ::fakes::FakeWindowLoop loop(keys);
    ::fakes::putSounds(files, "a", "b", "c", "d", "e");
    ::fakes::FakeAudioSystem audioSystem;
    ::fakes::SilenceDecoder decoder;
    Game game(GameServices{clock, keys, random, files, &loop});
    game.audio = std::move(Audio::NewAudio(audioSystem, files, decoder, false).value());

    VirtualPad pad;
    SdlGamepads pads(keys);
    pump(pads);
    ASSERT_EQ(pads.connected(), 1u);
    // Presses a button (or pushes the stick) for a tick, then lets go for one.
    const auto button = [&](int b) {
        pad.button(b, true);
        pump(pads);
        EXPECT_TRUE(game.Update());
        keys.tickDone();
        pad.button(b, false);
        pump(pads);
        EXPECT_TRUE(game.Update());
        keys.tickDone();
    };
    const auto stick = [&](int value) {
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, value);
        pump(pads);
        EXPECT_TRUE(game.Update());
        keys.tickDone();
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, kRest);
        pump(pads);
        EXPECT_TRUE(game.Update());
        keys.tickDone();
    };

    button(SDL_CONTROLLER_BUTTON_Y);
    ASSERT_TRUE(game.inOptions);
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(game.optionsItem, Game::kOptionSound);
    button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(game.audio->isMuted());
    button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    stick(-32768);
    stick(-32768);
    EXPECT_EQ(game.audio->effectsVolume(), 8);
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(game.audio->effectsVolume(), 9);
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(loop.toggles, 1);
    button(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(game.inOptions);
    EXPECT_FALSE(game.inGame);
    EXPECT_TRUE(LoadMutedState(files, false));
    EXPECT_EQ(LoadVolumes(files), (VolumeSettings{10, 9}));
}
