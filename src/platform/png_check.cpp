/*
 * Walks a PNG held in memory chunk by chunk, checking its structure, and builds a reduced copy for
 * the decoder from the signature and the chunks whose check says to keep them. The walk tests a
 * chunk's length, type and checksum before its body goes to the check for its kind. Those checks
 * share flags for what has been seen so far, which is how the order of chunks is enforced. The
 * first error ends the walk. Image data is not decompressed, so success says nothing about the
 * pixels in it.
 */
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
        // Entry 128, for example, shifts down to 1 in seven steps, and the eighth gives 0xedb88320
        // ^ 0, the polynomial itself.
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
    // Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit. The bytes 0, 0, 1, 2 give 258.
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

// Walks a file's chunks in order, keeping what decoding reads. Each kind of
// chunk has its own check; `keep` says whether the chunk goes to the decoder.
class ChunkWalk {
public:
    ChunkWalk(const std::string& bytes, uint32_t maxSide) : bytes_(bytes), maxSide_(maxSide) {}

    Result<PngFile> run() {
        static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data());
        const size_t size = bytes_.size();
        if (size < sizeof kSignature || std::memcmp(p, kSignature, sizeof kSignature) != 0)
            return Error{"not a PNG file"};
        // The copy takes each input chunk at most once, so it never outgrows this reservation.
        png_.decodable.reserve(size);
        png_.decodable.append(bytes_, 0, sizeof kSignature);
        // `pos` never passes `size`, since a chunk must fit before it is stepped over; the
        // unsigned subtractions below rely on that.
        for (size_t pos = sizeof kSignature;;) {
            // Length, type and checksum frame every chunk: 12 bytes around its body.
            if (size - pos < 12) return Error{pos == size ? "truncated PNG data (no end chunk)" : "truncated PNG data"};
            const uint32_t length = be32(p + pos);
            if (length > 0x7fffffffu) return damaged("chunk length");
            // Subtracting from what is left avoids a sum that could overflow. With 100 bytes and
            // `pos` at 33, a body may have up to 55.
            if (size - pos - 12 < length) return Error{"truncated PNG data"};
            const unsigned char* type = p + pos + 4;
            if (!isLetter(type[0]) || !isLetter(type[1]) || !isLetter(type[2]) || !isLetter(type[3]))
                return damaged("chunk type");
            const std::string name(reinterpret_cast<const char*>(type), 4);
            // The checksum covers the type and the body but not the length field, and is stored
            // right after the body.
            if (crc32(type, 4 + size_t{length}) != be32(type + 4 + length))
                return damaged("checksum of chunk " + name);
            if (!header_ && name != "IHDR") return damaged("no header chunk first");
            // The first other chunk after image data closes the run, even one that is dropped:
            // IDAT, tEXt, IDAT fails at the third.
            if (data_ && name != "IDAT") dataEnded_ = true;

            auto keep = chunk(name, type[0], type + 4, length);
            if (!keep) return keep.error();
            // Copied whole, with its length and checksum, so the kept chunk stays valid as it
            // stands.
            if (*keep) png_.decodable.append(bytes_, pos, 12 + size_t{length});
            // Anything after the end chunk is not read, as by every decoder.
            if (name == "IEND") return png_;
            pos += 12 + size_t{length};
        }
    }

