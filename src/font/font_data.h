// The game's text face, DejaVu Sans Mono, compiled into the binary.
#pragma once

#include <cstddef>

namespace shardfall {

const unsigned char* fontData();
std::size_t fontSize();

}  // namespace shardfall
