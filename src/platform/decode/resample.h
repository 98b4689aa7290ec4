// Changing the rate of decoded sound, keeping its pitch and duration.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "logic/core/result.h"

namespace shardfall {

// Resamples interleaved stereo (native 16-bit samples) from `fromRate` to
// `toRate` frames per second with SDL's resampler, taking the sound a piece
// at a time as it is decoded: only the result is held whole, never the sound
// at its own rate. The result has exactly the input's duration at the new
// rate (rounded to a frame) and is aligned with the input's start; how the
// input is cut into `put`s changes nothing (SDL gets it in pieces of
// kChunkFrames from the start, whatever came in). Errors are SDL's
// ("resampling: ...").
class StereoResampler {
public:
    static constexpr int64_t kChunkFrames = 32768;  // frames handed to SDL at once

    // `expectedFrames`: how many input frames are coming, about, so that
    // the result is sized once (more or fewer are fine).
    StereoResampler(int fromRate, int toRate, int64_t expectedFrames);
    ~StereoResampler();
    StereoResampler(const StereoResampler&) = delete;
    StereoResampler& operator=(const StereoResampler&) = delete;

    // The next `count` frames of input.
    Status put(const int16_t* frames, int64_t count);
    // The whole result; the resampler is used up.
    Result<std::vector<int16_t>> finish();

private:
    Status putChunk(const int16_t* samples, size_t count);
    void drain();

    const int fromRate_, toRate_;  // frames per second
    SDL_AudioStream* stream_;      // null when SDL could not make one
    std::vector<int16_t> staging_;  // input not yet handed on, under kChunkFrames frames
    std::vector<int16_t> out_;      // the result so far
    std::vector<int16_t> drained_;  // scratch
    int64_t inFrames_ = 0;          // put so far
    bool failed_ = false;
};

}  // namespace shardfall
