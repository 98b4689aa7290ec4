/*
 * Turns units, oscillator phases and filter equations into samples, and holds the room effects
 * that work on whole buffers. Oscillators and filters carry state between calls, so a voice or
 * channel needs its own object, stepped once per frame in order; the envelope holds no state and
 * can be asked about a time directly. The room effects read a send buffer, add onto the output and
 * stop at the end of the shorter one.
 */
#include "dsp.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace soundgen {

double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }
double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
double gainToDb(double gain) { return gain > 0.0 ? 20.0 * std::log10(gain) : -200.0; }

std::size_t framesFor(double seconds) {
    // Rounds up so a partial frame still gets a slot: 0.00001 s is 0.441 frames and yields 1.
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::ceil(seconds * kSampleRate));
}

StereoBuffer::StereoBuffer(std::size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}

void StereoBuffer::mixFrom(const StereoBuffer& other, double gain) {
    const std::size_t n = std::min(frames(), other.frames());
    const auto g = static_cast<float>(gain);
    for (std::size_t i = 0; i < n; ++i) {
        left[i] += g * other.left[i];
        right[i] += g * other.right[i];
    }
}

void StereoBuffer::scale(double gain) {
    const auto g = static_cast<float>(gain);
    for (std::size_t i = 0; i < frames(); ++i) {
        left[i] *= g;
        right[i] *= g;
    }
}

void StereoBuffer::clear() {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
}

PanGains panGains(double pan) {
    const double p = std::clamp(pan, -1.0, 1.0);
    // Maps -1..1 onto 0..pi/2, so the squared gains add up to 1: centre gives 0.707 on both sides,
    // hard left gives 1 and 0.
    const double angle = (p + 1.0) * kPi / 4.0;
    return {std::cos(angle), std::sin(angle)};
}

