// Decoding a whole sound file: the page check first, then one pass or
// pieces on several threads that must join up, then the rate changed.
#include "vorbis_decoder.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <new>

#include "audio.h"
#include "ogg_check.h"
#include "resample.h"
#include "vorbis_file.h"

namespace shardfall {

namespace {

constexpr int64_t kMinPieceSeconds = 10;  // shorter pieces cost more in opening than they save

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

// The whole stream in one pass, appended to `pcm` (stereo), at most
// `maxFrames` frames.
Status decodeOnePass(OggVorbis_File& vf, const StreamFormat& format, int64_t maxFrames, std::vector<int16_t>& pcm) {
    const int64_t maxSeconds = maxFrames / format.rate;
    std::array<int16_t, 8192> chunk;
    for (;;) {
        auto frames = ReadStereoFrames(vf, format, chunk.data(), static_cast<int64_t>(chunk.size() / 2));
        if (!frames) return frames.error();
        if (*frames == 0) return Ok{};
        if (static_cast<int64_t>(pcm.size() / 2) + *frames > maxFrames)
            return Error{"too long (a game sound has at most " + std::to_string(maxSeconds) + " s)"};
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(*frames * 2));
    }
}

// How one piece of a pieced decode went.
enum class Piece { Exact, Mismatch, Failed };

// Frames that each piece decodes beyond its end, to be held against the
// start of the next piece: two of the largest blocks, so that the seam
// covers whole packets on both sides.
constexpr int64_t kSeamFrames = 2 * kMaxVorbisPacketFrames;

// Decodes frames [first, first + count) with a decoder of its own into `out`
// (stereo), then up to kSeamFrames more into `seam` (unless it is the last
// piece, which must end with the stream). Exact when it got exactly those
// frames; Mismatch when the stream did not fit its length; Failed on a
// decoding error.
Piece decodePiece(const std::string& bytes, const StreamFormat& format, int64_t first, int64_t count, bool last,
                  int16_t* out, std::vector<int16_t>& seam) {
    VorbisFile file(bytes);
    if (file.status() != 0) return Piece::Failed;
    if (first > 0 && ov_pcm_seek(&file.vf, first) != 0) return Piece::Mismatch;
    auto read = [&](int16_t* to, int64_t want) -> Result<int64_t> {
        int64_t done = 0;
        while (done < want) {
            auto frames = ReadStereoFrames(file.vf, format, to + done * 2, want - done);
            if (!frames) return frames.error();
            if (*frames == 0) break;  // the stream's end
            done += *frames;
        }
        return done;
    };
    auto got = read(out, count);
    if (!got) return Piece::Failed;
    if (*got != count) return Piece::Mismatch;  // ended early
    std::array<int16_t, 2> extra;
    auto more = last ? read(extra.data(), 1) : read(seam.data(), static_cast<int64_t>(seam.size() / 2));
    if (!more) return Piece::Failed;
    if (last && *more != 0) return Piece::Mismatch;  // longer than it claimed
    if (!last) seam.resize(static_cast<size_t>(*more) * 2);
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

// Decodes `pieces` stretches of the stream as jobs of `pool` (or one after
// the other here, without a pool), each with a decoder of its own seeking to
// its start, straight into `pcm` (sized once). True when every piece decoded
// and each joins up with the next exactly as one pass would; otherwise `pcm`
// is left empty.
bool decodeByPieces(const std::string& bytes, const Stream& stream, int pieces, WorkPool* pool,
                    std::vector<int16_t>& pcm) {
    const int64_t claimed = stream.frames;
    sizeOnce(pcm, static_cast<size_t>(claimed) * 2);
    const auto n = static_cast<size_t>(pieces);
    std::vector<Piece> results(n, Piece::Failed);
    std::vector<std::vector<int16_t>> seams(n, std::vector<int16_t>(static_cast<size_t>(kSeamFrames) * 2));
    auto start = [&](size_t i) { return claimed * static_cast<int64_t>(i) / pieces; };
    auto run = [&](size_t i) {
        try {
            results[i] = decodePiece(bytes, stream.format, start(i), start(i + 1) - start(i), i == n - 1,
                                     pcm.data() + start(i) * 2, seams[i]);
        } catch (...) {
            results[i] = Piece::Failed;  // nothing may leave the job
        }
    };
    if (pool) {
        // The first piece is decoded here; the others go before every job
        // that waits in the queue, so that idle workers help with this file
        // first, and a piece that none has taken by the time the first is
        // done is decoded here too.
        WorkPool::Group group;
        for (size_t i = n - 1; i >= 1; i--) pool->post(group, [&run, i] { run(i); }, WorkPool::Place::First);
        run(0);
        pool->wait(group);
    } else {
        for (size_t i = 0; i < n; i++) run(i);
    }
    bool whole = std::all_of(results.begin(), results.end(), [](Piece r) { return r == Piece::Exact; });
    // Where a piece ends, the decoder that went on past its end must have
    // heard what the next piece's decoder heard after seeking there: then
    // the pieces join up into what one pass gives.
    for (size_t i = 0; whole && i + 1 < n; i++) {
        const auto expected = static_cast<size_t>(std::min(kSeamFrames, claimed - start(i + 1))) * 2;
        const int16_t* next = pcm.data() + start(i + 1) * 2;
        whole = seams[i].size() == expected && std::equal(seams[i].begin(), seams[i].end(), next);
    }
    if (!whole) std::vector<int16_t>().swap(pcm);
    return whole;
}

// Decodes in at most `maxPieces` pieces of at least `minPieceSeconds` each
// (0: of at least one frame), a sound of at most `maxSeconds`.
Result<std::vector<int16_t>> decode(const std::string& bytes, int maxPieces, int64_t minPieceSeconds,
                                    int64_t maxSeconds, WorkPool* pool, VorbisDecoder::Report& report) {
    if (bytes.empty()) return Error{"empty file"};
    auto scan = CheckOggPages(bytes);
    if (!scan) return scan.error();
    VorbisFile file(bytes);
    if (file.status() != 0) return Error{VorbisErrorText(file.status())};
    auto stream = checkStream(file.vf, *scan, maxSeconds);
    if (!stream) return stream.error();

    std::vector<int16_t> pcm;  // interleaved stereo at the stream's rate
    const int64_t minPieceFrames = std::max<int64_t>(1, minPieceSeconds * stream->format.rate);
    const int pieces =
        static_cast<int>(std::clamp<int64_t>(stream->frames / minPieceFrames, 1, std::max(maxPieces, 1)));
    bool whole = false;
    report.pieces = 1;
    if (pieces > 1 && ov_streams(&file.vf) == 1) {
        report.pieces = pieces;
        whole = decodeByPieces(bytes, *stream, pieces, pool, pcm);
        // A stream whose pieces fail or do not join up (a damaged one) is
        // decoded once more, in one pass, which has the last word.
        report.onePassAfterAll = !whole;
    }
    if (!whole) {
        // From the first frame of the first stream: opening a file of
        // several streams in a row leaves the decoder elsewhere.
        if (ov_pcm_seek(&file.vf, 0) != 0) return Error{"damaged Ogg data (cannot seek to the start)"};
        pcm.reserve(static_cast<size_t>(stream->frames) * 2);
        preferHugePages(pcm.data(), static_cast<size_t>(stream->frames) * 2 * sizeof(int16_t));
        if (auto st = decodeOnePass(file.vf, stream->format, stream->maxFrames, pcm); !st) return st.error();
    }
    if (stream->format.rate == kSampleRate) return pcm;
    return ResampleStereo(pcm, static_cast<int>(stream->format.rate), kSampleRate);
}

// `decode` with what the standard library throws (running out of memory,
// above all) turned into an error value.
Result<std::vector<int16_t>> decodeCatching(const std::string& bytes, int maxPieces, int64_t minPieceSeconds,
                                            int64_t maxSeconds, WorkPool* pool, VorbisDecoder::Report& report) {
    try {
        return decode(bytes, maxPieces, minPieceSeconds, maxSeconds, pool, report);
    } catch (const std::bad_alloc&) {
        return Error{"out of memory"};
    } catch (const std::exception& e) {
        return Error{e.what()};
    }
}

}  // namespace

Result<std::vector<int16_t>> VorbisDecoder::decodeInPieces(const std::string& fileBytes, int pieces,
                                                           Report* report) {
    Report ignored;
    return decodeCatching(fileBytes, pieces, 0, maxSeconds_, pool_, report ? *report : ignored);
}

Result<std::vector<int16_t>> VorbisDecoder::decodeVorbis(const std::string& fileBytes) {
    // As many pieces as the pool has workers: one a core.
    const int pieces = pool_ ? static_cast<int>(std::max<size_t>(1, pool_->workers())) : 1;
    Report ignored;
    return decodeCatching(fileBytes, pieces, kMinPieceSeconds, maxSeconds_, pool_, ignored);
}

}  // namespace shardfall
