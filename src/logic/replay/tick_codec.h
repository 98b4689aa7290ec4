// The recorded ticks, compressed: an adaptive binary range coder over a small
// model of what a tick usually is (the same actions and frames as the tick
// before, the clock a frame later), so that a minute of play takes about a
// kilobyte. Encoding a tick allocates nothing once the output has room.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "logic/replay/replay.h"

namespace shardfall {

// What both ends of the coder predict from: the last tick's values and the
// adaptive probabilities (11-bit, 0..2048, of a bit being 0).
class TickModel {
public:
    static constexpr int kClockSymbols = 64;  // deltas 0..62, and 63 for any other
    using Prob = uint16_t;
    TickModel();

    Prob event = 0, focus = 0, resize = 0, framesChanged = 0, inputChanged = 0;
    std::array<Prob, 16> frames{};  // a 4-bit tree: 0..14, 15 for more
    std::array<std::array<Prob, kClockSymbols>, kClockSymbols> clock{};  // by the last delta
    std::array<Prob, kClockSymbols> focusClock{};
    std::array<std::array<Prob, 2>, 6> inputBits{};  // by bit, then its last value

    // The last tick's values.
    int64_t lastClock = 0;
    int64_t lastDelta = 0;
    int64_t lastFrames = 1;
    int64_t width = 0, height = 0;
    PlayInput lastInput;
};

class TickEncoder {
public:
    // `startMs` and the screen size: the starting tick's. Room is reserved
    // for `reserveBytes` of output.
    TickEncoder(int64_t startMs, int64_t screenWidth, int64_t screenHeight, size_t reserveBytes);
    void add(const TickRecord& tick);
    // The output so far, with the coder's pending bytes written out; no tick
    // may be added after it.
    std::string finish();

private:
    void bit(TickModel::Prob& p, int b);
    void direct(uint64_t value, int count);
    void tree(TickModel::Prob* probs, int bits, uint32_t symbol);
    void clockDelta(TickModel::Prob* probs, int64_t delta);
    void shiftLow();

    TickModel model_;
    std::string out_;
    uint64_t low_ = 0;
    uint32_t range_ = 0xffffffffu;
    uint8_t cache_ = 0;
    uint64_t cacheSize_ = 1;
};

class TickDecoder {
public:
    TickDecoder(const std::string& bytes, int64_t startMs, int64_t screenWidth, int64_t screenHeight);
    TickRecord next();
    // Whether the decoder read past the end of its bytes (a damaged stream).
    bool overrun() const { return overrun_; }

private:
    int bit(TickModel::Prob& p);
    uint64_t direct(int count);
    uint32_t tree(TickModel::Prob* probs, int bits);
    int64_t clockDelta(TickModel::Prob* probs);
    uint8_t byte();

    TickModel model_;
    const std::string& bytes_;
    size_t pos_ = 0;
    uint32_t range_ = 0xffffffffu;
    uint32_t code_ = 0;
    bool overrun_ = false;
};

}  // namespace shardfall
