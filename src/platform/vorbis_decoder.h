// Ogg Vorbis files decoded from memory into the game's sample format:
// signed 16-bit interleaved stereo at 44,100 frames per second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loaders.h"

namespace shardfall {

// Decodes a whole file at once. A mono stream is copied into both channels;
// a stream at another rate is resampled (SDL's resampler), keeping pitch and
// duration. Empty, truncated or non-Vorbis data and channel counts other
// than 1 or 2 are errors whose text is the reason alone.
//
// Holds no state: several threads may decode at the same time.
class VorbisDecoder : public SoundDecoder {
public:
    Result<std::vector<int16_t>> decodeVorbis(const std::string& fileBytes) override;
};

}  // namespace shardfall
