// The PNG structure check that stands before the image library: what it
// lets through, what it refuses and with which words, and which chunks it
// hands on.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/image/png_check.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator calls these on every allocation (its header is
// not installed with gcc 12).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                          void (*onFree)(const volatile void*));
#endif

using namespace shardfall;

namespace {

std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

uint32_t crc(const std::string& bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int i = 0; i < 8; i++) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc(type + data));
}

std::string ihdr(uint32_t w, uint32_t h, int depth = 8, int colorType = 6, int interlace = 0) {
    return chunk("IHDR", be32(w) + be32(h) + std::string{static_cast<char>(depth), static_cast<char>(colorType), 0, 0,
                                                         static_cast<char>(interlace)});
}

// Rows of filter byte 0 and the given pixel bytes, as one stored zlib block.
std::string idat(const std::string& raw) {
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    const auto n = static_cast<uint16_t>(raw.size());
    std::string z = {0x78, 0x01, 0x01, static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(~n),
                     static_cast<char>(~n >> 8)};
    return chunk("IDAT", z + raw + be32(b << 16 | a));
}

// Compressed with zlib, at its best.
std::string zip(const std::string& raw) {
    uLongf size = compressBound(raw.size());
    std::string z(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                        raw.size(), 9),
              Z_OK);
    z.resize(size);
    return z;
}

// `rows` rows of filter byte `filter` and `bytes` bytes of pixels each. The
// pixels are noise that repeats every 300 bytes: compressed, they copy from
// that far back.
std::string rows(int rows, int bytes, char filter = 0) {
    std::string raw;
    for (int y = 0; y < rows; y++) {
        raw += filter;
        for (int x = 0; x < bytes; x++) raw += static_cast<char>(((y * bytes + x) % 300 * 2654435761u) >> 24);
    }
    return raw;
}

std::string flipLastBit(std::string bytes) {
    bytes.back() ^= 1;
    return bytes;
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
const std::string kEnd = chunk("IEND", "");
// 2 × 1 RGBA: a red and a blue pixel.
const std::string kRows = std::string("\0", 1) + std::string("\xff\0\0\xff\0\0\xff\xff", 8);
const std::string kGood = kSignature + ihdr(2, 1) + idat(kRows) + kEnd;

TEST(CheckPng, PassesAGoodFileWithItsSize) {
    auto png = CheckPng(kGood, 8192);
    ASSERT_TRUE(png.ok()) << png.error().text;
    EXPECT_EQ(png->width, 2u);
    EXPECT_EQ(png->height, 1u);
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
    EXPECT_EQ(png->decodable, kGood);

    // A palette picture keeps its palette and a fitting transparency chunk.
    const std::string paletted = kSignature + ihdr(2, 1, 8, 3) + chunk("PLTE", std::string(6, '\x10')) +
                                 chunk("tRNS", std::string("\0", 1)) + idat(std::string("\0\0\1", 3)) + kEnd;
    auto withPalette = CheckPng(paletted, 8192);
    ASSERT_TRUE(withPalette.ok()) << withPalette.error().text;
    EXPECT_EQ(withPalette->decodable, paletted);
    // Anything after the end chunk is not read.
    EXPECT_TRUE(CheckPng(kGood + "trailing", 8192).ok());
}

// A 16 × 16 RGBA picture of the given compressed image data in one chunk.
std::string picture16(const std::string& z) { return kSignature + ihdr(16, 16) + chunk("IDAT", z) + kEnd; }

// The two header bytes of a zlib stream with window 2^(8 + `windowCode`),
// dictionary flag as given and a right check value.
std::string zlibHeader(int windowCode, bool dictionary = false) {
    const int cmf = windowCode << 4 | 8;
    int flg = 0x80 | (dictionary ? 0x20 : 0);
    flg += (31 - (cmf << 8 | flg) % 31) % 31;
    return {static_cast<char>(cmf), static_cast<char>(flg)};
}

// A grey and alpha picture of one row of 4097 pixels whose image data is
// made by hand: 8185 bytes stored, taking the first 8192 bytes of the stream,
// then a copy of 10 bytes from `distance` (193 to 384) back; its header
// names a window of 256 bytes. The decoder reads image data 8 KiB at a time
// and inflates what it has: the copy begins the second piece, when zlib
// holds no more than the window.
std::string copyAfter8KiB(int distance) {
    std::string stored = rows(1, 8184);
    std::string z = zlibHeader(0);
    const auto n = static_cast<uint16_t>(stored.size());
    z += {0, static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(~n), static_cast<char>(~n >> 8)};
    z += stored;
    // Then a last block of fixed codes, its bits from the lowest up;
    // Huffman codes go highest bit first.
    uint64_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t value, int n) {
        bits |= uint64_t{value} << count;
        count += n;
    };
    auto putCode = [&](uint32_t code, int n) {
        for (int i = n - 1; i >= 0; i--) put(code >> i & 1, 1);
    };
    put(1, 1);              // the last block
    put(1, 2);              // of fixed codes:
    putCode(264 - 256, 7);  // length 10,
    if (distance <= 256) {
        putCode(15, 5);  // distance 193 to 256
        put(static_cast<uint32_t>(distance - 193), 6);
    } else {
        putCode(16, 5);  // distance 257 to 384
        put(static_cast<uint32_t>(distance - 257), 7);
    }
    putCode(0, 7);  // and the block's end
    for (; count > 0; count -= 8, bits >>= 8) z += static_cast<char>(bits);
    const std::string raw = stored + stored.substr(stored.size() - distance, 10);
    const auto adler = static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(raw.data()), raw.size()));
    return kSignature + ihdr(4097, 1, 8, 4) + chunk("IDAT", z + be32(adler)) + kEnd;
}

