// The collision shapes of a frame and the three contact tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "logic/world/collider.h"
#include "logic/world/sprite.h"

using namespace shardfall;

namespace {

// Ordered comparisons with NaN are false, so a test of the form "distance within radius" misses
// whenever a NaN has reached either side.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The smallest float above v.
float above(float v) { return std::nextafter(v, std::numeric_limits<float>::infinity()); }

}  // namespace

// The rim belongs to the circle. The point (3, 4) is exactly 5 from the origin, as 9 + 16 = 25,
// and hits; the next float above 5 misses. With radius 0 the centre alone is left.
TEST(PointCircle, InsideOnAndBeyondTheRadius) {
    struct Case {
        const char* what;
        float x, y, cx, cy, cr;
        bool hit;
    } cases[] = {
        {"centre", 10, 10, 10, 10, 5, true},
        {"exactly on the radius (3-4-5)", 3, 4, 0, 0, 5, true},
        {"exactly on the radius, other side", 13, 6, 10, 10, 5, true},
        {"just beyond the radius", above(5.0f), 0, 0, 0, 5, false},
        {"radius 0, point on the centre", 7, 7, 7, 7, 0, true},
        {"radius 0, point beside it", above(7.0f), 7, 7, 7, 0, false},
        {"NaN point", kNaN, 0, 0, 0, 100, false},
        {"NaN centre", 0, 0, 0, kNaN, 100, false},
        {"NaN radius", 0, 0, 0, 0, kNaN, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pointCircleCollision(c.x, c.y, c.cx, c.cy, c.cr), c.hit) << c.what;
    }
}

TEST(LineCircle, HitAndClosestPointOnTheSegment) {
    // One edge from (0, 0) to (10, 0) throughout.
    struct Case {
        const char* what;
        float cx, cy, cr;
        bool hit;
        // The closest point is filled in on a miss as well: the circle at (5, 100) with radius 50
        // misses but still reports (5, 0).
        float px, py;  // expected closest point
    } cases[] = {
        {"centre over the middle, exactly r away", 5, 3, 3, true, 5, 0},
        {"centre over the middle, a little more than r away", 5, 3, std::nextafter(3.0f, 0.0f), false, 5, 0},
        {"centre on the edge", 2, 0, 1, true, 2, 0},
        {"beyond the second end: the end, exactly r away", 13, 4, 5, true, 10, 0},
        {"beyond the second end: the end, a little more than r", 13, 4, std::nextafter(5.0f, 0.0f), false, 10, 0},
        {"before the first end: the end, exactly r away", -3, -4, 5, true, 0, 0},
        {"before the first end, out of reach", -3, -4, 4.9f, false, 0, 0},
        {"abreast of the edge but far off", 5, 100, 50, false, 5, 0},
    };
    // A centre at (13, 4) lies past the end (10, 0), 3 across and 4 down from it, so radius 5 just
    // touches and the next smaller float does not. Hits are compared exactly, the point with the
    // small tolerance of EXPECT_FLOAT_EQ.
    for (const auto& c : cases) {
        const LineCircleHit h = lineCircleCollision(0, 0, 10, 0, c.cx, c.cy, c.cr);
        EXPECT_EQ(h.hit, c.hit) << c.what;
        EXPECT_FLOAT_EQ(h.x, c.px) << c.what;
        EXPECT_FLOAT_EQ(h.y, c.py) << c.what;
    }
}

TEST(LineCircle, ReversedEdgeClampsToTheSameEnds) {
    // Edge from (10, 0) back to (0, 0): t is clamped at the other side.
    const LineCircleHit beyondStart = lineCircleCollision(10, 0, 0, 0, 13, 4, 5);
    EXPECT_TRUE(beyondStart.hit);
    EXPECT_FLOAT_EQ(beyondStart.x, 10);
    EXPECT_FLOAT_EQ(beyondStart.y, 0);
    const LineCircleHit beyondEnd = lineCircleCollision(10, 0, 0, 0, -3, -4, 5);
    EXPECT_TRUE(beyondEnd.hit);
    EXPECT_FLOAT_EQ(beyondEnd.x, 0);
    EXPECT_FLOAT_EQ(beyondEnd.y, 0);
}

