#pragma once

// Final stage for every file: level measurement, loudness matching, a
// look-ahead peak limiter and fades.

#include "dsp.hpp"

namespace soundgen {

struct Levels {
    double seconds = 0.0;
    double peakDb = -200.0;      // highest absolute sample, dBFS
    double rmsDb = -200.0;       // RMS of both channels over the whole file, dBFS
    double loudnessLufs = -200.0; // gated integrated loudness (K-weighted), LUFS
};

Levels measure(const StereoBuffer& buffer);

// Gated integrated loudness in LUFS (K-weighting, 400 ms blocks, absolute
// gate -70 LUFS, relative gate -10 LU). Returns -200 for silence.
double integratedLoudness(const StereoBuffer& buffer);

double peakLevel(const StereoBuffer& buffer);

// Brings every sample under `ceilingDb` (dBFS) with `lookaheadSec` of
// anticipation and a smooth recovery over `releaseSec`. The gain never rises
// above 1, so quiet passages pass untouched.
void limit(StereoBuffer& buffer, double ceilingDb, double lookaheadSec = 0.004, double releaseSec = 0.12);

// Linear fades at the start and end (seconds); `fadeOutSec` ends at the last frame.
void fade(StereoBuffer& buffer, double fadeInSec, double fadeOutSec);

// Cuts trailing frames quieter than `thresholdDb`, keeping `keepSec` after the last loud one.
void trimTail(StereoBuffer& buffer, double thresholdDb, double keepSec);

}  // namespace soundgen
