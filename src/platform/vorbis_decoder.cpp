#include "vorbis_decoder.h"

#include <SDL.h>
#include <sys/mman.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "audio.h"

namespace shardfall {

namespace {

constexpr int64_t kMaxBlockFrames = 4096;  // half the largest Vorbis block: most frames one packet yields
constexpr int64_t kMinPieceSeconds = 10;   // shorter pieces cost more in opening than they save

// ------------------------------------------------------------ Ogg pages ----

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, most significant
// bit first, no reflection, starting at 0.
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; bit++) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
        table[i] = r;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

uint32_t pageCrc(const unsigned char* page, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; i++) {
        const unsigned char byte = (i >= 22 && i < 26) ? 0 : page[i];  // the checksum field counts as zeros
        crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

int64_t le64(const unsigned char* p) {
    return static_cast<int64_t>(uint64_t{le32(p)} | uint64_t{le32(p + 4)} << 32);
}

// What the page walk learnt about the Vorbis stream.
struct PageScan {
    int64_t packets = 0;                     // packets of the Vorbis stream(s)
    int64_t framesPerPacket = kMaxBlockFrames;  // at most, from the largest block size
};

// Walks the Ogg pages without decoding them: the data must be whole pages
// from its first byte to its last, each with its checksum, and the last page
// must close its stream. Anything else is a cut-off, damaged or foreign
// file, which the Vorbis library would otherwise partly accept as a shorter
// sound. In the Vorbis stream the granule positions (frames decoded up to
// the page's end) must never go back nor grow by more than the page's
// packets can yield: a damaged position could otherwise claim any length.
Result<PageScan> scanPages(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    constexpr size_t kHeader = 27;
    PageScan scan;
    bool tracking = false;          // inside a Vorbis stream
    uint32_t serial = 0;            // its serial number
    int64_t granule = -1;           // its last granule position, -1 before the first
    int64_t perPacket = kMaxBlockFrames;  // its most frames a packet
    int64_t largest = 0;            // the most of every stream
    size_t pos = 0;
    unsigned lastFlags = 0;
    while (pos < size) {
        if (size - pos < 4 || std::memcmp(p + pos, "OggS", 4) != 0)
            return Error{pos == 0 ? "not an Ogg stream" : "damaged Ogg data"};
        if (size - pos < kHeader) return Error{"truncated Ogg data"};
        const unsigned char* page = p + pos;
        const size_t segments = page[26];
        if (size - pos < kHeader + segments) return Error{"truncated Ogg data"};
        size_t body = 0;
        int64_t packetsEnding = 0;
        for (size_t i = 0; i < segments; i++) {
            body += page[kHeader + i];
            if (page[kHeader + i] < 255) packetsEnding++;
        }
        const size_t pageSize = kHeader + segments + body;
        if (size - pos < pageSize) return Error{"truncated Ogg data"};
        if (pageCrc(page, pageSize) != le32(page + 22)) return Error{"damaged Ogg data (page checksum)"};

        const unsigned flags = page[5];
        const uint32_t pageSerial = le32(page + 14);
        const unsigned char* packet = page + kHeader + segments;
        if ((flags & 0x02) && body >= 30 && std::memcmp(packet, "\x01vorbis", 7) == 0) {
            // A Vorbis stream begins: its identification header names the
            // larger block size as a power of two in the high nibble.
            tracking = true;
            serial = pageSerial;
            granule = -1;
            const int largeBlockBits = packet[28] >> 4;
            perPacket = (largeBlockBits >= 6 && largeBlockBits <= 13) ? (int64_t{1} << largeBlockBits) / 2
                                                                       : kMaxBlockFrames;
            largest = std::max(largest, perPacket);
        }
        if (tracking && pageSerial == serial) {
            scan.packets += packetsEnding;
            const int64_t g = le64(page + 6);
            if (g != -1) {
                if (g < 0) return Error{"damaged Ogg data (granule position)"};
                // The first position after the headers may start anywhere.
                if (granule > 0 && (g < granule || g - granule > packetsEnding * perPacket))
                    return Error{"damaged Ogg data (granule position)"};
                granule = g;
            }
        }
        lastFlags = flags;
        pos += pageSize;
    }
    if (!(lastFlags & 0x04)) return Error{"truncated Ogg data (the stream does not end)"};
    if (largest > 0) scan.framesPerPacket = largest;
    return scan;
}

// ------------------------------------------------------------- decoding ----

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

// ov_callbacks over a string in memory.
struct MemorySource {
    const std::string& bytes;
    size_t pos = 0;

    static size_t read(void* ptr, size_t size, size_t nmemb, void* source) {
        auto* s = static_cast<MemorySource*>(source);
        if (size == 0) return 0;
        const size_t items = std::min(nmemb, (s->bytes.size() - s->pos) / size);
        std::memcpy(ptr, s->bytes.data() + s->pos, items * size);
        s->pos += items * size;
        return items;
    }
    static int seek(void* source, ogg_int64_t offset, int whence) {
        auto* s = static_cast<MemorySource*>(source);
        ogg_int64_t base = 0;
        if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(s->pos);
        else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(s->bytes.size());
        else if (whence != SEEK_SET) return -1;
        if (offset < -base || offset > static_cast<ogg_int64_t>(s->bytes.size()) - base) return -1;
        s->pos = static_cast<size_t>(base + offset);
        return 0;
    }
    static long tell(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->pos); }
};

std::string vorbisError(long code) {
    switch (code) {
        case OV_EREAD: return "read error";
        case OV_ENOTVORBIS: return "not Vorbis data";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EBADHEADER: return "invalid Vorbis header";
        case OV_EFAULT: return "internal decoder fault";
        case OV_HOLE: return "damaged Vorbis data";
        case OV_EBADLINK: return "damaged Ogg stream link";
        case OV_EINVAL: return "invalid Vorbis stream";
        default: return "Vorbis error " + std::to_string(code);
    }
}

// One decoder over the bytes. A failed open has already been cleaned up by
// the library itself (ov_clear must then not be called).
class OpenFile {
public:
    explicit OpenFile(const std::string& bytes) : source_{bytes} {
        const ov_callbacks callbacks{&MemorySource::read, &MemorySource::seek, nullptr, &MemorySource::tell};
        status_ = ov_open_callbacks(&source_, &vf, nullptr, 0, callbacks);
    }
    ~OpenFile() {
        if (status_ == 0) ov_clear(&vf);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int status() const { return status_; }

    OggVorbis_File vf{};

private:
    MemorySource source_;
    int status_ = -1;
};

struct Format {
    int channels;
    long rate;
};

// Reads decoded frames into `out` as stereo, at most `maxFrames` of them.
// Returns the frames read (0 at the stream's end) or an error.
Result<int64_t> readFrames(OggVorbis_File& vf, const Format& format, int16_t* out, int64_t maxFrames) {
    std::array<int16_t, 8192> buf;
    constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;  // native samples
    const int64_t wantBytes =
        std::min<int64_t>(static_cast<int64_t>(buf.size() * 2), maxFrames * format.channels * 2);
    int link = 0;
    const long got = ov_read(&vf, reinterpret_cast<char*>(buf.data()), static_cast<int>(wantBytes), kBigEndian,
                             2 /* 16 bits */, 1 /* signed */, &link);
    if (got < 0) return Error{vorbisError(got)};
    const vorbis_info* linkInfo = ov_info(&vf, link);
    if (got > 0 && (!linkInfo || linkInfo->channels != format.channels || linkInfo->rate != format.rate))
        return Error{"the stream changes its channel count or rate"};
    const int64_t frames = got / 2 / format.channels;
    if (format.channels == 2) {
        std::memcpy(out, buf.data(), static_cast<size_t>(frames) * 4);
    } else {
        for (int64_t i = 0; i < frames; i++) out[2 * i] = out[2 * i + 1] = buf[static_cast<size_t>(i)];
    }
    return frames;
}

// The whole stream in one pass, appended to `pcm` (stereo), at most
// `maxFrames` frames.
Status decodeOnePass(OggVorbis_File& vf, const Format& format, int64_t maxFrames, std::vector<int16_t>& pcm) {
    const int64_t maxSeconds = maxFrames / format.rate;
    std::array<int16_t, 8192> chunk;
    for (;;) {
        auto frames = readFrames(vf, format, chunk.data(), static_cast<int64_t>(chunk.size() / 2));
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
constexpr int64_t kSeamFrames = 2 * kMaxBlockFrames;

// Decodes frames [first, first + count) with a decoder of its own into `out`
// (stereo), then up to kSeamFrames more into `seam` (unless it is the last
// piece, which must end with the stream). Exact when it got exactly those
// frames; Mismatch when the stream did not fit its length; Failed on a
// decoding error.
Piece decodePiece(const std::string& bytes, const Format& format, int64_t first, int64_t count, bool last,
                  int16_t* out, std::vector<int16_t>& seam) {
    OpenFile file(bytes);
    if (file.status() != 0) return Piece::Failed;
    if (first > 0 && ov_pcm_seek(&file.vf, first) != 0) return Piece::Mismatch;
    auto read = [&](int16_t* to, int64_t want) -> Result<int64_t> {
        int64_t done = 0;
        while (done < want) {
            auto frames = readFrames(file.vf, format, to + done * 2, want - done);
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

// Resamples interleaved stereo from `fromRate` to `toRate` frames per second.
Result<std::vector<int16_t>> resample(const std::vector<int16_t>& in, int fromRate, int toRate) {
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 2, fromRate, AUDIO_S16SYS, 2, toRate);
    if (!stream) return Error{std::string("resampling: ") + SDL_GetError()};
    struct Free {
        SDL_AudioStream* s;
        ~Free() { SDL_FreeAudioStream(s); }
    } freeStream{stream};
    const auto inFrames = static_cast<int64_t>(in.size() / 2);
    const int64_t outFrames = (inFrames * toRate + fromRate / 2) / fromRate;
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(outFrames + 8192) * 2);
    std::vector<int16_t> chunk;
    auto drain = [&]() {
        const int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0) return;
        chunk.resize(static_cast<size_t>(available) / 2);
        const int got = SDL_AudioStreamGet(stream, chunk.data(), available);
        if (got > 0) out.insert(out.end(), chunk.begin(), chunk.begin() + got / 2);
    };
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
    out.resize(std::min(out.size() & ~size_t{1}, static_cast<size_t>(outFrames) * 2));
    return out;
}

// The stream's format and the length it claims, held against what its
// packets can yield and what a game sound can be.
struct Stream {
    Format format;
    int64_t frames = 0;     // claimed length, at the stream's rate
    int64_t maxFrames = 0;  // the longest game sound, at the stream's rate
};

Result<Stream> checkStream(OggVorbis_File& vf, const PageScan& scan, int64_t maxSeconds) {
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info) return Error{"invalid Vorbis stream"};
    const Format format{info->channels, info->rate};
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

// Decodes `pieces` stretches of the stream on threads of their own, each
// with a decoder of its own seeking to its start, straight into `pcm`
// (sized once). True when every piece decoded and each joins up with the
// next exactly as one pass would; otherwise `pcm` is left empty.
bool decodeByPieces(const std::string& bytes, const Stream& stream, int pieces, std::vector<int16_t>& pcm) {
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
            results[i] = Piece::Failed;  // nothing may leave the thread
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(n);  // before any starts: no throw with threads running
    for (size_t i = 1; i < n; i++) {
        try {
            threads.emplace_back(run, i);
        } catch (const std::system_error&) {
            run(i);  // no thread to be had: decode the piece right here
        }
    }
    run(0);
    for (auto& t : threads) t.join();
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
                                    int64_t maxSeconds, VorbisDecoder::Report& report) {
    if (bytes.empty()) return Error{"empty file"};
    auto scan = scanPages(bytes);
    if (!scan) return scan.error();
    OpenFile file(bytes);
    if (file.status() != 0) return Error{vorbisError(file.status())};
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
        whole = decodeByPieces(bytes, *stream, pieces, pcm);
        // A stream whose pieces fail or do not join up (a damaged one) is
        // decoded once more, in one pass, which has the last word.
        report.onePassAfterAll = !whole;
    }
    if (!whole) {
        pcm.reserve(static_cast<size_t>(stream->frames) * 2);
        preferHugePages(pcm.data(), static_cast<size_t>(stream->frames) * 2 * sizeof(int16_t));
        if (auto st = decodeOnePass(file.vf, stream->format, stream->maxFrames, pcm); !st) return st.error();
    }
    if (stream->format.rate == kSampleRate) return pcm;
    return resample(pcm, static_cast<int>(stream->format.rate), kSampleRate);
}

}  // namespace

namespace {

// `decode` with what the standard library throws (running out of memory,
// above all) turned into an error value.
Result<std::vector<int16_t>> decodeCatching(const std::string& bytes, int maxPieces, int64_t minPieceSeconds,
                                            int64_t maxSeconds, VorbisDecoder::Report& report) {
    try {
        return decode(bytes, maxPieces, minPieceSeconds, maxSeconds, report);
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
    return decodeCatching(fileBytes, pieces, 0, maxSeconds_, report ? *report : ignored);
}

Result<std::vector<int16_t>> VorbisDecoder::decodeVorbis(const std::string& fileBytes) {
    const int threads = threads_ > 0 ? threads_ : static_cast<int>(std::thread::hardware_concurrency());
    Report ignored;
    return decodeCatching(fileBytes, threads, kMinPieceSeconds, maxSeconds_, ignored);
}

}  // namespace shardfall
