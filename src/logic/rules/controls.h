// The player's keys: which keyboard key does each action of play, stored in
// "controls.json" in the working directory by the keys' names:
//
//   {
//     "TurnLeft": "Left",
//     "Fire": "Left Ctrl",
//     ...
//   }
//
// The controllers' buttons stay as they are whatever the keys.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "logic/core/platform.h"

namespace shardfall {

inline constexpr const char* kControlsFile = "controls.json";

// The actions of play whose keys the player chooses, in the order the
// options screen and the stored file list them.
enum class Action { TurnLeft, TurnRight, Thrust, Fire, FastBullets, Pause, Sound };
inline constexpr size_t kActionCount = 7;

struct ActionInfo {
    const char* fileKey;     // its member in the stored file
    const char* defaultKey;  // the name of its key until the player chooses another
    const char* label;       // as the options screen names it
    Key padKey;              // the game's key a controller's button gives for it
};
const ActionInfo& actionInfo(Action action);

// A key as the screens show it: the arrows as arrows, Escape as "Esc",
// every other key by its name.
std::string keyLabel(const KeyNames& names, KeyCode key);

// The keyboard's keys that give the game's key `key`, by their names: the
// key of that name ("Up", "Space", "O"), "E" for FastBullets, "Return" and
// "Keypad Enter" for Enter. Those the keyboard has no key for are left out.
std::vector<KeyCode> KeyboardKeysOf(const KeyNames& names, Key key);

// One key for each action, no key for two. The keys that quit or go back
// (Escape) and switch the window (F11) can never be taken, nor a key without
// a name (it could not be shown, nor stored); Alt+Enter never reaches the
// game.
class KeyBindings {
public:
    // Every action on its default key.
    explicit KeyBindings(const KeyNames& names);

    KeyCode key(Action action) const { return keys_[index(action)]; }
    KeyCode defaultKey(Action action) const { return defaults_[index(action)]; }
    std::string label(Action action) const { return keyLabel(*names_, key(action)); }
    const KeyNames& names() const { return *names_; }
    // Whether no action may take `key` (also kNoKey, and a key without a name).
    bool refused(KeyCode key) const;

    enum class Outcome {
        Bound,    // the action has the key now
        Swapped,  // and the action that had it took the action's old key
        Refused,  // nothing changed: the key may not be taken
    };
    Outcome bind(Action action, KeyCode key);
    // Every action back on its default key.
    void reset() { keys_ = defaults_; }
    // The action whose key `key` is, if any.
    std::optional<Action> actionOf(KeyCode key) const;

    // The stored file's text: two-blank indent, the actions in their order,
    // no line end after the closing brace.
    std::string encode() const;
    // Takes what a stored file holds (its text parsed): each action's key
    // by name; a missing, unknown, refused or not-a-name key is the
    // action's default, and so is a key that several actions name, but for
    // the one whose default it is. False (and nothing taken) when the text
    // is no object of bindings at all.
    bool decode(const std::string& text);

    bool operator==(const KeyBindings& other) const { return keys_ == other.keys_; }

private:
    static size_t index(Action action) { return static_cast<size_t>(action); }

    const KeyNames* names_;
    std::array<KeyCode, kActionCount> defaults_{};
    std::array<KeyCode, kActionCount> keys_{};
};

// The stored bindings; none when the file is missing or unusable.
std::optional<KeyBindings> StoredKeyBindings(Files& files, const KeyNames& names);
// The stored bindings, or the defaults.
KeyBindings LoadKeyBindings(Files& files, const KeyNames& names);
// Stores them crash-safely; a failed write is ignored. A file there that
// cannot be read as bindings is kept beside first (kUnreadableSuffix), and
// when it cannot be kept nothing is saved.
void SaveKeyBindings(Files& files, const KeyBindings& bindings);

}  // namespace shardfall
