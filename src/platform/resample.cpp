/*
 * Feeds the input through one SDL audio stream in slices and collects what comes out after each.
 * Silence and a flush then push out the tail, and the result is cut to a length computed
 * beforehand. A failed put or flush ends in an Error.
 */
#include "resample.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace shardfall {

Result<std::vector<int16_t>> ResampleStereo(const std::vector<int16_t>& in, int fromRate, int toRate) {
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 2, fromRate, AUDIO_S16SYS, 2, toRate);
    if (!stream) return Error{std::string("resampling: ") + SDL_GetError()};
    struct Free {
        SDL_AudioStream* s;
        ~Free() { SDL_FreeAudioStream(s); }
    } freeStream{stream};
    const auto inFrames = static_cast<int64_t>(in.size() / 2);
    // Half of `fromRate` is added to round to the nearest frame: 1000 frames from 48000 to 44100
    // are 918.75, giving 919.
    const int64_t outFrames = (inFrames * toRate + fromRate / 2) / fromRate;
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(outFrames + 8192) * 2);
    std::vector<int16_t> chunk;
    // SDL counts bytes here, the vectors 16-bit samples, hence the halving.
    auto drain = [&]() {
        const int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0) return;
        chunk.resize(static_cast<size_t>(available) / 2);
        const int got = SDL_AudioStreamGet(stream, chunk.data(), available);
        if (got > 0) out.insert(out.end(), chunk.begin(), chunk.begin() + got / 2);
    };
    // An even number of samples, so no slice splits a stereo frame.
    constexpr size_t kChunkSamples = 1 << 16;
    bool failed = false;
    for (size_t at = 0; at < in.size() && !failed; at += kChunkSamples) {
        const size_t n = std::min(kChunkSamples, in.size() - at);
        failed = SDL_AudioStreamPut(stream, in.data() + at, static_cast<int>(n * 2)) != 0;
        drain();
    }
    // The stream keeps back the last few hundred input frames even when
    // flushed: push silence after the sound and cut the result to the exact
    // resampled length (the output is aligned with the input's start).
    if (!failed) {
        const std::vector<int16_t> silence(4096 * 2, 0);
        failed = SDL_AudioStreamPut(stream, silence.data(), static_cast<int>(silence.size() * 2)) != 0;
    }
    if (!failed) failed = SDL_AudioStreamFlush(stream) != 0;
    drain();
    if (failed) return Error{std::string("resampling: ") + SDL_GetError()};
    // Clearing the low bit keeps whole frames; the minimum prevents zeros being appended when SDL
    // delivered less.
    out.resize(std::min(out.size() & ~size_t{1}, static_cast<size_t>(outFrames) * 2));
    return out;
}

}  // namespace shardfall
