// The game loop against SDL's dummy video driver: the calls it makes into
// the game, its keyboard fed from SDL events, and how it ends.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "sdl_platform.h"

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
    int ticks = 0, draws = 0;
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
    }
    void Layout(int64_t w, int64_t h, int64_t& outW, int64_t& outH) override {
        outsideW = w;
        outsideH = h;
        outW = 1920;
        outH = w > 0 ? h * 1920 / w : h;
    }

private:
    bool drawnSinceStep = true;
    size_t next = 0;
};

void pushKey(Uint32 type, SDL_Keycode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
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

TEST_F(Loop, WindowCloseEndsTheLoopNormally) {
    SdlGameLoop loop;
    loop.requestFullscreen();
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
            loop.requestFullscreen();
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
