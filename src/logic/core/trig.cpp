#include "logic/core/trig.h"

#include <cmath>
#include <cstdint>

namespace shardfall {

namespace {

// π/2 split in three parts (33 + 33 + 53 bits): n · kPio2Hi is exact for
// every |n| below 2^20, so the reduction loses nothing there.
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Mid = 6.07710050630396597660e-11;
constexpr double kPio2Lo = 2.02226624879595063154e-21;
// Above this the quadrant count no longer fits the exact products.
constexpr double kReducible = 1647099.0;  // about 2^20 · π/2

// Minimax polynomials of sin(x)/x − 1 and cos(x) − 1 + x²/2 on [−π/4, π/4].
constexpr double kS1 = -1.66666666666666324348e-01, kS2 = 8.33333333332248946124e-03,
                 kS3 = -1.98412698298579493134e-04, kS4 = 2.75573137070700676789e-06,
                 kS5 = -2.50507602534068634195e-08, kS6 = 1.58969099521155010221e-10;
constexpr double kC1 = 4.16666666666666019037e-02, kC2 = -1.38888888888741095749e-03,
                 kC3 = 2.48015872894767294178e-05, kC4 = -2.75573143513906633035e-07,
                 kC5 = 2.08757232129817482790e-09, kC6 = -1.13596475577881948265e-11;

// sin and cos of x + tail, |x| ≤ π/4, tail a correction far below x's last bit.
double kernelSin(double x, double tail) {
    const double z = x * x;
    const double v = z * x;
    const double r = kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)));
    return x - ((z * (0.5 * tail - v * r) - tail) - v * kS1);
}

double kernelCos(double x, double tail) {
    const double z = x * x;
    const double r = z * (kC1 + z * (kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * kC6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * r - x * tail));
}

}  // namespace

SinCos sinCos(double angle) {
    if (!std::isfinite(angle)) return {angle - angle, angle - angle};  // NaN for both
    double x = angle;
    if (std::fabs(x) > kReducible) {
        // Far beyond any angle play reaches: folded into one turn first (fmod
        // is exact), so the result still has the same bits everywhere.
        x = std::fmod(x, 4.0 * kPio2Hi);
    }
    // The nearest multiple n of π/2 (floor of q + 1/2, without a library
    // call), and x − n·π/2 as a value plus a tail.
    const double q = x * kTwoOverPi + 0.5;
    int64_t n = static_cast<int64_t>(q);
    if (static_cast<double>(n) > q) n--;
    const double nf = static_cast<double>(n);
    const double hi = x - nf * kPio2Hi;
    const double mid = nf * kPio2Mid;
    const double reduced = hi - mid;
    const double tail = ((hi - reduced) - mid) - nf * kPio2Lo;
    const double s = kernelSin(reduced, tail);
    const double c = kernelCos(reduced, tail);
    switch (n & 3) {
        case 0: return {s, c};
        case 1: return {c, -s};
        case 2: return {-s, -c};
        default: return {-c, s};
    }
}

}  // namespace shardfall
