// The game loop against SDL's dummy video driver: the calls it makes into
// the game, its keyboard fed from SDL events, and how it ends.
#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fakes.h"
#include "platform/app/sdl_loop.h"
#include "platform/video/window_fit.h"
#include "virtual_pad.h"

using namespace shardfall;

namespace {

// Runs the loop on SDL's dummy video driver (no display needed) unless the
// environment already chose a driver.
class Loop : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 0); }
};

// A client that records the calls and ends the loop after `stopAfter` ticks.
// `frameSteps` run one each, in the first tick after each drawn frame (so
// after the loop pumped the events that the previous step pushed); a step
// returning false ends the loop.
class ScriptedClient : public LoopClient {
public:
    int stopAfter = 600;  // ten seconds at most
    std::vector<std::function<bool()>> frameSteps;
    int ticks = 0, draws = 0, focusLost = 0;
    int64_t outsideW = -1, outsideH = -1, screenW = -1, screenH = -1;

    bool Update() override {
        ticks++;
        if (drawnSinceStep && next < frameSteps.size()) {
            drawnSinceStep = false;
            if (!frameSteps[next++]()) return false;
        }
        return ticks < stopAfter;
    }
    void Draw(Screen& screen) override {
        draws++;
        drawnSinceStep = true;
        screenW = screen.width();
        screenH = screen.height();
        const std::string size = std::to_string(outsideW) + "x" + std::to_string(outsideH) + " " +
                                 std::to_string(screenW) + "x" + std::to_string(screenH);
        if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    }
    // Each new pair of window size and logical screen size that frames were
    // drawn with: "1280x720 1920x1080".
    std::vector<std::string> sizes;
    void Layout(int64_t w, int64_t h, int64_t& outW, int64_t& outH) override {
        outsideW = w;
        outsideH = h;
        outW = 1920;
        outH = w > 0 ? h * 1920 / w : h;
    }
    void FocusLost() override { focusLost++; }
    void ControllersChanged(size_t connected) override { controllers.push_back(connected); }
    std::vector<size_t> controllers;
    void Closing() override { closing++; }
    int closing = 0;

private:
    bool drawnSinceStep = true;
    size_t next = 0;
};

// Files in memory that keep every window setting saved, in order.
class SettingsFiles : public ::fakes::MemFiles {
public:
    bool writeAtomic(const std::string& path, const std::string& data) override {
        if (!MemFiles::writeAtomic(path, data)) return false;
        if (path == kWindowSettingsFile) saved.push_back(LoadWindowSettings(*this));
        return true;
    }
    std::vector<WindowSettings> saved;
};

