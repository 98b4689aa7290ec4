// The display and the game's one window: which video driver serves, the
// window opened hidden with its renderer, fitted to the display, switched
// between full screen and a window, and its mode and size remembered in
// "window_settings.json". Sizes in window pixels (SDL's screen coordinates).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "logic/core/platform.h"
#include "platform/video/render_context.h"
#include "platform/video/window_fit.h"
#include "platform/video/window_settings.h"

namespace shardfall {

// The keys (SDL scancodes) that the host's window system holds down now,
// beyond what SDL has seen: on the desktop, the X server's own keymap, which
// counts keys pressed while another window had the focus.
using KeysDownOutside = std::vector<int> (*)(SDL_Window* window);

// Starts SDL's video, once for the process: only drivers that show
// something on a screen may serve (unless SDL_VIDEODRIVER chooses), and a
// lost X connection ends the game with its one dated line. Fails with SDL's
// reason. Video stays up until the process ends: closing the X display
// unloads the GL driver, and what the driver still holds would then show up
// in leak checks as leaks of an unknown library.
Status StartVideo();

class SdlWindow {
public:
    // `settings`: how it opens. `files`: where its settings are saved as
    // they change (nullptr: nowhere). `outside`: the host's keys down beyond
    // SDL's (nullptr: SDL's alone).
    SdlWindow(const WindowSettings& settings, Files* files, KeysDownOutside outside = nullptr)
        : settings_(settings), saver_(settings), files_(files), outside_(outside) {}
    // The renderer goes first, then the window.
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window, hidden, and its renderer (vsync where it can, else
    // software); fails with SDL's reason.
    Status open();
    // Shows the window. A window (not full screen) is then fitted, with the
    // frame the window manager gave it, into the display's usable area: a
    // stored size from a larger display must not leave its lower edge and
    // border off the screen.
    void show();

    // A window event: a size the player chose is remembered. True when what
    // the window shows may be gone, so that the next frame must be drawn.
    bool handle(const SDL_WindowEvent& event);
    // Full screen covers the desktop; the window comes back with the size it
    // had last, fitted to the display it is on. The renderer, and with it
    // every texture, stays.
    void toggleMode();
    // Saves the mode and size once they have settled (see
    // WindowSettingsSaver); called once a pass of the loop.
    void saveSettled();
    // The display may have changed (SDL told of a display event, or the
    // window went to another display): when its usable area is not the
    // one seen before, a window (not full screen) that no longer lies whole
    // inside it, frame included, is fitted into it as at the start, and
    // the least size the player may resize it to follows the display.
    // (Not in a browser page, whose canvas the page sizes.)
    void displayChanged();
    // The same, looked at twice a second; called once a pass of the loop.
    // (Where the display changes its size under a running game, as when
    // xrandr sets another mode, SDL sends no event on X11.)
    void watchDisplay();
    // The keys down now (SDL scancodes), as SDL knows them and as the host's
    // window system does (on X11, a key pressed while another window had the
    // focus is down there, though SDL has not seen it go down).
    std::vector<int> keysDown() const;
    // Minimised or hidden: nothing drawn would be seen.
    bool unseen() const;

    const WindowSettings& settings() const { return settings_; }
    SDL_Window* sdl() const { return window_; }
    const std::shared_ptr<RenderContext>& context() const { return context_; }
    // The display's refresh rate (60 when it does not say), in Hz.
    int64_t refreshHz() const;
    // Whether presenting waits for the display.
    bool vsync() const;

private:
    // Draws once each kind of copy the game's frames make, then clears it
    // again: a software renderer compiles its code for each kind the first
    // time it is drawn, and that is better done while the assets load than
    // in the first frame.
    void warmUp();
    // The settings changed: they are saved once settled.
    void changed();
    // Once the window manager's frame is known: a window that does not lie
    // whole, frame included, in the usable area is fitted into it (once).
    void fitFrame();
    // Fits a window that does not lie whole, frame included, in `usable`
    // into it.
    void fitInside(const WindowRect& usable);

    WindowSettings settings_;  // the mode, and the size the window has when not full screen
    WindowSettingsSaver saver_;
    Files* files_;
    KeysDownOutside outside_;
    bool framed_ = false;  // the frame was known once, and fitted
    WindowRect displaySeen_;       // the display's usable area, as last seen
    int64_t displayLookedAt_ = 0;  // when, in milliseconds of the monotonic clock
    SDL_Window* window_ = nullptr;
    std::shared_ptr<RenderContext> context_;
};

}  // namespace shardfall
