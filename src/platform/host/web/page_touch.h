// The page's touch controls (web/touch.js) as one more source of the game's
// keys, KeyTracker::kTouch: each control a finger holds holds the key a
// controller's button would, so the game sees touch exactly as keys or a
// controller. The page asks which screen the game shows, to show the
// controls of that screen.
#pragma once

#include <string_view>

#include "logic/rules/game.h"
#include "platform/input/sdl_keyboard.h"

namespace shardfall {

// The screen the game shows: "intro", "options", "play", "paused", "entry"
// (a name being entered) or "table".
const char* ScreenName(const Game& game);

class PageTouch {
public:
    explicit PageTouch(KeyTracker& keys) : keys_(keys) {}

    // A control held (`down`) or let go, by the page's name for it: "left",
    // "right", "up", "down" (the stick's directions or the arrows), "fire",
    // "fast", "pause", "sound", "ok", "back", "options", or "tap" (a tap on
    // the screen itself, as Space). False for a name it does not know.
    bool hold(std::string_view control, bool down);
    // A tap at (x, y) on the options screen, in screen units: the item
    // there is chosen, step by step as Up or Down choose it; on the item
    // chosen already, as Enter, but for the volumes (Left and Right change
    // them) and the actions' keys (a new key takes a keyboard).
    void tapOption(const Game& game, double x, double y);
    // The controls went: nothing of theirs is held any more.
    void releaseAll() { keys_.releaseAll(KeyTracker::kTouch); }

private:
    KeyTracker& keys_;
};

}  // namespace shardfall
