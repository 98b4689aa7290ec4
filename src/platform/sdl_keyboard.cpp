// Key events in, the per-tick keyboard out.
#include <SDL.h>

#include "sdl_keyboard.h"

namespace shardfall {

namespace {
size_t index(Key key) { return static_cast<size_t>(key); }
}  // namespace

bool KeyTracker::anyHolds(Key key) const {
    for (const auto& [source, keys] : down_)
        if (keys[index(key)]) return true;
    return false;
}

// A key pressed and released between two ticks still counts as held, because `pressed_` outlasts
// the release until `tickDone`.
bool KeyTracker::held(Key key) const { return pressed_[index(key)] || anyHolds(key); }

bool KeyTracker::wentDown(Key key) const { return pressed_[index(key)]; }

void KeyTracker::keyDown(Key key, bool repeat) {
    // A down event for a key that is already down is a repeat as well.
    if (!repeat) set(kKeyboard, key, true);
}

void KeyTracker::keyUp(Key key) { set(kKeyboard, key, false); }

void KeyTracker::set(Source source, Key key, bool down) {
    if (!down) {
        // Looked up with `find`, so a release adds no entry for a source that holds nothing.
        // `pressed_` stays set.
        if (auto it = down_.find(source); it != down_.end()) it->second[index(key)] = false;
        return;
    }
    if (down_[source][index(key)]) return;
    // Must run before this source is marked down, or `anyHolds` would find the key itself. If one
    // source holds Up and another presses it, no second press is recorded.
    if (!anyHolds(key)) pressed_[index(key)] = true;
    down_[source][index(key)] = true;
}

// Presses already recorded for this tick survive; only the source's holds go.
void KeyTracker::releaseAll(Source source) { down_.erase(source); }

void KeyTracker::tickDone() { pressed_.fill(false); }

// On false `key` is left unassigned, so callers must test the result first.
bool KeyFromSdl(int32_t keycode, Key& key) {
    switch (keycode) {
        case SDLK_ESCAPE: key = Key::Escape; return true;
        case SDLK_m: key = Key::M; return true;
        case SDLK_p: key = Key::P; return true;
        case SDLK_SPACE: key = Key::Space; return true;
        case SDLK_UP: key = Key::Up; return true;
        case SDLK_DOWN: key = Key::Down; return true;
        case SDLK_LEFT: key = Key::Left; return true;
        case SDLK_RIGHT: key = Key::Right; return true;
        case SDLK_e: key = Key::E; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: key = Key::Enter; return true;
        default: return false;
    }
}

void FocusedPresses::focusGained(const std::vector<int>& down) {
    // Each gain of focus replaces the earlier set instead of adding to it.
    stale_.reset();
    for (const int scancode : down)
        if (inRange(scancode)) stale_[static_cast<size_t>(scancode)] = true;
}

bool IsWindowModeKey(int32_t keycode, uint16_t modifiers) {
    if (keycode == SDLK_F11) return true;
    // Either Alt key will do. Plain Enter fails this test and remains a game key.
    return (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

}  // namespace shardfall
