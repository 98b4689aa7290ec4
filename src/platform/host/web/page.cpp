#include "platform/host/web/page.h"

#include <emscripten.h>

namespace shardfall {

void PageHosts(PageGame& game) {
    EM_ASM({ Module['shardfallGame'] = $0; }, &game);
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

void PageFrameWork(double ms) {
    EM_ASM({
        var work = Module['shardfallWork'] || (Module['shardfallWork'] = {ms: 0, frames: 0});
        work.ms += $0;
        work.frames++;
    }, ms);
}

}  // namespace shardfall
