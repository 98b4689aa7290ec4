// What the X server knows of the keyboard. Kept apart from the rest of the
// SDL layer: Xlib's headers define words (Status, None) that the game uses.
#pragma once

#include <vector>

struct SDL_Window;

namespace shardfall {

// The keys the X server holds down now, as SDL scancodes: also those pressed
// while another window had the focus, which SDL has not seen go down. Empty
// when the window is not on X11. Keys whose X name SDL does not share (a few
// modifiers) are left out.
std::vector<int> KeysDownOnX11(SDL_Window* window);

}  // namespace shardfall
