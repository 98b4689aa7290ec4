/*
 * Checks the mastering stage on synthetic signals whose loudness, peak and RMS can be worked out
 * by hand. The sine helper supplies most inputs. The limiter and the fade change their buffer in
 * place, so those tests keep or rebuild an unprocessed copy when they need to compare.
 */
#include "master.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "rng.hpp"

namespace soundgen {
namespace {

StereoBuffer sine(double hz, double amplitude, double seconds) {
    StereoBuffer b(framesFor(seconds));
    for (std::size_t i = 0; i < b.frames(); ++i) {
        const double v = amplitude * std::sin(2.0 * kPi * hz * static_cast<double>(i) / kSampleRate);
        b.left[i] = static_cast<float>(v);
        b.right[i] = static_cast<float>(v);
    }
    return b;
}

TEST(Loudness, SineAtKnownLevelMeasuresAsExpected) {
    // A 1 kHz tone in both channels at -20 dBFS peak reads close to -20 LUFS.
    EXPECT_NEAR(integratedLoudness(sine(1000.0, 0.1, 3.0)), -20.0, 0.3);
    // 10 dB quieter reads 10 LU lower.
    EXPECT_NEAR(integratedLoudness(sine(1000.0, 0.1 / std::sqrt(10.0), 3.0)), -30.0, 0.3);
    // Digital silence has no finite level in decibels, so exactly -200 is expected as the floor
    // value.
    EXPECT_EQ(integratedLoudness(StereoBuffer(framesFor(1.0))), -200.0);
}

TEST(Measure, PeakAndRmsOfASine) {
    const Levels levels = measure(sine(440.0, 0.5, 2.0));
    EXPECT_NEAR(levels.peakDb, gainToDb(0.5), 0.01);
    // A sine's RMS is its peak over the square root of two: 0.5 gives about 0.354, or -9.03 dB.
    EXPECT_NEAR(levels.rmsDb, gainToDb(0.5 / std::sqrt(2.0)), 0.05);
    EXPECT_NEAR(levels.seconds, 2.0, 1e-3);
}

TEST(Limiter, NothingPassesTheCeiling) {
    struct Case {
        const char* name;
        StereoBuffer signal;
    };
    Rng rng(7);
    StereoBuffer noise(framesFor(1.0));
    for (std::size_t i = 0; i < noise.frames(); ++i) {
        noise.left[i] = static_cast<float>(3.0 * rng.bipolar());
        noise.right[i] = static_cast<float>(0.5 * rng.bipolar());
    }
    StereoBuffer clicks(framesFor(1.0));
    // Isolated one-sample spikes, with the right one a sample after the left, test a sudden
    // overshoot on either channel. Stepping from 100 by 5000 ends at 40100, so i + 1 stays inside
    // the one-second buffer.
    for (std::size_t i = 100; i < clicks.frames(); i += 5000) {
        clicks.left[i] = 4.0f;
        clicks.right[i + 1] = -2.0f;
    }
    Case cases[] = {{"loud sine", sine(80.0, 2.0, 1.0)}, {"noise", noise}, {"clicks", clicks}};
    for (Case& c : cases) {
        limit(c.signal, -1.5);
        EXPECT_LE(peakLevel(c.signal), dbToGain(-1.5) + 1e-6) << c.name;
    }
}

TEST(Limiter, QuietSignalIsUntouched) {
    StereoBuffer quiet = sine(300.0, 0.3, 0.5);
    const StereoBuffer original = quiet;
    limit(quiet, -1.5);
    EXPECT_EQ(quiet.left, original.left);
    EXPECT_EQ(quiet.right, original.right);
}

TEST(Fade, EndsAtSilenceAndStartsFromSilence) {
    StereoBuffer b = sine(1000.0, 0.8, 1.0);
    fade(b, 0.1, 0.2);
    EXPECT_EQ(b.left.front(), 0.0f);
    EXPECT_NEAR(b.left.back(), 0.0f, 1e-3);
    // Middle untouched.
    const StereoBuffer ref = sine(1000.0, 0.8, 1.0);
    // Sample 22050 lies at 0.5 s, after the 0.1 s fade-in and before the fade-out begins at 0.8 s,
    // so it must match exactly.
    EXPECT_EQ(b.left[22050], ref.left[22050]);
}

}  // namespace
}  // namespace soundgen
