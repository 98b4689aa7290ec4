// One libvorbisfile decoder over a file's bytes held in memory, and the
// reading of its samples as the game's stereo frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "logic/core/result.h"

namespace shardfall {

// A stream's channel count (1 or 2) and rate (frames per second).
struct StreamFormat {
    int channels;
    long rate;
};

// The address space that must be free before a decoder is opened. The
// library does not check its allocations: it crashes where one fails, as
// it makes its tables while opening and the first blocks' buffers as it
// starts to decode. A decoder of the game's sounds takes under 200 KiB; this
// is room for one of any encoder's many times over, while the other workers
// open theirs and take their results at the same time.
inline constexpr uint64_t kDecoderRoomBytes = uint64_t{32} << 20;

// The status of a decoder that was not opened for want of that room.
inline constexpr int kNoRoomToDecode = -1000;

// One decoder over the bytes, which must outlive it. A failed open has
// already been cleaned up by the library itself (ov_clear must then not be
// called); `status` tells (0: open; kNoRoomToDecode: the library was not
// asked, for want of address space).
class VorbisFile {
public:
    explicit VorbisFile(const std::string& bytes);
    ~VorbisFile();
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;
    int status() const { return status_; }

    OggVorbis_File vf{};

private:
    // The bytes with a read position, and the library's callbacks over them.
    struct MemorySource {
        const std::string& bytes;
        size_t pos = 0;
        static size_t read(void* ptr, size_t size, size_t nmemb, void* source);
        static int seek(void* source, ogg_int64_t offset, int whence);
        static long tell(void* source);
    };
    MemorySource source_;
    int status_ = -1;
};

// The text for one of the library's error codes (OV_...).
std::string VorbisErrorText(long code);

// Decoded sound is read this many samples at a time: 4096 stereo frames.
inline constexpr size_t kReadChunkSamples = 8192;

// Reads decoded frames into `out` as stereo (a mono stream in both
// channels, in the machine's native byte order), at most `maxFrames` of
// them. Returns the frames read (0 at the stream's end) or an error; a
// stream that changes its format on the way is an error too.
Result<int64_t> ReadStereoFrames(OggVorbis_File& vf, const StreamFormat& format, int16_t* out, int64_t maxFrames);

}  // namespace shardfall
