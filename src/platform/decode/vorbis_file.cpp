/*
 * Feeds libvorbisfile from a string in memory and turns what it decodes into stereo frames. The
 * library pulls bytes through the read, seek and tell callbacks, which share one position in the
 * source. Reading frames then advances that same decoder, so successive reads continue where the
 * last one stopped.
 */
#include "platform/decode/vorbis_file.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/app/address_space.h"

namespace shardfall {

// Counts whole items only: with 10 bytes left and items of 4, it copies 2 and leaves the position
// 2 bytes before the end. The zero check guards the division.
size_t VorbisFile::MemorySource::read(void* ptr, size_t size, size_t nmemb, void* source) {
    auto* s = static_cast<MemorySource*>(source);
    if (size == 0) return 0;
    const size_t items = std::min(nmemb, (s->bytes.size() - s->pos) / size);
    std::memcpy(ptr, s->bytes.data() + s->pos, items * size);
    s->pos += items * size;
    return items;
}

int VorbisFile::MemorySource::seek(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemorySource*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(s->pos);
    else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(s->bytes.size());
    else if (whence != SEEK_SET) return -1;
    // Comparing before adding keeps the sum from overflowing. At position 40 of 100 bytes,
    // SEEK_CUR accepts -40 to 60; a refused seek leaves the position alone.
    if (offset < -base || offset > static_cast<ogg_int64_t>(s->bytes.size()) - base) return -1;
    s->pos = static_cast<size_t>(base + offset);
    return 0;
}

long VorbisFile::MemorySource::tell(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->pos); }

VorbisFile::VorbisFile(const std::string& bytes) : source_{bytes} {
    if (!AddressSpaceFor(kDecoderRoomBytes)) {
        status_ = kNoRoomToDecode;
        return;
    }
    // The close callback is null because the string belongs to the caller. The library keeps the
    // pointer to source_, which must therefore stay at its address.
    const ov_callbacks callbacks{&MemorySource::read, &MemorySource::seek, nullptr, &MemorySource::tell};
    status_ = ov_open_callbacks(&source_, &vf, nullptr, 0, callbacks);
}

VorbisFile::~VorbisFile() {
    if (status_ == 0) ov_clear(&vf);
}

std::string VorbisErrorText(long code) {
    switch (code) {
        case OV_EREAD: return "read error";
        case OV_ENOTVORBIS: return "not Vorbis data";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EBADHEADER: return "invalid Vorbis header";
        case OV_EFAULT: return "internal decoder fault";
        case OV_HOLE: return "damaged Vorbis data";
        case OV_EBADLINK: return "damaged Ogg stream link";
        case OV_EINVAL: return "invalid Vorbis stream";
        case kNoRoomToDecode: return "out of memory";
        default: return "Vorbis error " + std::to_string(code);
    }
}

Result<int64_t> ReadStereoFrames(OggVorbis_File& vf, const StreamFormat& format, int16_t* out, int64_t maxFrames) {
    std::array<int16_t, kReadChunkSamples> buf;
    constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;  // native samples
    // ov_read counts bytes, so one stereo frame is 4 and one mono frame 2. It may return fewer
    // than asked, so callers loop.
    const int64_t wantBytes =
        std::min<int64_t>(static_cast<int64_t>(buf.size() * 2), maxFrames * format.channels * 2);
    int link = 0;
    const long got = ov_read(&vf, reinterpret_cast<char*>(buf.data()), static_cast<int>(wantBytes), kBigEndian,
                             2 /* 16 bits */, 1 /* signed */, &link);
    // A gap in the data (OV_HOLE) also ends the read here, although the library could carry on
    // after it.
    if (got < 0) return Error{VorbisErrorText(got)};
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

}  // namespace shardfall
