// The sine and cosine that the rules use: the heading, thrust, bullets,
// rocks' split directions and the ship's outline in the collider. The
// system's own functions differ between builds in the last bit, which a
// replayed game would see; these give the same bits on every build (plain
// IEEE-754 double arithmetic only, no fused multiply-add), within about one
// unit in the last place of the true value for |angle| up to 2^20 · π/2.
// Angles in radians.
#pragma once

namespace shardfall {

struct SinCos {
    double sin;
    double cos;
};

SinCos sinCos(double angle);
inline double sine(double angle) { return sinCos(angle).sin; }
inline double cosine(double angle) { return sinCos(angle).cos; }

}  // namespace shardfall
