// The player's keys: binding, swapping, refused keys, reset, and the stored
// "controls.json" in every form it may come in.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes.h"
#include "logic/rules/controls.h"

using namespace shardfall;
using namespace fakes;

namespace {

using Keys = std::vector<KeyCode>;  // in the order of the actions

Keys keysOf(const KeyBindings& b) {
    Keys out;
    for (size_t i = 0; i < kActionCount; i++) out.push_back(b.key(static_cast<Action>(i)));
    return out;
}

const Keys kDefaults = {fakeCode(Key::Left), fakeCode(Key::Right), fakeCode(Key::Up), fakeCode(Key::Space),
                        fakeCode(Key::FastBullets), fakeCode(Key::P), fakeCode(Key::M)};

// The defaults with some actions' keys changed.
Keys with(std::initializer_list<std::pair<Action, KeyCode>> changes) {
    Keys k = kDefaults;
    for (auto [a, key] : changes) k[static_cast<size_t>(a)] = key;
    return k;
}

// The fake's keys, and one whose name holds a quote, a backslash and
// control characters.
class OddNames : public FakeKeyNames {
public:
    std::string name(KeyCode key) const override { return key == kOdd ? oddName : FakeKeyNames::name(key); }
    KeyCode fromName(const std::string& name) const override {
        return name == oddName ? kOdd : FakeKeyNames::fromName(name);
    }
    const std::string oddName = std::string("Q\"\\\x01\n\x1f\0", 7);
    static constexpr KeyCode kOdd = 200;
};

}  // namespace

TEST(KeyBindings, TodaysKeysAreTheDefaults) {
    FakeKeyNames names;
    KeyBindings b(names);
    EXPECT_EQ(keysOf(b), kDefaults);
    EXPECT_EQ(b.label(Action::TurnLeft), "←");
    EXPECT_EQ(b.label(Action::Thrust), "↑");
    EXPECT_EQ(b.label(Action::Fire), "Space");
    EXPECT_EQ(keyLabel(names, fakeCode(Key::Escape)), "Esc");
    EXPECT_EQ(keyLabel(names, kLeftCtrl), "Left Ctrl");
}

// Each row binds one key to one action, starting from the defaults.
TEST(KeyBindings, BindSwapsWithTheHolderAndRefusesTheGamesOwnKeys) {
    using O = KeyBindings::Outcome;
    const struct Case {
        const char* what;
        Action action;
        KeyCode key;
        O outcome;
        Keys after;
    } cases[] = {
        {"a free key", Action::Fire, kLeftCtrl, O::Bound, with({{Action::Fire, kLeftCtrl}})},
        {"its own key", Action::Fire, fakeCode(Key::Space), O::Bound, kDefaults},
        {"thrust's key: thrust takes Space", Action::Fire, fakeCode(Key::Up), O::Swapped,
         with({{Action::Fire, fakeCode(Key::Up)}, {Action::Thrust, fakeCode(Key::Space)}})},
        {"turn left and right change places", Action::TurnRight, fakeCode(Key::Left), O::Swapped,
         with({{Action::TurnLeft, fakeCode(Key::Right)}, {Action::TurnRight, fakeCode(Key::Left)}})},
        {"Escape", Action::Pause, fakeCode(Key::Escape), O::Refused, kDefaults},
        {"F11", Action::Sound, kKeyF11, O::Refused, kDefaults},
        {"no key", Action::Fire, kNoKey, O::Refused, kDefaults},
        {"Enter may be taken", Action::Fire, fakeCode(Key::Enter), O::Bound,
         with({{Action::Fire, fakeCode(Key::Enter)}})},
    };
    FakeKeyNames names;
    for (const Case& c : cases) {
        KeyBindings b(names);
        EXPECT_EQ(b.bind(c.action, c.key), c.outcome) << c.what;
        EXPECT_EQ(keysOf(b), c.after) << c.what;
    }
}

TEST(KeyBindings, ResetBringsBackEveryDefault) {
    FakeKeyNames names;
    KeyBindings b(names);
    b.bind(Action::Fire, kLeftCtrl);
    b.bind(Action::TurnLeft, kKeyA);
    b.bind(Action::Thrust, fakeCode(Key::Left));  // turn left takes Up
    ASSERT_NE(keysOf(b), kDefaults);
    b.reset();
    EXPECT_EQ(keysOf(b), kDefaults);
}

TEST(KeyBindings, WritesOneLineAnAction) {
    FakeKeyNames names;
    MemFiles files;
    KeyBindings b(names);
    b.bind(Action::Fire, kLeftCtrl);
    SaveKeyBindings(files, b);
    EXPECT_EQ(files.files[kControlsFile],
              "{\n  \"TurnLeft\": \"Left\",\n  \"TurnRight\": \"Right\",\n  \"Thrust\": \"Up\",\n"
              "  \"Fire\": \"Left Ctrl\",\n  \"FastBullets\": \"E\",\n  \"Pause\": \"P\",\n  \"Sound\": \"M\"\n}");
    EXPECT_EQ(LoadKeyBindings(files, names), b);
}

