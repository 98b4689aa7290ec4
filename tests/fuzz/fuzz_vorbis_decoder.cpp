// The Ogg Vorbis decoder on any bytes: sound in the game's format or an
// error that says what went wrong; never a crash, a leak or a stall.
//
// Most changes to a file break a page checksum, and the page walk stops
// there. So each input is decoded twice: as it is, and with every page's
// checksum made right again, which lets the change reach the granule
// positions, the headers and the audio packets. The second is also decoded
// in two, three and four pieces (a stream at 44,100 Hz; one at another rate
// is decoded in one pass), each of which must give exactly what one pass
// gives.
//
// The seeds are whole sound files of 2 to 21 KB (a Vorbis stream's headers
// alone take 3 to 4 KB), so run it with room for them:
//   scripts/fuzz vorbis_decoder 1800 -max_len=24000
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/decode/vorbis_decoder.h"

namespace {

uint32_t oggCrc(const unsigned char* p, size_t n) {
    uint32_t crc = 0;
    for (size_t i = 0; i < n; i++) {
        crc ^= uint32_t{p[i]} << 24;
        for (int bit = 0; bit < 8; bit++) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Recomputes the checksum of every whole page from the start.
std::string withChecksums(std::string b) {
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    size_t pos = 0;
    while (b.size() - pos >= 27 && std::memcmp(p + pos, "OggS", 4) == 0) {
        const size_t segments = p[pos + 26];
        if (b.size() - pos < 27 + segments) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; i++) body += p[pos + 27 + i];
        const size_t size = 27 + segments + body;
        if (b.size() - pos < size) break;
        std::memset(p + pos + 22, 0, 4);
        const uint32_t crc = oggCrc(p + pos, size);
        for (int i = 0; i < 4; i++) p[pos + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
        pos += size;
    }
    return b;
}

void check(const shardfall::Result<std::vector<int16_t>>& pcm) {
    if (!pcm.ok() && pcm.error().text.empty()) std::abort();     // every error says why
    if (pcm.ok() && pcm.value().size() % 2 != 0) std::abort();  // whole stereo frames only
}

// A decoder that cuts a stream at 44,100 Hz into `pieces`, however short.
struct PiecedDecoder {
    explicit PiecedDecoder(size_t pieces) : pool(pieces) {}
    shardfall::WorkPool pool;
    shardfall::VorbisDecoder decoder{shardfall::VorbisDecoder::kMaxSeconds, &pool, 0};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PiecedDecoder inTwo(2), inThree(3), inFour(4);
    shardfall::VorbisDecoder decoder;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check(decoder.decodeVorbis(bytes));

    const std::string fixed = withChecksums(bytes);
    auto onePass = decoder.decodeVorbis(fixed);
    check(onePass);
    for (PiecedDecoder* pieced : {&inTwo, &inThree, &inFour}) {
        auto pieces = pieced->decoder.decodeVorbis(fixed);
        check(pieces);
        if (onePass.ok() != pieces.ok()) std::abort();
        if (onePass.ok() && onePass.value() != pieces.value()) std::abort();
    }
    return 0;
}
