#include "logic/world/collider.h"

#include <algorithm>
#include <utility>

#include "logic/core/trig.h"
#include "logic/world/sprite.h"

namespace shardfall {

// Everything here stays in 32-bit floats, evaluated as written: both builds
// (x86-64 with SSE and WebAssembly) compute float expressions in float, the
// build forbids fusing multiply-adds (-ffp-contract=off), and the outline's
// turn comes from the game's own sine and cosine. So the contact decisions
// are the same on every build of the game, as the kept replays check.

float vecMul(float x1, float y1, float x2, float y2) { return x1 * x2 + y1 * y2; }

bool pointCircleCollision(float x, float y, float cx, float cy, float cr) {
    const float dx = cx - x;
    const float dy = cy - y;
    return dx * dx + dy * dy <= cr * cr;
}

LineCircleHit lineCircleCollision(float ax, float ay, float bx, float by, float cx, float cy, float cr) {
    const float ex = bx - ax;
    const float ey = by - ay;
    // Projection of the centre on the edge's line, as a fraction of the edge.
    // A zero-length edge gives 0/0 = NaN, which survives the clamp below
    // (std::max/std::min return their first argument when a comparison with
    // NaN is false) and then makes the distance test false.
    float t = vecMul(cx - ax, cy - ay, ex, ey) / vecMul(ex, ey, ex, ey);
    t = static_cast<float>(std::min(std::max(static_cast<double>(t), 0.0), 1.0));
    const float closestX = ax + ex * t;
    const float closestY = ay + ey * t;
    const float dx = cx - closestX;
    const float dy = cy - closestY;
    return {dx * dx + dy * dy <= cr * cr, closestX, closestY};
}

void Collider::AddShipLine(float x1, float y1, float x2, float y2) { shipLines.push_back({x1, y1, x2, y2}); }

void Collider::AddRockCircle(float x, float y, float r, RockPtr rock) {
    rockCircles.push_back({x, y, r, std::move(rock)});
}

void Collider::AddExtraCircle(float x, float y, float r, ExtraPtr extra) {
    extraCircles.push_back({x, y, r, std::move(extra)});
}

void Collider::AddBulletPoint(float x, float y, BulletPtr bullet) {
    bulletPoints.push_back({x, y, std::move(bullet)});
}

void Collider::AddShapes(const Sprite& s, double g, int64_t sw, int64_t sh) {
    const int64_t iw = s.image->width(), ih = s.image->height();
    // Shapes are placed in 32-bit arithmetic.
    const float fg = static_cast<float>(g);
    const float cx = static_cast<float>(s.posX) * fg + static_cast<float>(sw) * 0.5f;
    const float cy = static_cast<float>(s.posY) * fg + static_cast<float>(sh) * 0.5f;
    const auto radius = [&] {
        return static_cast<float>(static_cast<double>(iw) * s.collisionCircleRadius * 0.5 * s.scale * g);
    };
    if (s.rock != nullptr) AddRockCircle(cx, cy, radius(), s.rock->shared_from_this());
    if (s.extra != nullptr) AddExtraCircle(cx, cy, radius(), s.extra->shared_from_this());
    if (s.bullet != nullptr) AddBulletPoint(cx, cy, s.bullet->shared_from_this());

    const size_t n = s.collisionPolygon.size();
    if (n == 0) return;
    const auto [sinA, cosA] = sinCos(s.angle);
    const double hx = static_cast<double>(iw) * 0.5 * s.scale * g;
    const double hy = static_cast<double>(ih) * 0.5 * s.scale * g;
    for (size_t i = 0; i < n; i++) {
        const size_t j = i + 1 < n ? i + 1 : 0;
        const double ax = s.collisionPolygon[i].X * hx, ay = s.collisionPolygon[i].Y * hy;
        const double bx = s.collisionPolygon[j].X * hx, by = s.collisionPolygon[j].Y * hy;
        AddShipLine(cx + static_cast<float>(ax * cosA - ay * sinA), cy + static_cast<float>(ay * cosA + ax * sinA),
                    cx + static_cast<float>(bx * cosA - by * sinA), cy + static_cast<float>(by * cosA + bx * sinA));
    }
}

void Collider::Clear() {
    // clear() keeps the capacity, so the next frame registers without allocating.
    shipLines.clear();
    rockCircles.clear();
    extraCircles.clear();
    bulletPoints.clear();
}

namespace {

// The first circle touching the lowest-numbered ship edge that touches any
// circle; edges outer, circles inner.
template <typename Circle>
const Circle* firstShipContact(const std::vector<ShipLine>& lines, const std::vector<Circle>& circles,
                               float& x, float& y) {
    for (const ShipLine& line : lines) {
        for (const Circle& c : circles) {
            const LineCircleHit h = lineCircleCollision(line.x1, line.y1, line.x2, line.y2, c.x, c.y, c.r);
            if (h.hit) {
                x = h.x;
                y = h.y;
                return &c;
            }
        }
    }
    return nullptr;
}

}  // namespace

RockShipContact Collider::RockShipCollisionDetected() const {
    if (!running) return {};
    float x = 0, y = 0;
    const RockCircle* c = firstShipContact(shipLines, rockCircles, x, y);
    if (c == nullptr) return {};
    return {c->rock, x, y};
}

ExtraShipContact Collider::ExtraShipCollisionDetected() const {
    if (!running) return {};
    float x = 0, y = 0;
    const ExtraCircle* c = firstShipContact(shipLines, extraCircles, x, y);
    if (c == nullptr) return {};
    return {c->extra, x, y};
}

BulletRockContacts Collider::BulletRockCollisionDetected() const {
    // The result vectors stay empty (no storage) unless something is hit.
    BulletRockContacts out;
    for (const BulletPoint& b : bulletPoints) {
        for (const RockCircle& c : rockCircles) {
            if (pointCircleCollision(b.x, b.y, c.x, c.y, c.r)) {
                out.bullets.push_back(b.bullet);
                out.rocks.push_back(c.rock);
                out.xs.push_back(b.x);
                out.ys.push_back(b.y);
            }
        }
    }
    return out;
}

}  // namespace shardfall
