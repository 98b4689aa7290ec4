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
#include "platform/host/web/page_touch.h"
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
    // A replay handed in by the page (a link, a dropped file): watched when
    // the game shows the intro or the table, else refused; the page hears
    // how it goes (PageReplayState). False when it could not start.
    bool watch(const std::string& bytes);
    // The file of the game marked on the table, for the page's link ("" when
    // none is).
    std::string chosenReplay() const;
    // The page's touch controls (page_touch.h), between two frames: a
    // control held or let go; the controls shown or gone (a game built
    // later is told); a tap at (x, y) on the page's picture of the game,
    // `width` × `height` (CSS pixels), which on the options screen chooses
    // an item.
    void touch(const char* control, bool down);
    void touchShown(bool shown);
    void tap(double x, double y, double width, double height);
    // The player pressed a key, touched or clicked: the next pass comes
    // with the display's next frame (PagePacing::woken).
    void inputCame();

private:
    // After each pass: what the page shows of replays follows the game.
    void tellReplays();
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
    PageTouch touch_;
    bool touchShown_ = false;
    const char* screen_ = "";  // the screen the page was told of last (ScreenName)
    SystemClock clock_;
    SystemRandom random_;
    std::unique_ptr<Game> game_;  // from start-up until the player quits
    bool ended_ = false;
    PagePacing pacing_;
    // What the page was told last of the game watched and the game marked.
    Game::WatchStatus toldWatch_;
    bool toldChosen_ = false;
};

}  // namespace shardfall
