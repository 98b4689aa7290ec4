/*
 * Renders one note or drum hit per call and adds it to a buffer the caller shares between them, so
 * overlapping sounds simply sum. The synth voice runs oscillators through a filter per side,
 * optional saturation, then envelope, velocity and pan; the drums shape sines, noise and a
 * metallic bank with short exponential decays. Oscillators and filters are created afresh in each
 * call, but drum noise comes from the caller's generator, so the order of drum calls decides which
 * draws a hit gets.
 */
#include "instruments.hpp"

#include <array>
#include <cmath>

namespace soundgen {

namespace {

std::size_t frameAt(double seconds) {
    // Rounds to the nearest frame. A negative start becomes 0, so the note is moved to the
    // beginning, not trimmed.
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::llround(seconds * kSampleRate));
}

// Six square waves at clashing frequencies: the metallic part of hats and cymbals.
class MetalBank {
public:
    double next() {
        constexpr std::array<double, 6> hz{205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
        double sum = 0.0;
        for (std::size_t i = 0; i < hz.size(); ++i) {
            // The factor 1.37 places the bank between 281 and 1096 Hz. The frequencies are not
            // multiples of a common low note, so the sum clangs instead of forming a pitch.
            phase_[i] += hz[i] * 1.37 / kSampleRate;
            phase_[i] -= std::floor(phase_[i]);
            sum += phase_[i] < 0.5 ? 1.0 : -1.0;
        }
        return sum / 6.0;
    }

private:
    std::array<double, 6> phase_{0.0, 0.13, 0.29, 0.41, 0.57, 0.73};
};

}  // namespace

void renderSynth(const Patch& p, const NoteEvent& n, StereoBuffer& out) {
    const std::size_t first = frameAt(n.startSec);
    Adsr amp = p.amp;
    if (n.releaseSec >= 0.0) {
        amp.release = n.releaseSec;
    }
    // Gate plus release sets the length; using the overridden release here keeps a long final
    // chord from being cut short.
    const std::size_t count = framesFor(n.lengthSec + amp.release);
    Oscillator sawA(Oscillator::Shape::Saw, 0.0);
    Oscillator sawB(Oscillator::Shape::Saw, 0.31);
    Oscillator pulseA(Oscillator::Shape::Pulse, 0.0);
    Oscillator pulseB(Oscillator::Shape::Pulse, 0.53);
    Oscillator tri(Oscillator::Shape::Triangle, 0.0);
    Oscillator sine(Oscillator::Shape::Sine, 0.0);
    Oscillator sub(Oscillator::Shape::Sine, 0.0);
    Svf filterL;
    Svf filterR;
    const bool doubled = p.detuneCents != 0.0;
    // Twelve cents give a factor of 1.007: at 440 Hz the copies sit at 437 and 443 Hz, with the
    // note between them.
    const double detune = std::pow(2.0, p.detuneCents / 1200.0);
    const double baseHz = midiToHz(n.midi);
    const bool bends = p.vibratoCents != 0.0 || p.blipSemitones != 0.0;
    // With keyTrack 1 a note at 880 Hz doubles the cutoff; with 0 the factor is 1 whatever the
    // pitch.
    const double track = std::pow(baseHz / 440.0, p.keyTrack);
    const PanGains pan = panGains(n.pan);
    // The weights add up to 1. Width 0.5 sends copy A 75% left and 25% right, and copy B the other
    // way round.
    const double spreadA = 0.5 * (1.0 + p.width);
    const double spreadB = 0.5 * (1.0 - p.width);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double env = amp.at(t, n.lengthSec);
        // The envelope is also 0 on the first frame of an attack, so without the time test such a
        // note would end before it began.
        if (env <= 0.0 && t > n.lengthSec) {
            break;
        }
        double hz = baseHz;
        if (bends) {
            double cents = 0.0;
            if (p.vibratoCents != 0.0 && t > p.vibratoDelaySec) {
                // Vibrato depth grows from 0 over 0.25 s, which avoids a pitch jump even though
                // its sine is timed from note-on.
                const double ramp = std::min(1.0, (t - p.vibratoDelaySec) / 0.25);
                cents += p.vibratoCents * ramp * std::sin(2.0 * kPi * p.vibratoHz * t);
            }
            if (p.blipSemitones != 0.0) {
                // 100 cents per semitone: a blip of 12 starts at 1200 cents, twice the frequency,
                // and fades back to the note.
                cents += 100.0 * p.blipSemitones * std::exp(-t / p.blipSec);
            }
            hz *= std::pow(2.0, cents / 1200.0);
        }
        const double pw = p.pulseWidth + p.pwmDepth * std::sin(2.0 * kPi * p.pwmHz * t);
        const double a = p.sawLevel * sawA.next(hz / detune) + p.pulseLevel * pulseA.next(hz / detune, pw);
        double b = a;
        if (doubled) {
            b = p.sawLevel * sawB.next(hz * detune) + p.pulseLevel * pulseB.next(hz * detune, pw);
        }
        const double common = p.triangleLevel * tri.next(hz) + p.sineLevel * sine.next(hz) +
                              p.subLevel * sub.next(hz * 0.5);
        double l = common + (doubled ? spreadA * a + spreadB * b : a);
        double r = common + (doubled ? spreadB * a + spreadA * b : a);
        if ((i & 7) == 0) {
            const double cutoff =
                (p.cutoffHz * track + p.cutoffEnvHz * std::exp(-t / p.cutoffEnvSec)) * n.brightness;
            filterL.set(cutoff, p.resonance);
            filterR.set(cutoff, p.resonance);
        }
        l = filterL.process(l).low;
        r = filterR.process(r).low;
        if (p.drive > 0.0) {
            // Dividing by drive keeps quiet parts at their level and caps loud ones at 1 / drive:
            // with drive 2, 0.1 becomes 0.099 and 1.0 becomes 0.48.
            l = softClip(l * p.drive) / p.drive;
            r = softClip(r * p.drive) / p.drive;
        }
        const double g = env * n.velocity * p.gain;
        out.add(first + i, l * g * pan.left, r * g * pan.right);
    }
}

