// What the process's host does differently: the desktop (glibc, ALSA, X11)
// or a browser page. Each host has its own file of these under
// src/platform/desktop or src/platform/web, chosen by the build.
#pragma once

namespace shardfall {

// Keeps the system's sound library from printing on standard error by
// itself: the game keeps standard error for its one fatal line. Called before
// the audio starts.
void QuietSystemSound();

// Hands memory that start-up has freed back to the system, before the game
// starts: the decoding workers' scratch is free by then but may still be
// held by the allocator.
void ReturnFreeMemory();

}  // namespace shardfall