// An edge without length has no closest point: the result is NaN, and a NaN distance is within no
// radius, not even 1e30 or that of a circle centred on the edge.
TEST(LineCircle, ZeroLengthEdgeNeverHits) {
    struct Case {
        float cx, cy, cr;
    } cases[] = {
        {2, 2, 100},  // circle centred on the degenerate edge
        {2, 3, 100},
        {500, -500, 1e30f},
    };
    for (const auto& c : cases) {
        const LineCircleHit h = lineCircleCollision(2, 2, 2, 2, c.cx, c.cy, c.cr);
        EXPECT_FALSE(h.hit) << c.cx << "," << c.cy;
        // Checked with isnan because NaN does not equal itself, so a comparison for equality would
        // fail.
        EXPECT_TRUE(std::isnan(h.x));
        EXPECT_TRUE(std::isnan(h.y));
    }
}

TEST(LineCircle, NaNShapesNeverHit) {
    struct Case {
        const char* what;
        float ax, ay, bx, by, cx, cy, cr;
    } cases[] = {
        {"NaN edge start", kNaN, 0, 10, 0, 5, 0, 100},
        {"NaN edge end", 0, 0, 10, kNaN, 5, 0, 100},
        {"NaN centre", 0, 0, 10, 0, kNaN, 0, 100},
        {"NaN radius", 0, 0, 10, 0, 5, 0, kNaN},
    };
    // Without the NaN each of these circles would hit the edge, so the miss is due to the NaN
    // alone. The reported point is left open.
    for (const auto& c : cases) {
        EXPECT_FALSE(lineCircleCollision(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, c.cr).hit) << c.what;
    }
}

TEST(VecMul, IsTheDotProductInFloat) {
    // The arguments are x and y of the first vector, then x and y of the second: 1*3 + 2*4 = 11.
    // Paired in any other way the result would differ.
    EXPECT_EQ(vecMul(1, 2, 3, 4), 11.0f);
    EXPECT_EQ(vecMul(-2, 0.5f, 4, 8), -4.0f);
    // 4097² = 16785409 rounds to 16785408 in float, and adding 1 rounds back
    // to 16785408; the same sum in double would narrow to 16785410.
    EXPECT_EQ(vecMul(4097, 1, 4097, 1), 16785408.0f);
}

namespace {

// These helpers make a new object each time. The tests compare the pointers, so which object is
// reported matters and not what it holds.
RockPtr rock() { return std::make_shared<Rock>(); }
ExtraPtr extra() { return std::make_shared<Extra>(); }
BulletPtr bullet() { return std::make_shared<Bullet>(); }

// Two ship edges: edge 1 along y = 0, edge 2 along y = 100, both x 0..10.
void addTwoEdges(Collider& c) {
    // The order of adding is the order of testing, so the edge at y = 0 takes precedence over the
    // one at y = 100.
    c.AddShipLine(0, 0, 10, 0);
    c.AddShipLine(0, 100, 10, 100);
}

}  // namespace

TEST(Collider, EmptyReportsNothing) {
    Collider c;
    EXPECT_TRUE(c.running);
    EXPECT_EQ(c.RockShipCollisionDetected().rock, nullptr);
    EXPECT_EQ(c.ExtraShipCollisionDetected().extra, nullptr);
    EXPECT_TRUE(c.BulletRockCollisionDetected().bullets.empty());
}

// Edges are gone through first and circles within each edge. In the first row A is 3 from edge 2
// and B is 50 from both edges with radius 55. B is reported at (5, 0) although A was registered
// earlier, because edge 1 is finished before edge 2 is looked at.
TEST(Collider, ShipTestsTieBreakByEdgeFirst) {
    // Which of two rocks A (registered first) and B is reported, and where.
    struct Case {
        const char* what;
        float ax, ay, ar;  // rock A
        float bx, by, br;  // rock B
        char expected;     // 'A', 'B' or '-'
        // With no contact the point is (0, 0), which is also a possible contact point, so callers
        // must look at the object and not at the coordinates.
        float px, py;
    } cases[] = {
        // A touches edge 2 only; B reaches both edges: edge 1 is tested first.
        {"A on edge 2, B on edges 1 and 2", 5, 103, 5, 5, 50, 55, 'B', 5, 0},
        {"both on edge 1: the first registered", 5, 3, 3, 8, -2, 2, 'A', 5, 0},
        {"only B touches, on edge 2", 5, 40, 1, 2, 104, 4, 'B', 2, 100},
        {"A touches edge 2 only, B touches nothing", 5, 97, 3, 50, 50, 1, 'A', 5, 100},
        {"neither touches", 5, 50, 10, -30, 50, 10, '-', 0, 0},
    };
    for (const auto& c : cases) {
        Collider col;
        addTwoEdges(col);
        RockPtr a = rock(), b = rock();
        col.AddRockCircle(c.ax, c.ay, c.ar, a);
        col.AddRockCircle(c.bx, c.by, c.br, b);
        const RockShipContact got = col.RockShipCollisionDetected();
        const RockPtr want = c.expected == 'A' ? a : c.expected == 'B' ? b : nullptr;
        EXPECT_EQ(got.rock, want) << c.what;
        EXPECT_FLOAT_EQ(got.x, c.px) << c.what;
        EXPECT_FLOAT_EQ(got.y, c.py) << c.what;
    }
}

