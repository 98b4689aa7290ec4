// Key events in, the per-tick keyboard out.
#include <SDL.h>

#include <algorithm>

#include "platform/input/sdl_keyboard.h"

namespace shardfall {

namespace {
size_t index(Key key) { return static_cast<size_t>(key); }
}  // namespace

bool KeyTracker::anyHolds(Key key) const {
    for (const auto& [source, keys] : down_)
        if (keys[index(key)]) return true;
    return false;
}

bool KeyTracker::anyPadHolds(Key key) const {
    for (const auto& [source, keys] : down_)
        if (source != kKeyboard && keys[index(key)]) return true;
    return false;
}

bool KeyTracker::held(Key key) const { return pressed_[index(key)] || anyHolds(key); }

bool KeyTracker::padHeld(Key key) const { return padPressed_[index(key)] || anyPadHolds(key); }

bool KeyTracker::keyHeld(KeyCode key) const { return codesDown_.count(key) > 0 || keyWentDown(key); }

bool KeyTracker::keyWentDown(KeyCode key) const {
    return std::find(codesPressed_.begin(), codesPressed_.end(), key) != codesPressed_.end();
}

void KeyTracker::codeDown(KeyCode code, bool repeat) {
    if (repeat || code == kNoKey || !codesDown_.insert(code).second) return;
    if (!keyWentDown(code)) codesPressed_.push_back(code);
}

void KeyTracker::codeUp(KeyCode code) { codesDown_.erase(code); }

bool KeyTracker::wentDown(Key key) const { return pressed_[index(key)]; }

void KeyTracker::keyDown(Key key, bool repeat) {
    // A down event for a key that is already down is a repeat as well.
    if (!repeat) set(kKeyboard, key, true);
}

void KeyTracker::keyUp(Key key) { set(kKeyboard, key, false); }

void KeyTracker::set(Source source, Key key, bool down) {
    if (!down) {
        if (auto it = down_.find(source); it != down_.end()) it->second[index(key)] = false;
        return;
    }
    if (down_[source][index(key)]) return;
    if (!anyHolds(key)) pressed_[index(key)] = true;
    if (source != kKeyboard && !anyPadHolds(key)) padPressed_[index(key)] = true;
    down_[source][index(key)] = true;
}

void KeyTracker::releaseAll(Source source) { down_.erase(source); }

void KeyTracker::tap(Source source, Key key) {
    // As a press and its release between two ticks, leaving what any source
    // holds as it is.
    if (!anyHolds(key)) pressed_[index(key)] = true;
    if (source != kKeyboard && !anyPadHolds(key)) padPressed_[index(key)] = true;
}

void KeyTracker::queueTaps(Source source, Key key, int count) {
    for (int i = 0; i < count; i++) {
        if (tapped_) {
            taps_.emplace_back(source, key);
            continue;
        }
        tap(source, key);
        tapped_ = true;
    }
}

void KeyTracker::tickDone() {
    pressed_.fill(false);
    padPressed_.fill(false);
    codesPressed_.clear();
    tapped_ = !taps_.empty();
    if (!tapped_) return;
    tap(taps_.front().first, taps_.front().second);
    taps_.pop_front();
}

std::string SdlKeyNames::name(KeyCode key) const {
    if (key == kNoKey) return "";
    const char* name = SDL_GetKeyName(static_cast<SDL_Keycode>(key));
    return name ? std::string(name) : std::string();
}

KeyCode SdlKeyNames::fromName(const std::string& name) const {
    if (name.empty()) return kNoKey;
    return SDL_GetKeyFromName(name.c_str());
}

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
        case SDLK_e: key = Key::FastBullets; return true;
        case SDLK_o: key = Key::O; return true;
        case SDLK_BACKSPACE: key = Key::Backspace; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: key = Key::Enter; return true;
        default: return false;
    }
}

void FocusedPresses::focusGained(const std::vector<int>& down) {
    stale_.reset();
    for (const int scancode : down)
        if (inRange(scancode)) stale_[static_cast<size_t>(scancode)] = true;
}

bool IsWindowModeKey(int32_t keycode, uint16_t modifiers) {
    if (keycode == SDLK_F11) return true;
    return (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

}  // namespace shardfall
