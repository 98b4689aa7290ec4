/*
 * Builds three finished sounds and returns each as its own buffer. The shot is a single loop; the
 * two explosions are layered by helpers that add into one buffer from a given start time, where
 * add drops frames past the end. Their layers draw from one generator passed by reference, so
 * moving or lengthening a noise layer changes the noise the later ones get. Reverb comes last,
 * computed from the complete dry mix into a separate buffer and then mixed back.
 */
#include "effects.hpp"

#include <algorithm>
#include <cmath>

#include "rng.hpp"

namespace soundgen {

namespace {

// Low boom with a falling pitch: the body of every explosion.
void addThump(StereoBuffer& out, double start, double fromHz, double toHz, double dropSec, double decaySec,
              double level, double pan) {
    const auto first = static_cast<std::size_t>(std::llround(start * kSampleRate));
    // Six decay constants bring the envelope down to about 0.0025 (-52 dB), so stopping there
    // needs no fade.
    const std::size_t count = framesFor(decaySec * 6.0);
    const PanGains g = panGains(pan);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double hz = toHz + (fromHz - toHz) * std::exp(-t / dropSec);
        // Phase is summed frame by frame because the pitch moves; sin(2 pi hz t) with a changing
        // hz would sweep at the wrong rate.
        phase += hz / kSampleRate;
        phase -= std::floor(phase);
        const double env = std::min(1.0, t / 0.002) * std::exp(-t / decaySec);
        const double y = softClip(1.6 * std::sin(2.0 * kPi * phase)) * env * level;
        out.add(first + i, y * g.left, y * g.right);
    }
}

// Noise through a low-pass whose cutoff falls from bright to dark.
// `spread` 0 = same noise both sides, 1 = independent noise left and right.
void addBlast(StereoBuffer& out, Rng& rng, double start, double length, double fromHz, double toHz,
              double sweepSec, double decaySec, double level, double spread) {
    const auto first = static_cast<std::size_t>(std::llround(start * kSampleRate));
    const std::size_t count = framesFor(length);
    Svf l1, l2, r1, r2;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Retuning costs tan and exp calls, so it happens once in 8 frames (0.18 ms). Frame 0
        // qualifies, which matters because the low-pass output of an Svf that was never set stays
        // silent.
        if ((i & 7) == 0) {
            const double cutoff = toHz + (fromHz - toHz) * std::exp(-t / sweepSec);
            l1.set(cutoff, 0.7);
            l2.set(cutoff, 0.7);
            r1.set(cutoff * 1.05, 0.7);
            r2.set(cutoff * 1.05, 0.7);
        }
        // Three draws per frame whatever the spread, so changing spread leaves the random sequence
        // of later layers in place.
        const double shared = rng.bipolar();
        const double nl = (1.0 - spread) * shared + spread * rng.bipolar();
        const double nr = (1.0 - spread) * shared + spread * rng.bipolar();
        // Fades linearly over the last 50 ms, as the exponential may still be audible there: the
        // rumble layer has fallen just to exp(-2.6 / 1.1) = 0.09.
        const double tail = t > length - 0.05 ? std::max(0.0, (length - t) / 0.05) : 1.0;
        const double env = std::min(1.0, t / 0.0015) * std::exp(-t / decaySec) * level * tail;
        out.add(first + i, l2.process(l1.process(nl).low).low * env, r2.process(r1.process(nr).low).low * env);
    }
}

// A small crackle: a few milliseconds of band-passed noise.
void addCrackle(StereoBuffer& out, Rng& rng, double start, double centreHz, double lengthSec, double level,
                double pan) {
    const auto first = static_cast<std::size_t>(std::llround(start * kSampleRate));
    const std::size_t count = framesFor(lengthSec);
    Svf band;
    band.set(centreHz, 1.5);
    const PanGains g = panGains(pan);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Tied to the length, so short and long crackles alike end at exp(-1 / 0.3), about 0.036
        // of their start.
        const double env = std::exp(-t / (lengthSec * 0.3));
        const double y = band.process(rng.bipolar()).band * env * level;
        out.add(first + i, y * g.left, y * g.right);
    }
}

}  // namespace

