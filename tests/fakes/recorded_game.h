// A whole game played by the restless player on the fakes, from Space on the
// intro to its game over, with the clock, the frames between ticks, the
// window's size and its focus as a `Schedule` says: what the real loop does
// on displays of other rates, in a window that is resized or loses the focus.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "game_fixture.h"
#include "logic/replay/replay.h"
#include "logic/replay/replay_run.h"
#include "restless_player.h"

namespace fakes {

struct Schedule {
    // Frames drawn after tick n (n from 1); one each by default.
    std::function<int64_t(int64_t)> frames = [](int64_t) { return int64_t{1}; };
    // The logical screen of the frames after tick n.
    std::function<std::pair<int64_t, int64_t>(int64_t)> screen = [](int64_t) {
        return std::pair<int64_t, int64_t>{1920, 1080};
    };
    // Whether the window loses the focus after tick n.
    std::function<bool(int64_t)> focusLost = [](int64_t) { return false; };
    uint64_t playerSeed = 1;
    double hunting = 0.8;  // the player's share of hunting (see RestlessPlayer)
    // From this level on (counted from 1) the player lets go of every key
    // and waits for the rocks (or, ramming, holds thrust and fire and flies
    // into them): 0 for never.
    int64_t giveUpAtLevel = 0;
    bool rammingWhenGivenUp = false;
    int64_t maxTicks = 200'000;  // a game not over by then is left unfinished
};

// Plays until the first game over; the game's replay, or none if it did not
// end within `maxTicks`. `watch` sees the game after every tick.
inline std::optional<Replay> PlayRecordedGame(GameFixture& f, const Schedule& s,
                                              const std::function<void(const Game&)>& watch = nullptr) {
    Game& g = *f;
    RestlessPlayer player(f.keyboard, s.playerSeed, s.hunting);
    // The loop's ticks come every 1000/60 ms; the wall clock is read in whole
    // ms, so the gaps are 16 and 17 ms, now and then one late.
    int64_t sixtieths = 0;
    const int64_t start = f.clock.now;
    bool started = false;
    BlankScreen screen;
    for (int64_t tick = 1; tick <= s.maxTicks; tick++) {
        if (s.giveUpAtLevel > 0 && g.inGame && g.level + 1 >= s.giveUpAtLevel) {
            f.keyboard.heldKeys.clear();
            // Thrusting straight on and firing, the ship flies into what comes.
            if (s.rammingWhenGivenUp) {
                f.keyboard.hold(Key::Up);
                f.keyboard.hold(Key::Space);
            }
            if (g.paused) f.keyboard.press(Key::P);
        } else {
            player.decide(g);
        }
        sixtieths++;
        f.clock.now = start + sixtieths * 1000 / 60 + (tick % 97 == 0 ? 3 : 0);
        const bool wasInGame = g.inGame;
        f.update();
        if (watch) watch(g);
        if (g.inGame) started = true;
        if (started && wasInGame && !g.inGame) return g.lastReplay();
        const auto [w, h] = s.screen(tick);
        screen.resize(w, h);
        for (int64_t i = 0; i < s.frames(tick); i++) g.Draw(screen);
        if (s.focusLost(tick)) g.FocusLost();
    }
    return std::nullopt;
}

}  // namespace fakes
