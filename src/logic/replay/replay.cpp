/*
 * Turns a replay into one little-endian byte string and back. EncodeReplay appends the magic,
 * header, name, tick stream and checksums through Writer and closes with a CRC-32 of all before
 * it. DecodeReplay reads the same fields in the same order through Reader, so both functions and
 * kFixedBytes must change together. Each length is checked before the part it governs is read, and
 * the CRC is compared before the rules version and the field ranges are judged.
 */
#include "logic/replay/replay.h"

#include <array>
#include <cmath>
#include <cstring>

#include "logic/core/bits.h"
#include "logic/core/utf8.h"
#include "logic/rules/game.h"
#include "logic/rules/game_rules.h"

namespace shardfall {

namespace {

// Steps from one sequence to the next; a length of 0 means that no valid sequence starts there. An
// empty name passes.
bool wellFormed(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = utf8SequenceLength(utf8, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

constexpr char kMagic[8] = {'S', 'F', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr size_t kMaxNameBytes = 4 * kHighscoreNameLength;  // up to 4 bytes a character
constexpr int64_t kMaxLevel = static_cast<int64_t>(kLevelCount);

// CRC-32 (the reflected 0xEDB88320 polynomial) of the whole file before it.
constexpr std::array<uint32_t, 256> crcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        // Eight shifts, one for each bit of n. For n = 128 seven of them only move the bit down to
        // 1, and the eighth gives 0xedb88320.
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = crcTable();

// Inverting at the start makes leading zero bytes count. The length is separate so that a reader
// can stop short of the stored CRC.
uint32_t crc32(const std::string& bytes, size_t length) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < length; i++) c = kCrcTable[(c ^ static_cast<uint8_t>(bytes[i])) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

class Writer {
public:
    void bytes(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
    // Low byte first, whatever the machine: 0x0102 in two bytes is written 02 01. Bits above
    // `size` bytes are dropped.
    void u(uint64_t v, int size) {
        for (int i = 0; i < size; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void i(int64_t v, int size) { u(static_cast<uint64_t>(v), size); }
    std::string out;
};

// Neither u nor take makes sure that enough bytes are left, so ask has first. It keeps a
// reference: the string must outlive the reader.
class Reader {
public:
    explicit Reader(const std::string& in) : in_(in) {}
    // Subtracting, rather than adding n to pos_, keeps a huge n from wrapping round; it relies on
    // pos_ never passing the end.
    bool has(size_t n) const { return n <= in_.size() - pos_; }
    uint64_t u(int size) {
        uint64_t v = 0;
        for (int i = 0; i < size; i++) v |= static_cast<uint64_t>(static_cast<uint8_t>(in_[pos_ + i])) << (8 * i);
        pos_ += static_cast<size_t>(size);
        return v;
    }
    // A signed field of `size` bytes, its sign extended.
    int64_t i(int size) {
        const uint64_t v = u(size);
        if (size == 8) return static_cast<int64_t>(v);
        const uint64_t sign = 1ULL << (8 * size - 1);
        // With size 4, 0xffffffff becomes 0x7fffffff by the xor, and taking away 0x80000000 leaves
        // -1.
        return static_cast<int64_t>((v ^ sign) - sign);
    }
    std::string take(size_t n) {
        std::string s = in_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    size_t pos() const { return pos_; }

private:
    const std::string& in_;
    size_t pos_ = 0;
};

// The fixed part before the name: magic, versions, assets, seed, clock,
// screen and the ending.
constexpr size_t kFixedBytes = 8 + 2 + 4 + 8 + 8 + 8 + 8 + 4 + 4 + 8 + 8 + 8 + 8 + 4 + 1;

}  // namespace

std::string EncodeReplay(const Replay& replay) {
    const ReplayHeader& h = replay.header;
    Writer w;
    w.bytes(kMagic, sizeof kMagic);
    w.u(kReplayFormat, 2);
    w.u(h.rules, 4);
    w.u(h.assets, 8);
    w.u(h.seed, 8);
    w.i(h.startMs, 8);
    w.i(h.pausedOffset, 8);
    w.i(h.screenWidth, 4);
    w.i(h.screenHeight, 4);
    w.u(bitsOf(h.fieldHalfWidth), 8);
    w.u(bitsOf(h.fieldHalfHeight), 8);
    w.i(h.ticks, 8);
    w.i(h.score, 8);
    w.i(h.level, 4);
    // The length is stored in a single byte, so kMaxNameBytes must stay at 255 or less.
    const std::string name = h.name.substr(0, kMaxNameBytes);
    w.u(name.size(), 1);
    w.bytes(name.data(), name.size());
    w.u(replay.ticks.size(), 4);
    w.bytes(replay.ticks.data(), replay.ticks.size());
    w.u(replay.checksums.size(), 4);
    for (const uint32_t c : replay.checksums) w.u(c, 4);
    w.u(crc32(w.out, w.out.size()), 4);
    return w.out;
}

Result<Replay> DecodeReplay(const std::string& bytes) {
    if (bytes.size() > kMaxReplayBytes) return Error{"the replay is too large"};
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return Error{"this is not a replay"};
    // The three fours are the tick length, the checksum count and the CRC, present even when the
    // parts they describe are empty. With 91 fixed bytes the shortest file has 103.
    if (bytes.size() < kFixedBytes + 4 + 4 + 4) return Error{"the replay is cut short"};
    Reader r(bytes);
    r.take(sizeof kMagic);
    const uint64_t format = r.u(2);
    // Judged before anything further is read, since the layout of the rest depends on it.
    if (format != kReplayFormat)
        return Error{"the replay is of another format (" + std::to_string(format) + ", this game reads " +
                     std::to_string(kReplayFormat) + ")"};
    Replay replay;
    ReplayHeader& h = replay.header;
    h.rules = static_cast<uint32_t>(r.u(4));
    h.assets = r.u(8);
    h.seed = r.u(8);
    h.startMs = r.i(8);
    h.pausedOffset = r.i(8);
    h.screenWidth = r.i(4);
    h.screenHeight = r.i(4);
    h.fieldHalfWidth = doubleFromBits(r.u(8));
    h.fieldHalfHeight = doubleFromBits(r.u(8));
    h.ticks = r.i(8);
    h.score = r.i(8);
    h.level = r.i(4);
    const size_t nameBytes = static_cast<size_t>(r.u(1));
    // The extra 4 covers the length field that follows, which is read without another check.
    if (!r.has(nameBytes + 4)) return Error{"the replay is cut short"};
    h.name = r.take(nameBytes);
    const size_t tickBytes = static_cast<size_t>(r.u(4));
    if (!r.has(tickBytes + 4)) return Error{"the replay is cut short"};
    replay.ticks = r.take(tickBytes);
    const size_t count = static_cast<size_t>(r.u(4));
    // The first test keeps count * 4 from overflowing where size_t has 32 bits; the second limits
    // the reservation below to what the file really holds.
    if (count > kMaxReplayBytes / 4 || !r.has(count * 4 + 4)) return Error{"the replay is cut short"};
    replay.checksums.reserve(count);
    for (size_t i = 0; i < count; i++) replay.checksums.push_back(static_cast<uint32_t>(r.u(4)));
    // Taken before the stored CRC is read, because the CRC covers only the bytes in front of it.
    const size_t end = r.pos();
    if (static_cast<uint32_t>(r.u(4)) != crc32(bytes, end)) return Error{"the replay is damaged"};
    if (r.pos() != bytes.size()) return Error{"the replay is damaged: it goes on after its end"};
    // Whole and undamaged: what it says must make sense too.
    if (h.rules != kRulesVersion)
        return Error{"the replay was recorded under other rules (version " + std::to_string(h.rules) +
                     ", this game plays version " + std::to_string(kRulesVersion) + ")"};
    // The last condition ties the two lengths together: 150 ticks need exactly 2 checksums, those
    // after ticks 60 and 120.
    const bool sane = h.ticks >= 0 && h.ticks <= kMaxReplayTicks && h.score >= 0 && h.level >= 1 &&
                      h.level <= kMaxLevel && h.screenWidth >= 0 && h.screenWidth <= kLogicalWidth &&
                      h.screenHeight >= 0 && h.screenHeight <= kMaxReplayScreenHeight && std::isfinite(h.fieldHalfWidth) &&
                      std::isfinite(h.fieldHalfHeight) && wellFormed(h.name) &&
                      static_cast<int64_t>(count) == h.ticks / kChecksumTicks;
    if (!sane) return Error{"the replay is damaged: its record does not hold together"};
    return replay;
}

}  // namespace shardfall