// The numbers are those of the first row above, so both tests must settle a tie in the same way.
TEST(Collider, ExtraTestMirrorsTheRockTest) {
    Collider col;
    addTwoEdges(col);
    ExtraPtr a = extra(), b = extra();
    col.AddExtraCircle(5, 103, 5, a);
    col.AddExtraCircle(5, 50, 55, b);
    const ExtraShipContact got = col.ExtraShipCollisionDetected();
    EXPECT_EQ(got.extra, b);
    EXPECT_FLOAT_EQ(got.x, 5);
    EXPECT_FLOAT_EQ(got.y, 0);
    // Rock circles play no part in the extra test, nor extras in the rock test.
    EXPECT_EQ(col.RockShipCollisionDetected().rock, nullptr);
}

TEST(Collider, ExtraExactlyOnTheRadiusOfAnEdgeTouches) {
    Collider col;
    col.AddShipLine(0, 0, 10, 0);
    ExtraPtr e = extra();
    col.AddExtraCircle(4, 6, 6, e);
    EXPECT_EQ(col.ExtraShipCollisionDetected().extra, e);
    // Clear drops the ship's edges along with the circles, so the edge has to be added again
    // before the radius one float step smaller is tried.
    col.Clear();
    col.AddShipLine(0, 0, 10, 0);
    col.AddExtraCircle(4, 6, std::nextafter(6.0f, 0.0f), e);
    EXPECT_EQ(col.ExtraShipCollisionDetected().extra, nullptr);
}

TEST(Collider, ContactPointIsOnTheOutlineNotTheRockCentre) {
    Collider col;
    col.AddShipLine(0, 0, 0, 20);  // vertical edge
    RockPtr r = rock();
    col.AddRockCircle(6, 28, 10, r);  // beyond the lower end (6-8-10): the end is closest
    const RockShipContact got = col.RockShipCollisionDetected();
    EXPECT_EQ(got.rock, r);
    // The circle's centre is (6, 28); the point reported is the end of the edge, 6 across and 8 up
    // from it.
    EXPECT_FLOAT_EQ(got.x, 0);
    EXPECT_FLOAT_EQ(got.y, 20);
}

TEST(Collider, ZeroLengthShipEdgeIsIgnoredButOthersStillCount) {
    Collider col;
    // A circle of radius 50 around this very point still finds nothing. The edge added later
    // starts at the same point but has a length, and the contact is then found at its start.
    col.AddShipLine(5, 5, 5, 5);
    RockPtr r = rock();
    col.AddRockCircle(5, 5, 50, r);
    EXPECT_EQ(col.RockShipCollisionDetected().rock, nullptr);
    col.AddShipLine(5, 5, 6, 5);
    const RockShipContact got = col.RockShipCollisionDetected();
    EXPECT_EQ(got.rock, r);
    EXPECT_FLOAT_EQ(got.x, 5);
    EXPECT_FLOAT_EQ(got.y, 5);
}

TEST(Collider, NaNShapesNeverHit) {
    struct Case {
        const char* what;
        float lineY, circleX, circleR;
    } cases[] = {
        {"NaN ship edge", kNaN, 5, 10},
        {"NaN circle centre", 0, kNaN, 10},
        {"NaN circle radius", 0, 5, kNaN},
    };
    for (const auto& c : cases) {
        Collider col;
        col.AddShipLine(0, c.lineY, 10, 0);
        col.AddRockCircle(c.circleX, 0, c.circleR, rock());
        col.AddExtraCircle(c.circleX, 0, c.circleR, extra());
        // In the first row the circle is (5, 0) with radius 10 and contains this bullet, so a
        // bullet contact would rightly be found there. That is why the row skips the last check.
        col.AddBulletPoint(5, 0, bullet());
        EXPECT_EQ(col.RockShipCollisionDetected().rock, nullptr) << c.what;
        EXPECT_EQ(col.ExtraShipCollisionDetected().extra, nullptr) << c.what;
        if (std::isnan(c.lineY)) continue;  // the circle itself is sound
        EXPECT_TRUE(col.BulletRockCollisionDetected().bullets.empty()) << c.what;
    }
    // A NaN in either coordinate of the bullet is enough to miss a circle of radius 100 around the
    // origin.
    Collider col;
    col.AddRockCircle(0, 0, 100, rock());
    col.AddBulletPoint(kNaN, 0, bullet());
    col.AddBulletPoint(0, kNaN, bullet());
    EXPECT_TRUE(col.BulletRockCollisionDetected().bullets.empty());
}

