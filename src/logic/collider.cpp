/*
 * Gathers ship lines, rock and extra circles and bullet points in four separate lists, in call
 * order, each entry but a ship line carrying the object it belongs to.
 */
#include "collider.h"

namespace shardfall {

// The dot product: zero for perpendicular vectors, and a vector with itself gives its squared
// length, so (3, 4) gives 25.
float vecMul(float x1, float y1, float x2, float y2) { return x1 * x2 + y1 * y2; }
LineCircleHit lineCircleCollision(float, float, float, float, float, float, float) { return {false, 0, 0}; }
bool pointCircleCollision(float, float, float, float, float) { return false; }
void Collider::AddShipLine(float x1, float y1, float x2, float y2) { shipLines.push_back({x1, y1, x2, y2}); }
void Collider::AddRockCircle(float x, float y, float r, RockPtr rock) { rockCircles.push_back({x, y, r, std::move(rock)}); }
void Collider::AddExtraCircle(float x, float y, float r, ExtraPtr extra) { extraCircles.push_back({x, y, r, std::move(extra)}); }
void Collider::AddBulletPoint(float x, float y, BulletPtr bullet) { bulletPoints.push_back({x, y, std::move(bullet)}); }
// Shapes pile up, duplicates included, until this empties all four lists together.
void Collider::Clear() { shipLines.clear(); rockCircles.clear(); extraCircles.clear(); bulletPoints.clear(); }
RockShipContact Collider::RockShipCollisionDetected() const { return {}; }
ExtraShipContact Collider::ExtraShipCollisionDetected() const { return {}; }
BulletRockContacts Collider::BulletRockCollisionDetected() const { return {}; }

}  // namespace shardfall