StereoBuffer shotSound() {
    const double length = 0.2;
    StereoBuffer out(framesFor(length));
    Rng rng(0x5407);
    Oscillator pulse(Oscillator::Shape::Pulse, 0.0);
    Oscillator saw(Oscillator::Shape::Saw, 0.25);
    Svf filterL;
    Svf filterR;
    OnePole clickFilter;
    clickFilter.set(9000.0);
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Pitch dives from about 2.2 kHz to 250 Hz.
        const double midi = 55.0 + (98.0 - 55.0) * std::exp(-t / 0.045);
        const double hz = midiToHz(midi);
        // The duty cycle widens from 0.3 towards 0.45 over the shot, and the saw runs 12 cents
        // sharp so the two beat against each other.
        const double tone = 0.6 * pulse.next(hz, 0.3 + 0.15 * t / length) + 0.4 * saw.next(hz * 1.007);
        const double click = clickFilter.process(rng.bipolar()) * std::exp(-t / 0.002) * 0.5;
        if ((i & 7) == 0) {
            const double cutoff = 1800.0 + 9000.0 * std::exp(-t / 0.05);
            filterL.set(cutoff, 1.4);
            // The 10% higher cutoff on the right is what sets the sides apart, both being fed the
            // same tone and click.
            filterR.set(cutoff * 1.1, 1.4);
        }
        const double env = std::min(1.0, t / 0.0015) * std::exp(-t / 0.06);
        const double tail = t > length - 0.03 ? (length - t) / 0.03 : 1.0;
        const double l = filterL.process(tone + click).low * env * tail;
        const double r = filterR.process(tone + click).low * env * tail;
        out.add(i, l, r);
    }
    return out;
}

StereoBuffer explosionSound() {
    const double length = 0.85;
    StereoBuffer out(framesFor(length));
    Rng rng(0xB00A);
    addBlast(out, rng, 0.0, length, 7000.0, 350.0, 0.12, 0.2, 1.0, 0.35);
    addThump(out, 0.0, 110.0, 42.0, 0.05, 0.14, 0.9, 0.0);
    // Crackles, thinning out as the cloud disperses.
    for (int k = 0; k < 14; ++k) {
        // The exponent crowds crackles towards the blast: a draw of 0.5 lands at 0.02 + 0.45 *
        // 0.33 = 0.17 s rather than 0.245 s.
        const double t = 0.02 + 0.45 * std::pow(rng.uniform(), 1.6);
        addCrackle(out, rng, t, rng.range(1500.0, 4500.0), rng.range(0.006, 0.02),
                   0.6 * std::exp(-t / 0.3), rng.range(-0.7, 0.7));
    }
    StereoBuffer room(out.frames());
    reverb(out, room, 0.5, 0.5, 0.5);
    out.mixFrom(room, 1.0);
    return out;
}

StereoBuffer bigExplosionSound() {
    const double length = 2.6;
    StereoBuffer out(framesFor(length));
    Rng rng(0xB16B00A);
    // Main blast and its deep thump.
    addBlast(out, rng, 0.0, 1.2, 9000.0, 600.0, 0.15, 0.25, 1.0, 0.4);
    addThump(out, 0.0, 90.0, 30.0, 0.12, 0.4, 1.0, 0.0);
    // Rumble: dark noise swelling and slowly dying away.
    addBlast(out, rng, 0.0, length, 260.0, 110.0, 0.8, 1.1, 2.0, 0.6);
    // Two after-shocks, one each side.
    addBlast(out, rng, 0.38, 0.8, 5000.0, 400.0, 0.1, 0.18, 0.55, 0.3);
    // addBlast takes no pan, so the side of an after-shock comes from its thump alone.
    addThump(out, 0.38, 80.0, 38.0, 0.06, 0.18, 0.5, -0.5);
    addBlast(out, rng, 0.82, 0.7, 4000.0, 350.0, 0.1, 0.15, 0.4, 0.3);
    addThump(out, 0.82, 75.0, 36.0, 0.06, 0.16, 0.4, 0.5);
    // Debris: crackles and pops spread across the stereo field.
    for (int k = 0; k < 55; ++k) {
        const double t = 0.05 + 2.1 * std::pow(rng.uniform(), 1.8);
        addCrackle(out, rng, t, rng.range(900.0, 5500.0), rng.range(0.008, 0.04),
                   0.55 * std::exp(-t / 0.9), rng.range(-0.9, 0.9));
    }
    StereoBuffer room(out.frames());
    // Feedback works out at 0.91 against 0.84 for the small explosion, hence the longer tail.
    reverb(out, room, 0.75, 0.4, 0.6);
    out.mixFrom(room, 1.0);
    return out;
}

}  // namespace soundgen
