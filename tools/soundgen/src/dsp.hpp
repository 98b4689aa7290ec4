#pragma once

// Building blocks of the synthesiser: buffers, oscillators, envelopes,
// filters and the two room effects (ping-pong echo and reverb).
//
// Units used throughout the generator:
//   time       seconds (double)
//   frequency  hertz
//   pitch      MIDI note numbers (69 = A4 = 440 Hz), fractional allowed
//   level      linear amplitude, 1.0 = digital full scale (0 dBFS)
//   pan        -1 = hard left, 0 = centre, +1 = hard right

#include <cstddef>
#include <vector>

namespace soundgen {

constexpr int kSampleRateHz = 44100;
constexpr double kSampleRate = static_cast<double>(kSampleRateHz);
constexpr double kPi = 3.14159265358979323846;

double midiToHz(double midi);
double dbToGain(double db);
double gainToDb(double gain);

// Number of whole frames covering `seconds`.
std::size_t framesFor(double seconds);

// Two-channel sample buffer at kSampleRate.
class StereoBuffer {
public:
    explicit StereoBuffer(std::size_t frames = 0);

    std::size_t frames() const { return left.size(); }
    double seconds() const { return static_cast<double>(frames()) / kSampleRate; }

    // Adds a frame; silently ignores positions past the end.
    void add(std::size_t frame, double l, double r) {
        if (frame < left.size()) {
            left[frame] += static_cast<float>(l);
            right[frame] += static_cast<float>(r);
        }
    }

    void mixFrom(const StereoBuffer& other, double gain);
    void scale(double gain);
    void clear();

    std::vector<float> left;
    std::vector<float> right;
};

// Constant-power pan law.
struct PanGains {
    double left;
    double right;
};
PanGains panGains(double pan);

// Band-limited (polyBLEP) oscillator with a free-running phase in cycles [0, 1).
class Oscillator {
public:
    enum class Shape { Sine, Triangle, Saw, Pulse };

    explicit Oscillator(Shape shape, double startPhase = 0.0) : shape_(shape), phase_(startPhase) {}

    // One sample at `hz`; `pulseWidth` (0..1) only matters for Pulse.
    double next(double hz, double pulseWidth = 0.5);

private:
    Shape shape_;
    double phase_;
};

// Attack/decay/sustain/release envelope evaluated in closed form.
// attack: seconds to reach 1; decay: time constant (s) of the fall towards
// sustain; sustain: level held while the gate is open; release: seconds to
// fall to silence after the gate closes.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.05;

    // Level at `t` seconds after note-on for a note held `gate` seconds.
    double at(double t, double gate) const;
};

// State-variable filter (trapezoidal integration); stable under fast
// cutoff changes, which the filter sweeps rely on.
class Svf {
public:
    struct Out {
        double low;
        double band;
        double high;
    };

    // cutoff in Hz, q = resonance (0.5 gentle, 0.707 flat, > 2 ringing).
    void set(double cutoffHz, double q);
    Out process(double x);

private:
    double g_ = 0.0;
    double k_ = 1.414;
    double a1_ = 1.0;
    double a2_ = 0.0;
    double a3_ = 0.0;
    double ic1_ = 0.0;
    double ic2_ = 0.0;
};

// One-pole low-pass smoothing filter.
class OnePole {
public:
    void set(double cutoffHz);
    double process(double x) {
        state_ += coeff_ * (x - state_);
        return state_;
    }

private:
    double coeff_ = 1.0;
    double state_ = 0.0;
};

// Soft saturation, unity slope at zero, never above +-1.
double softClip(double x);

// Tempo echo bouncing between the speakers: the first repeat comes from the
// left, the next from the right and so on. Reads `send`, adds the echoes to `out`.
void pingPongDelay(const StereoBuffer& send, StereoBuffer& out, double delaySec, double feedback,
                   double dampHz, double wet);

// Comb/all-pass room reverb. Reads `send`, adds the reverberated signal to `out`.
// roomSize 0..1 (longer tail), damping 0..1 (darker tail).
void reverb(const StereoBuffer& send, StereoBuffer& out, double roomSize, double damping, double wet);

// Removes rumble below `cutoffHz` (and any DC) from both channels in place.
void highPass(StereoBuffer& buffer, double cutoffHz);

}  // namespace soundgen
