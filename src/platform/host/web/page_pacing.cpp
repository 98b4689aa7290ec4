#include "platform/host/web/page_pacing.h"

#include <emscripten.h>

#include "platform/host/web/page.h"

namespace shardfall {

void PagePacing::passed(int64_t framesShown) {
    still_ = framesShown == lastShown_ ? still_ + 1 : 0;
    lastShown_ = framesShown;
    const bool display = still_ < kStillPasses;
    if (display == display_) return;
    display_ = display;
    if (display) {
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    } else {
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kTimerMs);
    }
    PagePacedByDisplay(display);
}

void PagePacing::woken() {
    still_ = 0;
    if (display_) return;
    display_ = true;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    // Paused and resumed, the loop forgets the timer's pass it had asked
    // for and asks for the display's next frame.
    emscripten_pause_main_loop();
    emscripten_resume_main_loop();
    PagePacedByDisplay(true);
}

}  // namespace shardfall
