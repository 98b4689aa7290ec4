/*
 * Measures the level of a stereo buffer and reshapes it in place with a limiter, fades and a tail
 * cut. Loudness runs each channel through a shelf and a high pass, gathers energy in 100 ms steps,
 * joins these into overlapping blocks and averages them through two gates. `measure` puts that
 * figure beside peak and RMS. The limiter goes over the buffer in several passes: gain needed per
 * frame, minimum over a window, moving average, then release. Nothing is kept between calls, as
 * filters and work arrays are built afresh each time.
 */
#include "master.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

namespace soundgen {

namespace {

// Biquad in direct form I, used for the K-weighting curve.
struct Biquad {
    // The filter builders below fill these by position, already divided by a0, so the order of the
    // fields must not change.
    double b0, b1, b2, a1, a2;
    // Past inputs and outputs. Each channel needs its own instance, or the histories of left and
    // right would mix.
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value must move first; otherwise x1 would be overwritten before it reaches x2.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// High shelf of +4 dB above ~1.5 kHz (head diffraction).
Biquad kShelf() {
    const double gainDb = 4.0;
    const double q = 1.0 / std::sqrt(2.0);
    const double fc = 1500.0;
    // The square root of the shelf's amplitude gain, hence 40 and not 20: 10^(4/40) is about
    // 1.259, and its square 1.585 is +4 dB.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * kPi * fc / kSampleRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    const double sa = 2.0 * std::sqrt(a) * alpha;
    const double a0 = (a + 1.0) - (a - 1.0) * c + sa;
    return {a * ((a + 1.0) + (a - 1.0) * c + sa) / a0,
            -2.0 * a * ((a - 1.0) + (a + 1.0) * c) / a0,
            a * ((a + 1.0) + (a - 1.0) * c - sa) / a0,
            2.0 * ((a - 1.0) - (a + 1.0) * c) / a0,
            ((a + 1.0) - (a - 1.0) * c - sa) / a0};
}

// High pass at ~38 Hz.
Biquad kHighPass() {
    const double q = 0.5;
    const double fc = 38.0;
    const double w0 = 2.0 * kPi * fc / kSampleRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    const double a0 = 1.0 + alpha;
    // The three feed-forward terms add up to zero, so a constant offset in the signal contributes
    // nothing to the loudness once the filter settles.
    return {(1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

// Expects the energy of both channels added together, not averaged. A value of 0.1 gives -10.691;
// zero returns the -200 floor instead of taking the logarithm of 0.
double meanSquareToLufs(double ms) { return ms > 0.0 ? -0.691 + 10.0 * std::log10(ms) : -200.0; }

}  // namespace

double integratedLoudness(const StereoBuffer& buffer) {
    // K-weight both channels, then sum the squares of each 100 ms step.
    const std::size_t step = static_cast<std::size_t>(0.1 * kSampleRate);
    // Integer division drops an incomplete last step, which at 44.1 kHz is at most 4409 frames.
    const std::size_t steps = buffer.frames() / step;
    // No gating takes place on this path, so pauses inside a short sound lower its result.
    if (steps < 4) {
        // Shorter than one 400 ms block: use the whole sound as one block.
        Biquad sl = kShelf(), hl = kHighPass(), sr = kShelf(), hr = kHighPass();
        double sum = 0.0;
        for (std::size_t i = 0; i < buffer.frames(); ++i) {
            const double l = hl.process(sl.process(buffer.left[i]));
            const double r = hr.process(sr.process(buffer.right[i]));
            sum += l * l + r * r;
        }
        return buffer.frames() == 0 ? -200.0 : meanSquareToLufs(sum / static_cast<double>(buffer.frames()));
    }
    std::vector<double> stepEnergy(steps, 0.0);
    Biquad sl = kShelf(), hl = kHighPass(), sr = kShelf(), hr = kHighPass();
    // The filters run on across step borders without a reset, so no start-up transient appears
    // inside the sound.
    for (std::size_t i = 0; i < steps * step; ++i) {
        const double l = hl.process(sl.process(buffer.left[i]));
        const double r = hr.process(sr.process(buffer.right[i]));
        stepEnergy[i / step] += l * l + r * r;
    }
    // 400 ms blocks with 75 % overlap.
    std::vector<double> blocks;
    // Neighbouring blocks share three of their four steps. Seven steps give four blocks, starting
    // at steps 0 to 3.
    for (std::size_t s = 0; s + 4 <= steps; ++s) {
        const double e = stepEnergy[s] + stepEnergy[s + 1] + stepEnergy[s + 2] + stepEnergy[s + 3];
        blocks.push_back(e / static_cast<double>(4 * step));
    }
    // Averages energies, not decibel values, over the blocks strictly above the gate. Returns 0
    // when none passes, which the callers turn into -200.
    auto gatedMean = [&blocks](double gateLufs) {
        double sum = 0.0;
        std::size_t count = 0;
        for (double b : blocks) {
            if (meanSquareToLufs(b) > gateLufs) {
                sum += b;
                ++count;
            }
        }
        return count == 0 ? 0.0 : sum / static_cast<double>(count);
    };
    const double absolute = gatedMean(-70.0);
    if (absolute <= 0.0) {
        return -200.0;
    }
    // The second gate depends on the result of the first. With half the blocks at -14 LUFS and
    // half at -60, the first mean is about -17, the gate lands at -27, and the quiet half drops
    // out, leaving -14.
    const double relativeGate = meanSquareToLufs(absolute) - 10.0;
    return meanSquareToLufs(gatedMean(relativeGate));
}

double peakLevel(const StereoBuffer& buffer) {
    double peak = 0.0;
    for (std::size_t i = 0; i < buffer.frames(); ++i) {
        peak = std::max({peak, std::fabs(static_cast<double>(buffer.left[i])),
                         std::fabs(static_cast<double>(buffer.right[i]))});
    }
    return peak;
}

Levels measure(const StereoBuffer& buffer) {
    Levels levels;
    levels.seconds = buffer.seconds();
    levels.peakDb = gainToDb(peakLevel(buffer));
    double sum = 0.0;
    for (std::size_t i = 0; i < buffer.frames(); ++i) {
        sum += static_cast<double>(buffer.left[i]) * buffer.left[i] +
               static_cast<double>(buffer.right[i]) * buffer.right[i];
    }
    if (buffer.frames() > 0) {
        // The divisor counts samples of both channels. A sound on the left alone with an RMS of
        // 0.5 therefore reads 0.354, or 3 dB less. An empty buffer skips this and keeps the
        // default.
        levels.rmsDb = gainToDb(std::sqrt(sum / (2.0 * static_cast<double>(buffer.frames()))));
    }
    levels.loudnessLufs = integratedLoudness(buffer);
    return levels;
}

// Both channels get the same gain, so limiting does not shift the stereo image.
void limit(StereoBuffer& buffer, double ceilingDb, double lookaheadSec, double releaseSec) {
    const std::size_t n = buffer.frames();
    if (n == 0) {
        return;
    }
    const double ceiling = dbToGain(ceilingDb);
    // At least one frame, however short the time. The default 4 ms gives 176 frames at 44.1 kHz.
    const auto look = std::max<std::size_t>(1, static_cast<std::size_t>(lookaheadSec * kSampleRate));

    // Gain each frame needs on its own.
    std::vector<double> need(n, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double p = std::max(std::fabs(static_cast<double>(buffer.left[i])),
                                  std::fabs(static_cast<double>(buffer.right[i])));
        // With a ceiling of 0.5, a peak of 0.8 needs a gain of 0.625.
        need[i] = p > ceiling ? ceiling / p : 1.0;
    }

    // Minimum over [i - look, i + look] (sliding window with a monotone deque).
    std::vector<double> windowMin(n, 1.0);
    std::deque<std::size_t> q;
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t hi = std::min(n - 1, i + look);
        while (next <= hi) {
            // An older entry that is no lower than the new one can never be the minimum again,
            // because the new one stays in the window longer. The queue thus rises from front to
            // back, with the minimum in front.
            while (!q.empty() && need[q.back()] >= need[next]) {
                q.pop_back();
            }
            q.push_back(next);
            ++next;
        }
        const std::size_t lo = i >= look ? i - look : 0;
        // Cannot empty the queue: the newest index is `hi`, which is never below `lo`.
        while (q.front() < lo) {
            q.pop_front();
        }
        windowMin[i] = need[q.front()];
    }

    // Average over [i - look/2, i + look/2]: every value averaged already
    // covers frame i, so the smoothed gain stays at or below need[i].
    const std::size_t half = look / 2;
    // Running sums make each average below a single subtraction, whatever the window length.
    std::vector<double> prefix(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        prefix[i + 1] = prefix[i] + windowMin[i];
    }
    // Share of the remaining distance to 1 that is regained per frame; after `releaseSec` about 63
    // % of a reduction has gone.
    const double releaseStep = 1.0 - std::exp(-1.0 / (releaseSec * kSampleRate));
    double gain = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t lo = i >= half ? i - half : 0;
        const std::size_t hi = std::min(n, i + half + 1);
        // Near both ends the window is cut short, so the division uses the real number of values.
        const double smooth = (prefix[hi] - prefix[lo]) / static_cast<double>(hi - lo);
        // Guards the ceiling against rounding in the long running sums.
        const double target = std::min(smooth, need[i]);
        // A lower target applies at once, which does not click because the target itself already
        // slopes down ahead of the peak. Upwards the gain moves by the release step alone.
        gain = std::min(target, gain + (1.0 - gain) * releaseStep);
        buffer.left[i] = static_cast<float>(buffer.left[i] * gain);
        buffer.right[i] = static_cast<float>(buffer.right[i] * gain);
    }
}

// The gain is exactly 0 on the first frame of a fade-in and on the last frame of a fade-out. A
// length of zero skips its loop and with it the division. Fades that overlap in a short sound
// multiply.
void fade(StereoBuffer& buffer, double fadeInSec, double fadeOutSec) {
    const std::size_t n = buffer.frames();
    const std::size_t in = std::min(n, framesFor(fadeInSec));
    for (std::size_t i = 0; i < in; ++i) {
        const double g = static_cast<double>(i) / static_cast<double>(in);
        buffer.left[i] = static_cast<float>(buffer.left[i] * g);
        buffer.right[i] = static_cast<float>(buffer.right[i] * g);
    }
    const std::size_t out = std::min(n, framesFor(fadeOutSec));
    for (std::size_t k = 0; k < out; ++k) {
        const std::size_t i = n - 1 - k;
        const double g = static_cast<double>(k) / static_cast<double>(out);
        buffer.left[i] = static_cast<float>(buffer.left[i] * g);
        buffer.right[i] = static_cast<float>(buffer.right[i] * g);
    }
}

// If no frame is above the threshold, `last` stays 0, and the first frame plus the `keepSec`
// margin remain. The minimum keeps the resize from lengthening the buffer.
void trimTail(StereoBuffer& buffer, double thresholdDb, double keepSec) {
    const double threshold = dbToGain(thresholdDb);
    std::size_t last = 0;
    for (std::size_t i = 0; i < buffer.frames(); ++i) {
        if (std::fabs(buffer.left[i]) > threshold || std::fabs(buffer.right[i]) > threshold) {
            last = i;
        }
    }
    const std::size_t keep = std::min(buffer.frames(), last + 1 + framesFor(keepSec));
    buffer.left.resize(keep);
    buffer.right.resize(keep);
}

}  // namespace soundgen
