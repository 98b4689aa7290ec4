// Changing the rate of decoded sound, keeping its pitch and duration.
#pragma once

#include <cstdint>
#include <vector>

#include "result.h"

namespace shardfall {

// Resamples interleaved stereo (native 16-bit samples) from `fromRate` to
// `toRate` frames per second with SDL's resampler. The result has exactly
// the input's duration at the new rate (rounded to a frame) and is aligned
// with the input's start. Errors are SDL's ("resampling: ...").
Result<std::vector<int16_t>> ResampleStereo(const std::vector<int16_t>& in, int fromRate, int toRate);

}  // namespace shardfall
