#pragma once

// The band: a general subtractive synth voice used for lead, bass, arpeggio
// and pad, plus the synthesised drum kit. Every renderer adds its sound into
// a StereoBuffer at the note's start time.

#include "dsp.hpp"
#include "rng.hpp"

namespace soundgen {

// Sound of one synth voice. Oscillator levels are linear mix amounts.
struct Patch {
    double sawLevel = 0.0;
    double pulseLevel = 0.0;
    double triangleLevel = 0.0;
    double sineLevel = 0.0;
    double subLevel = 0.0;          // sine one octave below
    double pulseWidth = 0.5;        // duty cycle 0..1
    double pwmDepth = 0.0;          // duty-cycle wobble
    double pwmHz = 0.0;
    double detuneCents = 0.0;       // saw/pulse doubled, one copy up and one down
    double width = 0.0;             // 0 = doubled copies centred, 1 = split hard left/right
    double vibratoCents = 0.0;
    double vibratoHz = 5.5;
    double vibratoDelaySec = 0.15;
    double blipSemitones = 0.0;     // pitch starts this much higher and drops quickly
    double blipSec = 0.01;
    Adsr amp;
    double cutoffHz = 8000.0;       // low-pass cutoff after the envelope has settled
    double cutoffEnvHz = 0.0;       // extra cutoff at note-on, decaying away
    double cutoffEnvSec = 0.15;
    double resonance = 0.7;
    double keyTrack = 0.0;          // 1 = cutoff follows pitch one-to-one (relative to A4)
    double drive = 0.0;             // 0 = clean, > 0 tanh saturation
    double gain = 1.0;
};

struct NoteEvent {
    double startSec = 0.0;
    double lengthSec = 0.1;   // gate length; the release follows it
    double midi = 60.0;
    double velocity = 1.0;    // 0..1
    double pan = 0.0;
    double brightness = 1.0;  // multiplies the patch's cutoff
    double releaseSec = -1.0; // overrides the patch's release when >= 0 (final chords)
};

void renderSynth(const Patch& patch, const NoteEvent& note, StereoBuffer& out);

// Drum kit. start in seconds, velocity 0..1, pan -1..1.
void renderKick(double start, double velocity, StereoBuffer& out, Rng& rng);
void renderSnare(double start, double velocity, double pan, StereoBuffer& out, Rng& rng);
void renderClap(double start, double velocity, double pan, StereoBuffer& out, Rng& rng);
void renderHat(double start, double velocity, bool open, double pan, StereoBuffer& out, Rng& rng);
void renderCrash(double start, double velocity, StereoBuffer& out, Rng& rng);
void renderTom(double start, double midi, double velocity, double pan, StereoBuffer& out, Rng& rng);

// Filtered noise sweeping upwards for `length` seconds, ending at full level.
void renderRiser(double start, double length, double velocity, StereoBuffer& out, Rng& rng);

}  // namespace soundgen