void pushKey(Uint32 type, SDL_Keycode code, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void pushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

TEST_F(Loop, UpdateReturningFalseEndsTheLoopNormally) {
    SdlGameLoop loop;
    ScriptedClient client;
    client.stopAfter = 6;
    auto status = loop.run(client);
    ASSERT_TRUE(status.ok()) << status.error().text;
    EXPECT_EQ(client.ticks, 6);
    EXPECT_GE(client.draws, 1);
    EXPECT_EQ(client.closing, 0) << "the game ended itself: nothing to hear";
    // Layout is asked with the window's pixels, the draw gets the logical size.
    EXPECT_GT(client.outsideW, 0);
    EXPECT_GT(client.outsideH, 0);
    EXPECT_EQ(client.screenW, 1920);
    EXPECT_EQ(client.screenH, client.outsideH * 1920 / client.outsideW);
    // The loop can run again after it ended.
    ScriptedClient again;
    again.stopAfter = 1;
    EXPECT_TRUE(loop.run(again).ok());
    EXPECT_EQ(again.ticks, 1);
}

TEST_F(Loop, KeyEventsReachTheTicks) {
    SdlGameLoop loop;
    ScriptedClient client;
    Keyboard& keys = loop.keyboard();
    std::vector<std::string> seen;
    auto record = [&](const char* name, Key k) {
        seen.push_back(std::string(name) + " " + (keys.held(k) ? "H" : "") +
                       (keys.wentDown(k) ? "D" : ""));
    };
    client.frameSteps = {
        [&] {
            pushKey(SDL_KEYDOWN, SDLK_SPACE);
            pushKey(SDL_KEYUP, SDLK_SPACE);  // a quick tap, over before the next tick
            pushKey(SDL_KEYDOWN, SDLK_KP_ENTER);
            pushKey(SDL_KEYDOWN, SDLK_a);  // not one of the game's keys
            return true;
        },
        [&] {
            record("space", Key::Space);
            record("enter", Key::Enter);
            pushKey(SDL_KEYDOWN, SDLK_KP_ENTER, true);  // key repeat
            return true;
        },
        [&] {
            record("space", Key::Space);
            record("enter", Key::Enter);
            pushKey(SDL_KEYUP, SDLK_KP_ENTER);
            pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
            return true;
        },
        [&] {
            record("enter", Key::Enter);
            record("escape", Key::Escape);
            return false;
        },
    };
    ASSERT_TRUE(loop.run(client).ok());
    const std::vector<std::string> expected = {"space HD", "enter HD", "space ",
                                               "enter H",  "enter ",   "escape HD"};
    EXPECT_EQ(seen, expected);
}

// F11 and Alt+Enter switch between full screen and a window fitted to the
// display; the logical screen follows, each change is saved at once to be
// remembered, and the game sees no key of it.
TEST_F(Loop, F11AndAltEnterSwitchTheWindowModeUnseenByTheGame) {
    SettingsFiles files;
    SdlGameLoop loop(&files);
    loop.requestFullscreen();  // nothing stored: full screen
    ScriptedClient client;
    Keyboard& keys = loop.keyboard();
    bool enterSeen = false;
    auto noEnter = [&] { enterSeen = enterSeen || keys.held(Key::Enter) || keys.wentDown(Key::Enter); };
    SDL_Rect desktop{};
    client.frameSteps = {
        [&] {
            EXPECT_EQ(SDL_GetDisplayBounds(0, &desktop), 0) << SDL_GetError();
            pushKey(SDL_KEYDOWN, SDLK_F11);
            pushKey(SDL_KEYUP, SDLK_F11);
            return true;
        },
        [&] {
            pushKey(SDL_KEYDOWN, SDLK_LALT, false, KMOD_LALT);
            pushKey(SDL_KEYDOWN, SDLK_RETURN, false, KMOD_LALT);
            return true;
        },
        [&] {
            noEnter();
            pushKey(SDL_KEYDOWN, SDLK_RETURN, true, KMOD_LALT);  // held on: repeats switch nothing
            pushKey(SDL_KEYDOWN, SDLK_RETURN, true, KMOD_LALT);
            return true;
        },
        [&] {
            noEnter();
            pushKey(SDL_KEYUP, SDLK_RETURN, false, KMOD_LALT);
            pushKey(SDL_KEYUP, SDLK_LALT);
            pushKey(SDL_KEYDOWN, SDLK_F11);
            return true;
        },
        [&] {
            pushKey(SDL_KEYDOWN, SDLK_F11, true);
            pushKey(SDL_KEYUP, SDLK_F11);
            return true;
        },
        [&] {
            pushKey(SDL_KEYDOWN, SDLK_RETURN);  // Enter without Alt is the game's
            return true;
        },
        [&] {
            EXPECT_TRUE(keys.wentDown(Key::Enter));
            return false;
        },
    };
    ASSERT_TRUE(loop.run(client).ok());
    const std::string full = std::to_string(desktop.w) + "x" + std::to_string(desktop.h) + " 1920x" +
                             std::to_string(desktop.h * 1920 / desktop.w);
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    const WindowRect fitted = FitWindow({usable.x, usable.y, usable.w, usable.h}, 0, 0);
    const std::string window = std::to_string(fitted.w) + "x" + std::to_string(fitted.h) + " 1920x" +
                               std::to_string(fitted.h * 1920 / fitted.w);
    EXPECT_EQ(client.sizes, (std::vector<std::string>{full, window, full, window}));
    const WindowSettings inFull{true, fitted.w, fitted.h}, inWindow{false, fitted.w, fitted.h};
    EXPECT_EQ(files.saved, (std::vector<WindowSettings>{inWindow, inFull, inWindow}));
    EXPECT_FALSE(enterSeen);
}

// The window opens as the last run left it, and a size the player gives it
// is saved once it has settled.
TEST_F(Loop, TheWindowOpensAsStoredAndItsNewSizeIsSaved) {
    SettingsFiles files;
    files.files[kWindowSettingsFile] = R"({"Fullscreen": false, "Width": 800, "Height": 500})";
    SdlGameLoop loop(&files);
    loop.requestFullscreen();
    ScriptedClient client;
    client.frameSteps = {[&] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = 900;
        e.window.data2 = 600;
        SDL_PushEvent(&e);
        return true;
    }};
    // Ends once saved, or after ten seconds.
    client.frameSteps.resize(600, std::function<bool()>([&] { return files.saved.empty(); }));
    ASSERT_TRUE(loop.run(client).ok());
    ASSERT_FALSE(client.sizes.empty());
    EXPECT_EQ(client.sizes.front(), "800x500 1920x1200");
    EXPECT_EQ(files.saved, (std::vector<WindowSettings>{{false, 900, 600}}));
}

