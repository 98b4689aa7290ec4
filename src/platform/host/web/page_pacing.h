// What calls the page's passes of the game loop. While the picture moves,
// the display's frames (requestAnimationFrame). Once it has stood still for
// a few passes (the intro, the pause between two blinks), a timer at half
// the display's rate: a browser composites nothing for a timer, so a still
// screen costs little more than the game's own passes. The first pass that
// shows a new frame goes back to the display's frames, and so does a key, a
// touch or a click: the pass that reads it then runs at the display's next
// frame, which shows what it draws, instead of a timer's between two
// frames, whose picture would wait for the frame after. What no event
// announces waits for the timer's next pass: a controller's buttons (read
// about 30 times a second on a still screen) and the pause's blink, shown
// up to a frame or two late.
#pragma once

#include <cstdint>

namespace shardfall {

class PagePacing {
public:
    // After each pass of the loop: the frames presented so far.
    void passed(int64_t framesShown);
    // Whether the display's frames call the passes now (else the timer).
    bool byDisplay() const { return display_; }
    // The player pressed, touched or clicked (between two passes): the
    // display's frames call the passes from the next frame on, and the
    // timer's pass pending is dropped.
    void woken();

private:
    // Passes without a new frame before the timer takes over: more than a
    // moving game ever has in a row (a frame without a tick is followed by
    // one with two).
    static constexpr int kStillPasses = 3;
    // The timer's period, about 30 Hz: at 60 Hz the pause cost the browser
    // (headless Chromium drawing in software) a third more CPU a second.
    static constexpr int kTimerMs = 33;
    int64_t lastShown_ = -1;
    int still_ = 0;
    bool display_ = true;
};

}  // namespace shardfall
