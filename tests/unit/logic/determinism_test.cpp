// The game's own sine, cosine and draws: the same bits on every build (these
// tests run on the desktop and in the browser build alike), and close to the
// true values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "logic/core/bits.h"
#include "logic/core/seeded_random.h"
#include "logic/core/trig.h"
#include "logic/world/sprite.h"

using namespace shardfall;

namespace {

// The distance in units in the last place between a and the true value t
// (computed in long double), measured in units of a's own ulp.
double ulps(double a, long double t) {
    const double ulp = std::nextafter(std::fabs(a), INFINITY) - std::fabs(a);
    return static_cast<double>(std::fabs(static_cast<long double>(a) - t) / ulp);
}

}  // namespace

TEST(Trig, WithinAnUlpOfTheTrueValue) {
    std::vector<double> angles;
    // Every heading a ship reaches by turning from the start (π/2 ± k·0.05),
    // as the game adds the turns up, for hours of turning either way.
    for (double left = kPi / 2, right = kPi / 2; angles.size() < 200'000;) {
        angles.push_back(left -= 0.05);
        angles.push_back(right += 0.05);
    }
    // And a spread over ±1e5 radians, tiny angles and the quadrant edges.
    SeededRandom random(7);
    for (int i = 0; i < 200'000; i++) angles.push_back((random.float01() * 2 - 1) * 1e5);
    for (int k = -64; k <= 64; k++) angles.push_back(k * kPi / 4);
    for (int k = 0; k <= 80; k++) angles.push_back(std::ldexp(1.0, -k));
    double worst = 0;
    for (const double a : angles) {
        const SinCos sc = sinCos(a);
        const long double s = std::sin(static_cast<long double>(a)), c = std::cos(static_cast<long double>(a));
        // Near a zero of sine or cosine the ulp of the result is tiny and the
        // angle's own rounding dominates: compare with the absolute error there.
        const double es = std::fabs(sc.sin) < 1e-3 ? static_cast<double>(std::fabs(sc.sin - s)) / 0x1p-53 : ulps(sc.sin, s);
        const double ec = std::fabs(sc.cos) < 1e-3 ? static_cast<double>(std::fabs(sc.cos - c)) / 0x1p-53 : ulps(sc.cos, c);
        worst = std::max({worst, es, ec});
        ASSERT_LE(es, 2.0) << "sin " << a;
        ASSERT_LE(ec, 2.0) << "cos " << a;
    }
    EXPECT_GT(worst, 0.0);
    EXPECT_EQ(sine(0.0), 0.0);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(std::isnan(sine(INFINITY)));
    EXPECT_TRUE(std::isnan(cosine(NAN)));
}

TEST(Trig, TheSameBitsOnEveryBuild) {
    // Worked out once; a build whose arithmetic differs (a fused
    // multiply-add, another reduction) gives other bits.
    struct Case {
        double angle;
        uint64_t sin, cos;
    };
    const Case cases[] = {
        {kPi / 2, 0x3ff0000000000000, 0x3c91a62633145c07},
        {kPi / 2 - 0.05 * 7, 0x3fee0f575d0de5b7, 0x3fd5f209a5390a8e},
        {kPi / 2 + 0.05 * 123, 0x3fefb7737ec267d5, 0x3fc0ff5344d8f4dc},
        {1e5, 0x3fa24daa9c527e96, 0xbfeffac3841b3da7},
        {-3.75, 0x3fe24a3af6750621, 0xbfea4205b28667f7},
        {0.25, 0x3fcfaaeed4f31577, 0x3fef01549f7deea1},
    };
    for (const Case& c : cases) {
        const SinCos sc = sinCos(c.angle);
        EXPECT_EQ(bitsOf(sc.sin), c.sin) << std::hexfloat << c.angle;
        EXPECT_EQ(bitsOf(sc.cos), c.cos) << std::hexfloat << c.angle;
    }
}

TEST(SeededRandom, TheSameDrawsOnEveryBuild) {
    SeededRandom random(42);
    std::vector<int64_t> ints;
    for (int i = 0; i < 6; i++) ints.push_back(random.intN(4));
    EXPECT_EQ(ints, (std::vector<int64_t>{2, 2, 1, 1, 0, 0}));
    EXPECT_EQ(bitsOf(random.float01()), 0x3fe7042a90ab4cbbu);
    random.seed(42);
    EXPECT_EQ(random.intN(4), ints[0]);  // a seed starts the same sequence again
}

TEST(SeededRandom, DrawsStayInTheirRanges) {
    SeededRandom random(1);
    for (const int64_t n : {int64_t{1}, int64_t{3}, int64_t{5}, int64_t{1} << 40, (int64_t{1} << 62) + 1}) {
        std::vector<int> seen(5);
        for (int i = 0; i < 20'000; i++) {
            const int64_t v = random.intN(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            if (n <= 5) seen[static_cast<size_t>(v)]++;
        }
        // Each value of a small range comes about equally often.
        for (int64_t v = 0; v < std::min<int64_t>(n, 5); v++) EXPECT_NEAR(seen[static_cast<size_t>(v)], 20'000 / n, 20'000 / n / 10) << n;
    }
    EXPECT_EQ(random.intN(0), 0);
    for (int i = 0; i < 10'000; i++) {
        const double f = random.float01();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
    }
}

TEST(Conversions, AWholeNumberOfAnyDouble) {
    EXPECT_EQ(truncatedToInt64(2.9), 2);
    EXPECT_EQ(truncatedToInt64(-2.9), -2);
    EXPECT_EQ(truncatedToInt64(NAN), 0);
    EXPECT_EQ(truncatedToInt64(1e300), INT64_MAX);
    EXPECT_EQ(truncatedToInt64(-INFINITY), INT64_MIN);
    EXPECT_EQ(truncatedToInt64(9223372036854774784.0), 9223372036854774784);  // the largest double below 2^63
}
