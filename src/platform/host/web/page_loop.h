// The SDL loop as a browser page hosts it: the page paces the frames and
// calls each pass of the loop itself, and full screen is the page's to ask
// for (a browser grants it only on the player's click or key, which the
// page's own button and keys are), so the game always opens in the page's
// canvas, which fills the browser's window.
#pragma once

#include "logic/core/loaders.h"
#include "platform/app/sdl_loop.h"

namespace shardfall {

class PageLoop : public GameLoop {
public:
    // The canvas's WebGL picture is cleared by the browser after each frame
    // it shows (it keeps no drawing buffer).
    PageLoop() : loop_(nullptr, /*hostPaced=*/true, /*framesStartBlack=*/true) {}
    void requestFullscreen() override {}
    void toggleFullscreen() override;
    bool fullscreen() const override;
    void prepareWindow() override { loop_.prepareWindow(); }
    Keyboard& keyboard() override { return loop_.keyboard(); }
    // The passes of the loop, which the page calls (see SdlGameLoop::start).
    SdlGameLoop& sdl() { return loop_; }

private:
    SdlGameLoop loop_;
};

}  // namespace shardfall
