// Shared references to the world's objects (sprite.h), for code that holds
// them without looking inside: the collider's shape records.
#pragma once

#include <memory>

namespace shardfall {

struct Sprite;
struct Rock;
struct Bullet;
struct Extra;

using RockPtr = std::shared_ptr<Rock>;
using BulletPtr = std::shared_ptr<Bullet>;
using ExtraPtr = std::shared_ptr<Extra>;

}  // namespace shardfall