// Whatever a key's name holds, the file written reads back as the same
// keys: every control character in it is escaped.
TEST(KeyBindings, OddKeyNamesAreWrittenSoThatTheyReadBack) {
    OddNames names;
    KeyBindings b(names);
    ASSERT_EQ(b.bind(Action::Fire, OddNames::kOdd), KeyBindings::Outcome::Bound);
    MemFiles files;
    SaveKeyBindings(files, b);
    const std::string& text = files.files[kControlsFile];
    EXPECT_NE(text.find(R"("Fire": "Q\"\\\u0001\n\u001f\u0000")"), std::string::npos) << text;
    const auto back = StoredKeyBindings(files, names);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(keysOf(*back), with({{Action::Fire, OddNames::kOdd}}));
}

// Every action reads on its own: a missing, unknown, refused or mistyped key
// is that action's default, and so is a key several actions name, for each
// whose default it is not. Only a file that is no object gives nothing.
TEST(KeyBindings, StoredKeysFallBackOneByOne) {
    const struct Case {
        const char* what;
        std::optional<std::string> content;  // nullopt: no file
        std::optional<Keys> stored;          // nullopt: unusable
    } cases[] = {
        {"no file", std::nullopt, std::nullopt},
        {"one key", R"({"Fire": "Left Ctrl"})", with({{Action::Fire, kLeftCtrl}})},
        {"any letter case", R"({"fire": "left ctrl", "TURNLEFT": "a"})",
         with({{Action::Fire, kLeftCtrl}, {Action::TurnLeft, kKeyA}})},
        {"an unknown key", R"({"Fire": "Hyper Z", "Pause": "Q"})", with({{Action::Pause, kKeyQ}})},
        {"an empty name", R"({"Fire": ""})", kDefaults},
        {"a number", R"({"Fire": 17, "Pause": "Q"})", with({{Action::Pause, kKeyQ}})},
        {"an array", R"({"Fire": ["Q"]})", kDefaults},
        {"null", R"({"Fire": null, "Sound": "S"})", with({{Action::Sound, kKeyS}})},
        {"Escape", R"({"Pause": "Escape"})", kDefaults},
        {"F11", R"({"Sound": "F11"})", kDefaults},
        {"another's default", R"({"Fire": "Up"})", kDefaults},
        {"two on one new key", R"({"Fire": "A", "Thrust": "A", "Pause": "Q"})", with({{Action::Pause, kKeyQ}})},
        {"a default freed again", R"({"TurnLeft": "Space", "Fire": "Up"})", kDefaults},
        {"keys swapped in the file", R"({"TurnLeft": "Right", "TurnRight": "Left"})",
         with({{Action::TurnLeft, fakeCode(Key::Right)}, {Action::TurnRight, fakeCode(Key::Left)}})},
        {"the last spelling counts", R"({"fire": "Q", "Fire": "W"})", with({{Action::Fire, kKeyW}})},
        {"other members", R"({"Jump": "Q", "Fire": "W"})", with({{Action::Fire, kKeyW}})},
        {"a document of null", "null", kDefaults},
        {"empty object", "{}", kDefaults},
        {"not an object", R"(["Fire", "W"])", std::nullopt},
        {"not JSON", "Fire = W", std::nullopt},
        {"cut short", R"({"Fire": "W)", std::nullopt},
        {"larger than 1 MiB", R"({"Fire": "W"})" + std::string(1 << 20, ' '), std::nullopt},
    };
    FakeKeyNames names;
    for (const Case& c : cases) {
        MemFiles files;
        if (c.content) files.files[kControlsFile] = *c.content;
        const auto stored = StoredKeyBindings(files, names);
        ASSERT_EQ(stored.has_value(), c.stored.has_value()) << c.what;
        if (stored) {
            EXPECT_EQ(keysOf(*stored), *c.stored) << c.what;
        }
        EXPECT_EQ(keysOf(LoadKeyBindings(files, names)), c.stored.value_or(kDefaults)) << c.what;
        EXPECT_TRUE(files.writes.empty()) << c.what;
    }
}

// A file that cannot be read as keys is kept beside before the game writes
// its own; when it cannot be kept, nothing is written.
TEST(KeyBindings, ADamagedFileIsKeptAsideBeforeTheSave) {
    FakeKeyNames names;
    KeyBindings b(names);
    b.bind(Action::Fire, kLeftCtrl);
    for (const bool canKeep : {true, false}) {
        MemFiles files;
        files.files[kControlsFile] = "{\"Fire\": ";
        files.failKeepAside = !canKeep;
        SaveKeyBindings(files, b);
        EXPECT_EQ(files.files.count("controls.json.unreadable"), canKeep ? 1u : 0u);
        if (canKeep) {
            EXPECT_EQ(files.files["controls.json.unreadable"], "{\"Fire\": ");
            EXPECT_EQ(LoadKeyBindings(files, names), b);
        } else {
            EXPECT_EQ(files.files[kControlsFile], "{\"Fire\": ");
            EXPECT_TRUE(files.writes.empty());
        }
    }
    // A usable file is simply replaced.
    MemFiles files;
    files.files[kControlsFile] = R"({"Fire": "Q"})";
    SaveKeyBindings(files, b);
    EXPECT_EQ(files.files.count("controls.json.unreadable"), 0u);
    EXPECT_EQ(LoadKeyBindings(files, names), b);
}
