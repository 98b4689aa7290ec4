#include "platform/host/web/page_game.h"

#include <emscripten.h>

#include <new>
#include <string>
#include <vector>

#include "logic/audio/audio.h"
#include "platform/app/fatal_exit.h"
#include "platform/host/host.h"
#include "platform/host/web/page.h"

namespace shardfall {

namespace {

[[noreturn]] void fatal(const Error& error) { ExitWithFatalLine(error.text); }

// Where the page keeps the stored files (mounted on IndexedDB by the page).
constexpr const char* kStoreDir = "/store";

std::vector<std::string> soundPaths() {
    std::vector<std::string> paths;
    for (const char* name : kSoundNames) paths.push_back(SoundPath(name));
    return paths;
}

}  // namespace

PageGame::PageGame() : files_(kStoreDir), images_(files_), prepared_(files_, decoder_, soundPaths()) {}

void PageGame::Frame(void* self) {
    try {
        static_cast<PageGame*>(self)->frame();
    } catch (const std::bad_alloc&) {
        fatal(Error{"out of memory"});
    }
}

void PageGame::closing() {
    try {
        if (game_) game_->Closing();
    } catch (const std::bad_alloc&) {
        fatal(Error{"out of memory"});
    }
}

void PageGame::inputCame() {
    if (game_ && !ended_) pacing_.woken();
}

void PageGame::frame() {
    if (ended_) return;
    if (!game_) {
        if (prepared_.prepareNext()) {
            PageDecoding(prepared_.progress());
            return;
        }
        build();
        return;
    }
    const double begun = emscripten_get_now();
    const bool going = loop_.sdl().step();
    PageFrameWork(PagePass{emscripten_get_now() - begun, loop_.sdl().framesShown(), loop_.sdl().ticksRun(),
                           pacing_.byDisplay()});
    if (going) {
        pacing_.passed(loop_.sdl().framesShown());
        return;
    }
    end();
}

void PageGame::build() {
    // Start-up reads the sounds prepared ahead by their names, and decodes
    // none of them again.
    StartupServices services{jobs_, prepared_.files(), images_, fonts_, prepared_, audio_, loop_, clock_, random_};
    auto game = BuildGame(services);
    if (!game) fatal(game.error());
    game_ = std::move(*game);
    ReturnFreeMemory();
    if (auto started = loop_.sdl().start(*game_); !started) fatal(started.error());
    PageStarted();
}

void PageGame::end() {
    loop_.sdl().stop();
    game_.reset();
    ended_ = true;
    emscripten_cancel_main_loop();
    PageEnded();
}

}  // namespace shardfall
