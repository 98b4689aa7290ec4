// Everything the game needs in a browser page, made once. The page's frames
// drive it: first the sounds decode, one file a frame, so that the page stays
// alive and its bar moves; then start-up builds the game as on the desktop,
// and each frame is one pass of the game loop, until the player quits with
// Escape. There are no threads: start-up's jobs run in place.
#pragma once

#include <memory>

#include "logic/core/loaders.h"
#include "logic/rules/game.h"
#include "platform/app/system_clock.h"
#include "platform/app/system_random.h"
#include "platform/audio/sdl_audio.h"
#include "platform/decode/prepared_sounds.h"
#include "platform/decode/vorbis_decoder.h"
#include "platform/host/web/page_loop.h"
#include "platform/host/web/page_pacing.h"
#include "platform/host/web/web_files.h"
#include "platform/image/sdl_image.h"
#include "platform/video/sdl_text.h"

namespace shardfall {

class PageGame {
public:
    PageGame();
    PageGame(const PageGame&) = delete;
    PageGame& operator=(const PageGame&) = delete;

    // One frame of the page (`self` is the PageGame): a sound decoded, the
    // game built, or one pass of its loop. A fatal error ends the process
    // with its one line.
    static void Frame(void* self);
    // The page is going away (the tab closed, reloaded or left): the game
    // saves what the player changed and has not saved yet (Game::Closing).
    // Between two frames; nothing before the game is built or after it
    // ended.
    void closing();
    // The player pressed a key, touched or clicked: the next pass comes
    // with the display's next frame (PagePacing::woken).
    void inputCame();

private:
    void frame();
    void build();
    // The player quit: the window closes, the game and its sound go, the
    // page's frames stop and the page is told.
    void end();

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
    std::unique_ptr<Game> game_;  // from start-up until the player quits
    bool ended_ = false;
    PagePacing pacing_;
};

}  // namespace shardfall