TEST_F(Loop, LosingTheFocusTellsTheGameOnlyAfterItHadIt) {
    SdlGameLoop loop;
    ScriptedClient client;
    std::vector<int> lost;
    client.frameSteps = {
        [&] {
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // never had it
            return true;
        },
        [&] {
            lost.push_back(client.focusLost);
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            return true;
        },
        [&] {
            lost.push_back(client.focusLost);
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            return true;
        },
        [&] {
            lost.push_back(client.focusLost);
            pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            return true;
        },
        [&] {
            lost.push_back(client.focusLost);
            return false;
        },
    };
    ASSERT_TRUE(loop.run(client).ok());
    EXPECT_EQ(lost, (std::vector<int>{0, 1, 1, 2}));
}

// A controller reaches the game's keyboard through the loop.
TEST_F(Loop, ControllerButtonsReachTheTicks) {
    // The dummy window never has the keyboard focus, without which SDL
    // drops controller presses.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    shardfall::fakes::VirtualPad pad;

    SdlGameLoop loop;
    ScriptedClient client;
    Keyboard& keys = loop.keyboard();
    std::vector<std::string> seen;
    client.frameSteps = {
        [&] {
            pad.button(SDL_CONTROLLER_BUTTON_A, true);
            return true;
        },
        [&] {
            seen.push_back(std::string("space ") + (keys.held(Key::Space) ? "H" : "") +
                           (keys.wentDown(Key::Space) ? "D" : ""));
            pad.button(SDL_CONTROLLER_BUTTON_A, false);
            return true;
        },
        [&] {
            seen.push_back(std::string("space ") + (keys.held(Key::Space) ? "H" : "") +
                           (keys.wentDown(Key::Space) ? "D" : ""));
            pad.unplug();
            return true;
        },
        [] { return false; },
    };
    ASSERT_TRUE(loop.run(client).ok());
    EXPECT_EQ(seen, (std::vector<std::string>{"space HD", "space "}));
    // The game heard of the controller before the first tick, and of its going.
    EXPECT_EQ(client.controllers, (std::vector<size_t>{1, 0}));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A frame that would show what is shown already is not drawn again; a
// frame that differs is, every time. The game is asked to draw either way.
TEST_F(Loop, AStillScreenIsShownOnceAndAMovingOneEveryFrame) {
    const auto picture = ::fakes::image("picture", 4, 4);
    struct Client : ScriptedClient {
        Image* picture = nullptr;
        bool moving = false;
        void Draw(Screen& screen) override {
            ScriptedClient::Draw(screen);
            Affine t;
            t.translate(moving ? draws : 0, 0);
            screen.drawImage(*picture, t);
        }
    } client;
    client.picture = picture.get();
    SdlGameLoop loop;
    loop.requestWindow({});
    int64_t stillShown = 0, drawsBefore = 0;
    for (int i = 0; i < 30; i++) client.frameSteps.push_back([] { return true; });
    client.frameSteps.push_back([&] {
        stillShown = loop.framesShown();
        drawsBefore = client.draws;
        client.moving = true;
        return true;
    });
    for (int i = 0; i < 20; i++) client.frameSteps.push_back([] { return true; });
    client.frameSteps.push_back([] { return false; });
    ASSERT_TRUE(loop.run(client).ok());
    EXPECT_GE(drawsBefore, 30);
    EXPECT_LE(stillShown, 3) << "a still screen is drawn again only when the window asks for it";
    EXPECT_GE(loop.framesShown() - stillShown, client.draws - drawsBefore - 1);
}

// A window that cannot be seen gets no frames at all, and a window whose
// content the display asks for again (exposed) gets its still frame again.
TEST_F(Loop, AHiddenWindowIsNotDrawnAndAnExposedOneIsDrawnAgain) {
    const auto picture = ::fakes::image("picture", 4, 4);
    struct Client : LoopClient {
        const SdlGameLoop* loop = nullptr;
        Image* picture = nullptr;
        int ticks = 0, draws = 0;
        int64_t shownBeforeExpose = -1, shownAfterExpose = -1, drawsWhenHidden = -1, drawsBeforeShowing = -1;
        int64_t shownWhenHidden = -1;
        SDL_Window* window() {
            for (Uint32 id = 1; id < 256; id++)
                if (SDL_Window* w = SDL_GetWindowFromID(id); w && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)) return w;
            return nullptr;
        }
        bool Update() override {
            switch (++ticks) {
                case 30: {
                    shownBeforeExpose = loop->framesShown();
                    SDL_Event e{};
                    e.type = SDL_WINDOWEVENT;
                    e.window.event = SDL_WINDOWEVENT_EXPOSED;
                    e.window.windowID = window() ? SDL_GetWindowID(window()) : 0;
                    SDL_PushEvent(&e);
                    break;
                }
                case 40: shownAfterExpose = loop->framesShown(); break;
                case 41:
                    if (SDL_Window* w = window()) SDL_HideWindow(w);
                    drawsWhenHidden = draws;
                    shownWhenHidden = loop->framesShown();
                    break;
                case 100:
                    drawsBeforeShowing = draws;
                    for (Uint32 id = 1; id < 256; id++)
                        if (SDL_Window* w = SDL_GetWindowFromID(id); w && (SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN))
                            SDL_ShowWindow(w);
                    break;
                case 130: return false;
                default: break;
            }
            return true;
        }
        void Draw(Screen& screen) override {
            draws++;
            screen.drawImage(*picture, Affine{});
        }
        void Layout(int64_t w, int64_t h, int64_t& outW, int64_t& outH) override {
            outW = 1920;
            outH = w > 0 ? h * 1920 / w : h;
        }
    } client;
    SdlGameLoop loop;
    loop.requestWindow({});
    client.loop = &loop;
    client.picture = picture.get();
    ASSERT_TRUE(loop.run(client).ok());
    EXPECT_EQ(client.shownAfterExpose, client.shownBeforeExpose + 1) << "exposed: drawn and shown once more";
    EXPECT_EQ(client.drawsBeforeShowing, client.drawsWhenHidden) << "hidden: not one frame";
    EXPECT_GT(client.draws, client.drawsBeforeShowing) << "shown again: drawn again";
    EXPECT_GT(loop.framesShown(), client.shownWhenHidden) << "shown again: the still frame is shown again";
}

