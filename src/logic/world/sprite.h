// World objects: the polygon point, the drawable sprite and the rocks,
// bullets and pick-ups built on it, with their per-tick motion.
//
// World coordinates: world units around the ship, which sits at the origin
// for ever; x to the right, y downwards. Velocities are world units per tick
// (60 ticks per second). Angles are radians; a positive angle turns clockwise
// on the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/core/platform.h"
#include "logic/world/object_refs.h"

namespace shardfall {

class Collider;

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kPi = 3.141592653589793;

// One point of a closed collision outline, relative to the image centre and
// before rotation: X in units of half the image width (1 = right edge), Y in
// units of half the image height (1 = bottom edge).
struct Vector {
    double X = 0;
    double Y = 0;
    bool operator==(const Vector&) const = default;
};

// A picture with a place, a rotation and a size.
struct Sprite {
    double posX = 0;  // centre, world units (screen units when noRelativeCoords)
    double posY = 0;
    double angle = 0;  // radians, clockwise on the screen
    // Size factor: an image w pixels wide spans w × scale world units.
    // Exactly 0 hides the sprite (not drawn, no collision shape).
    double scale = 0;
    bool noRelativeCoords = false;  // posX/posY are screen units, no view transform
    ImageRef image;
    double collisionCircleRadius = 0;  // fraction of half the image width
    std::vector<Vector> collisionPolygon;
    // Non-owning back-references to the object that contains this sprite;
    // at most one is set, and only on the main sprite of that object.
    Rock* rock = nullptr;
    Bullet* bullet = nullptr;
    Extra* extra = nullptr;

    // Draws the sprite with view scale `globalScale` (screen units per world
    // unit), an extra's two rings beneath it first, and, when a collider is
    // given, registers its collision shape there (Collider::AddShapes).
    void Draw(Screen& screen, double globalScale, Collider* collider) const;
};

// Sprite scale of a rock, indexed by its size (1 to 4; 4 is the largest).
inline constexpr double RockScale[5] = {0.0, 0.2, 0.3, 0.4, 0.5};

struct Rock : std::enable_shared_from_this<Rock> {
    Sprite sprite;
    double velocityX = 0;  // own drift, world units per tick
    double velocityY = 0;
    double rotationSpeed = 0;  // radians per tick
    int64_t size = 0;          // 1 to 4

    Rock() = default;
    Rock(const Rock&) = delete;
    Rock& operator=(const Rock&) = delete;

    // Moves by its own velocity plus the world's scroll (world units per tick)
    // and spins, keeping the angle within [0, 2π].
    void Update(double scrollX, double scrollY);
};

struct Bullet : std::enable_shared_from_this<Bullet> {
    Sprite sprite;
    double velocityX = 0;  // world units per tick
    double velocityY = 0;

    Bullet() = default;
    Bullet(const Bullet&) = delete;
    Bullet& operator=(const Bullet&) = delete;

    void Update(double scrollX, double scrollY);
};

enum ExtraType : int64_t {
    ExtraShield = 0,
    ExtraPoint = 1,
    ExtraZoom = 2,
    ExtraLife = 3,
    ExtraBullet = 4,
};

// A pick-up: its picture over two counter-rotating rings.
struct Extra : std::enable_shared_from_this<Extra> {
    Sprite sprite;
    Sprite spriteInner;   // turns back by kPickUpRingTurn every tick
    Sprite spriteOutter;  // turns on by kPickUpRingTurn every tick
    double velocityX = 0;  // world units per tick
    double velocityY = 0;
    double rotationSpeed = 0;  // radians per tick, main picture only
    ExtraType extraType = ExtraShield;

    Extra() = default;
    Extra(const Extra&) = delete;
    Extra& operator=(const Extra&) = delete;

    void Update(double scrollX, double scrollY);
};

// A new rock of the given size (1 to 4; its scale from RockScale) at world
// (x, y), heading `angle`, drifting (vx, vy) and spinning `rotationSpeed`:
// the one way the game makes a rock, brought in or split off.
RockPtr newRock(const ImageRef& image, int64_t size, double x, double y, double angle, double vx, double vy,
                double rotationSpeed);

// The vector (x, y) turned by `angle` radians (clockwise on the screen).
void rotateVec(double x, double y, double angle, double& rx, double& ry);
// x·x + y·y > max·max.
bool vecLongerThan(double x, double y, double max);
// (x, y) scaled to length `len`; (x, y) must not be the zero vector.
void normalizeVec(double x, double y, double len, double& nx, double& ny);

// Reads the ship's collision outline: a JSON array of {"X": .., "Y": ..}
// objects (keys in any case; other keys ignored; a missing key leaves 0).
// JSON null gives an empty outline.
Result<std::vector<Vector>> LoadCollisionPolygon(Files& files, const std::string& path);

}  // namespace shardfall
