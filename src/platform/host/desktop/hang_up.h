// SIGHUP (the terminal the game was started from has gone, or a session
// manager's word to end) closes the game as its window's close button does:
// what the player changed is saved, and the game ends with status 0. SDL
// turns SIGINT and SIGTERM into its quit event, but not SIGHUP.
//
// The signal is held back from every thread and taken from the loop, so
// that no handler runs in the middle of the game's work.
#pragma once

namespace shardfall {

// Holds SIGHUP back from this thread and every thread it starts from now
// on: called first thing in main, before any thread exists, so that none
// is left to which the signal could still be delivered (and end the game
// at once). A hang-up while the game loads waits for the loop.
void HoldHangUps();

// Whether a SIGHUP has come, taking it; never waits.
bool HangUpArrived();

}  // namespace shardfall
