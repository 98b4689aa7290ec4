/*
 * Packs ticks with an adaptive binary range coder and unpacks them again. Most decisions are coded
 * as bits weighed by a probability in TickModel, which encoder and decoder update in the same way
 * after each bit; rare large values go through direct, without a model. Fields are coded as
 * changes from the tick before. TickDecoder::next must therefore ask for exactly what
 * TickEncoder::add wrote, in the same order, starting from the same clock and screen size.
 */
#include "logic/replay/tick_codec.h"

#include <algorithm>

namespace shardfall {

namespace {

constexpr int kProbBits = 11;
// A Prob is the chance of a 0 bit, in parts of 2048; 1024 is even odds.
constexpr TickModel::Prob kProbHalf = 1u << (kProbBits - 1);
constexpr TickModel::Prob kProbOne = 1u << kProbBits;
// A bit moves its probability by a 32nd of the way left: from 1024 to 1056 after a 0, to 992 after
// a 1. Rounding down stops it at 31 and 2017, so neither outcome ever becomes impossible to code.
constexpr int kAdapt = 5;  // how fast a probability follows what it sees
constexpr uint32_t kTop = 1u << 24;
constexpr int kFrameTreeBits = 4;
// Frame counts 0 to 14 fit the tree; 15 announces a count written out in 32 bits.
constexpr uint32_t kFramesEscape = (1u << kFrameTreeBits) - 1;
constexpr int kClockTreeBits = 6;
constexpr int64_t kClockEscape = TickModel::kClockSymbols - 1;

// Interleaves the signs: 0, -1, 1, -2 become 0, 1, 2, 3, and unzigzag turns them back.
uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Picks the row of clock probabilities by the delta before. Negative deltas share row 0, and long
// ones share the last row.
size_t clockContext(int64_t lastDelta) {
    return static_cast<size_t>(std::clamp<int64_t>(lastDelta, 0, kClockEscape));
}

}  // namespace

TickModel::TickModel() {
    for (Prob* p : {&event, &focus, &resize, &framesChanged, &inputChanged}) *p = kProbHalf;
    frames.fill(kProbHalf);
    for (auto& row : clock) row.fill(kProbHalf);
    focusClock.fill(kProbHalf);
    for (auto& pair : inputBits) pair.fill(kProbHalf);
}

// ---------------------------------------------------------------- encoder ----

TickEncoder::TickEncoder(int64_t startMs, int64_t screenWidth, int64_t screenHeight, size_t reserveBytes) {
    model_.lastClock = startMs;
    model_.width = screenWidth;
    model_.height = screenHeight;
    out_.reserve(reserveBytes);
}

// Moves the top byte of low_ towards the output. A 0xff has to wait, counted in cacheSize_,
// because a later carry would turn it into 0x00 and raise the byte before it. Once that is
// settled, the cached byte and the waiting ones go out with the carry added: 0x12 and one 0xff
// leave as 0x13 0x00.
void TickEncoder::shiftLow() {
    if (static_cast<uint32_t>(low_) < 0xff000000u || (low_ >> 32) != 0) {
        const uint8_t carry = static_cast<uint8_t>(low_ >> 32);
        uint8_t pending = cache_;
        do {
            out_.push_back(static_cast<char>(static_cast<uint8_t>(pending + carry)));
            pending = 0xff;
        } while (--cacheSize_ != 0);
        cache_ = static_cast<uint8_t>(low_ >> 24);
    }
    cacheSize_++;
    low_ = (low_ & 0x00ffffffu) << 8;
}

void TickEncoder::bit(TickModel::Prob& p, int b) {
    // The part of the range that stands for a 0. With a range of 0x80000000 and p = 1024 it is
    // 0x40000000, one half.
    const uint32_t bound = (range_ >> kProbBits) * p;
    if (b == 0) {
        range_ = bound;
        p = static_cast<TickModel::Prob>(p + ((kProbOne - p) >> kAdapt));
    } else {
        // The sum may pass 32 bits; shiftLow picks up that carry from bit 32.
        low_ += bound;
        range_ -= bound;
        p = static_cast<TickModel::Prob>(p - (p >> kAdapt));
    }
    // Keeps the range at 2^24 or more, so that the next bound cannot come out as 0.
    while (range_ < kTop) {
        range_ <<= 8;
        shiftLow();
    }
}

// Halves the range for each bit, highest first, so each costs one full bit and no probability
// learns from it.
void TickEncoder::direct(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; i--) {
        range_ >>= 1;
        if ((value >> i) & 1) low_ += range_;
        while (range_ < kTop) {
            range_ <<= 8;
            shiftLow();
        }
    }
}

