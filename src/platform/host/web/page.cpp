#include "platform/host/web/page.h"

#include <emscripten.h>

#include "logic/rules/game_rules.h"

namespace shardfall {

void PageHosts(PageGame& game) {
    // The canvas is never given more pixels across than the logical screen
    // has units (canvas_pixels.js).
    EM_ASM({
        Module['shardfallGame'] = $0;
        Module['shardfallMostPixelsWide'] = $1;
    }, &game, static_cast<double>(kLogicalWidth));
}

// Each hook is the page's own; a page without it (the tests under node) is
// told nothing.
void PageDecoding(double done) {
    EM_ASM({ if (Module['shardfallDecoding']) Module['shardfallDecoding']($0); }, done);
}

void PageStarted() {
    EM_ASM({ if (Module['shardfallStarted']) Module['shardfallStarted'](); });
}

void PageEnded() {
    EM_ASM({ if (Module['shardfallEnded']) Module['shardfallEnded'](); });
}

void PageToggleFullscreen() {
    EM_ASM({ if (Module['shardfallToggleFullscreen']) Module['shardfallToggleFullscreen'](); });
}

bool PageFullscreen() { return EM_ASM_INT({ return document.fullscreenElement ? 1 : 0; }) != 0; }

void PagePacedByDisplay(bool display) {
    EM_ASM({ if (Module['shardfallPacing']) Module['shardfallPacing']($0 ? 'display' : 'timer'); }, display);
}

void PageFrameWork(double ms, int64_t framesShown) {
    EM_ASM({
        var work = Module['shardfallWork'] || (Module['shardfallWork'] = {ms: 0, frames: 0, shown: 0, shownAt: 0});
        work.ms += $0;
        work.frames++;
        if ($1 != work.shown) {
            work.shown = $1;
            work.shownAt = performance.now();
        }
    }, ms, static_cast<double>(framesShown));
}

}  // namespace shardfall
