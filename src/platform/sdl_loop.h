// The game loop with its window: events, fixed-rate ticks, one draw a
// frame. Durations of the loop are nanoseconds of the monotonic clock.
#pragma once

#include "loaders.h"
#include "platform.h"
#include "sdl_keyboard.h"

namespace shardfall {

// Whether losing the keyboard focus should pause the game: only once the
// window has had the focus, so a display that never gives it (no window
// manager) never pauses the game.
class FocusWatch {
public:
    void gained() { hadFocus_ = true; }
    // The window lost the focus; true when that should pause the game.
    bool lost() const { return hadFocus_; }

private:
    bool hadFocus_ = false;
};

class SdlGameLoop : public GameLoop {
public:
    void requestWindow(const WindowSettings& settings) override { window_ = settings; }
    Keyboard& keyboard() override { return keys_; }
    // Opens the window, runs the loop until Update returns false or the
    // window is closed (ok), and closes the window again. Fails when no
    // display, window or renderer can be had (the text is SDL's). SDL's
    // video stays initialised from the first run to the end of the process.
    Status run(LoopClient& client) override;

private:
    Status startVideo();

    WindowSettings window_{.Fullscreen = false};
    bool videoStarted_ = false;
    KeyTracker keys_;
};

}  // namespace shardfall