TEST(CheckPng, PassesImageDataOfEveryLayout) {
    // Rows of every filter.
    std::string filtered;
    for (char filter = 0; filter <= 4; filter++) filtered += rows(1, 64, filter);
    // 3 × 3 interlaced RGBA: passes 1, 4, 5, 6 and 7 have rows (of 1, 1, 2, 1
    // and 3 pixels; pass 6 has two), passes 2 and 3 have none.
    const std::string adam7 = rows(1, 4) + rows(1, 4, 1) + rows(1, 8, 2) + rows(2, 4, 3) + rows(1, 12, 4);
    // The stream in three chunks, one of them empty.
    const std::string z = zip(rows(16, 64));
    const std::string split = chunk("IDAT", z.substr(0, 10)) + chunk("IDAT", "") + chunk("IDAT", z.substr(10));
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"16 × 5 RGBA, filters 0 to 4", kSignature + ihdr(16, 5) + chunk("IDAT", zip(filtered)) + kEnd},
        {"16 × 16 in a stored block", kSignature + ihdr(16, 16) + idat(rows(16, 64)) + kEnd},
        {"3 × 3 interlaced", kSignature + ihdr(3, 3, 8, 6, 1) + chunk("IDAT", zip(adam7)) + kEnd},
        {"9 × 2 at 1 bit", kSignature + ihdr(9, 2, 1, 0) + chunk("IDAT", zip(rows(2, 2))) + kEnd},
        {"5 × 1 RGB at 16 bits", kSignature + ihdr(5, 1, 16, 2) + chunk("IDAT", zip(rows(1, 30))) + kEnd},
        {"image data in three chunks", kSignature + ihdr(16, 16) + split + kEnd},
        {"a copy from as far back as the window after 8 KiB of image data", copyAfter8KiB(256)},
    };
    for (const auto& c : cases) {
        auto png = CheckPng(c.bytes, 8192);
        EXPECT_TRUE(png.ok()) << c.what << ": " << png.error().text;
    }
}