TEST(Collider, StopSilencesTheShipTestsOnlyAndRestartRevivesThem) {
    Collider col;
    col.AddShipLine(0, 0, 10, 0);
    RockPtr r = rock();
    ExtraPtr e = extra();
    BulletPtr b = bullet();
    col.AddRockCircle(5, 0, 3, r);
    col.AddExtraCircle(5, 0, 3, e);
    // One away from the centre of a rock of radius 3, so this contact must still be found while
    // the ship tests are stopped.
    col.AddBulletPoint(5, 1, b);

    // Stopped ship tests return the same empty contact as a frame without a hit: a null object at
    // (0, 0).
    col.Stop();
    EXPECT_FALSE(col.running);
    const RockShipContact rs = col.RockShipCollisionDetected();
    EXPECT_EQ(rs.rock, nullptr);
    EXPECT_EQ(rs.x, 0);
    EXPECT_EQ(rs.y, 0);
    const ExtraShipContact es = col.ExtraShipCollisionDetected();
    EXPECT_EQ(es.extra, nullptr);
    EXPECT_EQ(es.x, 0);
    EXPECT_EQ(es.y, 0);
    EXPECT_EQ(col.BulletRockCollisionDetected().bullets.size(), 1u);
    // Stopping leaves the shapes alone.
    EXPECT_EQ(col.shipLines.size(), 1u);
    EXPECT_EQ(col.rockCircles.size(), 1u);

    // No shape is added again here: the ones from before the stop are still held and are found at
    // once.
    col.Restart();
    EXPECT_TRUE(col.running);
    EXPECT_EQ(col.RockShipCollisionDetected().rock, r);
    EXPECT_EQ(col.ExtraShipCollisionDetected().extra, e);
}

TEST(Collider, ClearEmptiesEverythingAndKeepsTheStorage) {
    Collider col;
    for (int i = 0; i < 100; i++) {
        col.AddShipLine(0, 0, 10, 0);
        col.AddRockCircle(5, 0, 3, rock());
        col.AddExtraCircle(5, 0, 3, extra());
        col.AddBulletPoint(5, 0, bullet());
    }
    // The addresses and the capacity are noted while all four lists are full, to be compared after
    // the refill.
    const auto* lines = col.shipLines.data();
    const auto* rocks = col.rockCircles.data();
    const auto* extras = col.extraCircles.data();
    const auto* bullets = col.bulletPoints.data();
    const size_t rockCapacity = col.rockCircles.capacity();

    // Clearing a vector leaves its capacity, so a frame with no more shapes than the last one
    // needs no new memory for these lists.
    col.Clear();
    EXPECT_TRUE(col.shipLines.empty());
    EXPECT_TRUE(col.rockCircles.empty());
    EXPECT_TRUE(col.extraCircles.empty());
    EXPECT_TRUE(col.bulletPoints.empty());
    EXPECT_EQ(col.RockShipCollisionDetected().rock, nullptr);
    EXPECT_EQ(col.ExtraShipCollisionDetected().extra, nullptr);
    EXPECT_TRUE(col.BulletRockCollisionDetected().bullets.empty());
    EXPECT_EQ(col.rockCircles.capacity(), rockCapacity);

    // The next frame of the same size reuses the same storage.
    for (int i = 0; i < 100; i++) {
        col.AddShipLine(0, 0, 10, 0);
        col.AddRockCircle(5, 0, 3, rock());
        col.AddExtraCircle(5, 0, 3, extra());
        col.AddBulletPoint(5, 0, bullet());
    }
    // The same address means that no list was reallocated while 100 shapes were added again.
    EXPECT_EQ(col.shipLines.data(), lines);
    EXPECT_EQ(col.rockCircles.data(), rocks);
    EXPECT_EQ(col.extraCircles.data(), extras);
    EXPECT_EQ(col.bulletPoints.data(), bullets);
}

// The lists are emptied between frames, and a stop has to last longer than that: Restart is what
// ends it.
TEST(Collider, ClearKeepsTheRunningSwitch) {
    Collider col;
    col.Stop();
    col.Clear();
    EXPECT_FALSE(col.running);
}

