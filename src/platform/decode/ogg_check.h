// An Ogg Vorbis file's pages, checked before the Vorbis library reads it.
//
// The library would take a cut-off, damaged or foreign file in part, as a
// shorter sound, and it believes the length a stream claims. So the decoder
// first walks the pages here, without decoding them.
//
// No SDL and no Vorbis library here: plain bytes in, an error text or what
// the pages tell out.
#pragma once

#include <cstdint>
#include <string>

#include "logic/core/result.h"

namespace shardfall {

// Half the largest Vorbis block: the most frames one packet can yield.
inline constexpr int64_t kMaxVorbisPacketFrames = 4096;

// What the page walk learnt about the Vorbis stream.
struct OggPageScan {
    int64_t packets = 0;                               // packets of the Vorbis stream(s)
    int64_t framesPerPacket = kMaxVorbisPacketFrames;  // at most, from the largest block size
};

// Walks the Ogg pages without decoding them: the data must be whole pages
// from its first byte to its last, each with its checksum, and the last page
// must close its stream. Anything else is a cut-off, damaged or foreign
// file, which the Vorbis library would otherwise partly accept as a shorter
// sound. In the Vorbis stream the granule positions (frames decoded up to
// the page's end) must never go back nor grow by more than the page's
// packets can yield: a damaged position could otherwise claim any length.
//
// Errors: "not an Ogg stream", "truncated Ogg data", "damaged Ogg data (page
// checksum)", "damaged Ogg data (granule position)", ...
Result<OggPageScan> CheckOggPages(const std::string& bytes);

}  // namespace shardfall
