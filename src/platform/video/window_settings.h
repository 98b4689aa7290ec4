// Whether the game shows full screen or in a window, and the window's size:
// remembered across runs in "window_settings.json" in the working directory,
// beside the highscore table and the sound setting, under the same rules.
#pragma once

#include <cstdint>

#include "logic/core/platform.h"

namespace shardfall {

inline constexpr const char* kWindowSettingsFile = "window_settings.json";

// Width and Height are the window's size in window pixels when it is not
// full screen; 0 leaves the size to the loop, which fits it to the display.
struct WindowSettings {
    bool Fullscreen = true;
    int64_t Width = 0;
    int64_t Height = 0;

    bool operator==(const WindowSettings&) const = default;
};

// The stored settings, or the defaults (full screen, a size fitted to the
// display) when there is no usable file. A size that no window could have
// (not positive, or above kMaxWindowSide) leaves the size to the loop.
WindowSettings LoadWindowSettings(Files& files);
inline constexpr int64_t kMaxWindowSide = 65535;  // window pixels

// Stores the settings crash-safely. A file there that cannot be read as
// settings (damaged, not JSON) is kept beside as "window_settings.json" +
// kUnreadableSuffix first, and when it cannot be kept nothing is saved.
// Returns whether the settings were saved.
bool SaveWindowSettings(Files& files, const WindowSettings& settings);

// Saves the settings once they have settled: a change of mode at once, a
// new window size only when it has not changed again for kSettleMs, so that
// a window dragged to a new size is written once, not at every step. Nothing
// is written while the settings are those last loaded or saved.
class WindowSettingsSaver {
public:
    static constexpr int64_t kSettleMs = 500;  // wall-clock ms

    explicit WindowSettingsSaver(const WindowSettings& loaded = {}) : saved_(loaded), current_(loaded) {}
    // How the window is shown now, at wall-clock time `nowMs`.
    void changed(const WindowSettings& now, int64_t nowMs);
    // Saves what has settled by `nowMs`. A failed save is not tried again
    // until the next change.
    void update(Files& files, int64_t nowMs);
    const WindowSettings& current() const { return current_; }

private:
    WindowSettings saved_, current_;
    int64_t changedAtMs_ = 0;
    bool pending_ = false;
};

}  // namespace shardfall