void renderKick(double start, double velocity, StereoBuffer& out, Rng& rng) {
    const std::size_t first = frameAt(start);
    const std::size_t count = framesFor(0.45);
    double phase = 0.0;
    OnePole clickTone;
    clickTone.set(4000.0);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Starts at 467 Hz. The 300 Hz part is gone within some 20 ms and gives the knock, while
        // the 120 Hz part sinks more slowly into the 47 Hz body.
        const double hz = 47.0 + 120.0 * std::exp(-t / 0.032) + 300.0 * std::exp(-t / 0.004);
        phase += hz / kSampleRate;
        phase -= std::floor(phase);
        const double attack = std::min(1.0, t / 0.0008);
        const double body = std::sin(2.0 * kPi * phase) * attack * std::exp(-t / 0.21);
        const double click = clickTone.process(rng.bipolar()) * std::exp(-t / 0.0025) * 0.6;
        // At 0.45 s the body would still be at 12%, so the last 50 ms fade out to avoid a click at
        // the cut.
        const double tail = t > 0.40 ? (0.45 - t) / 0.05 : 1.0;
        const double y = softClip(1.8 * (body + click)) * 0.8 * velocity * tail;
        out.add(first + i, y, y);
    }
}

void renderSnare(double start, double velocity, double pan, StereoBuffer& out, Rng& rng) {
    const std::size_t first = frameAt(start);
    const std::size_t count = framesFor(0.38);
    Svf noiseFilter;
    noiseFilter.set(5200.0, 0.6);
    Svf air;
    air.set(1100.0, 0.7);
    double p1 = 0.0;
    double p2 = 0.0;
    const PanGains g = panGains(pan);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double drop = 1.0 + 0.5 * std::exp(-t / 0.015);
        p1 += 185.0 * drop / kSampleRate;
        p2 += 330.0 * drop / kSampleRate;
        const double tone = (0.65 * std::sin(2.0 * kPi * p1) + 0.35 * std::sin(2.0 * kPi * p2)) * std::exp(-t / 0.055);
        // Low-pass at 5200 Hz, then high-pass at 1100 Hz, leaves a band of noise above the two
        // drum tones.
        const double hiss = air.process(noiseFilter.process(rng.bipolar()).low).high * std::exp(-t / 0.12);
        const double tail = t > 0.33 ? (0.38 - t) / 0.05 : 1.0;
        const double attack = std::min(1.0, t / 0.0006);
        const double y = softClip(1.3 * (0.55 * tone + 1.1 * hiss)) * 0.75 * velocity * tail * attack;
        out.add(first + i, y * g.left, y * g.right);
    }
}

