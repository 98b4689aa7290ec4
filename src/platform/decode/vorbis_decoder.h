// Ogg Vorbis files decoded from memory into the game's sample format:
// signed 16-bit interleaved stereo at 44,100 frames per second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logic/core/loaders.h"
#include "platform/app/work_pool.h"

namespace shardfall {

// Decodes a whole file at once. A mono stream is copied into both channels;
// a stream at another rate is resampled (SDL's resampler), keeping pitch and
// duration, as it is decoded: what decoding holds is the result and some
// 100 KiB besides, whatever the stream's own rate. Empty, truncated, damaged
// or non-Vorbis data are errors whose text is the reason alone, and so is
// anything beyond what a game sound can be: more than two channels, a rate
// outside kMinRate..kMaxRate, or more than kMaxSeconds of sound. No size read
// from the file is trusted before the pages agree with it, and running out
// of memory is an error too.
//
// A long stream at 44,100 Hz is decoded in pieces, as jobs of the decoding
// pool (one piece a worker, each at least a given length), each piece by a
// decoder of its own that seeks to the piece's first frame (the first piece
// too, to frame 0, as one pass does). Each piece must hand on every frame at the position that the
// stream's granule positions give it, and also decodes a little past its
// end, which must match the start of the next piece sample for sample; so
// the result is the same as decoding the stream in one pass, and when the
// pieces do not join up or the positions do not match the packets (a
// damaged stream) it is decoded again in one pass.
//
// Holds no state of its own: several threads may decode at the same time.
class VorbisDecoder : public SoundDecoder {
public:
    static constexpr long kMinRate = 8000;      // frames per second
    static constexpr long kMaxRate = 192000;    // frames per second
    static constexpr int64_t kMaxSeconds = 20 * 60;  // checked at the stream's own rate
    // Shorter pieces cost more in opening than they save.
    static constexpr int64_t kMinPieceSeconds = 10;

    // `maxSeconds`: the longest sound accepted. `pool`: the workers that
    // decode a long stream's pieces, each piece at least `minPieceSeconds`
    // long (0: a frame); without one a stream is decoded in one pass on the
    // calling thread.
    explicit VorbisDecoder(int64_t maxSeconds = kMaxSeconds, WorkPool* pool = nullptr,
                           int64_t minPieceSeconds = kMinPieceSeconds)
        : maxSeconds_(maxSeconds), minPieceSeconds_(minPieceSeconds), pool_(pool) {}

    Result<std::vector<int16_t>> decodeVorbis(const std::string& fileBytes) override { return decode(fileBytes); }

    // How a decoding went: into how many pieces the stream was cut, and
    // whether they had to be thrown away for one pass over the whole stream
    // (when they did not join up, or came at other positions than the
    // stream's granule positions give).
    struct Report {
        int pieces = 0;
        bool onePassAfterAll = false;
    };
    // decodeVorbis, telling how it went.
    Result<std::vector<int16_t>> decode(const std::string& fileBytes, Report* report = nullptr);

private:
    int64_t maxSeconds_;
    int64_t minPieceSeconds_;
    WorkPool* pool_;
};

}  // namespace shardfall