TEST(CheckPng, RefusesDamagedAndOversizedFiles) {
    std::string badCrc = kGood;
    badCrc[kSignature.size() + 25 + 10] ^= 0x01;  // a byte of the image data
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
        // Sound chunks around image data that is not.
        {"image data that is not zlib", picture16("just some words, not compressed"),
         "damaged PNG data (image data: incorrect header check)"},
        {"too little image data", picture16(zip(rows(8, 64))), "damaged PNG data (truncated image data)"},
        {"image data cut short", picture16(zip(rows(16, 64)).substr(0, 40)), "damaged PNG data (truncated image data)"},
        {"a byte too little", picture16(zip(rows(16, 64).substr(0, 16 * 65 - 1))),
         "damaged PNG data (truncated image data)"},
        {"row filter 5", picture16(zip(rows(3, 64) + rows(1, 64, 5) + rows(12, 64))),
         "damaged PNG data (unknown row filter 5)"},
        {"row filter 255 in the last pass of an interlaced picture",
         kSignature + ihdr(3, 3, 8, 6, 1) +
             chunk("IDAT", zip(rows(1, 4) + rows(1, 4) + rows(1, 8) + rows(2, 4) + rows(1, 12, '\xff'))) + kEnd,
         "damaged PNG data (unknown row filter 255)"},
        {"a wrong zlib checksum", picture16(flipLastBit(zip(rows(16, 64)))),
         "damaged PNG data (image data: incorrect data check)"},
        {"a zlib window of 64 KiB", picture16(zlibHeader(8) + zip(rows(16, 64)).substr(2)),
         "damaged PNG data (image data: invalid window size)"},
        {"a copy reaching beyond the 256 bytes of window that the stream names",
         picture16(zlibHeader(0) + zip(rows(16, 64)).substr(2)),
         "damaged PNG data (image data: invalid distance too far back)"},
        {"a copy from further back than the window after 8 KiB of image data", copyAfter8KiB(300),
         "damaged PNG data (image data: invalid distance too far back)"},
        {"a preset dictionary", picture16(zlibHeader(7, true) + be32(1) + zip(rows(16, 64)).substr(2)),
         "damaged PNG data (image data with a preset dictionary)"},
        {"more data after the stream's end", picture16(zip(rows(16, 64)) + "more"),
         "damaged PNG data (data after the end of the image data)"},
        {"more data in another chunk",
         kSignature + ihdr(16, 16) + chunk("IDAT", zip(rows(16, 64))) + chunk("IDAT", "x") + kEnd,
         "damaged PNG data (data after the end of the image data)"},
        {"8192 × 8192 over 52 bytes",
         kSignature + ihdr(8192, 8192) + chunk("IDAT", zip(std::string(1 + 8192 * 4, '\0'))) + kEnd,
         "damaged PNG data (too little image data for 8192 × 8192 pixels)"},
        {"a claim just over what deflate can give (1032 to 1)",
         kSignature + ihdr(256, 256) + chunk("IDAT", std::string(200, 'x')) + kEnd,
         "damaged PNG data (too little image data for 256 × 256 pixels)"},
        {"only empty image data chunks", kSignature + ihdr(1, 1) + chunk("IDAT", "") + kEnd,
         "damaged PNG data (too little image data for 1 × 1 pixels)"},
    };
    for (const auto& c : cases) {
        auto png = CheckPng(c.bytes, 8192);
        if (png.ok()) {
            ADD_FAILURE() << c.what << ": passed";
            continue;
        }
        EXPECT_NE(png.error().text.find(c.reason), std::string::npos) << c.what << ": " << png.error().text;
    }
}

// The image data of a picture that passed, inflated.
std::string inflated(const std::string& png) {
    std::string z;
    for (size_t pos = kSignature.size(); pos + 12 <= png.size();) {
        const auto length = static_cast<size_t>(static_cast<unsigned char>(png[pos]) << 24 |
                                                static_cast<unsigned char>(png[pos + 1]) << 16 |
                                                static_cast<unsigned char>(png[pos + 2]) << 8 |
                                                static_cast<unsigned char>(png[pos + 3]));
        if (png.compare(pos + 4, 4, "IDAT") == 0) z += png.substr(pos + 8, length);
        pos += 12 + length;
    }
    std::string raw(1 << 20, '\0');
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(z.data()),
                         z.size()),
              Z_OK);
    raw.resize(size);
    return raw;
}

// Image data that goes on past the last row is a picture all the same: the
// decoder takes the rows and warns about the rest, which it does not read.
// It is handed on with the rows alone in one stream that ends with them, so
// that the decoder has nothing to warn about.
TEST(CheckPng, PassesImageDataThatGoesOnPastThePictureWithItsRowsAlone) {
    const std::string picture = rows(16, 64);
    const std::string adam7 = rows(1, 4) + rows(1, 4, 1) + rows(1, 8, 2) + rows(2, 4, 3) + rows(1, 12, 4);
    const std::string z = zip(picture + rows(3, 64));
    struct Case {
        const char* what;
        std::string bytes;
        std::string rows;  // the picture's own
    } cases[] = {
        {"a byte too much", picture16(zip(picture + "x")), picture},
        {"three rows too many", picture16(z), picture},
        {"rows too many in three chunks", kSignature + ihdr(16, 16) + chunk("IDAT", z.substr(0, 10)) +
                                              chunk("IDAT", "") + chunk("IDAT", z.substr(10)) + kEnd,
         picture},
        {"rows too many, then a wrong checksum", picture16(flipLastBit(z)), picture},
        {"a row of filter 5 too many", picture16(zip(picture + rows(1, 64, 5))), picture},
        {"rows too many of an interlaced picture",
         kSignature + ihdr(3, 3, 8, 6, 1) + chunk("IDAT", zip(adam7 + rows(4, 12))) + kEnd, adam7},
    };
    for (const auto& c : cases) {
        auto png = CheckPng(c.bytes, 8192);
        ASSERT_TRUE(png.ok()) << c.what << ": " << png.error().text;
        EXPECT_EQ(inflated(png->decodable), c.rows) << c.what;
        // What is handed on is a sound file of its own, which passes as it is.
        auto again = CheckPng(png->decodable, 8192);
        ASSERT_TRUE(again.ok()) << c.what << ": " << again.error().text;
        EXPECT_EQ(again->decodable, png->decodable) << c.what;
        EXPECT_EQ(png->decodable.substr(0, kSignature.size() + 25), c.bytes.substr(0, kSignature.size() + 25));
        EXPECT_EQ(png->decodable.substr(png->decodable.size() - kEnd.size()), kEnd) << c.what;
    }
}