namespace {

// Correction applied around a waveform step to remove most of its aliasing.
// t: phase in cycles, dt: phase increment per sample.
double polyBlep(double t, double dt) {
    if (t < dt) {
        const double x = t / dt;
        return x + x - x * x - 1.0;
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

}  // namespace

double Oscillator::next(double hz, double pulseWidth) {
    // The 0.45 cap keeps the two polyBlep zones, t < dt and t > 1 - dt, from overlapping.
    const double dt = std::clamp(hz / kSampleRate, 0.0, 0.45);
    double out = 0.0;
    switch (shape_) {
        case Shape::Sine:
            out = std::sin(2.0 * kPi * phase_);
            break;
        case Shape::Triangle:
            out = phase_ < 0.5 ? 4.0 * phase_ - 1.0 : 3.0 - 4.0 * phase_;
            break;
        case Shape::Saw:
            // The saw drops by 2 at the wrap, hence the minus sign; the pulse rises there and adds
            // the correction.
            out = 2.0 * phase_ - 1.0 - polyBlep(phase_, dt);
            break;
        case Shape::Pulse: {
            const double pw = std::clamp(pulseWidth, 0.05, 0.95);
            out = phase_ < pw ? 1.0 : -1.0;
            out += polyBlep(phase_, dt);
            // Moves the falling edge to phase zero so the same correction fits it: with pw 0.3,
            // phase 0.35 becomes 1.05 and wraps to 0.05.
            double shifted = phase_ + 1.0 - pw;
            shifted -= std::floor(shifted);
            out -= polyBlep(shifted, dt);
            // Remove the DC offset of asymmetric pulses.
            out -= 2.0 * pw - 1.0;
            break;
        }
    }
    phase_ += dt;
    phase_ -= std::floor(phase_);
    return out;
}

namespace {

double levelWhileHeld(const Adsr& env, double t) {
    if (t < env.attack) {
        return env.attack > 0.0 ? t / env.attack : 1.0;
    }
    if (env.decay <= 0.0) {
        return env.sustain;
    }
    return env.sustain + (1.0 - env.sustain) * std::exp(-(t - env.attack) / env.decay);
}

}  // namespace

double Adsr::at(double t, double gate) const {
    if (t < 0.0) {
        return 0.0;
    }
    if (t < gate) {
        return levelWhileHeld(*this, t);
    }
    if (release <= 0.0) {
        return 0.0;
    }
    const double x = (t - gate) / release;
    if (x >= 1.0) {
        return 0.0;
    }
    // Starts from the level reached when the gate closed, so a note let go during its attack does
    // not jump. Halfway through the release the squared fall is at a quarter of that level.
    return levelWhileHeld(*this, gate) * (1.0 - x) * (1.0 - x);
}

void Svf::set(double cutoffHz, double q) {
    // Staying below half the sample rate keeps tan away from its pole at pi/2. The integrator
    // state is left alone, so the cutoff can move while a sound runs.
    const double fc = std::clamp(cutoffHz, 10.0, kSampleRate * 0.45);
    g_ = std::tan(kPi * fc / kSampleRate);
    k_ = 1.0 / std::max(q, 0.05);
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

Svf::Out Svf::process(double x) {
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, x - k_ * v1 - v2};
}

void OnePole::set(double cutoffHz) {
    coeff_ = 1.0 - std::exp(-2.0 * kPi * std::max(cutoffHz, 0.0) / kSampleRate);
}

double softClip(double x) { return std::tanh(x); }

void pingPongDelay(const StereoBuffer& send, StereoBuffer& out, double delaySec, double feedback,
                   double dampHz, double wet) {
    const std::size_t len = std::max<std::size_t>(1, static_cast<std::size_t>(delaySec * kSampleRate));
    std::vector<double> lineL(len, 0.0);
    std::vector<double> lineR(len, 0.0);
    OnePole dampL;
    OnePole dampR;
    dampL.set(dampHz);
    dampR.set(dampHz);
    std::size_t pos = 0;
    const std::size_t n = std::min(send.frames(), out.frames());
    for (std::size_t i = 0; i < n; ++i) {
        const double yl = lineL[pos];
        const double yr = lineR[pos];
        const double in = 0.5 * (static_cast<double>(send.left[i]) + send.right[i]);
        // Input enters the left line alone and the lines feed each other, which makes the repeats
        // alternate. With 0.25 s they land at frames 11025 left, 22050 right and 33075 left,
        // scaled by 1, feedback and feedback squared before damping. Both reads come before these
        // writes, so a line delays by its full length.
        lineL[pos] = in + feedback * dampR.process(yr);
        lineR[pos] = feedback * dampL.process(yl);
        out.left[i] += static_cast<float>(wet * yl);
        out.right[i] += static_cast<float>(wet * yr);
        pos = (pos + 1) % len;
    }
}

namespace {

class Comb {
public:
    explicit Comb(std::size_t length) : buffer_(length, 0.0) {}
    double process(double in, double feedback, double damp) {
        const double out = buffer_[pos_];
        // The low-pass sits inside the loop, so highs fade faster than lows from one round trip to
        // the next.
        store_ = out * (1.0 - damp) + store_ * damp;
        buffer_[pos_] = in + store_ * feedback;
        pos_ = (pos_ + 1) % buffer_.size();
        return out;
    }

private:
    std::vector<double> buffer_;
    std::size_t pos_ = 0;
    double store_ = 0.0;
};

class AllPass {
public:
    explicit AllPass(std::size_t length) : buffer_(length, 0.0) {}
    double process(double in) {
        const double delayed = buffer_[pos_];
        buffer_[pos_] = in + delayed * 0.5;
        pos_ = (pos_ + 1) % buffer_.size();
        return delayed - in;
    }

private:
    std::vector<double> buffer_;
    std::size_t pos_ = 0;
};

// One channel of the room: eight parallel damped combs into four all-passes.
class RoomChannel {
public:
    explicit RoomChannel(std::size_t spread) {
        constexpr std::array<std::size_t, 8> combLengths{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        constexpr std::array<std::size_t, 4> allPassLengths{556, 441, 341, 225};
        for (std::size_t len : combLengths) {
            // Unequal lengths spread the echoes over different frames, and the extra spread makes
            // the two channels differ.
            combs_.emplace_back(len + spread);
        }
        for (std::size_t len : allPassLengths) {
            allPasses_.emplace_back(len + spread);
        }
    }

    double process(double in, double feedback, double damp) {
        double sum = 0.0;
        for (Comb& c : combs_) {
            sum += c.process(in, feedback, damp);
        }
        for (AllPass& a : allPasses_) {
            sum = a.process(sum);
        }
        return sum;
    }

private:
    std::vector<Comb> combs_;
    std::vector<AllPass> allPasses_;
};

}  // namespace

void reverb(const StereoBuffer& send, StereoBuffer& out, double roomSize, double damping, double wet) {
    RoomChannel roomL(0);
    RoomChannel roomR(23);
    // Feedback runs from 0.7 to 0.98, below 1 so the tail dies out; room size 0.5 gives 0.84.
    const double feedback = 0.7 + 0.28 * std::clamp(roomSize, 0.0, 1.0);
    const double damp = 0.4 * std::clamp(damping, 0.0, 1.0);
    // Eight combs add up and ring at high feedback, so the input is cut down first.
    constexpr double inputGain = 0.015;
    const std::size_t n = std::min(send.frames(), out.frames());
    for (std::size_t i = 0; i < n; ++i) {
        const double in = inputGain * (static_cast<double>(send.left[i]) + send.right[i]);
        const double l = roomL.process(in, feedback, damp);
        const double r = roomR.process(in, feedback, damp);
        out.left[i] += static_cast<float>(wet * l);
        out.right[i] += static_cast<float>(wet * r);
    }
}

void highPass(StereoBuffer& buffer, double cutoffHz) {
    Svf l;
    Svf r;
    l.set(cutoffHz, 0.707);
    r.set(cutoffHz, 0.707);
    for (std::size_t i = 0; i < buffer.frames(); ++i) {
        buffer.left[i] = static_cast<float>(l.process(buffer.left[i]).high);
        buffer.right[i] = static_cast<float>(r.process(buffer.right[i]).high);
    }
}

}  // namespace soundgen
