// Shardfall in a browser page. The page's animation frames drive everything:
// first the sounds decode, one file a frame, so that the page stays alive and
// its bar moves; then start-up builds the game as on the desktop, and each
// frame is one pass of the game loop, until the player quits with Escape and
// the page offers to start again. There are no threads: start-up's jobs run
// in place.
#include <emscripten.h>
#include <sys/stat.h>

#include <memory>
#include <new>

#include "audio.h"
#include "fatal_exit.h"
#include "game.h"
#include "host.h"
#include "page.h"
#include "prepared_sounds.h"
#include "sdl_audio.h"
#include "sdl_core.h"
#include "sdl_image.h"
#include "sdl_loop.h"
#include "sdl_text.h"
#include "system_clock.h"
#include "system_random.h"
#include "vorbis_decoder.h"
#include "web_files.h"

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

// The SDL loop as the page hosts it: the page paces the frames, and full
// screen is the page's to ask for (a browser grants it only on the player's
// click or key, which the page's own button and keys are), so the game
// always opens in the page's canvas, which fills the browser's window.
class PageLoop : public GameLoop {
public:
    PageLoop() : loop_(nullptr, /*hostPaced=*/true) {}
    void requestFullscreen() override {}
    void toggleFullscreen() override { PageToggleFullscreen(); }
    bool fullscreen() const override { return PageFullscreen(); }
    void prepareWindow() override { loop_.prepareWindow(); }
    Keyboard& keyboard() override { return loop_.keyboard(); }
    Status run(LoopClient& client) override { return loop_.run(client); }
    SdlGameLoop& sdl() { return loop_; }

private:
    SdlGameLoop loop_;
};

// What calls the page's passes of the game loop. While the picture moves,
// the display's frames (requestAnimationFrame). Once it has stood still for
// a few passes (the intro, the pause between two blinks), a timer at the
// display's rate: a browser composites nothing for a timer, so a still
// screen costs little more than the game's own pass, and the keys are read
// as often as before. The first pass that shows a new frame goes back to
// the display's frames.
class PagePacing {
public:
    // After each pass of the loop: the frames presented so far.
    void passed(int64_t framesShown) {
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

private:
    // Passes without a new frame before the timer takes over: more than a
    // moving game ever has in a row (a frame without a tick is followed by
    // one with two).
    static constexpr int kStillPasses = 3;
    static constexpr int kTimerMs = 16;  // the timer's period, about 60 Hz
    int64_t lastShown_ = -1;
    int still_ = 0;
    bool display_ = true;
};

// Everything the game needs, made once, owned by the page's frame loop.
class PageGame {
public:
    PageGame() : files_(kStoreDir), images_(files_), prepared_(files_, decoder_, soundPaths()) {}

    // One animation frame of the page.
    static void Frame(void* self) {
        try {
            static_cast<PageGame*>(self)->frame();
        } catch (const std::bad_alloc&) {
            fatal(Error{"out of memory"});
        }
    }

private:
    void frame() {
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
        PageFrameWork(emscripten_get_now() - begun);
        if (going) {
            pacing_.passed(loop_.sdl().framesShown());
            return;
        }
        loop_.sdl().stop();
        emscripten_cancel_main_loop();
        PageEnded();
        delete this;
    }

    void build() {
        StartupServices services{jobs_, files_, images_, fonts_, prepared_, audio_, loop_, clock_, random_};
        auto game = BuildGame(services);
        if (!game) fatal(game.error());
        game_ = std::move(*game);
        ReturnFreeMemory();
        if (auto started = loop_.sdl().start(*game_); !started) fatal(started.error());
        PageStarted();
    }

    InPlaceJobs jobs_;
    WebFiles files_;
    SdlImageLoader images_;
    SdlFontLoader fonts_;
    VorbisDecoder decoder_;
    PreparedSounds prepared_;
    SdlAudioSystem audio_;
    PageLoop loop_;
    SystemClock clock_;
    SystemRandom random_;
    std::unique_ptr<Game> game_;
    PagePacing pacing_;
};

}  // namespace

}  // namespace shardfall

int main() {
    using namespace shardfall;
    // Emscripten's file-creation mask starts as 0777, which would make every
    // saved file unreadable, to the game too; a desktop's usual mask instead.
    ::umask(022);
    StartSdlCore();
    // The frame loop owns the game from here on; it lets go when the game
    // ends. main returns at once, and the page keeps the game running.
    emscripten_set_main_loop_arg(&PageGame::Frame, new PageGame, 0, 0);
    return 0;
}