// What checking a file cost: its error text (empty when it passed) and
// whether it stayed within the memory it was allowed.
struct Checked {
    std::string error;
    bool withinBudget = false;
    std::string cost;  // what it took, in words
};

#if defined(__SANITIZE_ADDRESS__)
// The blocks allocated while counting: the largest and their sum, in bytes.
struct Allocations {
    size_t largest = 0;
    size_t total = 0;
};
bool gCounting = false;
Allocations gCounted;

void onMalloc(const volatile void*, size_t size) {
    if (!gCounting) return;
    gCounted.largest = std::max(gCounted.largest, size);
    gCounted.total += size;
}
void onFree(const volatile void*) {}

// Under AddressSanitizer: the sum of every block that checking allocates
// (the game's code and zlib alike), counted by the sanitizer's allocator,
// must stay under `sanitizedBudget` bytes.
Checked checkWithin(const std::string& bytes, size_t sanitizedBudget, size_t) {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    EXPECT_TRUE(installed);
    Checked checked;
    gCounted = {};
    gCounting = true;
    {
        auto png = CheckPng(bytes, 8192);
        gCounting = false;
        checked.error = png.ok() ? "" : png.error().text;
    }
    checked.withinBudget = gCounted.total < sanitizedBudget;
    checked.cost = std::to_string(gCounted.total) + " bytes allocated, the largest block " +
                   std::to_string(gCounted.largest);
    return checked;
}
#else
// Otherwise (the sanitizer's shadow memory would not allow it): the check
// runs in a child process whose address space may grow by no more than
// `budget` bytes; the system refuses more, and the check then fails ("out of
// memory") or the child dies. Whatever the child allocates, it is gone with it.
Checked checkWithin(const std::string& bytes, size_t, size_t budget) {
    Checked checked;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return checked;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // The address space now, in pages: the first figure of statm.
        unsigned long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + budget;
        const rlimit address{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &address) != 0) _exit(2);
        std::string error;
        try {
            auto png = CheckPng(bytes, 8192);
            error = png.ok() ? "" : png.error().text;
        } catch (const std::bad_alloc&) {
            error = "out of memory (thrown)";
        }
        const bool written = write(pipeEnds[1], error.data(), error.size()) == static_cast<ssize_t>(error.size());
        _exit(written ? 0 : 3);
    }
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return checked;
    }
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        checked.error.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    checked.withinBudget = ended && checked.error.find("out of memory") == std::string::npos;
    checked.cost = ended ? "checked within " + std::to_string(budget) + " bytes of address space"
                         : "the child ended with status " + std::to_string(status);
    return checked;
}
#endif

// A header may claim 8192 × 8192 pixels over a few bytes: checking never
// allocates for the pixels, refused or not. The allowance is exact under
// AddressSanitizer, which counts every block (first figure); the growth of
// the address space (second) also takes in the heap's own growth by 128 KiB
// at a time, but not the 64 or 256 MiB of the pixels.
TEST(CheckPng, ChecksAClaimOfManyPixelsInLittleMemory) {
#if defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "the browser build has no processes whose memory could be limited";
#endif
    // 109 bytes that claim 256 MiB of pixels: refused before inflating.
    const std::string bomb =
        kSignature + ihdr(8192, 8192) + chunk("IDAT", zip(std::string(1 + 8192 * 4, '\0'))) + kEnd;
    EXPECT_LE(bomb.size(), 120u);
    Checked checked = checkWithin(bomb, 64u * 1024, 1024u * 1024);
    EXPECT_EQ(checked.error, "damaged PNG data (too little image data for 8192 × 8192 pixels)");
    EXPECT_TRUE(checked.withinBudget) << checked.cost;

    // 8192 × 8192 grey pixels whose data does inflate to 64 MiB, compressed
    // here a row at a time: checked through a small buffer.
    std::string data;
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    std::string row(1 + 8192, '\0');
    char out[65536];
    for (int y = 0; y < 8192; y++) {
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = static_cast<uInt>(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, y == 8191 ? Z_FINISH : Z_NO_FLUSH);
            data.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    const std::string big = kSignature + ihdr(8192, 8192, 8, 0) + chunk("IDAT", data) + kEnd;
    // The chunks handed on, the size of the file, and the inflating.
    checked = checkWithin(big, big.size() + 256u * 1024, big.size() + 1024u * 1024);
    EXPECT_EQ(checked.error, "");
    EXPECT_TRUE(checked.withinBudget) << checked.cost;
}

}  // namespace
