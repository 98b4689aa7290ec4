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

extern "C" {

// The page is going away: the game saves what is not saved yet. The page
// writes the files to the browser's storage after it.
void shardfall_closing(shardfall::PageGame* game) { game->closing(); }

// The player pressed a key, touched or clicked (see page.cpp).
void shardfall_input(shardfall::PageGame* game) { game->inputCame(); }

// MergeHighscores over three files' bytes (pointer and size each). Returns
// the table to store in memory of its own, which the page frees, and its
// size in `mergedSize`.
char* shardfall_merge_highscores(const char* base, size_t baseSize, const char* ours, size_t oursSize,
                                 const char* theirs, size_t theirsSize, size_t* mergedSize) {
    try {
        const std::string merged = shardfall::MergeHighscores(std::string(base, baseSize), std::string(ours, oursSize),
                                                              std::string(theirs, theirsSize));
        char* out = static_cast<char*>(std::malloc(merged.size() + 1));
        if (!out) throw std::bad_alloc();
        std::memcpy(out, merged.data(), merged.size());
        *mergedSize = merged.size();
        return out;
    } catch (const std::bad_alloc&) {
        shardfall::ExitWithFatalLine("out of memory");
    }
}

}  // extern "C"
