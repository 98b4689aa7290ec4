// The remembered window mode and size: what is read from "window_settings.json",
// what is written, and when.
#include <gtest/gtest.h>

#include "fakes.h"
#include "logic/stored/highscore.h"
#include "platform/video/window_settings.h"

using namespace shardfall;
using namespace fakes;

namespace {

// Runs loading, saving and the delayed saver against an in-memory file store, so contents, write
// counts and failures can be checked directly. Time is a number of milliseconds passed in by the
// test: changed() notes a new state, and a later update() decides whether it is written. Results
// are mostly checked by loading the file back.
constexpr const char* kFile = "window_settings.json";

}  // namespace

TEST(WindowSettings, ReadsWhatItCanAndTheDefaultsOtherwise) {
    const WindowSettings defaults{};
    struct Case {
        const char* what;
        const char* file;  // nullptr: no file
        // A size out of range drops both dimensions but keeps the mode: Width 0 with Height 600
        // loads as 0 by 0. A value of the wrong kind, such as 800.5, discards the whole file, even
        // a valid mode.
        WindowSettings expected;
    } cases[] = {
        {"no file", nullptr, defaults},
        {"a window", R"({"Fullscreen": false, "Width": 1000, "Height": 700})", {false, 1000, 700}},
        {"keys in any case", R"({"fullscreen": false, "WIDTH": 800, "height": 600})", {false, 800, 600}},
        {"full screen keeps the window's size", R"({"Fullscreen": true, "Width": 800, "Height": 600})",
         {true, 800, 600}},
        {"only the mode", R"({"Fullscreen": false})", {false, 0, 0}},
        {"null document", "null", defaults},
        {"a size no window has: left to the loop", R"({"Fullscreen": false, "Width": 0, "Height": 600})",
         {false, 0, 0}},
        {"a negative size", R"({"Fullscreen": false, "Width": -5, "Height": 600})", {false, 0, 0}},
        {"the largest size", R"({"Fullscreen": false, "Width": 65535, "Height": 65535})", {false, 65535, 65535}},
        {"a huge size", R"({"Fullscreen": false, "Width": 9000000000, "Height": 600})", {false, 0, 0}},
        {"not JSON", "{Fullscreen", defaults},
        {"not an object", "[true]", defaults},
        {"mode of the wrong kind", R"({"Fullscreen": "no", "Width": 800, "Height": 600})", defaults},
        {"size of the wrong kind", R"({"Fullscreen": false, "Width": 800.5, "Height": 600})", defaults},
    };
    for (const Case& c : cases) {
        MemFiles files;
        // Without an entry the store has no such file, which is a different case from a file with
        // bad contents.
        if (c.file) files.files[kFile] = c.file;
        EXPECT_EQ(LoadWindowSettings(files), c.expected) << c.what;
    }
}

TEST(WindowSettings, SavesIndentedJsonThatReadsBack) {
    MemFiles files;
    ASSERT_TRUE(SaveWindowSettings(files, {false, 1280, 720}));
    // Compared byte for byte: key order, two-space indent and no newline at the end.
    EXPECT_EQ(files.files[kFile], "{\n  \"Fullscreen\": false,\n  \"Width\": 1280,\n  \"Height\": 720\n}");
    EXPECT_EQ(LoadWindowSettings(files), (WindowSettings{false, 1280, 720}));
}

TEST(WindowSettings, ADamagedFileIsKeptBesideBeforeItIsReplaced) {
    MemFiles files;
    files.files[kFile] = "{damaged";
    ASSERT_TRUE(SaveWindowSettings(files, {true, 800, 600}));
    EXPECT_EQ(files.files[std::string(kFile) + kUnreadableSuffix], "{damaged");
    EXPECT_EQ(LoadWindowSettings(files), (WindowSettings{true, 800, 600}));

    MemFiles locked;
    locked.files[kFile] = "{damaged";
    // When the damaged file can't be kept aside, the save must fail and leave it untouched, or its
    // contents would be lost.
    locked.failKeepAside = true;
    EXPECT_FALSE(SaveWindowSettings(locked, {true, 800, 600}));
    EXPECT_EQ(locked.files[kFile], "{damaged");
}

TEST(WindowSettings, TheSaverWritesANewModeAtOnceAndASizeOnceItSettles) {
    MemFiles files;
    // The state passed in counts as already saved, so the first update has nothing to write.
    WindowSettingsSaver saver(WindowSettings{false, 1280, 720});
    int64_t now = 1'000'000;

    saver.update(files, now += 5000);
    EXPECT_TRUE(files.writes.empty()) << "nothing changed since loading";

    saver.changed({true, 1280, 720}, now);
    // Same time as the change: a new mode doesn't wait for the settle time.
    saver.update(files, now);
    EXPECT_EQ(files.writes.size(), 1u) << "a new mode is saved at once";
    EXPECT_EQ(LoadWindowSettings(files), (WindowSettings{true, 1280, 720}));

    // The window dragged to a new size, step by step.
    saver.changed({false, 1280, 720}, now);
    // Six steps, 100 ms apart. The first update writes because the mode differs from the saved
    // one; after that only the size changes, and each step restarts the wait.
    for (int64_t w = 1300; w <= 1400; w += 20) {
        saver.changed({false, w, 800}, now += 100);
        saver.update(files, now);
    }
    EXPECT_EQ(files.writes.size(), 2u) << "the mode change back, not every step of the drag";
    // The wait counts from the last step: one millisecond short writes nothing, and exactly
    // kSettleMs is enough.
    saver.update(files, now + WindowSettingsSaver::kSettleMs - 1);
    EXPECT_EQ(files.writes.size(), 2u);
    saver.update(files, now + WindowSettingsSaver::kSettleMs);
    EXPECT_EQ(files.writes.size(), 3u);
    EXPECT_EQ(LoadWindowSettings(files), (WindowSettings{false, 1400, 800}));

    // Back to what was saved last: nothing to write.
    saver.changed({false, 1380, 800}, now += 1000);
    // The size returns to the saved 1400 before any update sees 1380, so the pending change is
    // dropped.
    saver.changed({false, 1400, 800}, now += 10);
    saver.update(files, now += 1000);
    EXPECT_EQ(files.writes.size(), 3u);
}

TEST(WindowSettings, AFailedSaveWaitsForTheNextChange) {
    MemFiles files;
    files.failWrites = true;
    WindowSettingsSaver saver;
    saver.changed({false, 800, 600}, 0);
    saver.update(files, 0);
    saver.update(files, 10'000);
    // The store lists failed attempts too, so one entry after two updates shows that the saver
    // doesn't retry by itself, even ten seconds later.
    EXPECT_EQ(files.writes.size(), 1u);
    files.failWrites = false;
    // The next change tries again, even one back to what failed (the window
    // moved, say): the file does not hold it yet.
    saver.changed({false, 800, 600}, 20'000);
    saver.update(files, 30'000);
    EXPECT_EQ(LoadWindowSettings(files), (WindowSettings{false, 800, 600}));
    // After a save that worked, a new size is written as usual, so the earlier failure leaves
    // nothing behind.
    saver.changed({false, 900, 600}, 40'000);
    saver.update(files, 50'000);
    EXPECT_EQ(LoadWindowSettings(files), (WindowSettings{false, 900, 600}));
}
