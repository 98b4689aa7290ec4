// What the page's script calls in the program, by the names exported in
// cmake/Web.cmake (Module._shardfall_closing, ...). `game` is the handle the
// page was given at start (PageHosts).
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/app/fatal_exit.h"
#include "platform/host/web/highscore_merge.h"
#include "platform/host/web/page_game.h"

namespace {

// BYTES in memory of their own, which the page frees, their size in `size`
// (never null, even for no bytes).
char* ForThePage(const std::string& bytes, size_t* size) {
    try {
        char* out = static_cast<char*>(std::malloc(bytes.size() + 1));
        if (!out) throw std::bad_alloc();
        std::memcpy(out, bytes.data(), bytes.size());
        *size = bytes.size();
        return out;
    } catch (const std::bad_alloc&) {
        shardfall::ExitWithFatalLine("out of memory");
    }
}

}  // namespace

extern "C" {

// The page is going away: the game saves what is not saved yet. The page
// writes the files to the browser's storage after it.
void shardfall_closing(shardfall::PageGame* game) { game->closing(); }

// A replay's bytes handed in by the page (a link, a dropped file): 1 when
// it is watched, 0 when it could not start (the page hears why).
int shardfall_watch(shardfall::PageGame* game, const char* bytes, size_t size) {
    return game->watch(std::string(bytes, size)) ? 1 : 0;
}

// The file of the game marked on the table, in memory of its own that the
// page frees, its size in `size`; null when none is marked.
char* shardfall_chosen_replay(shardfall::PageGame* game, size_t* size) {
    try {
        const std::string bytes = game->chosenReplay();
        return bytes.empty() ? nullptr : ForThePage(bytes, size);
    } catch (const std::bad_alloc&) {
        shardfall::ExitWithFatalLine("out of memory");
    }
}

// The page's touch controls (see page_touch.h): `control` held (down 1) or
// let go (0), by its name; the controls shown (1) or gone (0); a tap at
// (x, y) on the game's picture of `width` × `height`, in CSS pixels.
void shardfall_touch(shardfall::PageGame* game, const char* control, int down) { game->touch(control, down != 0); }
void shardfall_touch_shown(shardfall::PageGame* game, int shown) { game->touchShown(shown != 0); }
void shardfall_tap(shardfall::PageGame* game, double x, double y, double width, double height) {
    game->tap(x, y, width, height);
}
// The player pressed a key, touched or clicked (see page.cpp).
void shardfall_input(shardfall::PageGame* game) { game->inputCame(); }

// MergeHighscores over three files' bytes (pointer and size each). Returns
// the table to store in memory of its own, which the page frees, and its
// size in `mergedSize`.
char* shardfall_merge_highscores(const char* base, size_t baseSize, const char* ours, size_t oursSize,
                                 const char* theirs, size_t theirsSize, size_t* mergedSize) {
    try {
        return ForThePage(shardfall::MergeHighscores(std::string(base, baseSize), std::string(ours, oursSize),
                                                     std::string(theirs, theirsSize)),
                          mergedSize);
    } catch (const std::bad_alloc&) {
        shardfall::ExitWithFatalLine("out of memory");
    }
}

}  // extern "C"
