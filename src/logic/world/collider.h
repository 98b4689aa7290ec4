// The collision shapes of one drawn frame and the three contact tests.
//
// Every coordinate and radius here is a 32-bit float in screen units: x to the
// right, y downwards, origin at the top left corner of the logical screen.
#pragma once

#include <cstdint>
#include <vector>

#include "logic/world/object_refs.h"

namespace shardfall {

struct ShipLine {
    float x1, y1, x2, y2;
};

struct RockCircle {
    float x, y, r;
    RockPtr rock;
};

struct ExtraCircle {
    float x, y, r;
    ExtraPtr extra;
};

struct BulletPoint {
    float x, y;
    BulletPtr bullet;
};

struct RockShipContact {
    RockPtr rock;  // null: no contact
    float x = 0, y = 0;
};

struct ExtraShipContact {
    ExtraPtr extra;  // null: no contact
    float x = 0, y = 0;
};

// Parallel lists, one entry per bullet-rock contact, ordered by bullet, then rock.
struct BulletRockContacts {
    std::vector<BulletPtr> bullets;
    std::vector<RockPtr> rocks;
    std::vector<float> xs;
    std::vector<float> ys;
};

// The 32-bit dot product x1·x2 + y1·y2.
float vecMul(float x1, float y1, float x2, float y2);

struct LineCircleHit {
    bool hit;
    float x, y;  // point of the segment closest to the centre, hit or not
};
// Whether the segment (ax, ay)-(bx, by) touches the circle (distance ≤ cr).
// A zero-length segment never touches anything.
LineCircleHit lineCircleCollision(float ax, float ay, float bx, float by, float cx, float cy, float cr);
// Whether the point lies in the circle; a point exactly on it counts.
bool pointCircleCollision(float x, float y, float cx, float cy, float cr);

class Collider {
public:
    void AddShipLine(float x1, float y1, float x2, float y2);
    void AddRockCircle(float x, float y, float r, RockPtr rock);
    void AddExtraCircle(float x, float y, float r, ExtraPtr extra);
    void AddBulletPoint(float x, float y, BulletPtr bullet);
    // Registers what a sprite drawn with view scale `globalScale` (screen
    // units per world unit) on a screen `screenWidth` × `screenHeight` units
    // large touches with: the circle of a rock or an extra, the point of a
    // bullet, the outline of the ship, whichever the sprite's back-reference
    // and outline say. Centres are mapped from world units whatever
    // `noRelativeCoords` says.
    void AddShapes(const Sprite& sprite, double globalScale, int64_t screenWidth, int64_t screenHeight);
    // Empties the four lists, keeping their storage.
    void Clear();
    void Stop() { running = false; }
    void Restart() { running = true; }

    // The ship tests walk the ship edges in order and, for each, the circles
    // in order; the first touching pair wins. The contact point lies on the
    // ship's outline. Nothing is reported while stopped.
    RockShipContact RockShipCollisionDetected() const;
    ExtraShipContact ExtraShipCollisionDetected() const;
    // Every bullet-rock pair with the bullet inside the rock, whether stopped
    // or not; the contact point is the bullet's. Allocates only on contact.
    BulletRockContacts BulletRockCollisionDetected() const;

    std::vector<ShipLine> shipLines;
    std::vector<RockCircle> rockCircles;
    std::vector<ExtraCircle> extraCircles;
    std::vector<BulletPoint> bulletPoints;
    bool running = true;  // false: the two ship tests report nothing
};

}  // namespace shardfall
