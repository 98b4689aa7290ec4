/*
 * Runs the browser game one page frame at a time. While game_ is null, frames decode sounds and
 * then build the game; afterwards each frame steps the SDL loop and reports to the page what
 * changed, until the loop stops and ended_ turns later frames into nothing. Page events arrive
 * between frames and act on the game only while game_ is set.
 */
#include "platform/host/web/page_game.h"

#include <emscripten.h>

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "logic/audio/audio.h"
#include "logic/replay/replay.h"
#include "logic/rules/game_rules.h"
#include "platform/app/fatal_exit.h"
#include "platform/host/host.h"
#include "platform/host/web/page.h"

namespace shardfall {

namespace {

// Does not return, so watch() needs no value after its catch, and build() may use its results
// straight after the check.
[[noreturn]] void fatal(const Error& error) { ExitWithFatalLine(error.text); }

// Where the page keeps the stored files (mounted on IndexedDB by the page).
constexpr const char* kStoreDir = "/store";

std::vector<std::string> soundPaths() {
    std::vector<std::string> paths;
    for (const char* name : kSoundNames) paths.push_back(SoundPath(name));
    return paths;
}

}  // namespace

// Members initialise in the header's order: files_ and decoder_ must stay declared before
// prepared_, and loop_ before touch_, which keeps a reference to the loop's key tracker.
PageGame::PageGame()
    : files_(kStoreDir), images_(files_), prepared_(files_, decoder_, soundPaths()), touch_(loop_.sdl().keys()) {}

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

bool PageGame::watch(const std::string& bytes) {
    if (!game_) return false;
    try {
        // The mark names the player whose game it was, as its record keeps it.
        auto replay = DecodeReplay(bytes);
        // Decoding here only finds the name. Bytes that fail to decode still go to watchReplay,
        // under the fallback name, and it decides.
        const std::string whose = replay && !replay->header.name.empty() ? replay->header.name : "a shared game";
        const bool started = game_->watchReplay(bytes, whose);
        tellReplays();
        return started;
    } catch (const std::bad_alloc&) {
        fatal(Error{"out of memory"});
    }
}

void PageGame::touch(const char* control, bool down) {
    try {
        if (game_) touch_.hold(control, down);
    } catch (const std::bad_alloc&) {
        fatal(Error{"out of memory"});
    }
}

std::string PageGame::chosenReplay() const { return game_ ? game_->chosenReplay() : std::string(); }

void PageGame::tellReplays() {
    const Game::WatchStatus& now = game_->watchStatus();
    // Compared with what was told last, so that a pass without a change sends the page nothing.
    if (now.state != toldWatch_.state || now.score != toldWatch_.score || now.reason != toldWatch_.reason) {
        toldWatch_ = now;
        const char* state = now.state == Game::WatchState::Playing   ? "playing"
                            : now.state == Game::WatchState::Ended   ? "ended"
                            : now.state == Game::WatchState::Refused ? "refused"
                                                                     : "";
        // A state without a word is remembered but not sent. The same ending with the same score,
        // reached again after it, therefore counts as a change and is told again.
        if (*state) PageReplayState(state, now.score, now.reason);
    }
    const bool chosen = game_->hasChosenReplay();
    if (chosen != toldChosen_) {
        toldChosen_ = chosen;
        PageReplayChosen(chosen);
    }
}

void PageGame::touchShown(bool shown) {
    touchShown_ = shown;
    // A key still held when its control vanishes would otherwise stay down.
    if (!shown) touch_.releaseAll();
    if (game_) game_->TouchControlsChanged(shown);
}

void PageGame::tap(double x, double y, double width, double height) {
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes;
    // the width divides below.
    if (!game_ || !(width > 0) || !(height > 0)) return;
    // The picture fills the page's canvas at the logical screen's width.
    const double unitsPerPixel = static_cast<double>(kLogicalWidth) / width;
    try {
        // Both axes take the width's scale: on a canvas half the logical width, a tap at (10, 20)
        // becomes (20, 40).
        touch_.tapOption(*game_, x * unitsPerPixel, y * unitsPerPixel);
    } catch (const std::bad_alloc&) {
        fatal(Error{"out of memory"});
    }
}

void PageGame::inputCame() {
    // After end() the main loop is cancelled, and woken() could retime and resume it.
    if (game_ && !ended_) pacing_.woken();
}

void PageGame::frame() {
    if (ended_) return;
    if (!game_) {
        // True means that a sound was dealt with in this frame. The build waits for the first call
        // that returns false, so it has a frame to itself.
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
        tellReplays();
        pacing_.passed(loop_.sdl().framesShown());
        // Compared as text, not by pointer. Keeping the bare pointer in screen_ works because
        // ScreenName returns string literals.
        if (const char* screen = ScreenName(*game_); std::string_view(screen) != screen_) {
            screen_ = screen;
            PageShows(screen);
        }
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
    // The game moves into game_ before the loop starts, since the loop is given a reference to it
    // and later frames find it there.
    game_ = std::move(*game);
    game_->TouchControlsChanged(touchShown_);
    ReturnFreeMemory();
    if (auto started = loop_.sdl().start(*game_); !started) fatal(started.error());
    PageStarted();
}

// The loop stops before the game it runs is destroyed. ended_ must be set as well: a null game_
// alone looks like a game not built yet, and a further frame would build another.
void PageGame::end() {
    loop_.sdl().stop();
    game_.reset();
    ended_ = true;
    emscripten_cancel_main_loop();
    PageEnded();
}

}  // namespace shardfall
