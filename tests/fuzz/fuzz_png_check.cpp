// The PNG check on any bytes: a picture's chunks within the size limit, or an
// error that says what went wrong; never a crash, and never memory for the
// pixels that a header claims.
//
// Most changes to a file break a chunk's checksum, and the chunk walk stops
// there. So each input is checked twice: as it is, and with every chunk's
// checksum made right again, which lets the change reach the header and the
// image data. What passes must pass again as the chunks it hands on.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/image/png_check.h"

namespace {

uint32_t be32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// The bytes with every whole chunk's checksum set right.
std::string withChecksumsRight(std::string bytes) {
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    for (size_t pos = 8; bytes.size() >= 12 && pos <= bytes.size() - 12;) {
        const uint32_t length = be32(p + pos);
        if (length > bytes.size() - pos - 12) break;
        const uint32_t crc = static_cast<uint32_t>(crc32(0, p + pos + 4, 4 + length));
        for (int i = 0; i < 4; i++) p[pos + 8 + length + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
        pos += 12 + size_t{length};
    }
    return bytes;
}

void check(const std::string& bytes) {
    constexpr uint32_t kMaxSide = 8192;
    auto png = shardfall::CheckPng(bytes, kMaxSide);
    if (!png.ok()) {
        if (png.error().text.empty()) std::abort();  // every error says what went wrong
        return;
    }
    if (png->width == 0 || png->height == 0 || png->width > kMaxSide || png->height > kMaxSide) std::abort();
    auto again = shardfall::CheckPng(png->decodable, kMaxSide);
    if (!again.ok() || again->decodable != png->decodable || again->width != png->width) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    check(withChecksumsRight(bytes));
    return 0;
}
