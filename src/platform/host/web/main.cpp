// Shardfall in a browser page: the page's frames drive the game (see
// page_game.h) until the player quits with Escape and the page offers to
// start again.
#include <emscripten.h>
#include <sys/stat.h>

#include "platform/app/sdl_core.h"
#include "platform/host/web/page.h"
#include "platform/host/web/page_game.h"

int main() {
    using namespace shardfall;
    // Emscripten's file-creation mask starts as 0777, which would make every
    // saved file unreadable, to the game too; a desktop's usual mask instead.
    ::umask(022);
    StartSdlCore();
    // The page's game lives in this frame for as long as the page: the main
    // loop is entered as an endless loop would be, so main never returns and
    // its frame is kept (its destructors never run), and the page's frames
    // call the game from here on.
    PageGame game;
    PageHosts(game);
    emscripten_set_main_loop_arg(&PageGame::Frame, &game, 0, /*simulate_infinite_loop=*/1);
    return 0;
}
