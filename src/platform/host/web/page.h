// What the game tells the page that hosts it (see the page's script): how far
// loading has come, that the game has started, that it has ended.
#pragma once

#include <cstdint>
#include <string>

namespace shardfall {

class PageGame;

// Hands the page the game it hosts, which the page's own calls into the game
// name (see page_calls.cpp), for as long as the page lives.
void PageHosts(PageGame& game);

// The sounds' decoding: the share done, 0 to 1.
void PageDecoding(double done);
// The first frame of the game is about to be drawn.
void PageStarted();
// The game loop has ended (the player quit with Escape).
void PageEnded();
// The game shows another screen now (ScreenName, page_touch.h).
void PageShows(const char* screen);
// Switches the page between full screen and not, as its F11 does (the
// browser grants it after the player's key or click, which the options
// screen's item is); and whether the page is full screen now.
void PageToggleFullscreen();
bool PageFullscreen();
// What calls the game's passes now: the display's frames (true) or, while
// the screen stands still, a timer.
void PagePacedByDisplay(bool display);
// A game watched again: its state ("playing", "ended" or "refused"), its
// score so far and why it was refused (or ""). Told when any of it changes.
void PageReplayState(const char* state, int64_t score, const std::string& reason);
// Whether the outro's table shows with a game marked that can be handed on
// (its link offered). Told when it changes.
void PageReplayChosen(bool chosen);
// One pass of the game loop, for the page's benchmark: the game's own work
// in it (the loop's events, ticks, drawing and the renderer's submission),
// in milliseconds, summed in Module.shardfallWork with the passes, the
// frames presented and the ticks run so far, and whether the display's
// frames call the passes now (else the timer). While the benchmark asks
// for them (Module.shardfallWork.passes, an array), each pass is listed
// there too: { start, end (performance.now()), ticks, shown, byDisplay }.
struct PagePass {
    double ms = 0;
    int64_t framesShown = 0;
    int64_t ticksRun = 0;
    bool byDisplay = true;
};
void PageFrameWork(const PagePass& pass);

}  // namespace shardfall
