// A PNG file's structure, checked before the image library decodes it.
//
// The library (libpng under SDL_image) prints its own complaints about a
// damaged file on standard error, where the game promises one line, and it
// believes the size a header claims before decoding a single row. So the
// loader first walks the file's chunks here: the signature, every chunk's
// length and checksum, the header's size and format, the palette and
// transparency chunks, the image data and the end chunk. The image data is
// then inflated (into a small buffer, a piece at a time) as the library
// would: one zlib stream, with its checksum, of exactly the rows the header
// calls for, each with a known filter. Data too short to inflate to the
// claimed size is refused before any of that. Image data that goes on past
// the last row is a picture all the same (the library takes the rows and
// warns about the rest): it is handed on with the rows alone, compressed
// anew. Only a file that passes is handed to the library, and only with the
// chunks it decodes: the optional chunks that it ignores anyway (and that it
// would warn about when odd) are left out.
//
// No SDL here: plain bytes in, an error text or the chunks out. Memory: the
// chunks handed on, which are at most the file (or, for image data that
// went on, the rows compressed anew), and some 80 KiB besides (300 KiB when
// compressing), whatever size the header claims.
#pragma once

#include <cstdint>
#include <string>

#include "logic/core/result.h"

namespace shardfall {

// The largest picture the game takes, pixels a side; larger ones are
// refused before decoding.
inline constexpr uint32_t kMaxPictureSide = 8192;

struct PngFile {
    uint32_t width = 0;   // pixels
    uint32_t height = 0;  // pixels
    // The file with only the chunks that decoding reads: IHDR, PLTE, tRNS,
    // IDAT and IEND; the image data holding the picture's rows and nothing
    // after them.
    std::string decodable;
};

// Errors name what is wrong ("not a PNG file", "truncated PNG data",
// "damaged PNG data (checksum of chunk IDAT)", "picture of 30000 × 30000
// pixels is larger than 8192 a side", "damaged PNG data (unknown row filter
// 5)", "damaged PNG data (image data: incorrect data check)", ...).
Result<PngFile> CheckPng(const std::string& bytes, uint32_t maxSide);

}  // namespace shardfall
