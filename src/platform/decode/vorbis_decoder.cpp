// Decoding a whole sound file: the page check first, then one pass or
// pieces on several threads that must join up, the rate changed on the way.
#include "platform/decode/vorbis_decoder.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <functional>
#include <new>
#include <optional>

#include "logic/core/platform.h"
#include "platform/decode/ogg_check.h"
#include "platform/decode/piece_seams.h"
#include "platform/decode/resample.h"
#include "platform/decode/vorbis_file.h"

namespace shardfall {

namespace {

// A sound buffer is written once from end to end right after it is made, a
// page fault for every 4 KiB: on a virtual machine that costs as much as a
// quarter of the decoding (100 ms for the 33 MB of the in-game track). Huge
// pages, where the system offers them, need one fault in 512. Only the whole
// 2 MiB pages inside the buffer are marked; without huge pages nothing changes.
void preferHugePages(const void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// Makes `pcm` hold `samples` samples (zero), preferring huge pages.
void sizeOnce(std::vector<int16_t>& pcm, size_t samples) {
    pcm.reserve(samples);
    preferHugePages(pcm.data(), samples * sizeof(int16_t));
    pcm.resize(samples);
}

// Where decoded frames go, in the stream's order: into the result, or
// through the resampler. An error stops the decoding.
using Take = std::function<Status(const int16_t* frames, int64_t count)>;

// The whole stream in one pass from where the decoder stands, handed to
// `take`, at most `maxFrames` frames.
Status decodeOnePass(OggVorbis_File& vf, const StreamFormat& format, int64_t maxFrames, const Take& take) {
    const int64_t maxSeconds = maxFrames / format.rate;
    std::array<int16_t, kReadChunkSamples> chunk;
    int64_t decoded = 0;
    for (;;) {
        auto frames = ReadStereoFrames(vf, format, chunk.data(), static_cast<int64_t>(chunk.size() / 2));
        if (!frames) return frames.error();
        if (*frames == 0) return Ok{};
        if (decoded + *frames > maxFrames)
            return Error{"too long (a game sound has at most " + std::to_string(maxSeconds) + " s)"};
        if (auto st = take(chunk.data(), *frames); !st) return st;
        decoded += *frames;
    }
}

// How one piece of a pieced decode went.
enum class Piece { Exact, Mismatch, Failed };

// Decodes frames [first, first + count) with a decoder of its own, handing
// them to `take` and keeping its edges (piece_seams.h): the first
// kSeamFrames of them, then up to kSeamFrames more (unless it is the last
// piece, which must end with the stream); all stereo. The decoder seeks to its
// first frame, the first piece's to frame 0 as the one pass does: in a
// damaged stream the two may start at different pages, and a piece that
// started where opening the file left it would begin with other sound than
// the one pass. Every frame must also come at the position that the stream's
// granule positions give it (the decoder's own count, reset from them at
// each page): where they disagree with what the packets yield, a seek lands
// elsewhere than one pass would be, and the seams alone cannot tell when the
// sound there repeats or is silent. Exact when it got exactly those frames,
// each in step; Mismatch when the stream did not fit its length or its
// positions; Failed on a decoding error.
Piece decodePiece(const std::string& bytes, const StreamFormat& format, int64_t first, int64_t count, bool last,
                  const Take& take, PieceEdges& edges) {
    std::vector<int16_t>& head = edges.head;
    std::vector<int16_t>& seam = edges.beyond;
    VorbisFile file(bytes);
    if (file.status() != 0) return Piece::Failed;
    if (ov_pcm_seek(&file.vf, first) != 0) return Piece::Mismatch;
    int64_t position = first;  // of the next frame
    bool inStep = ov_pcm_tell(&file.vf) == position;
    std::array<int16_t, kReadChunkSamples> chunk;
    // Reads up to `want` frames into `to`, or without it to `take`, a chunk
    // at a time, keeping the first ones in `head`.
    auto read = [&](int16_t* to, int64_t want) -> Result<int64_t> {
        int64_t done = 0;
        while (done < want) {
            int16_t* into = to ? to + done * 2 : chunk.data();
            const int64_t room = to ? want - done : std::min(want - done, static_cast<int64_t>(chunk.size() / 2));
            auto frames = ReadStereoFrames(file.vf, format, into, room);
            if (!frames) return frames.error();
            if (*frames == 0) break;  // the stream's end
            position += *frames;
            inStep = inStep && ov_pcm_tell(&file.vf) == position;
            if (!to) {
                const size_t keep = std::min<size_t>(static_cast<size_t>(*frames) * 2, kSeamFrames * 2 - head.size());
                head.insert(head.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(keep));
                if (auto st = take(chunk.data(), *frames); !st) return st.error();
            }
            done += *frames;
        }
        return done;
    };
    auto got = read(nullptr, count);
    if (!got) return Piece::Failed;
    if (*got != count) return Piece::Mismatch;  // ended early
    std::array<int16_t, 2> extra;
    seam.resize(kSeamFrames * 2);
    auto more = last ? read(extra.data(), 1) : read(seam.data(), static_cast<int64_t>(seam.size() / 2));
    if (!more) return Piece::Failed;
    if (last && *more != 0) return Piece::Mismatch;  // longer than it claimed
    seam.resize(last ? 0 : static_cast<size_t>(*more) * 2);
    if (!inStep) return Piece::Mismatch;
    return Piece::Exact;
}

// The stream's format and the length it claims, held against what its
// packets can yield and what a game sound can be.
struct Stream {
    StreamFormat format;
    int64_t frames = 0;     // claimed length, at the stream's rate
    int64_t maxFrames = 0;  // the longest game sound, at the stream's rate
};

Result<Stream> checkStream(OggVorbis_File& vf, const OggPageScan& scan, int64_t maxSeconds) {
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info) return Error{"invalid Vorbis stream"};
    const StreamFormat format{info->channels, info->rate};
    if (format.channels != 1 && format.channels != 2)
        return Error{"unsupported channel count " + std::to_string(format.channels) + " (only mono and stereo)"};
    if (format.rate < VorbisDecoder::kMinRate || format.rate > VorbisDecoder::kMaxRate)
        return Error{"unsupported sample rate " + std::to_string(format.rate) + " Hz (only " +
                     std::to_string(VorbisDecoder::kMinRate) + " to " + std::to_string(VorbisDecoder::kMaxRate) +
                     " Hz)"};
    const int64_t maxFrames = maxSeconds * format.rate;
    const ogg_int64_t claimed = ov_pcm_total(&vf, -1);
    if (claimed < 0) return Error{"invalid Vorbis stream"};
    if (claimed > scan.packets * scan.framesPerPacket) return Error{"damaged Ogg data (stream length)"};
    if (claimed > maxFrames)
        return Error{"too long: " + std::to_string(claimed / format.rate) + " s (a game sound has at most " +
                     std::to_string(maxSeconds) + " s)"};
    return Stream{format, claimed, maxFrames};
}

// Decodes `pieces` stretches of the stream, each with a decoder of its own
// seeking to its start, as jobs of `pool`, into their places in `out` (room
// for the claimed length). True when every piece decoded in step with the
// stream's positions and each joins up with the next exactly as one pass
// would.
bool decodeByPieces(const std::string& bytes, const Stream& stream, int pieces, WorkPool& pool, int16_t* out) {
    const auto n = static_cast<size_t>(pieces);
    std::vector<int64_t> starts(n + 1);
    for (size_t i = 0; i <= n; i++) starts[i] = stream.frames * static_cast<int64_t>(i) / pieces;
    std::vector<Piece> results(n, Piece::Failed);
    std::vector<PieceEdges> edges(n);
    auto run = [&](size_t i) {
        try {
            int16_t* to = out + starts[i] * 2;
            const Take take = [&to](const int16_t* frames, int64_t count) -> Status {
                std::copy(frames, frames + count * 2, to);
                to += count * 2;
                return Ok{};
            };
            results[i] =
                decodePiece(bytes, stream.format, starts[i], starts[i + 1] - starts[i], i == n - 1, take, edges[i]);
        } catch (...) {
            results[i] = Piece::Failed;  // nothing may leave the job
        }
    };
    // The first piece is decoded here; the others go before every job that
    // waits in the queue, so that idle workers help with this file first,
    // and a piece that none has taken by the time the first is done is
    // decoded here too.
    WorkPool::Group group;
    for (size_t i = n - 1; i >= 1; i--) pool.post(group, [&run, i] { run(i); }, WorkPool::Place::First);
    run(0);
    pool.wait(group);
    return std::all_of(results.begin(), results.end(), [](Piece r) { return r == Piece::Exact; }) &&
           PiecesJoinUp(starts, edges);
}

// Decodes a sound of at most `maxSeconds`. A stream at 44,100 Hz is decoded
// straight into the result, in as many pieces as `pool` has workers (none
// without one), each at least `minPieceSeconds` long (0: a frame), side by
// side. A stream at another rate goes through the resampler in one pass as
// it is decoded, never held whole at its own rate (192 kHz would be 4.4
// times the result).
Result<std::vector<int16_t>> decodeStream(const std::string& bytes, int64_t minPieceSeconds, int64_t maxSeconds,
                                    WorkPool* pool, VorbisDecoder::Report& report) {
    if (bytes.empty()) return Error{"empty file"};
    auto scan = CheckOggPages(bytes);
    if (!scan) return scan.error();
    VorbisFile file(bytes);
    if (file.status() != 0) return Error{VorbisErrorText(file.status())};
    auto stream = checkStream(file.vf, *scan, maxSeconds);
    if (!stream) return stream.error();

    const auto rate = static_cast<int>(stream->format.rate);
    const bool resampled = rate != kSampleRate;
    std::vector<int16_t> pcm;                   // the result, when the rate is 44,100 Hz
    std::optional<StereoResampler> resampler;  // otherwise
    const int64_t minPieceFrames = std::max<int64_t>(1, minPieceSeconds * stream->format.rate);
    const auto workers = static_cast<int64_t>(pool && !resampled ? pool->workers() : 1);
    const int pieces =
        static_cast<int>(std::clamp<int64_t>(stream->frames / minPieceFrames, 1, std::max<int64_t>(workers, 1)));
    bool whole = false;
    report.pieces = 1;
    if (pieces > 1 && ov_streams(&file.vf) == 1) {
        report.pieces = pieces;
        sizeOnce(pcm, static_cast<size_t>(stream->frames) * 2);
        whole = decodeByPieces(bytes, *stream, pieces, *pool, pcm.data());
        if (!whole) std::vector<int16_t>().swap(pcm);
        // A stream whose pieces fail or do not join up (a damaged one) is
        // decoded once more, in one pass, which has the last word.
        report.onePassAfterAll = !whole;
    }
    if (!whole) {
        // From the first frame of the first stream: opening a file of
        // several streams in a row leaves the decoder elsewhere.
        if (ov_pcm_seek(&file.vf, 0) != 0) return Error{"damaged Ogg data (cannot seek to the start)"};
        Take take;
        if (resampled) {
            resampler.emplace(rate, kSampleRate, stream->frames);
            take = [&resampler](const int16_t* frames, int64_t count) { return resampler->put(frames, count); };
        } else {
            pcm.reserve(static_cast<size_t>(stream->frames) * 2);
            preferHugePages(pcm.data(), static_cast<size_t>(stream->frames) * 2 * sizeof(int16_t));
            take = [&pcm](const int16_t* frames, int64_t count) -> Status {
                pcm.insert(pcm.end(), frames, frames + count * 2);
                return Ok{};
            };
        }
        if (auto st = decodeOnePass(file.vf, stream->format, stream->maxFrames, take); !st) return st.error();
    }
    if (resampled) return resampler->finish();
    return pcm;
}

}  // namespace

Result<std::vector<int16_t>> VorbisDecoder::decode(const std::string& fileBytes, Report* report) {
    Report ignored;
    // What the standard library throws (running out of memory, above all)
    // turned into an error value.
    try {
        return decodeStream(fileBytes, minPieceSeconds_, maxSeconds_, pool_, report ? *report : ignored);
    } catch (const std::bad_alloc&) {
        return Error{"out of memory"};
    } catch (const std::exception& e) {
        return Error{e.what()};
    }
}

}  // namespace shardfall
