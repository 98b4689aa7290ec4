#include "platform/decode/ogg_check.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace shardfall {

namespace {

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, most significant
// bit first, no reflection, starting at 0.
constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; bit++) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
        table[i] = r;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

uint32_t pageCrc(const unsigned char* page, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; i++) {
        const unsigned char byte = (i >= 22 && i < 26) ? 0 : page[i];  // the checksum field counts as zeros
        crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

int64_t le64(const unsigned char* p) {
    return static_cast<int64_t>(uint64_t{le32(p)} | uint64_t{le32(p + 4)} << 32);
}

}  // namespace

Result<OggPageScan> CheckOggPages(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    constexpr size_t kHeader = 27;
    OggPageScan scan;
    bool tracking = false;          // inside a Vorbis stream
    uint32_t serial = 0;            // its serial number
    int64_t granule = -1;           // its last granule position, -1 before the first
    int64_t perPacket = kMaxVorbisPacketFrames;  // its most frames a packet
    int64_t largest = 0;            // the most of every stream
    size_t pos = 0;
    unsigned lastFlags = 0;
    while (pos < size) {
        if (size - pos < 4 || std::memcmp(p + pos, "OggS", 4) != 0)
            return Error{pos == 0 ? "not an Ogg stream" : "damaged Ogg data"};
        if (size - pos < kHeader) return Error{"truncated Ogg data"};
        const unsigned char* page = p + pos;
        const size_t segments = page[26];
        if (size - pos < kHeader + segments) return Error{"truncated Ogg data"};
        size_t body = 0;
        int64_t packetsEnding = 0;
        for (size_t i = 0; i < segments; i++) {
            body += page[kHeader + i];
            if (page[kHeader + i] < 255) packetsEnding++;
        }
        const size_t pageSize = kHeader + segments + body;
        if (size - pos < pageSize) return Error{"truncated Ogg data"};
        if (pageCrc(page, pageSize) != le32(page + 22)) return Error{"damaged Ogg data (page checksum)"};

        const unsigned flags = page[5];
        const uint32_t pageSerial = le32(page + 14);
        const unsigned char* packet = page + kHeader + segments;
        if ((flags & 0x02) && body >= 30 && std::memcmp(packet, "\x01vorbis", 7) == 0) {
            // A Vorbis stream begins: its identification header names the
            // larger block size as a power of two in the high nibble.
            tracking = true;
            serial = pageSerial;
            granule = -1;
            const int largeBlockBits = packet[28] >> 4;
            perPacket = (largeBlockBits >= 6 && largeBlockBits <= 13) ? (int64_t{1} << largeBlockBits) / 2
                                                                       : kMaxVorbisPacketFrames;
            largest = std::max(largest, perPacket);
        }
        if (tracking && pageSerial == serial) {
            scan.packets += packetsEnding;
            const int64_t g = le64(page + 6);
            if (g != -1) {
                if (g < 0) return Error{"damaged Ogg data (granule position)"};
                // The first position after the headers may start anywhere.
                if (granule > 0 && (g < granule || g - granule > packetsEnding * perPacket))
                    return Error{"damaged Ogg data (granule position)"};
                granule = g;
            }
        }
        lastFlags = flags;
        pos += pageSize;
    }
    if (!(lastFlags & 0x04)) return Error{"truncated Ogg data (the stream does not end)"};
    if (largest > 0) scan.framesPerPacket = largest;
    return scan;
}

}  // namespace shardfall
