#include "platform/decode/resample.h"

#include <algorithm>
#include <string>

namespace shardfall {

namespace {

// The result's length: the input's duration at the new rate, to the nearest frame.
int64_t resampledFrames(int64_t inFrames, int fromRate, int toRate) {
    return (inFrames * toRate + fromRate / 2) / fromRate;
}

}  // namespace

StereoResampler::StereoResampler(int fromRate, int toRate, int64_t expectedFrames)
    : fromRate_(fromRate),
      toRate_(toRate),
      stream_(SDL_NewAudioStream(AUDIO_S16SYS, 2, fromRate, AUDIO_S16SYS, 2, toRate)) {
    failed_ = stream_ == nullptr;
    // The stream gives its output in pieces, about a chunk's worth at a time
    // and a little more at the end: room for them too, so that the result
    // never grows by copying.
    if (!failed_) out_.reserve(static_cast<size_t>(resampledFrames(expectedFrames, fromRate, toRate) + 8192) * 2);
}

StereoResampler::~StereoResampler() {
    if (stream_) SDL_FreeAudioStream(stream_);
}

void StereoResampler::drain() {
    const int available = SDL_AudioStreamAvailable(stream_);
    if (available <= 0) return;
    drained_.resize(static_cast<size_t>(available) / 2);
    const int got = SDL_AudioStreamGet(stream_, drained_.data(), available);
    if (got > 0) out_.insert(out_.end(), drained_.begin(), drained_.begin() + got / 2);
}

Status StereoResampler::putChunk(const int16_t* samples, size_t count) {
    if (SDL_AudioStreamPut(stream_, samples, static_cast<int>(count * 2)) != 0) {
        failed_ = true;
        return Error{std::string("resampling: ") + SDL_GetError()};
    }
    drain();
    return Ok{};
}

Status StereoResampler::put(const int16_t* frames, int64_t count) {
    if (failed_) return Error{std::string("resampling: ") + SDL_GetError()};
    constexpr auto kChunkSamples = static_cast<size_t>(kChunkFrames) * 2;
    inFrames_ += count;
    const int16_t* from = frames;
    size_t left = static_cast<size_t>(count) * 2;
    // SDL starts its interpolation afresh with each piece it is given, so
    // the pieces are always the same: whole chunks from the start.
    while (left > 0) {
        if (staging_.empty() && left >= kChunkSamples) {
            if (auto st = putChunk(from, kChunkSamples); !st) return st;
            from += kChunkSamples;
            left -= kChunkSamples;
            continue;
        }
        const size_t n = std::min(left, kChunkSamples - staging_.size());
        staging_.insert(staging_.end(), from, from + n);
        from += n;
        left -= n;
        if (staging_.size() == kChunkSamples) {
            if (auto st = putChunk(staging_.data(), staging_.size()); !st) return st;
            staging_.clear();
        }
    }
    return Ok{};
}

Result<std::vector<int16_t>> StereoResampler::finish() {
    if (failed_) return Error{std::string("resampling: ") + SDL_GetError()};
    if (!staging_.empty()) {
        if (auto st = putChunk(staging_.data(), staging_.size()); !st) return st.error();
        std::vector<int16_t>().swap(staging_);
    }
    // The stream keeps back the last few hundred input frames even when
    // flushed: push silence after the sound and cut the result to the exact
    // resampled length (the output is aligned with the input's start).
    const std::vector<int16_t> silence(4096 * 2, 0);
    if (auto st = putChunk(silence.data(), silence.size()); !st) return st.error();
    if (SDL_AudioStreamFlush(stream_) != 0) return Error{std::string("resampling: ") + SDL_GetError()};
    drain();
    const int64_t outFrames = resampledFrames(inFrames_, fromRate_, toRate_);
    out_.resize(std::min(out_.size() & ~size_t{1}, static_cast<size_t>(outFrames) * 2));
    return std::move(out_);
}

}  // namespace shardfall
