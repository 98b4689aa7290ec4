#include "platform/image/png_check.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace shardfall {

namespace {

// CRC-32 of PNG chunks (ISO 3309), as zlib computes it, a word at a time.
uint32_t chunkCrc(const unsigned char* p, size_t n) {
    uLong c = ::crc32(0, Z_NULL, 0);
    for (size_t done = 0; done < n;) {
        const auto piece = static_cast<uInt>(std::min<size_t>(n - done, 1u << 30));
        c = ::crc32(c, p + done, piece);
        done += piece;
    }
    return static_cast<uint32_t>(c);
}

uint32_t be32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

std::string bigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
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

int channels(int colorType) {
    switch (colorType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;  // grey, palette
    }
}

// The decompressed image data row by row: every row is a filter byte (0 to 4)
// and the row's pixels, the rows of a plain picture one after the other, or
// those of the seven Adam7 passes of an interlaced one, a pass after the
// other; a pass without pixels has no rows at all.
class Rows {
public:
    Rows(uint32_t width, uint32_t height, int bitsPerPixel, bool interlaced) {
        static constexpr uint32_t kX0[7] = {0, 4, 0, 2, 0, 1, 0}, kDx[7] = {8, 8, 4, 4, 2, 2, 1};
        static constexpr uint32_t kY0[7] = {0, 0, 4, 0, 2, 0, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
        auto count = [](uint32_t size, uint32_t start, uint32_t step) {
            return size > start ? (uint64_t{size} - start + step - 1) / step : 0;
        };
        for (int i = 0; i < (interlaced ? 7 : 1); i++) {
            const uint64_t columns = interlaced ? count(width, kX0[i], kDx[i]) : width;
            const uint64_t rows = interlaced ? count(height, kY0[i], kDy[i]) : height;
            if (columns == 0 || rows == 0) continue;
            Pass& pass = passes_[passCount_++];
            pass.rows = rows;
            pass.rowBytes = 1 + (columns * bitsPerPixel + 7) / 8;
            // (Saturating: only sides far beyond any maximum could overflow.)
            const uint64_t bytes = rows > kMany / pass.rowBytes ? kMany : rows * pass.rowBytes;
            expected_ = std::min(kMany, expected_ + bytes);
        }
        rowsLeft_ = passes_[0].rows;
    }

    // Bytes that the image data must inflate to.
    uint64_t expected() const { return expected_; }
    uint64_t seen() const { return seen_; }
    // Whether the image data went on past the last row.
    bool runsOn() const { return runsOn_; }
    // Bytes from here to the end of the row that they are in; 0 after the
    // last row.
    uint64_t rowLeft() const {
        if (seen_ >= expected_) return 0;
        return nextFilter_ > seen_ ? nextFilter_ - seen_ : passes_[pass_].rowBytes;
    }

    // The next `n` bytes of image data. Those past the last row belong to
    // no row, and are not read.
    std::optional<Error> take(const unsigned char* bytes, size_t n) {
        if (n > expected_ - seen_) {
            runsOn_ = true;
            n = static_cast<size_t>(expected_ - seen_);
        }
        // After the last row nextFilter_ is expected_, beyond these bytes.
        while (nextFilter_ - seen_ < n) {
            const unsigned filter = bytes[nextFilter_ - seen_];
            if (filter > 4) return damaged("unknown row filter " + std::to_string(filter));
            nextFilter_ += passes_[pass_].rowBytes;
            if (--rowsLeft_ == 0 && ++pass_ < passCount_) rowsLeft_ = passes_[pass_].rows;
        }
        seen_ += n;
        return std::nullopt;
    }

private:
    struct Pass {
        uint64_t rows = 0;
        uint64_t rowBytes = 0;  // with the filter byte
    };
    static constexpr uint64_t kMany = uint64_t{1} << 62;

    std::array<Pass, 7> passes_{};
    int passCount_ = 0;
    uint64_t expected_ = 0;
    uint64_t seen_ = 0;
    uint64_t nextFilter_ = 0;  // where the next row's filter byte is
    int pass_ = 0;             // of that row
    uint64_t rowsLeft_ = 0;    // in that pass, that row's included
    bool runsOn_ = false;
};

// The image data chunks' bodies, taken together, a piece at a time: at most
// 8 KiB, and never across a chunk's end.
class DataPieces {
public:
    // The chunks from `begin` to `end`, one after the other.
    DataPieces(const unsigned char* begin, const unsigned char* end) : chunk_(begin), end_(end) {}

