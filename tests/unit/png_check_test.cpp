// The PNG structure check that stands before the image library: what it
// lets through, what it refuses and with which words, and which chunks it
// hands on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "png_check.h"

using namespace shardfall;

namespace {

// Builds small PNG files byte by byte and checks what CheckPng makes of them. The helpers stack
// up: be32 and crc serve chunk, chunk serves ihdr and idat, and the constants join these into
// kGood, a whole valid file of 77 bytes. Each test then adds, drops, reorders or damages parts of
// such a file and compares the size, the decodable bytes or the error text with what is expected.
// Since chunk works out a matching checksum by itself, a test that wants a wrong one has to change
// the bytes afterwards.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The CRC-32 that PNG uses, worked out bit by bit, lowest bit first. The register starts as all
// ones and is inverted at the end; leaving out either step gives values no PNG reader accepts.
uint32_t crc(const std::string& bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int i = 0; i < 8; i++) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

// The length counts the data alone, while the checksum covers type and data but not the length. An
// empty chunk is therefore 12 bytes: 4 of length, 4 of type and 4 of checksum.
std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc(type + data));
}

// The defaults describe 8-bit RGBA without interlacing. The data is always 13 bytes: two sizes of
// 4, then depth, colour type, compression method, filter method and interlace method, the two
// zeros being the only defined values of the middle pair. The whole chunk takes 25 bytes.
std::string ihdr(uint32_t w, uint32_t h, int depth = 8, int colorType = 6, int interlace = 0) {
    return chunk("IHDR", be32(w) + be32(h) + std::string{static_cast<char>(depth), static_cast<char>(colorType), 0, 0,
                                                         static_cast<char>(interlace)});
}

// Rows of filter byte 0 and the given pixel bytes, as one stored zlib block.
std::string idat(const std::string& raw) {
    // Adler-32, the checksum that ends a zlib stream. It covers the uncompressed bytes, and b must
    // add the a just updated: for the bytes 0, 0, 1 a ends as 2 and b as 4, giving 0x00040002.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    // A stored block gives its length in 16 bits, so raw may hold at most 65535 bytes.
    const auto n = static_cast<uint16_t>(raw.size());
    // Two bytes of zlib header, one that marks a final stored block, then the length and its
    // complement, low byte first unlike the rest of a PNG. Nine raw bytes give 09 00 f6 ff.
    std::string z = {0x78, 0x01, 0x01, static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(~n),
                     static_cast<char>(~n >> 8)};
    return chunk("IDAT", z + raw + be32(b << 16 | a));
}

// The explicit length makes this exactly the 8 signature bytes; offsets in the tests below count
// from its size.
const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
const std::string kEnd = chunk("IEND", "");
// 2 × 1 RGBA: a red and a blue pixel.
const std::string kRows = std::string("\0", 1) + std::string("\xff\0\0\xff\0\0\xff\xff", 8);
// Built from the three constants above, which must stay defined before it: globals of one source
// file are initialised in the order they are written.
const std::string kGood = kSignature + ihdr(2, 1) + idat(kRows) + kEnd;

TEST(CheckPng, PassesAGoodFileWithItsSize) {
    auto png = CheckPng(kGood, 8192);
    ASSERT_TRUE(png.ok()) << png.error().text;
    EXPECT_EQ(png->width, 2u);
    EXPECT_EQ(png->height, 1u);
    // With nothing to drop, the decodable bytes equal the input, checksums included.
    EXPECT_EQ(png->decodable, kGood);
}

TEST(CheckPng, HandsOnOnlyTheChunksDecodingReads) {
    const std::string text = chunk("tEXt", std::string("Comment\0hello", 13));
    const std::string oddGamma = chunk("gAMA", "xx");  // wrong length: a decoder would warn
    const std::string alphaTrns = chunk("tRNS", "\0\0");  // meaningless with an alpha channel
    const std::string withExtras =
        kSignature + ihdr(2, 1) + text + oddGamma + alphaTrns + idat(kRows) + chunk("tIME", "1234567") + kEnd;
    auto png = CheckPng(withExtras, 8192);
    ASSERT_TRUE(png.ok()) << png.error().text;
    // Equality with kGood shows that all four extra chunks are gone and that the chunks kept were
    // copied unchanged and in order.
    EXPECT_EQ(png->decodable, kGood);

    // A palette picture keeps its palette and a fitting transparency chunk.
    const std::string paletted = kSignature + ihdr(2, 1, 8, 3) + chunk("PLTE", std::string(6, '\x10')) +
                                 chunk("tRNS", std::string("\0", 1)) + idat(std::string("\0\0\1", 3)) + kEnd;
    auto withPalette = CheckPng(paletted, 8192);
    ASSERT_TRUE(withPalette.ok()) << withPalette.error().text;
    // Six palette bytes are two colours and the one transparency byte covers the first, so both
    // chunks fit the picture and stay.
    EXPECT_EQ(withPalette->decodable, paletted);
    // Anything after the end chunk is not read.
    EXPECT_TRUE(CheckPng(kGood + "trailing", 8192).ok());
}