private:
    Result<bool> chunk(const std::string& name, unsigned char firstLetter, const unsigned char* body,
                       uint32_t length) {
        if (name == "IHDR") return headerChunk(body, length);
        if (name == "PLTE") return paletteChunk(length);
        if (name == "tRNS") return transparencyChunk(body, length);
        if (name == "IDAT") return dataChunk();
        if (name == "IEND") return endChunk(length);
        // An unknown chunk that a decoder must understand is an error;
        // optional ones (lower-case first letter) are left out.
        if (!(firstLetter & 0x20)) return Error{"unsupported PNG data (chunk " + name + ")"};
        return false;
    }

    Result<bool> headerChunk(const unsigned char* body, uint32_t length) {
        if (header_) return damaged("second header chunk");
        // The fixed size must be settled before the reads below, which go up to body[12].
        if (length != 13) return damaged("header chunk");
        header_ = true;
        png_.width = be32(body);
        png_.height = be32(body + 4);
        bitDepth_ = body[8];
        colorType_ = body[9];
        const std::string dims = std::to_string(png_.width) + " × " + std::to_string(png_.height) + " pixels";
        if (png_.width == 0 || png_.height == 0 || png_.width > 0x7fffffffu || png_.height > 0x7fffffffu)
            return Error{"damaged PNG data (picture of " + dims + ")"};
        // The limit is inclusive: a side of exactly `maxSide_` passes.
        if (png_.width > maxSide_ || png_.height > maxSide_)
            return Error{"picture of " + dims + " is larger than " + std::to_string(maxSide_) + " a side"};
        if (!validFormat(colorType_, bitDepth_))
            return Error{"unsupported PNG format (colour type " + std::to_string(colorType_) + ", " +
                         std::to_string(bitDepth_) + " bits)"};
        // Compression and filter method must be 0; the last byte is 0 for no interlacing or 1 for
        // Adam7.
        if (body[10] != 0 || body[11] != 0 || body[12] > 1) return Error{"unsupported PNG format"};
        return true;
    }

    Result<bool> paletteChunk(uint32_t length) {
        if (palette_ || data_) return damaged("palette out of place");
        if (colorType_ == 0 || colorType_ == 4) return damaged("palette in a grey picture");
        paletteEntries_ = length / 3;
        // An indexed picture can't have more entries than its depth can address: at 2 bits, 12
        // bytes (4 entries) pass and 15 fail.
        if (length % 3 != 0 || paletteEntries_ == 0 || paletteEntries_ > 256 ||
            (colorType_ == 3 && paletteEntries_ > (1u << bitDepth_)))
            return damaged("palette");
        palette_ = true;
        return true;
    }

    // Kept only where it means something; decoders skip it otherwise.
    Result<bool> transparencyChunk(const unsigned char* body, uint32_t length) {
        // One past the largest sample: at depth 4 it is 16, so a transparent grey of 15 is kept
        // and 16 drops the chunk.
        const uint32_t limit = bitDepth_ == 16 ? 0x10000u : 1u << bitDepth_;
        // Reads two bytes unchecked, so each use below comes after the length test in its &&
        // chain.
        auto sample = [&](int i) { return uint32_t{body[i]} << 8 | body[i + 1]; };
        bool keep = false;
        switch (colorType_) {
            case 3: keep = palette_ && length > 0 && length <= paletteEntries_; break;
            case 0: keep = length == 2 && sample(0) < limit; break;
            case 2: keep = length == 6 && sample(0) < limit && sample(2) < limit && sample(4) < limit; break;
            default: break;
        }
        // A chunk that fails is dropped without an error and leaves the flag unset, so a later
        // good one can still be kept.
        keep = keep && !transparency_ && !data_;
        transparency_ = transparency_ || keep;
        return keep;
    }

    Result<bool> dataChunk() {
        if (dataEnded_) return damaged("image data split by other chunks");
        // Final at this point, as a palette after image data is refused.
        if (colorType_ == 3 && !palette_) return damaged("no palette");
        data_ = true;
        return true;
    }

    Result<bool> endChunk(uint32_t length) {
        if (!data_) return damaged("no image data");
        if (length != 0) return damaged("end chunk");
        return true;
    }

    const std::string& bytes_;
    const uint32_t maxSide_;
    PngFile png_;
    bool header_ = false, palette_ = false, transparency_ = false, data_ = false, dataEnded_ = false;
    // Meaningful only once `header_` is set; the walk lets no other chunk through before that.
    int colorType_ = 0, bitDepth_ = 0;
    uint32_t paletteEntries_ = 0;
};

}  // namespace

Result<PngFile> CheckPng(const std::string& bytes, uint32_t maxSide) { return ChunkWalk(bytes, maxSide).run(); }

}  // namespace shardfall