void TickEncoder::tree(TickModel::Prob* probs, int bits, uint32_t symbol) {
    // The node is a 1 followed by the bits so far, which gives each prefix a probability of its
    // own. Symbol 5 in four bits visits nodes 1, 2, 5 and 10; index 0 is unused.
    uint32_t node = 1;
    for (int i = bits - 1; i >= 0; i--) {
        const int b = static_cast<int>((symbol >> i) & 1);
        bit(probs[node], b);
        node = (node << 1) | static_cast<uint32_t>(b);
    }
}

void TickEncoder::clockDelta(TickModel::Prob* probs, int64_t delta) {
    // A clock that was set back gives a negative delta, which takes the escape and 64 plain bits,
    // as a long gap does.
    const bool small = delta >= 0 && delta < kClockEscape;
    tree(probs, kClockTreeBits, static_cast<uint32_t>(small ? delta : kClockEscape));
    if (!small) direct(zigzag(delta), 64);
}

void TickEncoder::add(const TickRecord& t) {
    TickModel& m = model_;
    // Without a frame the size does not matter and is not coded; the decoder then reports the last
    // coded size.
    const bool resized = t.frames > 0 && (t.screenWidth != m.width || t.screenHeight != m.height);
    // The two rare events share one flag, so an ordinary tick spends a single, well predicted bit
    // on both.
    const bool event = resized || t.focusLost;
    bit(m.event, event);
    if (event) {
        bit(m.focus, t.focusLost);
        bit(m.resize, resized);
        if (t.focusLost) {
            clockDelta(m.focusClock.data(), t.focusLostMs - m.lastClock);
            // The tick's own delta now counts from here: after a clock of 1000, a focus loss at
            // 1010 and a tick at 1016 are coded as 10 and 6.
            m.lastClock = t.focusLostMs;
        }
        if (resized) {
            direct(static_cast<uint64_t>(t.screenWidth), 32);
            direct(static_cast<uint64_t>(t.screenHeight), 32);
            m.width = t.screenWidth;
            m.height = t.screenHeight;
        }
    }
    bit(m.framesChanged, t.frames != m.lastFrames);
    if (t.frames != m.lastFrames) {
        const bool small = t.frames >= 0 && t.frames < static_cast<int64_t>(kFramesEscape);
        tree(m.frames.data(), kFrameTreeBits, small ? static_cast<uint32_t>(t.frames) : kFramesEscape);
        if (!small) direct(static_cast<uint64_t>(t.frames), 32);
        m.lastFrames = t.frames;
    }
    const int64_t delta = t.clockMs - m.lastClock;
    // The row is chosen by the previous delta, so lastDelta may change only after this call, here
    // and in the decoder.
    clockDelta(m.clock[clockContext(m.lastDelta)].data(), delta);
    m.lastDelta = delta;
    m.lastClock = t.clockMs;
    bit(m.inputChanged, t.input != m.lastInput);
    if (t.input != m.lastInput) {
        for (int i = 0; i < 6; i++) {
            const int last = (m.lastInput.bits >> i) & 1;
            // Each action bit is predicted from its own last value, with separate odds for staying
            // held and for being pressed.
            bit(m.inputBits[static_cast<size_t>(i)][static_cast<size_t>(last)], (t.input.bits >> i) & 1);
        }
        m.lastInput = t.input;
    }
}

std::string TickEncoder::finish() {
    // Pushes the cached byte and what is left in low_ out to the stream. The output is then moved
    // away, so nothing may be added afterwards.
    for (int i = 0; i < 5; i++) shiftLow();
    return std::move(out_);
}

// ---------------------------------------------------------------- decoder ----

