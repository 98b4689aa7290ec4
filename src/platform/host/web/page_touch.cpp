/*
 * Turns the page's control names and taps into key states and queued key presses under the touch
 * source, and names the current screen from the game's flags. Nothing here changes the game
 * itself: it reads the game only to pick the keys.
 */
#include "platform/host/web/page_touch.h"

#include <array>
#include <utility>

namespace shardfall {

namespace {

constexpr std::array<std::pair<std::string_view, Key>, 12> kControls = {{
    {"left", Key::Left},
    {"right", Key::Right},
    {"up", Key::Up},
    {"down", Key::Down},
    {"fire", Key::Space},
    {"fast", Key::FastBullets},
    {"pause", Key::P},
    {"sound", Key::M},
    {"ok", Key::Enter},
    {"back", Key::Backspace},
    {"options", Key::O},
    {"tap", Key::Space},
}};

}  // namespace

// The order of the tests matters: options win over whatever lies beneath them, and a watched
// replay is named before inGame could call it play.
const char* ScreenName(const Game& game) {
    if (game.inOptions) return "options";
    if (game.watching()) return "watching";
    if (game.inGame) return game.paused ? "paused" : "play";
    if (game.inOutro) return game.enteringHighscore ? "entry" : "table";
    return "intro";
}

// Names must match exactly; an unknown one leaves the keys untouched.
bool PageTouch::hold(std::string_view control, bool down) {
    for (const auto& [name, key] : kControls) {
        if (name != control) continue;
        keys_.set(KeyTracker::kTouch, key, down);
        return true;
    }
    return false;
}

void PageTouch::tapOption(const Game& game, double x, double y) {
    const auto item = game.optionAt(x, y);
    // (Not while the last tap's steps are still being taken.)
    if (!item || game.bindingKey || keys_.tapsPending()) return;
    const int64_t chosen = game.optionsItem;
    if (*item == chosen) {
        const bool volume = chosen == Game::kOptionMusic || chosen == Game::kOptionEffects;
        const bool actionKey = chosen >= Game::kOptionFirstKey && chosen < Game::kOptionReset;
        if (!volume && !actionKey) keys_.queueTaps(KeyTracker::kTouch, Key::Enter, 1);
        return;
    }
    // The shorter way round the list, which wraps at either end.
    const int64_t down = (*item - chosen + Game::kOptionCount) % Game::kOptionCount;
    // With 10 items, going from 1 to 9 gives down = 8, so Up is pressed 10 - 8 = 2 times. A tie
    // goes down.
    if (down <= Game::kOptionCount - down) {
        keys_.queueTaps(KeyTracker::kTouch, Key::Down, static_cast<int>(down));
    } else {
        keys_.queueTaps(KeyTracker::kTouch, Key::Up, static_cast<int>(Game::kOptionCount - down));
    }
}

}  // namespace shardfall
