#include "png_check.h"

#include <array>
#include <cstring>

namespace shardfall {

namespace {

// CRC-32 of PNG chunks (ISO 3309): reflected polynomial 0xedb88320.
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; bit++) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

uint32_t crc32(const unsigned char* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; i++) c = kCrcTable[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

uint32_t be32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The bit depths that each colour type allows.
bool validFormat(int colorType, int bitDepth) {
    switch (colorType) {
        case 0: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
        case 3: return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
        case 2:
        case 4:
        case 6: return bitDepth == 8 || bitDepth == 16;
        default: return false;
    }
}

Error damaged(const std::string& why) { return Error{"damaged PNG data (" + why + ")"}; }

}  // namespace

Result<PngFile> CheckPng(const std::string& bytes, uint32_t maxSide) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < sizeof kSignature || std::memcmp(p, kSignature, sizeof kSignature) != 0)
        return Error{"not a PNG file"};

    PngFile png;
    png.decodable.reserve(size);
    png.decodable.append(bytes, 0, sizeof kSignature);
    bool header = false, palette = false, transparency = false, data = false, dataEnded = false;
    int colorType = 0, bitDepth = 0;
    uint32_t paletteEntries = 0;
    size_t pos = sizeof kSignature;
    for (;;) {
        if (size - pos < 12) return Error{pos == size ? "truncated PNG data (no end chunk)" : "truncated PNG data"};
        const uint32_t length = be32(p + pos);
        if (length > 0x7fffffffu) return damaged("chunk length");
        if (size - pos - 12 < length) return Error{"truncated PNG data"};
        const unsigned char* type = p + pos + 4;
        const unsigned char* body = type + 4;
        if (!isLetter(type[0]) || !isLetter(type[1]) || !isLetter(type[2]) || !isLetter(type[3]))
            return damaged("chunk type");
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (crc32(type, 4 + size_t{length}) != be32(body + length)) return damaged("checksum of chunk " + name);
        if (!header && name != "IHDR") return damaged("no header chunk first");
        if (data && name != "IDAT") dataEnded = true;

        bool keep = true;
        if (name == "IHDR") {
            if (header) return damaged("second header chunk");
            if (length != 13) return damaged("header chunk");
            header = true;
            png.width = be32(body);
            png.height = be32(body + 4);
            bitDepth = body[8];
            colorType = body[9];
            const std::string dims = std::to_string(png.width) + " × " + std::to_string(png.height) + " pixels";
            if (png.width == 0 || png.height == 0 || png.width > 0x7fffffffu || png.height > 0x7fffffffu)
                return Error{"damaged PNG data (picture of " + dims + ")"};
            if (png.width > maxSide || png.height > maxSide)
                return Error{"picture of " + dims + " is larger than " + std::to_string(maxSide) + " a side"};
            if (!validFormat(colorType, bitDepth))
                return Error{"unsupported PNG format (colour type " + std::to_string(colorType) + ", " +
                             std::to_string(bitDepth) + " bits)"};
            if (body[10] != 0 || body[11] != 0 || body[12] > 1) return Error{"unsupported PNG format"};
        } else if (name == "PLTE") {
            if (palette || data) return damaged("palette out of place");
            if (colorType == 0 || colorType == 4) return damaged("palette in a grey picture");
            paletteEntries = length / 3;
            if (length % 3 != 0 || paletteEntries == 0 || paletteEntries > 256 ||
                (colorType == 3 && paletteEntries > (1u << bitDepth)))
                return damaged("palette");
            palette = true;
        } else if (name == "tRNS") {
            // Kept only where it means something; decoders skip it otherwise.
            const uint32_t limit = bitDepth == 16 ? 0x10000u : 1u << bitDepth;
            switch (colorType) {
                case 3: keep = palette && length > 0 && length <= paletteEntries; break;
                case 0: keep = length == 2 && (uint32_t{body[0]} << 8 | body[1]) < limit; break;
                case 2:
                    keep = length == 6 && (uint32_t{body[0]} << 8 | body[1]) < limit &&
                           (uint32_t{body[2]} << 8 | body[3]) < limit && (uint32_t{body[4]} << 8 | body[5]) < limit;
                    break;
                default: keep = false; break;
            }
            keep = keep && !transparency && !data;
            transparency = transparency || keep;
        } else if (name == "IDAT") {
            if (dataEnded) return damaged("image data split by other chunks");
            if (colorType == 3 && !palette) return damaged("no palette");
            data = true;
        } else if (name == "IEND") {
            if (!data) return damaged("no image data");
            if (length != 0) return damaged("end chunk");
            png.decodable.append(bytes, pos, 12);
            break;  // anything after the end is not read, as by every decoder
        } else {
            // An unknown chunk that a decoder must understand is an error;
            // optional ones (lower-case first letter) are left out.
            if (!(type[0] & 0x20)) return Error{"unsupported PNG data (chunk " + name + ")"};
            keep = false;
        }
        if (keep) png.decodable.append(bytes, pos, 12 + size_t{length});
        pos += 12 + size_t{length};
    }
    return png;
}

}  // namespace shardfall
