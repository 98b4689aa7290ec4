// A browser page has no X server: the keys down are those the page has seen.
#include "x11_keys.h"

namespace shardfall {

std::vector<int> KeysDownOnX11(SDL_Window*) { return {}; }

}  // namespace shardfall