    // The next piece into `z`'s input; false at the end.
    bool next(z_stream& z) {
        for (; chunk_ < end_; chunk_ += 12 + be32(chunk_), taken_ = 0) {
            const uint32_t left = be32(chunk_) - taken_;
            if (left == 0) continue;
            z.next_in = const_cast<unsigned char*>(chunk_ + 8 + taken_);
            z.avail_in = std::min(left, kPiece);
            taken_ += z.avail_in;
            return true;
        }
        return false;
    }

private:
    static constexpr uInt kPiece = 8192;
    const unsigned char* chunk_;
    const unsigned char* const end_;
    uint32_t taken_ = 0;  // of the chunk at chunk_
};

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
        png_.decodable.reserve(size);
        png_.decodable.append(bytes_, 0, sizeof kSignature);
        for (size_t pos = sizeof kSignature;;) {
            // Length, type and checksum frame every chunk: 12 bytes around its body.
            if (size - pos < 12) return Error{pos == size ? "truncated PNG data (no end chunk)" : "truncated PNG data"};
            const uint32_t length = be32(p + pos);
            if (length > 0x7fffffffu) return damaged("chunk length");
            if (size - pos - 12 < length) return Error{"truncated PNG data"};
            const unsigned char* type = p + pos + 4;
            if (!isLetter(type[0]) || !isLetter(type[1]) || !isLetter(type[2]) || !isLetter(type[3]))
                return damaged("chunk type");
            const std::string name(reinterpret_cast<const char*>(type), 4);
            if (chunkCrc(type, 4 + size_t{length}) != be32(type + 4 + length))
                return damaged("checksum of chunk " + name);
            if (!header_ && name != "IHDR") return damaged("no header chunk first");
            if (data_ && name != "IDAT") dataEnded_ = true;

            auto keep = chunk(name, type[0], type + 4, length);
            if (!keep) return keep.error();
            if (name == "IDAT" && dataBegin_ == 0) dataBegin_ = png_.decodable.size();
            if (*keep) png_.decodable.append(bytes_, pos, 12 + size_t{length});
            if (name == "IDAT") dataEnd_ = png_.decodable.size();
            // Anything after the end chunk is not read, as by every decoder.
            if (name == "IEND") {
                auto runsOn = imageData();
                if (!runsOn) return runsOn.error();
                if (*runsOn) {
                    if (auto wrong = keepOnlyThePicture()) return *wrong;
                }
                return png_;
            }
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
        if (length != 13) return damaged("header chunk");
        header_ = true;
        png_.width = be32(body);
        png_.height = be32(body + 4);
        bitDepth_ = body[8];
        colorType_ = body[9];
        const std::string dims = std::to_string(png_.width) + " × " + std::to_string(png_.height) + " pixels";
        if (png_.width == 0 || png_.height == 0 || png_.width > 0x7fffffffu || png_.height > 0x7fffffffu)
            return Error{"damaged PNG data (picture of " + dims + ")"};
        if (png_.width > maxSide_ || png_.height > maxSide_)
            return Error{"picture of " + dims + " is larger than " + std::to_string(maxSide_) + " a side"};
        if (!validFormat(colorType_, bitDepth_))
            return Error{"unsupported PNG format (colour type " + std::to_string(colorType_) + ", " +
                         std::to_string(bitDepth_) + " bits)"};
        if (body[10] != 0 || body[11] != 0 || body[12] > 1) return Error{"unsupported PNG format"};
        interlaced_ = body[12] == 1;
        return true;
    }

    Result<bool> paletteChunk(uint32_t length) {
        if (palette_ || data_) return damaged("palette out of place");
        if (colorType_ == 0 || colorType_ == 4) return damaged("palette in a grey picture");
        paletteEntries_ = length / 3;
        if (length % 3 != 0 || paletteEntries_ == 0 || paletteEntries_ > 256 ||
            (colorType_ == 3 && paletteEntries_ > (1u << bitDepth_)))
            return damaged("palette");
        palette_ = true;
        return true;
    }