TEST(Collider, EveryBulletRockPairOrderedByBulletThenRock) {
    Collider col;
    RockPtr r1 = rock(), r2 = rock(), r3 = rock();
    BulletPtr b1 = bullet(), b2 = bullet(), b3 = bullet();
    col.AddRockCircle(0, 0, 10, r1);
    col.AddRockCircle(15, 0, 10, r2);  // overlaps r1 around x = 5..10
    col.AddRockCircle(100, 100, 5, r3);
    // One bullet gives a contact for each rock it is in, so b1 counts twice, b2 not at all and b3
    // once: three contacts in all.
    col.AddBulletPoint(8, 0, b1);      // in r1 and r2
    col.AddBulletPoint(500, 500, b2);  // in nothing
    col.AddBulletPoint(-3, 4, b3);     // in r1 only, exactly on its rim

    const BulletRockContacts got = col.BulletRockCollisionDetected();
    // The four lists run in parallel: index i in each describes the same contact. They must have
    // equal lengths, or a bullet would be matched with the wrong rock.
    ASSERT_EQ(got.bullets.size(), 3u);
    ASSERT_EQ(got.rocks.size(), 3u);
    ASSERT_EQ(got.xs.size(), 3u);
    ASSERT_EQ(got.ys.size(), 3u);
    const struct {
        BulletPtr b;
        RockPtr r;
        float x, y;
    } want[] = {{b1, r1, 8, 0}, {b1, r2, 8, 0}, {b3, r1, -3, 4}};
    // The point of a contact is the bullet's own position, not a point on the rock's outline, so
    // b1 reports (8, 0) for both rocks.
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(got.bullets[i], want[i].b) << i;
        EXPECT_EQ(got.rocks[i], want[i].r) << i;
        EXPECT_EQ(got.xs[i], want[i].x) << i;
        EXPECT_EQ(got.ys[i], want[i].y) << i;
    }
}

// The bullets lie 5 and about 11.2 from the centre, both within 20. Rocks are not made unique, so
// whoever handles the contacts must expect a rock to come up again after its first hit.
TEST(Collider, TwoBulletsInOneRockNameTheRockTwice) {
    Collider col;
    RockPtr r = rock();
    BulletPtr b1 = bullet(), b2 = bullet();
    col.AddRockCircle(50, 50, 20, r);
    col.AddBulletPoint(45, 50, b1);
    col.AddBulletPoint(55, 60, b2);
    const BulletRockContacts got = col.BulletRockCollisionDetected();
    ASSERT_EQ(got.rocks.size(), 2u);
    EXPECT_EQ(got.bullets[0], b1);
    EXPECT_EQ(got.bullets[1], b2);
    EXPECT_EQ(got.rocks[0], r);
    EXPECT_EQ(got.rocks[1], r);
    EXPECT_EQ(got.xs[1], 55);
    EXPECT_EQ(got.ys[1], 60);
}

TEST(Collider, BulletTestAllocatesNothingWithoutContacts) {
    Collider col;
    for (int i = 0; i < 10; i++) {
        // Rocks stand at x = 0, 100, up to 900 and bullets halfway between, 50 from the nearest
        // centre with a radius of 10. A capacity of 0 shows that no list was ever grown.
        col.AddRockCircle(static_cast<float>(i) * 100, 0, 10, rock());
        col.AddBulletPoint(static_cast<float>(i) * 100 + 50, 0, bullet());
    }
    const BulletRockContacts got = col.BulletRockCollisionDetected();
    EXPECT_EQ(got.bullets.capacity(), 0u);
    EXPECT_EQ(got.rocks.capacity(), 0u);
    EXPECT_EQ(got.xs.capacity(), 0u);
    EXPECT_EQ(got.ys.capacity(), 0u);
}

TEST(Collider, ShapesKeepTheirObjectsAliveUntilCleared) {
    // A rock that has left the game's lists is still reported, and valid,
    // until the next Clear lets it go.
    Collider col;
    col.AddShipLine(0, 0, 10, 0);
    // A weak pointer watches the rock without keeping it alive. Once r goes out of scope the
    // collider is its one owner.
    std::weak_ptr<Rock> watch;
    {
        RockPtr r = rock();
        r->size = 2;
        watch = r;
        col.AddRockCircle(5, 0, 3, r);
    }
    {
        // The contact owns the rock too while it exists. This inner block ends it before Clear;
        // otherwise the rock would live on and the last check would fail.
        const RockShipContact got = col.RockShipCollisionDetected();
        ASSERT_NE(got.rock, nullptr);
        EXPECT_EQ(got.rock->size, 2);
    }
    EXPECT_FALSE(watch.expired());
    col.Clear();
    EXPECT_TRUE(watch.expired());
}
