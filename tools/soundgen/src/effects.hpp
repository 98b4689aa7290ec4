#pragma once

// The game's sound effects, synthesised from oscillators and noise.

#include "dsp.hpp"

namespace soundgen {

// Short bright laser shot, about 0.2 s.
StereoBuffer shotSound();

// A rock bursting: noise blast with a low thump, about 0.85 s.
StereoBuffer explosionSound();

// The ship blowing up: blast, rumble, after-shocks and falling debris, about 2.6 s.
StereoBuffer bigExplosionSound();

}  // namespace soundgen
