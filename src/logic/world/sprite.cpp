/*
 * Moves the world's objects by one tick, draws sprites and reads the ship's outline from JSON.
 * Update changes positions and angles; Draw then turns them into a screen transform and hands the
 * same sprite, view scale and screen size to the collider, so contacts follow what was drawn. The
 * vector helpers keep no state.
 */
#include "logic/world/sprite.h"

#include <cmath>

#include "logic/core/trig.h"
#include "logic/rules/game_rules.h"
#include "logic/stored/json_read.h"
#include "logic/world/collider.h"

namespace shardfall {

namespace {

// Keeps an angle within [0, 2π]; exactly 0 and exactly 2π stay as they are.
void foldAngle(double& angle) {
    while (angle < 0) angle += kTwoPi;
    while (angle > kTwoPi) angle -= kTwoPi;
}

}  // namespace

// Scroll and velocity are summed before the position is added. Floating-point addition is not
// associative, so regrouping the terms could change the last bits of a path.
void Rock::Update(double scrollX, double scrollY) {
    sprite.posX = (scrollX + velocityX) + sprite.posX;
    sprite.posY = (scrollY + velocityY) + sprite.posY;
    sprite.angle += rotationSpeed;
    foldAngle(sprite.angle);
}

void Bullet::Update(double scrollX, double scrollY) {
    sprite.posX = (scrollX + velocityX) + sprite.posX;
    sprite.posY = (scrollY + velocityY) + sprite.posY;
}

void Extra::Update(double scrollX, double scrollY) {
    sprite.posX = (scrollX + velocityX) + sprite.posX;
    sprite.posY = (scrollY + velocityY) + sprite.posY;
    sprite.angle += rotationSpeed;
    foldAngle(sprite.angle);

    // The rings take the centre after the main sprite has moved; copied earlier, they would trail
    // it by one tick.
    spriteInner.posX = sprite.posX;
    spriteInner.posY = sprite.posY;
    spriteInner.angle -= kPickUpRingTurn;
    while (spriteInner.angle < 0) spriteInner.angle += kTwoPi;

    spriteOutter.posX = sprite.posX;
    spriteOutter.posY = sprite.posY;
    spriteOutter.angle += kPickUpRingTurn;
    while (spriteOutter.angle > kTwoPi) spriteOutter.angle -= kTwoPi;
}

void Sprite::Draw(Screen& screen, double g, Collider* collider) const {
    // Returning here also skips an extra's rings and the collider, so a hidden sprite cannot be
    // hit.
    if (scale == 0) return;
    if (extra != nullptr) {
        // addExtra leaves the rings' own back-references null, so this recursion ends after one
        // level and the rings register no circle.
        extra->spriteInner.Draw(screen, g, collider);
        extra->spriteOutter.Draw(screen, g, collider);
    }
    const int64_t iw = image->width(), ih = image->height();
    const int64_t sw = screen.width(), sh = screen.height();

    Affine t;
    // The image centre goes to the origin first, so that scaling and turning act about the centre;
    // moving to the final place must come last.
    t.translate(-static_cast<double>(iw) / 2, -static_cast<double>(ih) / 2);
    t.scale(scale * g);
    t.rotate(angle);
    if (noRelativeCoords) {
        t.translate(posX, posY);
    } else {
        // World origin maps to the middle of the screen: posX 10 at g = 2 on a screen 800 wide
        // gives 420.
        t.translate(posX * g + static_cast<double>(sw) * 0.5, posY * g + static_cast<double>(sh) * 0.5);
    }
    screen.drawImage(*image, t);

    if (collider != nullptr) collider->AddShapes(*this, g, sw, sh);
}

void rotateVec(double x, double y, double angle, double& rx, double& ry) {
    const auto [sn, cs] = sinCos(angle);
    rx = x * cs - y * sn;
    ry = x * sn + y * cs;
}

// Comparing squares avoids a root; a vector exactly `max` long is not longer.
bool vecLongerThan(double x, double y, double max) { return x * x + y * y > max * max; }

void normalizeVec(double x, double y, double len, double& nx, double& ny) {
    // (3, 4) with len 10 has l = 5 and becomes (6, 8); a zero vector would give 0/0, NaN.
    const double l = std::sqrt(x * x + y * y);
    nx = x * len / l;
    ny = y * len / l;
}

Result<std::vector<Vector>> LoadCollisionPolygon(Files& files, const std::string& path) {
    auto bytes = files.read(path, kJsonFileLimits.maxBytes);
    if (!bytes) return bytes.error();
    auto doc = ParseJson(*bytes, kJsonFileLimits);
    if (!doc) return Error{"parse " + path + ": " + doc.error().text};
    std::vector<Vector> points;
    if (doc->kind == JsonValue::Kind::Null) return points;
    if (doc->kind != JsonValue::Kind::Array)
        return Error{"parse " + path + ": cannot read " + std::string(doc->kindName()) + " as a list of points"};
    points.reserve(doc->items.size());
    for (const JsonValue& item : doc->items) {
        Vector v;
        // A null item passes and becomes the point (0, 0), since FindMember finds no members in
        // it.
        if (item.kind != JsonValue::Kind::Null && item.kind != JsonValue::Kind::Object)
            return Error{"parse " + path + ": cannot read " + std::string(item.kindName()) + " as a point"};
        // Each key is paired with the field it fills. The pointer FindMember returns is used only
        // while `doc` is alive, and one member of the wrong kind fails the whole outline.
        for (auto [key, field] : {std::pair{"X", &v.X}, std::pair{"Y", &v.Y}}) {
            auto m = FindMember(item, key, JsonKind::Number);
            if (!m) return Error{"parse " + path + ": " + m.error().text};
            if (*m) *field = (*m)->number;
        }
        points.push_back(v);
    }
    return points;
}

}  // namespace shardfall