TEST_F(Loop, WindowCloseEndsTheLoopNormally) {
    SdlGameLoop loop;
    loop.requestWindow({});
    ScriptedClient client;
    client.frameSteps = {[] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return true;
    }};
    auto status = loop.run(client);
    ASSERT_TRUE(status.ok()) << status.error().text;
    EXPECT_LT(client.ticks, 600);
    EXPECT_EQ(client.closing, 1) << "the game hears of it before the loop ends";
}

// SDL turns SIGINT and SIGTERM into its quit event; the host may ask for
// the game to be closed as well. Each ends the loop normally, and the game
// hears of it first, once. (Each signal in a process of its own: SDL takes
// a signal only where nothing else has, so it is set back to the default
// first, as a game started from a terminal has it.)
TEST_F(Loop, SignalsAndTheHostCloseTheGameAsTheWindowDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int sig : {SIGINT, SIGTERM}) {
        EXPECT_EXIT(
            {
                std::signal(sig, SIG_DFL);
                SdlGameLoop loop;
                loop.requestWindow({});
                ScriptedClient client;
                client.frameSteps = {[sig] {
                    std::raise(sig);
                    return true;
                }};
                auto status = loop.run(client);
                if (!status.ok()) std::_Exit(10);
                if (client.ticks >= 600) std::_Exit(11);
                std::_Exit(client.closing == 1 ? 0 : 12);
            },
            ::testing::ExitedWithCode(0), "")
            << strsignal(sig);
    }
    SdlGameLoop loop;
    loop.requestWindow({});
    loop.closeAsked([] {
        static int passes = 0;
        return ++passes == 3;
    });
    ScriptedClient client;
    auto status = loop.run(client);
    ASSERT_TRUE(status.ok()) << status.error().text;
    EXPECT_LT(client.ticks, 600);
    EXPECT_EQ(client.closing, 1);
}

// Runs in a process of its own (a fresh SDL), without a display. SDL would
// fall back to its invisible offscreen driver; the loop must not.
TEST_F(Loop, NoDisplayIsAnError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            SdlGameLoop loop;
            loop.requestWindow({});
            ScriptedClient client;
            auto status = loop.run(client);
            if (status.ok()) std::_Exit(10);
            if (client.ticks != 0 || client.draws != 0) std::_Exit(11);
            std::fprintf(stderr, "error: %s\n", status.error().text.c_str());
            std::_Exit(status.error().text.empty() ? 12 : 0);
        },
        ::testing::ExitedWithCode(0), "error: open display: .+");
}

}  // namespace