TickDecoder::TickDecoder(const std::string& bytes, int64_t startMs, int64_t screenWidth, int64_t screenHeight)
    : bytes_(bytes) {
    model_.lastClock = startMs;
    model_.width = screenWidth;
    model_.height = screenHeight;
    // The counterpart of the five shifts in TickEncoder::finish.
    for (int i = 0; i < 5; i++) code_ = (code_ << 8) | byte();
}

// Running out is not an error here: zeros are returned and overrun_ stays set, for the caller to
// check after next.
uint8_t TickDecoder::byte() {
    if (pos_ < bytes_.size()) return static_cast<uint8_t>(bytes_[pos_++]);
    overrun_ = true;
    return 0;
}

int TickDecoder::bit(TickModel::Prob& p) {
    const uint32_t bound = (range_ >> kProbBits) * p;
    int b;
    // code_ is the distance from the encoder's low end, so a value under the bound means a 0. The
    // updates must match TickEncoder::bit exactly, or all later bits decode wrongly.
    if (code_ < bound) {
        range_ = bound;
        p = static_cast<TickModel::Prob>(p + ((kProbOne - p) >> kAdapt));
        b = 0;
    } else {
        code_ -= bound;
        range_ -= bound;
        p = static_cast<TickModel::Prob>(p - (p >> kAdapt));
        b = 1;
    }
    while (range_ < kTop) {
        range_ <<= 8;
        code_ = (code_ << 8) | byte();
    }
    return b;
}

uint64_t TickDecoder::direct(int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; i++) {
        range_ >>= 1;
        uint64_t b = 0;
        if (code_ >= range_) {
            code_ -= range_;
            b = 1;
        }
        value = (value << 1) | b;
        while (range_ < kTop) {
            range_ <<= 8;
            code_ = (code_ << 8) | byte();
        }
    }
    return value;
}

uint32_t TickDecoder::tree(TickModel::Prob* probs, int bits) {
    uint32_t node = 1;
    for (int i = 0; i < bits; i++) node = (node << 1) | static_cast<uint32_t>(bit(probs[node]));
    // Takes off the leading 1: after four bits, node 21 is symbol 5.
    return node - (1u << bits);
}

int64_t TickDecoder::clockDelta(TickModel::Prob* probs) {
    const int64_t symbol = tree(probs, kClockTreeBits);
    return symbol < kClockEscape ? symbol : unzigzag(direct(64));
}

TickRecord TickDecoder::next() {
    TickModel& m = model_;
    TickRecord t;
    if (bit(m.event)) {
        t.focusLost = bit(m.focus) != 0;
        const bool resized = bit(m.resize) != 0;
        if (t.focusLost) {
            t.focusLostMs = m.lastClock + clockDelta(m.focusClock.data());
            m.lastClock = t.focusLostMs;
        }
        if (resized) {
            // Kept in the model, because later ticks report this size until another change is
            // coded.
            m.width = static_cast<int64_t>(direct(32));
            m.height = static_cast<int64_t>(direct(32));
        }
    }
    if (bit(m.framesChanged)) {
        const uint32_t symbol = tree(m.frames.data(), kFrameTreeBits);
        // The count stays in the model too: when the flag above is 0, the tick repeats it.
        m.lastFrames = symbol < kFramesEscape ? symbol : static_cast<int64_t>(direct(32));
    }
    t.frames = m.lastFrames;
    t.screenWidth = m.width;
    t.screenHeight = m.height;
    const int64_t delta = clockDelta(m.clock[clockContext(m.lastDelta)].data());
    t.clockMs = m.lastClock + delta;
    m.lastDelta = delta;
    m.lastClock = t.clockMs;
    if (bit(m.inputChanged)) {
        uint8_t bits = 0;
        for (int i = 0; i < 6; i++) {
            const int last = (m.lastInput.bits >> i) & 1;
            // `last` comes from the previous input, which must stay whole until all six bits are
            // read; it is replaced only after the loop.
            bits = static_cast<uint8_t>(bits | (bit(m.inputBits[static_cast<size_t>(i)][static_cast<size_t>(last)]) << i));
        }
        m.lastInput.bits = bits;
    }
    t.input = m.lastInput;
    return t;
}

}  // namespace shardfall
