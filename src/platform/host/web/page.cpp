#include "platform/host/web/page.h"

#include <emscripten.h>

#include "logic/rules/game_rules.h"

namespace shardfall {

void PageHosts(PageGame& game) {
    // The canvas is never given more pixels across than the logical screen
    // has units (canvas_pixels.js). What the player presses, touches or
    // clicks wakes the game for the display's next frame.
    EM_ASM({
        Module['shardfallGame'] = $0;
        Module['shardfallMostPixelsWide'] = $1;
        var wake = function() { Module["_shardfall_input"]($0); };
        "keydown keyup pointerdown pointerup touchstart touchend".split(" ").forEach(function(type) {
            window.addEventListener(type, wake, {capture: true, passive: true});
        });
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

void PageShows(const char* screen) {
    EM_ASM({ if (Module['shardfallScreen']) Module['shardfallScreen'](UTF8ToString($0)); }, screen);
}

void PageToggleFullscreen() {
    EM_ASM({ if (Module['shardfallToggleFullscreen']) Module['shardfallToggleFullscreen'](); });
}

bool PageFullscreen() { return EM_ASM_INT({ return document.fullscreenElement ? 1 : 0; }) != 0; }

void PagePacedByDisplay(bool display) {
    EM_ASM({ if (Module['shardfallPacing']) Module['shardfallPacing']($0 ? 'display' : 'timer'); }, display);
}

void PageReplayState(const char* state, int64_t score, const std::string& reason) {
    EM_ASM({
        if (Module['shardfallReplay']) Module['shardfallReplay'](UTF8ToString($0), $1, UTF8ToString($2));
    }, state, static_cast<double>(score), reason.c_str());
}

void PageReplayChosen(bool chosen) {
    EM_ASM({ if (Module['shardfallReplayChosen']) Module['shardfallReplayChosen']($0 !== 0); }, chosen);
}

void PageFrameWork(const PagePass& pass) {
    EM_ASM({
        var work = Module['shardfallWork'] ||
                   (Module['shardfallWork'] = {ms: 0, frames: 0, shown: 0, ticks: 0, byDisplay: true});
        var end = performance.now();
        work.ms += $0;
        work.frames++;
        work.shown = $1;
        work.ticks = $2;
        work.byDisplay = !!$3;
        if (work['passes']) work['passes'].push({start: end - $0, end: end, ticks: $2, shown: $1, byDisplay: !!$3});
    }, pass.ms, static_cast<double>(pass.framesShown), static_cast<double>(pass.ticksRun), pass.byDisplay);
}

}  // namespace shardfall
