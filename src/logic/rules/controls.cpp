/*
 * Maps the actions of play to keyboard keys and keeps that mapping in a JSON file. A fixed table
 * supplies each action's stored name and default key name, and the platform's key names turn those
 * into codes and back. Binding swaps keys instead of sharing them, and decoding resolves
 * duplicates before anything is taken over, so lookups by key can stop at the first match. Loading
 * falls back to the defaults, while saving first checks whether the present file still decodes.
 */
#include "logic/rules/controls.h"

#include <algorithm>

#include "logic/stored/json_read.h"
#include "logic/stored/json_write.h"

namespace shardfall {

namespace {

// Indexed by the numeric value of Action, so the rows must stay in the enum's order. Changing a
// file key makes decode miss bindings stored under the old one.
constexpr std::array<ActionInfo, kActionCount> kActions = {{
    {"TurnLeft", "Left", "turn left", Key::Left},
    {"TurnRight", "Right", "turn right", Key::Right},
    {"Thrust", "Up", "thrust", Key::Up},
    {"Fire", "Space", "fire", Key::Space},
    {"FastBullets", "E", "fast bullets", Key::FastBullets},
    {"Pause", "P", "pause", Key::P},
    {"Sound", "M", "sound on/off", Key::M},
}};

// The keys no action may take, by name.
constexpr const char* kRefusedKeys[] = {"Escape", "F11"};

}  // namespace

const ActionInfo& actionInfo(Action action) { return kActions[static_cast<size_t>(action)]; }

// For display only: encode writes the platform's own name, since fromName has to find the key
// again from the stored text.
std::string keyLabel(const KeyNames& names, KeyCode key) {
    const std::string name = names.name(key);
    if (name == "Left") return "←";
    if (name == "Right") return "→";
    if (name == "Up") return "↑";
    if (name == "Down") return "↓";
    if (name == "Escape") return "Esc";
    return name;
}

KeyBindings::KeyBindings(const KeyNames& names) : names_(&names) {
    for (size_t i = 0; i < kActionCount; i++) defaults_[i] = names.fromName(kActions[i].defaultKey);
    keys_ = defaults_;
}

bool KeyBindings::refused(KeyCode key) const {
    if (key == kNoKey) return true;
    return std::any_of(std::begin(kRefusedKeys), std::end(kRefusedKeys),
                       [&](const char* name) { return names_->fromName(name) == key; });
}

std::optional<Action> KeyBindings::actionOf(KeyCode key) const {
    for (size_t i = 0; i < kActionCount; i++)
        if (keys_[i] == key) return static_cast<Action>(i);
    return std::nullopt;
}

KeyBindings::Outcome KeyBindings::bind(Action action, KeyCode key) {
    if (refused(key)) return Outcome::Refused;
    const auto holder = actionOf(key);
    if (holder == action) return Outcome::Bound;
    Outcome outcome = Outcome::Bound;
    // The holder takes the action's old key before that is overwritten below. From the defaults,
    // binding Fire to Left gives TurnLeft Space and returns Swapped.
    if (holder) {
        keys_[index(*holder)] = keys_[index(action)];
        outcome = Outcome::Swapped;
    }
    keys_[index(action)] = key;
    return outcome;
}

std::string KeyBindings::encode() const {
    // A key's name is the platform's text, whatever it holds.
    std::string text = "{";
    for (size_t i = 0; i < kActionCount; i++) {
        text += i == 0 ? "\n  " : ",\n  ";
        text += JsonString(kActions[i].fileKey) + ": " + JsonString(names_->name(keys_[i]));
    }
    return text + "\n}";
}

bool KeyBindings::decode(const std::string& text) {
    auto doc = ParseJson(text, kJsonFileLimits);
    if (!doc) return false;
    // Filled separately from keys_, so a false return leaves the current bindings as they were.
    std::array<KeyCode, kActionCount> keys = defaults_;
    if (doc->kind == JsonValue::Kind::Null) {  // a JSON null sets nothing
        keys_ = keys;
        return true;
    }
    if (doc->kind != JsonValue::Kind::Object) return false;
    for (size_t i = 0; i < kActionCount; i++) {
        auto member = FindMember(*doc, kActions[i].fileKey, JsonKind::String);
        if (!member || !*member) continue;
        const KeyCode key = names_->fromName((*member)->string);
        if (!refused(key)) keys[i] = key;
    }
    // Actions that share a key: each that is not on its own default takes
    // that, all at once, until none share (the defaults are all different,
    // so each round settles at least one action for good).
    for (bool shared = true; shared;) {
        // Marks are gathered before any key changes, so the result doesn't depend on action order.
        // With TurnLeft and TurnRight on Up and Thrust on Left, round one restores Left and Right;
        // Thrust now clashes with TurnLeft and returns to Up in round two.
        std::array<bool, kActionCount> back{};
        for (size_t i = 0; i < kActionCount; i++)
            for (size_t j = 0; j < kActionCount; j++)
                if (i != j && keys[i] == keys[j] && keys[i] != defaults_[i]) back[i] = true;
        shared = false;
        for (size_t i = 0; i < kActionCount; i++) {
            if (!back[i]) continue;
            keys[i] = defaults_[i];
            shared = true;
        }
    }
    keys_ = keys;
    return true;
}

std::optional<KeyBindings> StoredKeyBindings(Files& files, const KeyNames& names) {
    auto text = files.read(kControlsFile, kJsonFileLimits.maxBytes);
    if (!text) return std::nullopt;
    KeyBindings bindings(names);
    if (!bindings.decode(text.value())) return std::nullopt;
    return bindings;
}

KeyBindings LoadKeyBindings(Files& files, const KeyNames& names) {
    return StoredKeyBindings(files, names).value_or(KeyBindings(names));
}

void SaveKeyBindings(Files& files, const KeyBindings& bindings) {
    // A file that decodes is overwritten without a copy; keepAside is tried only when decoding
    // yields nothing.
    if (!StoredKeyBindings(files, bindings.names()) && !files.keepAside(kControlsFile, kUnreadableSuffix)) return;
    (void)files.writeAtomic(kControlsFile, bindings.encode());
}

}  // namespace shardfall
