// Where the pieces of one stream meet, each decoded by a decoder of its own:
// whether they join up into what one pass over the stream gives.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/decode/ogg_check.h"

namespace shardfall {

// Frames that each piece decodes beyond its end, to be held against the
// start of the next piece: two of the largest blocks, so that the seam
// covers whole packets on both sides.
inline constexpr int64_t kSeamFrames = 2 * kMaxVorbisPacketFrames;

// What one piece's decoder heard at its edges, in stereo frames: the first
// kSeamFrames of its own (all of them when it is shorter), and up to
// kSeamFrames past its end (none for the last piece, which ends with the
// stream).
struct PieceEdges {
    std::vector<int16_t> head;
    std::vector<int16_t> beyond;
};

// True when at every seam the decoder that went on past a piece's end heard
// exactly what the next piece's decoder heard from its start, for
// kSeamFrames or up to the stream's end. `starts`: each piece's first frame,
// then the stream's length; `edges`: each piece's, in order.
bool PiecesJoinUp(const std::vector<int64_t>& starts, const std::vector<PieceEdges>& edges);

}  // namespace shardfall