    // Kept only where it means something; decoders skip it otherwise.
    Result<bool> transparencyChunk(const unsigned char* body, uint32_t length) {
        const uint32_t limit = bitDepth_ == 16 ? 0x10000u : 1u << bitDepth_;
        auto sample = [&](int i) { return uint32_t{body[i]} << 8 | body[i + 1]; };
        bool keep = false;
        switch (colorType_) {
            case 3: keep = palette_ && length > 0 && length <= paletteEntries_; break;
            case 0: keep = length == 2 && sample(0) < limit; break;
            case 2: keep = length == 6 && sample(0) < limit && sample(2) < limit && sample(4) < limit; break;
            default: break;
        }
        keep = keep && !transparency_ && !data_;
        transparency_ = transparency_ || keep;
        return keep;
    }

    Result<bool> dataChunk() {
        if (dataEnded_) return damaged("image data split by other chunks");
        if (colorType_ == 3 && !palette_) return damaged("no palette");
        data_ = true;
        return true;
    }

    Result<bool> endChunk(uint32_t length) {
        if (!data_) return damaged("no image data");
        if (length != 0) return damaged("end chunk");
        return true;
    }

    // The image data, the IDAT chunks' bodies taken together, must be one
    // zlib stream that inflates to the header's rows, each with a known
    // filter, and ends there. It is inflated here piece by piece into a
    // small buffer, never whole: a header may claim 8192 × 8192 pixels over
    // a few bytes. A stream that goes on past the last row is a picture all
    // the same: the decoder takes the rows, warns about the rest and reads
    // no further, and so nothing past the rows is read here either. True
    // when it went on.
    Result<bool> imageData() const {
        Rows rows(png_.width, png_.height, bitDepth_ * channels(colorType_), interlaced_);
        const auto* begin = reinterpret_cast<const unsigned char*>(png_.decodable.data()) + dataBegin_;
        const auto* end = reinterpret_cast<const unsigned char*>(png_.decodable.data()) + dataEnd_;
        // Deflate makes at most 1032 bytes of one: 2 bits for a copy of 258.
        uint64_t compressed = 0;
        for (const unsigned char* c = begin; c < end; c += 12 + be32(c)) compressed += be32(c);
        if (rows.expected() > 1032 * compressed)
            return damaged("too little image data for " + std::to_string(png_.width) + " × " +
                           std::to_string(png_.height) + " pixels");

        // zlib refuses a copy from further back than it holds: its window
        // and what it has written in the current call. The decoder calls
        // inflate once for each row, and again for each 8 KiB of a chunk's
        // data; the calls here begin at least there too, so that whatever
        // copy the decoder would refuse is refused here.
        constexpr size_t kScratch = 32768;
        DataPieces input(begin, end);
        z_stream z{};
        if (!input.next(z)) return damaged("truncated image data");
        const auto scratch = std::make_unique<unsigned char[]>(kScratch);
        // Window size 0: the one that the stream's header names, as the
        // decoder takes it.
        if (inflateInit2(&z, 0) != Z_OK) return Error{"out of memory"};
        struct End {
            z_stream& z;
            ~End() { inflateEnd(&z); }
        } ender{z};
        for (;;) {
            const uint64_t rowLeft = rows.rowLeft();
            const uInt room = static_cast<uInt>(rowLeft == 0 ? kScratch : std::min<uint64_t>(kScratch, rowLeft));
            z.next_out = scratch.get();
            z.avail_out = room;
            const int status = inflate(&z, Z_NO_FLUSH);
            if (auto wrong = rows.take(scratch.get(), room - z.avail_out)) return *wrong;
            if (rows.runsOn()) return true;
            if (status == Z_STREAM_END) break;
            if (status == Z_NEED_DICT) return damaged("image data with a preset dictionary");
            if (status == Z_MEM_ERROR) return Error{"out of memory"};
            if (status != Z_OK && status != Z_BUF_ERROR)
                return damaged(std::string("image data: ") + (z.msg ? z.msg : "not a zlib stream"));
            // All input taken with room to spare: the stream needs more.
            if (z.avail_in == 0 && z.avail_out != 0 && !input.next(z)) return damaged("truncated image data");
        }
        if (rows.seen() < rows.expected()) return damaged("truncated image data");
        if (z.avail_in != 0 || input.next(z)) return damaged("data after the end of the image data");
        return false;
    }

