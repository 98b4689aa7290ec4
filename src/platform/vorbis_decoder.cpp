#include "vorbis_decoder.h"

#include <SDL.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "audio.h"

namespace shardfall {

namespace {

// Walks the Ogg pages without decoding them: the data must be whole pages
// from its first byte to its last, and the last page must close the stream.
// Anything else is a cut-off or foreign file, which the Vorbis library would
// otherwise partly accept as a shorter sound.
std::optional<std::string> checkPages(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    constexpr size_t kHeader = 27;
    size_t pos = 0;
    unsigned lastFlags = 0;
    while (pos < size) {
        if (size - pos < 4 || std::memcmp(p + pos, "OggS", 4) != 0)
            return pos == 0 ? "not an Ogg stream" : "damaged Ogg data";
        if (size - pos < kHeader) return "truncated Ogg data";
        const size_t segments = p[pos + 26];
        if (size - pos < kHeader + segments) return "truncated Ogg data";
        size_t body = 0;
        for (size_t i = 0; i < segments; i++) body += p[pos + kHeader + i];
        if (size - pos < kHeader + segments + body) return "truncated Ogg data";
        lastFlags = p[pos + 5];
        pos += kHeader + segments + body;
    }
    if (!(lastFlags & 0x04)) return "truncated Ogg data (the stream does not end)";
    return std::nullopt;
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
        const ogg_int64_t to = base + offset;
        if (to < 0 || to > static_cast<ogg_int64_t>(s->bytes.size())) return -1;
        s->pos = static_cast<size_t>(to);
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

class OpenFile {
public:
    OpenFile() = default;
    ~OpenFile() {
        if (open) ov_clear(&vf);
    }
    OggVorbis_File vf{};
    bool open = false;
};

// Resamples interleaved stereo from `fromRate` to `toRate` frames per second.
Result<std::vector<int16_t>> resample(const std::vector<int16_t>& in, int fromRate, int toRate) {
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 2, fromRate, AUDIO_S16SYS, 2, toRate);
    if (!stream) return Error{std::string("resampling: ") + SDL_GetError()};
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(static_cast<double>(in.size() + 8192) * toRate / fromRate) + 1024);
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
    std::string reason = failed ? std::string("resampling: ") + SDL_GetError() : std::string();
    SDL_FreeAudioStream(stream);
    if (failed) return Error{reason};
    const auto inFrames = static_cast<int64_t>(in.size() / 2);
    const int64_t outFrames = (inFrames * toRate + fromRate / 2) / fromRate;
    out.resize(std::min(out.size() & ~size_t{1}, static_cast<size_t>(outFrames) * 2));
    return out;
}

}  // namespace

Result<std::vector<int16_t>> VorbisDecoder::decodeVorbis(const std::string& fileBytes) {
    if (fileBytes.empty()) return Error{"empty file"};
    if (auto bad = checkPages(fileBytes)) return Error{*bad};

    MemorySource source{fileBytes};
    const ov_callbacks callbacks{&MemorySource::read, &MemorySource::seek, nullptr, &MemorySource::tell};
    OpenFile file;
    if (const int r = ov_open_callbacks(&source, &file.vf, nullptr, 0, callbacks); r < 0)
        return Error{vorbisError(r)};
    file.open = true;

    const vorbis_info* info = ov_info(&file.vf, -1);
    if (!info) return Error{"invalid Vorbis stream"};
    const int channels = info->channels;
    const long rate = info->rate;
    if (channels != 1 && channels != 2)
        return Error{"unsupported channel count " + std::to_string(channels) + " (only mono and stereo)"};
    if (rate <= 0 || rate > 1'000'000) return Error{"unsupported sample rate " + std::to_string(rate)};

    std::vector<int16_t> pcm;  // interleaved stereo
    const ogg_int64_t total = ov_pcm_total(&file.vf, -1);
    if (total > 0) pcm.reserve(static_cast<size_t>(total) * 2);
    std::vector<int16_t> buf(8192);
    constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;  // native samples
    for (;;) {
        int link = 0;
        const long got = ov_read(&file.vf, reinterpret_cast<char*>(buf.data()), static_cast<int>(buf.size() * 2),
                                 kBigEndian, 2 /* 16 bits */, 1 /* signed */, &link);
        if (got == 0) break;
        if (got < 0) return Error{vorbisError(got)};
        const vorbis_info* linkInfo = ov_info(&file.vf, link);
        if (!linkInfo || linkInfo->channels != channels || linkInfo->rate != rate)
            return Error{"the stream changes its channel count or rate"};
        const size_t samples = static_cast<size_t>(got) / 2;
        if (channels == 2) {
            pcm.insert(pcm.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(samples & ~size_t{1}));
        } else {
            for (size_t i = 0; i < samples; i++) {
                pcm.push_back(buf[i]);
                pcm.push_back(buf[i]);
            }
        }
    }
    if (rate == kSampleRate) return pcm;
    return resample(pcm, static_cast<int>(rate), kSampleRate);
}

}  // namespace shardfall