TEST(CheckPng, RefusesDamagedAndOversizedFiles) {
    std::string badCrc = kGood;
    // The signature takes 8 bytes and the header chunk 25, so the image chunk starts at 33; 10
    // further on, past its length and type, is the third byte of its data. The stored checksum
    // stays as it was and no longer matches.
    badCrc[kSignature.size() + 25 + 10] ^= 0x01;  // a byte of the image data
    // `what` labels a failure and `reason` is a piece of the expected message. The limits are
    // tried just past the edge: 8193 against 8192 pixels, a length of 2^31, or 9 palette bytes (3
    // colours) where 1 bit can address only 2.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a PNG file"},
        {"text", "just some words, no picture at all", "not a PNG file"},
        {"a JPEG", "\xff\xd8\xff\xe0\0\x10JFIF", "not a PNG file"},
        {"the signature alone", kSignature, "truncated PNG data (no end chunk)"},
        {"cut in the header", kGood.substr(0, 20), "truncated PNG data"},
        {"cut in the image data", kGood.substr(0, kGood.size() - 20), "truncated PNG data"},
        {"no end chunk", kGood.substr(0, kGood.size() - 12), "truncated PNG data (no end chunk)"},
        {"a flipped bit", badCrc, "damaged PNG data (checksum of chunk IDAT)"},
        {"30000 × 30000", kSignature + ihdr(30000, 30000) + idat(kRows) + kEnd,
         "picture of 30000 × 30000 pixels is larger than 8192 a side"},
        {"8193 wide", kSignature + ihdr(8193, 1) + idat(kRows) + kEnd, "larger than 8192 a side"},
        {"no pixels", kSignature + ihdr(0, 1) + idat(kRows) + kEnd, "damaged PNG data (picture of 0 × 1 pixels)"},
        {"4 billion high", kSignature + ihdr(1, 0xffffffffu) + idat(kRows) + kEnd, "damaged PNG data"},
        {"RGB at 4 bits", kSignature + ihdr(2, 1, 4, 2) + idat(kRows) + kEnd, "unsupported PNG format"},
        {"colour type 5", kSignature + ihdr(2, 1, 8, 5) + idat(kRows) + kEnd, "unsupported PNG format"},
        {"interlace method 2", kSignature + ihdr(2, 1, 8, 6, 2) + idat(kRows) + kEnd, "unsupported PNG format"},
        {"data before the header", kSignature + idat(kRows) + ihdr(2, 1) + kEnd, "no header chunk first"},
        {"two headers", kSignature + ihdr(2, 1) + ihdr(2, 1) + idat(kRows) + kEnd, "second header chunk"},
        {"no image data", kSignature + ihdr(2, 1) + kEnd, "no image data"},
        {"image data split", kSignature + ihdr(2, 1) + idat(kRows) + chunk("tEXt", "a\0b") + idat("") + kEnd,
         "image data split"},
        {"an unknown chunk that must be understood", kSignature + ihdr(2, 1) + chunk("ABCD", "") + idat(kRows) + kEnd,
         "unsupported PNG data (chunk ABCD)"},
        {"a chunk name that is no name", kSignature + ihdr(2, 1) + chunk("I D!", "") + idat(kRows) + kEnd,
         "damaged PNG data (chunk type)"},
        {"a length beyond 2^31", kSignature + ihdr(2, 1) + be32(0x80000000u) + "IDAT" + std::string(16, 'x'),
         "damaged PNG data (chunk length)"},
        {"a palette picture without palette", kSignature + ihdr(2, 1, 8, 3) + idat("\0\0\0") + kEnd, "no palette"},
        {"a palette too long for 1 bit", kSignature + ihdr(2, 1, 1, 3) + chunk("PLTE", std::string(9, 'p')) +
                                             idat("\0\0") + kEnd,
         "damaged PNG data (palette)"},
        {"a palette in a grey picture", kSignature + ihdr(2, 1, 8, 0) + chunk("PLTE", "abc") + idat("\0\0\0") + kEnd,
         "palette in a grey picture"},
    };
    for (const auto& c : cases) {
        auto png = CheckPng(c.bytes, 8192);
        ASSERT_FALSE(png.ok()) << c.what;
        // Looks for the reason anywhere in the message, so a case may give only the part that
        // matters to it.
        EXPECT_NE(png.error().text.find(c.reason), std::string::npos) << c.what << ": " << png.error().text;
    }
}

}  // namespace