    // For image data that goes on past the picture's rows: the rows alone,
    // inflated once more and compressed anew, in one image data chunk in
    // place of the old ones, so that the decoder has nothing to warn about.
    // (Memory: the new chunk, and some 300 KiB for compressing it.)
    std::optional<Error> keepOnlyThePicture() {
        const uint64_t needed =
            Rows(png_.width, png_.height, bitDepth_ * channels(colorType_), interlaced_).expected();
        const auto* begin = reinterpret_cast<const unsigned char*>(png_.decodable.data()) + dataBegin_;
        const auto* end = reinterpret_cast<const unsigned char*>(png_.decodable.data()) + dataEnd_;
        DataPieces input(begin, end);
        z_stream in{}, out{};
        if (inflateInit2(&in, 0) != Z_OK) return Error{"out of memory"};
        struct End {
            z_stream& in;
            z_stream& out;
            bool deflating = false;
            ~End() {
                inflateEnd(&in);
                if (deflating) deflateEnd(&out);
            }
        } ender{in, out};
        if (deflateInit(&out, Z_BEST_COMPRESSION) != Z_OK) return Error{"out of memory"};
        ender.deflating = true;
        constexpr size_t kScratch = 32768;
        const auto rows = std::make_unique<unsigned char[]>(kScratch);
        const auto packed = std::make_unique<unsigned char[]>(kScratch);
        std::string data;  // the new zlib stream
        // Compresses what `out` holds as input, to its end when `flush` is
        // Z_FINISH.
        auto pack = [&](int flush) {
            int status;
            do {
                out.next_out = packed.get();
                out.avail_out = kScratch;
                status = deflate(&out, flush);
                data.append(reinterpret_cast<const char*>(packed.get()), kScratch - out.avail_out);
            } while (out.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
        };
        // (The rows were all there the first time; the errors cannot come.)
        for (uint64_t done = 0; done < needed;) {
            in.next_out = rows.get();
            in.avail_out = static_cast<uInt>(std::min<uint64_t>(kScratch, needed - done));
            const int status = inflate(&in, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return damaged(std::string("image data: ") + (in.msg ? in.msg : "not a zlib stream"));
            const auto made = static_cast<uInt>(in.next_out - rows.get());
            if (made > 0) {
                out.next_in = rows.get();
                out.avail_in = made;
                done += made;
                pack(Z_NO_FLUSH);
            } else if (status == Z_STREAM_END || (in.avail_in == 0 && !input.next(in))) {
                return damaged("truncated image data");
            }
        }
        pack(Z_FINISH);
        std::string chunk = bigEndian(static_cast<uint32_t>(data.size())) + "IDAT" + data;
        chunk += bigEndian(chunkCrc(reinterpret_cast<const unsigned char*>(chunk.data()) + 4, chunk.size() - 4));
        png_.decodable.replace(dataBegin_, dataEnd_ - dataBegin_, chunk);
        dataEnd_ = dataBegin_ + chunk.size();
        return std::nullopt;
    }

    const std::string& bytes_;
    const uint32_t maxSide_;
    PngFile png_;
    bool header_ = false, palette_ = false, transparency_ = false, data_ = false, dataEnded_ = false;
    bool interlaced_ = false;
    size_t dataBegin_ = 0, dataEnd_ = 0;  // where the IDAT chunks are in png_.decodable
    int colorType_ = 0, bitDepth_ = 0;
    uint32_t paletteEntries_ = 0;
};

}  // namespace

Result<PngFile> CheckPng(const std::string& bytes, uint32_t maxSide) { return ChunkWalk(bytes, maxSide).run(); }

}  // namespace shardfall