void renderClap(double start, double velocity, double pan, StereoBuffer& out, Rng& rng) {
    const std::size_t first = frameAt(start);
    const std::size_t count = framesFor(0.3);
    Svf band;
    band.set(1300.0, 1.2);
    const PanGains g = panGains(pan);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Three quick slaps and a short room tail.
        double env = 0.0;
        // Slaps start at 0, 11 and 22 ms. Taking the maximum instead of a sum keeps the envelope
        // at 1 or less; the first has dropped to 0.11 when the second strikes.
        for (int k = 0; k < 3; ++k) {
            const double tk = t - 0.011 * k;
            if (tk >= 0.0) {
                env = std::max(env, std::exp(-tk / 0.005));
            }
        }
        // Begins with the third slap but at 0.8, and takes over about 1.2 ms later because the
        // slap dies much faster.
        if (t >= 0.022) {
            env = std::max(env, 0.8 * std::exp(-(t - 0.022) / 0.09));
        }
        const double tail = t > 0.26 ? (0.3 - t) / 0.04 : 1.0;
        const double y = band.process(rng.bipolar()).band * env * 1.4 * velocity * tail;
        out.add(first + i, y * g.left, y * g.right);
    }
}

// Nothing here stops an earlier hat: a closed one adds on top of an open one still ringing.
void renderHat(double start, double velocity, bool open, double pan, StereoBuffer& out, Rng& rng) {
    const std::size_t first = frameAt(start);
    const double length = open ? 0.42 : 0.09;
    const double decay = open ? 0.16 : 0.026;
    const std::size_t count = framesFor(length);
    Svf high;
    high.set(7200.0, 0.8);
    MetalBank metal;
    const PanGains g = panGains(pan);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double raw = 0.65 * rng.bipolar() + 0.5 * metal.next();
        const double tail = t > length - 0.03 ? (length - t) / 0.03 : 1.0;
        const double y = high.process(raw).high * std::exp(-t / decay) * 0.55 * velocity * tail;
        out.add(first + i, y * g.left, y * g.right);
    }
}

void renderCrash(double start, double velocity, StereoBuffer& out, Rng& rng) {
    const std::size_t first = frameAt(start);
    const double length = 2.2;
    const std::size_t count = framesFor(length);
    Svf highL;
    Svf highR;
    highL.set(4200.0, 0.6);
    highR.set(4600.0, 0.6);
    MetalBank metal;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double m = 0.35 * metal.next();
        // Two decays in one: 0.55 falls with a 90 ms constant for the strike, 0.45 with 750 ms for
        // the wash.
        const double env = std::min(1.0, t / 0.002) * (0.55 * std::exp(-t / 0.09) + 0.45 * std::exp(-t / 0.75));
        const double tail = t > length - 0.2 ? (length - t) / 0.2 : 1.0;
        // Separate noise draws per side give width, while the metal part is common to both.
        const double l = highL.process(rng.bipolar() + m).high;
        const double r = highR.process(rng.bipolar() + m).high;
        const double k = env * 0.42 * velocity * tail;
        out.add(first + i, l * k, r * k);
    }
}

void renderTom(double start, double midi, double velocity, double pan, StereoBuffer& out, Rng& rng) {
    const std::size_t first = frameAt(start);
    const std::size_t count = framesFor(0.4);
    const double hz = midiToHz(midi);
    double phase = 0.0;
    OnePole soft;
    soft.set(2500.0);
    const PanGains g = panGains(pan);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Starts at 1.6 times the note and settles on it: midi 45 falls from 176 to 110 Hz.
        phase += hz * (1.0 + 0.6 * std::exp(-t / 0.03)) / kSampleRate;
        phase -= std::floor(phase);
        const double body = std::sin(2.0 * kPi * phase) * std::exp(-t / 0.16);
        const double hit = soft.process(rng.bipolar()) * std::exp(-t / 0.01) * 0.5;
        const double tail = t > 0.35 ? (0.4 - t) / 0.05 : 1.0;
        const double y = softClip(1.5 * (body + hit)) * 0.7 * velocity * tail;
        out.add(first + i, y * g.left, y * g.right);
    }
}

void renderRiser(double start, double length, double velocity, StereoBuffer& out, Rng& rng) {
    const std::size_t first = frameAt(start);
    const std::size_t count = framesFor(length);
    Svf bandL;
    Svf bandR;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(count);
        if ((i & 15) == 0) {
            // Equal ratios in equal time: halfway the cutoff is 250 * 6 = 1500 Hz, not the 4625 Hz
            // of a straight line.
            const double cutoff = 250.0 * std::pow(9000.0 / 250.0, x);
            bandL.set(cutoff, 1.8);
            bandR.set(cutoff * 1.07, 1.8);
        }
        // Squared, so halfway through the swell is at a quarter of its final level; it then stops
        // at its loudest, without a fade.
        const double level = x * x * 0.5 * velocity;
        out.add(first + i, bandL.process(rng.bipolar()).band * level, bandR.process(rng.bipolar()).band * level);
    }
}

}  // namespace soundgen
