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

}  // namespace shardfall
