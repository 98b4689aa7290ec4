// The keyboard as the ticks see it, and the SDL keys the game knows.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "logic/core/platform.h"

namespace shardfall {

// The keys' names as SDL gives them (SDL_GetKeyName, SDL_GetKeyFromName);
// the codes are SDL key codes. A name that no key has (a control character,
// a no-break space, an emoji, a character no key of the keyboard types) is
// none.
class SdlKeyNames : public KeyNames {
public:
    std::string name(KeyCode key) const override;
    KeyCode fromName(const std::string& name) const override;
};

// A keyboard layout as SDL has it: the key code (SDL_Keycode) that each
// scancode gives. The game's is SdlLayoutKey; a test makes one of its own.
using KeyLayout = std::function<int32_t(int scancode)>;
int32_t SdlLayoutKey(int scancode);

// The key an SDL key event (SDL_Keycode, SDL_Scancode) counts as in the game,
// on any keyboard layout, as a key code:
// - on a Latin layout, the key the layout gives: M is the key marked M
//   wherever it lies (on a French keyboard beside L), and é is é;
// - a key that gives a letter of another script (Cyrillic, Greek, ...), and
//   on a layout of another script every key that gives a character, counts
//   by its place, as the key there on a US keyboard: whatever it types, the
//   key in O's place is O, the one in the place of [ is [;
// - a key SDL has no name for (a dead key, Compose, Linefeed) counts by its
//   place as well, unless the layout gives that key elsewhere.
// A key that finds no name so (a place with no name on a US keyboard, or
// one taken by another key) is kNamelessKey: the options screen refuses it.
int32_t KeyFromEvent(int32_t keycode, int scancode, const KeyLayout& layout);
inline constexpr int32_t kNamelessKey = 0x40000000;  // SDLK_SCANCODE_MASK: a key code SDL names ""

// Whether a key code is a modifier: Shift, Ctrl, Alt, Super (GUI), AltGr.
bool IsModifierKey(int64_t keycode);

// The keyboard as the ticks see it, merged from every source of keys: the
// real keyboard, each game controller and a browser page's touch controls.
// A key is held while any source holds it; it goes down (`wentDown`, and
// `held` with it) in the first tick after it went from no source to some
// source, even when it was released again before that tick. Key repeat
// never counts.
//
// The key pressed as a key of its own (`firstKeyDown`) is a key pressed
// while no modifier is held, in the tick it goes down, or a modifier that
// was pressed and released alone, in the tick of its release: neither part
// of Alt+Tab, Ctrl+Alt+Left or Super+D is one, nor the Alt of Alt+Enter.
class KeyTracker : public Keyboard {
public:
    // A source of keys: kKeyboard, kTouch, or a game controller's id (0 or
    // more). The touch controls give the game's keys as a controller's
    // buttons do (`padHeld`), whatever keys the player has bound.
    using Source = int64_t;
    static constexpr Source kKeyboard = -1;
    static constexpr Source kTouch = -2;

    bool held(Key key) const override;
    bool wentDown(Key key) const override;
    bool keyHeld(KeyCode key) const override;
    bool keyWentDown(KeyCode key) const override;
    KeyCode firstKeyDown() const override { return ownPresses_.empty() ? kNoKey : ownPresses_.front(); }
    bool padHeld(Key key) const override;
    bool padWentDown(Key key) const override { return padPressed_[static_cast<size_t>(key)]; }
    const KeyNames& names() const override { return names_; }

    // The real keyboard's events as SDL gives them: the key counts as
    // KeyFromEvent makes it on `layout`, by key code and as the game's key,
    // until it is released, even when the layout changes meanwhile.
    void keyboardDown(int32_t keycode, int scancode, bool repeat, const KeyLayout& layout);
    void keyboardUp(int32_t keycode, int scancode, const KeyLayout& layout);
    // A key went down that never reaches the game (F11, Alt+Enter): the
    // modifier held with it is not pressed alone.
    void keyElsewhere() { aloneModifier_ = kNoKey; }
    // The real keyboard's events: as the game's key, and by key code.
    void keyDown(Key key, bool repeat);
    void keyUp(Key key);
    void codeDown(KeyCode code, bool repeat);
    void codeUp(KeyCode code);
    // Whether `source` holds `key` now; saying so again changes nothing.
    void set(Source source, Key key, bool down);
    // The source is gone: it holds nothing any more.
    void releaseAll(Source source);
    // Presses of `key` by `source` that each count in a tick of their own,
    // held in that tick only: the first in the next tick, each further one
    // in the tick after the one before (a tap that steps through a list).
    void queueTaps(Source source, Key key, int count);
    // Queued presses that have not yet counted in a tick.
    bool tapsPending() const { return tapped_ || !taps_.empty(); }
    // Called after every tick: presses count in one tick only.
    void tickDone();

    static constexpr size_t kKeys = static_cast<size_t>(Key::O) + 1;

private:
    using KeySet = std::array<bool, kKeys>;
    bool anyHolds(Key key) const;
    bool anyPadHolds(Key key) const;
    // One press by `source` that counts in the coming tick.
    void tap(Source source, Key key);

    std::map<Source, KeySet> down_;  // what each source holds now
    KeySet pressed_{};               // went down since the last tick
    KeySet padPressed_{};            // went down on a controller since the last tick
    std::set<KeyCode> codesDown_;          // keyboard keys down now
    std::vector<KeyCode> codesPressed_;    // went down since the last tick, in order
    std::vector<KeyCode> ownPresses_;      // pressed as keys of their own since the last tick
    KeyCode aloneModifier_ = kNoKey;       // a modifier down, no other key pressed since
    std::map<int, KeyCode> downAs_;        // by scancode: what each key down went down as
    std::deque<std::pair<Source, Key>> taps_;  // queued presses, one a tick, in order
    bool tapped_ = false;                      // one of them counts in the coming tick
    SdlKeyNames names_;
};

// Only a press that begins while the window has the keyboard focus counts.
// A key held down in another window stays down when the focus comes back,
// and the display's key repeat then reports it pressed in the game's window
// (even before SDL tells of the focus): Escape held that way would end the
// game, Space start one. Such a key counts again once it has been released.
// Keys are SDL scancodes.
class FocusedPresses {
public:
    static constexpr int kScancodes = 512;  // SDL_NUM_SCANCODES

    // The window lost the focus (after it had it): no key down from now on
    // is a press until the focus is back.
    void focusLost() { stale_.set(); }
    // The window has the focus; `down` are the keys down now: those stay
    // stale until released, the others count again.
    void focusGained(const std::vector<int>& down);
    // Whether a key-down event of `scancode` is a press the game may see.
    bool counts(int scancode) const { return !inRange(scancode) || !stale_[static_cast<size_t>(scancode)]; }
    // The key went up: its next press counts.
    void released(int scancode) {
        if (inRange(scancode)) stale_[static_cast<size_t>(scancode)] = false;
    }

private:
    static bool inRange(int scancode) { return scancode >= 0 && scancode < kScancodes; }
    std::bitset<kScancodes> stale_;
};

// Whether an SDL key event (SDL_Keycode, SDL_Keymod) switches between full
// screen and a window: F11, or Enter with Alt held. Such an Enter is no Enter
// for the game.
bool IsWindowModeKey(int32_t keycode, uint16_t modifiers);

// The game's key for an SDL key code (SDL_Keycode); false for other keys.
bool KeyFromSdl(int32_t keycode, Key& key);

}  // namespace shardfall
