// Where a window opens and how large: inside the usable area of its display
// (the desktop less panels and docks), at a share of it a player would
// choose, never smaller than a window the game can be played in. Plain
// arithmetic, no SDL; sizes and places in window pixels (SDL's screen
// coordinates).
#pragma once

#include <cstdint>

namespace shardfall {

struct WindowRect {
    int64_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowRect&) const = default;
};

// The least window: a landscape window no smaller than kMinWindowW ×
// kMinWindowH, a portrait one no smaller than kMinWindowH × kMinWindowW
// (or the usable area, where that is smaller still).
inline constexpr int64_t kMinWindowW = 640;
inline constexpr int64_t kMinWindowH = 360;

// The least size the player may resize the window to on that display.
WindowRect MinimumWindow(const WindowRect& usable);

// The window for `usable`: `wantW` × `wantH` when given (both above 0), cut
// to the usable area and at least the least window; otherwise two thirds of
// the area: 16:9 on a landscape display, the display's own shape on a
// portrait one. Centred in the usable area.
WindowRect FitWindow(const WindowRect& usable, int64_t wantW, int64_t wantH);

}  // namespace shardfall
