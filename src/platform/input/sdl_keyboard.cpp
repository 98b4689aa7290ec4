// Key events in, the per-tick keyboard out.
#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "logic/stored/text_keys.h"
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
    if (repeat || code == kNoKey || codesDown_.count(code) > 0) return;
    const bool withModifier = std::any_of(codesDown_.begin(), codesDown_.end(), IsModifierKey);
    codesDown_.insert(code);
    aloneModifier_ = kNoKey;  // pressed with this key, it is alone no more
    if (!withModifier) {
        if (IsModifierKey(code)) {
            aloneModifier_ = code;  // a key of its own if released before another goes down
        } else {
            ownPresses_.push_back(code);
        }
    }
    if (!keyWentDown(code)) codesPressed_.push_back(code);
}

void KeyTracker::codeUp(KeyCode code) {
    codesDown_.erase(code);
    if (code != kNoKey && code == aloneModifier_) {
        ownPresses_.push_back(code);
        aloneModifier_ = kNoKey;
    }
}

void KeyTracker::keyboardDown(int32_t keycode, int scancode, bool repeat, const KeyLayout& layout) {
    auto [it, fresh] = downAs_.try_emplace(scancode, kNoKey);
    if (fresh) it->second = KeyFromEvent(keycode, scancode, layout);
    const KeyCode code = it->second;
    codeDown(code, repeat);
    Key key;
    if (KeyFromSdl(static_cast<int32_t>(code), key)) keyDown(key, repeat);
}

void KeyTracker::keyboardUp(int32_t keycode, int scancode, const KeyLayout& layout) {
    KeyCode code = kNoKey;
    if (auto it = downAs_.find(scancode); it != downAs_.end()) {
        code = it->second;
        downAs_.erase(it);
    } else {
        code = KeyFromEvent(keycode, scancode, layout);
    }
    codeUp(code);
    Key key;
    if (KeyFromSdl(static_cast<int32_t>(code), key)) keyUp(key);
}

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
    tap(source, key);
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
    ownPresses_.clear();
    tapped_ = !taps_.empty();
    if (!tapped_) return;
    tap(taps_.front().first, taps_.front().second);
    taps_.pop_front();
}

// ------------------------------------------------------------- layouts ----

namespace {

// A key code that is a character (not a key SDL names by its scancode, nor
// a control character).
bool isCharacter(int32_t keycode) { return (keycode & SDLK_SCANCODE_MASK) == 0 && keycode >= 0x20 && keycode != 0x7F; }

// A character of a script other than Latin. The blocks that every script
// shares (digits, punctuation, symbols) count as Latin here.
bool ofAnotherScript(int32_t c) {
    if (c < 0x370) return false;  // Latin, Latin-1, the Latin extensions, IPA, spacing and combining marks
    static constexpr std::pair<int32_t, int32_t> kLatinOrShared[] = {
        {0x1E00, 0x1EFF},  // Latin Extended Additional
        {0x2000, 0x2BFF},  // punctuation, currency, letterlike, arrows, symbols
        {0x2C60, 0x2C7F},  // Latin Extended-C
        {0xA720, 0xA7FF},  // Latin Extended-D
        {0xAB30, 0xAB6F},  // Latin Extended-E
        {0xFB00, 0xFB06},  // Latin ligatures
        {0xFF01, 0xFF5E},  // full-width Latin
    };
    return std::none_of(std::begin(kLatinOrShared), std::end(kLatinOrShared),
                        [c](const auto& block) { return c >= block.first && c <= block.second; });
}

bool latinLetter(int32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
           (c >= 0x1E00 && c <= 0x1EFF);
}

// A layout is Latin when a key in the letters' places gives a Latin letter
// (not every one need: Dvorak has punctuation in some of them).
bool latinLayout(const KeyLayout& layout) {
    int latinLetters = 0;
    for (int scancode = SDL_SCANCODE_A; scancode <= SDL_SCANCODE_Z; scancode++)
        if (latinLetter(layout(scancode))) latinLetters++;
    return latinLetters > 0;
}

// The key in a scancode's place on a US keyboard: the key of the place's
// name (SDL's names are a US keyboard's); none for a place without a name.
int32_t usKeyAt(int scancode) {
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return SDLK_UNKNOWN;
    const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
    return name && *name ? SDL_GetKeyFromName(name) : SDLK_UNKNOWN;
}

bool named(int32_t keycode) {
    const char* name = SDL_GetKeyName(keycode);
    return name && *name;
}

// Whether the layout gives `keycode` at a scancode other than `scancode`.
bool givenElsewhere(const KeyLayout& layout, int32_t keycode, int scancode) {
    for (int other = SDL_SCANCODE_A; other < SDL_NUM_SCANCODES; other++)
        if (other != scancode && layout(other) == keycode) return true;
    return false;
}

}  // namespace

int32_t SdlLayoutKey(int scancode) {
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return SDLK_UNKNOWN;
    return SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
}

int32_t KeyFromEvent(int32_t keycode, int scancode, const KeyLayout& layout) {
    const int32_t us = usKeyAt(scancode);
    if (isCharacter(keycode)) {
        const bool latin = latinLayout(layout);
        if (us != SDLK_UNKNOWN && (!latin || ofAnotherScript(keycode))) return us;
        // A key of a layout that counts by places, in a place a US keyboard
        // has no key for, keeps its character unless that is another place's.
        if (!latin && SDL_GetScancodeFromName(SDL_GetKeyName(keycode)) != SDL_SCANCODE_UNKNOWN) return kNamelessKey;
        return keycode;
    }
    if (named(keycode)) return keycode;
    if (us != SDLK_UNKNOWN && (!latinLayout(layout) || !givenElsewhere(layout, us, scancode))) return us;
    return kNamelessKey;
}

bool IsModifierKey(int64_t keycode) {
    return (keycode >= SDLK_LCTRL && keycode <= SDLK_RGUI) || keycode == SDLK_MODE;
}

std::string SdlKeyNames::name(KeyCode key) const {
    if (key == kNoKey) return "";
    const char* name = SDL_GetKeyName(static_cast<SDL_Keycode>(key));
    return name ? std::string(name) : std::string();
}

KeyCode SdlKeyNames::fromName(const std::string& name) const {
    if (name.empty()) return kNoKey;
    const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) return kNoKey;
    // SDL takes any one character for the key code of that value, a control
    // character or an emoji as readily as a letter: only a key's own name
    // counts ("\t" is no name, "Tab" is), and only of a key there is: one
    // SDL names (every key of a US keyboard), or one that a key of the
    // keyboard as laid out now types.
    if (!equalsIgnoringCase(SDL_GetKeyName(key), name)) return kNoKey;
    if (SDL_GetScancodeFromName(name.c_str()) == SDL_SCANCODE_UNKNOWN &&
        SDL_GetScancodeFromKey(key) == SDL_SCANCODE_UNKNOWN)
        return kNoKey;
    return key;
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
