// The game loop: events, fixed-rate ticks, one draw a frame, in the game's
// one window (sdl_window.h). Durations of the loop are nanoseconds of the
// monotonic clock.
#pragma once

#include <memory>

#include "logic/core/loaders.h"
#include "logic/core/platform.h"
#include "platform/input/sdl_keyboard.h"
#include "platform/video/sdl_window.h"
#include "platform/video/window_settings.h"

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
    // `settingsFiles`: where the window's mode and size are read from and
    // saved to ("window_settings.json"); without them the window opens with
    // the settings requested and nothing is remembered.
    //
    // `hostPaced`: the host calls `step` once a displayed frame (a browser
    // page's animation frames) and paces the frames itself, so the loop
    // never sleeps; otherwise `run` paces them.
    //
    // `framesStartBlack`: the window's picture is black when each frame
    // begins (a browser's WebGL canvas, which the browser clears once it has
    // shown a frame), so a frame whose opaque pictures cover the logical
    // screen needs no clear even where the logical screen leaves a band of
    // the window uncovered: nothing but a clear ever draws there.
    explicit SdlGameLoop(Files* settingsFiles = nullptr, bool hostPaced = false, bool framesStartBlack = false);
    ~SdlGameLoop() override;
    SdlGameLoop(const SdlGameLoop&) = delete;
    SdlGameLoop& operator=(const SdlGameLoop&) = delete;

    // The host's keys down beyond SDL's (see KeysDownOutside), for the
    // windows of the runs to come.
    void keysDownOutside(KeysDownOutside outside) { outside_ = outside; }
    // Asked at every pass of the loop whether the host wants the game
    // closed (a signal SDL does not turn into its quit event); when it
    // does, the loop ends as when the window is closed.
    using CloseAsked = bool (*)();
    void closeAsked(CloseAsked asked) { closeAsked_ = asked; }
    // Full screen, unless the stored settings say the last run ended in a
    // window: then that window, with its size.
    void requestFullscreen() override;
    // The window as the next run opens it, whatever is stored.
    void requestWindow(const WindowSettings& settings) { window_ = settings; }
    // Starts the display and makes the window, hidden, with its renderer.
    // A failure is kept for `run`.
    void prepareWindow() override;
    Keyboard& keyboard() override { return keys_; }
    // The same, for a host's own sources of keys (a page's touch controls).
    KeyTracker& keys() { return keys_; }
    // As F11: the window made (or running) switches; before that, the wish.
    void toggleFullscreen() override;
    bool fullscreen() const override;
    // Shows the window (prepared first when that has not been done), runs
    // the loop until Update returns false or the game is closed (ok), and
    // closes the window again. Closed means its window closed, SDL's quit
    // event (SIGINT, SIGTERM) or the host asking (closeAsked): the client
    // hears of it (LoopClient::Closing) before the loop ends; it does not
    // when Update ends the loop. Fails when no display, window or renderer
    // can be had (the text is SDL's). SDL's video stays initialised from
    // the first run to the end of the process.
    //
    // A frame that would show exactly what is shown already (a still
    // screen: the same drawing calls as the frame shown last) is neither
    // drawn nor presented: the loop sleeps until the next frame is due. A
    // minimised or hidden window gets no frames at all. The ticks go on at
    // their rate either way.
    Status run(LoopClient& client);
    // `run` in the host's hands: `start` shows the window (as `run` does;
    // the same failures), then the host calls `step` for each pass of the
    // loop (events, the ticks due, a frame) until it returns false, and then
    // `stop`, which closes the window.
    Status start(LoopClient& client);
    bool step();
    void stop();
    // Frames drawn and presented by the runs so far, and ticks run.
    int64_t framesShown() const { return framesShown_; }
    int64_t ticksRun() const { return ticksRun_; }

private:
    class Run;

    Files* files_;
    bool hostPaced_;
    bool framesStartBlack_;
    KeysDownOutside outside_ = nullptr;
    CloseAsked closeAsked_ = nullptr;
    WindowSettings window_{.Fullscreen = false};  // a window, unless asked otherwise
    Status prepared_ = Ok{};
    std::unique_ptr<Run> run_;  // the window made by prepareWindow, and then the run
    bool running_ = false;       // between start and stop
    int64_t framesShown_ = 0;
    int64_t ticksRun_ = 0;
    KeyTracker keys_;
};

}  // namespace shardfall
