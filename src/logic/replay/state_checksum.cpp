/*
 * Feeds chosen fields of a game into one 64-bit hash. AssetsHash does so for picture sizes and the
 * ship's outline, stateChecksum for the moving state, folded to 32 bits. The hash depends on
 * order: adding, dropping or moving a field makes the values stored in existing replays fail to
 * match.
 */
#include "logic/replay/state_checksum.h"


#include "logic/core/bits.h"
#include "logic/rules/game.h"

namespace shardfall {

namespace {

// FNV-1a over 64-bit words.
class Hash {
public:
    void add(uint64_t word) {
        // Takes the word's bytes by shifting, low byte first, so the result does not depend on the
        // machine's byte order.
        for (int i = 0; i < 8; i++) {
            value_ ^= (word >> (8 * i)) & 0xff;
            value_ *= 0x100000001b3ULL;
        }
    }
    void add(int64_t v) { add(static_cast<uint64_t>(v)); }
    // Doubles count by their exact bits, with no tolerance: a difference in the last place is a
    // divergence.
    void add(double v) { add(bitsOf(v)); }
    void add(bool v) { add(static_cast<uint64_t>(v)); }
    void add(const Sprite& s) {
        add(s.posX);
        add(s.posY);
        add(s.angle);
        add(s.scale);
    }
    void add(const ImageRef& image) {
        // A missing picture counts as -1 by -1, so leaving one out changes the hash too.
        add(image ? image->width() : int64_t{-1});
        add(image ? image->height() : int64_t{-1});
    }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ULL;
};

}  // namespace

uint64_t AssetsHash(const Game& g) {
    Hash h;
    for (const ImageRef* image :
         {&g.rockImage, &g.bulletImage, &g.backgroundImage, &g.ship.image, &g.explosion.image, &g.extraImageInner,
          &g.extraImageOutter, &g.extraImageShield, &g.extraImagePoint, &g.extraImageLife, &g.extraImageZoom,
          &g.extraImageBullet, &g.introImage, &g.logoImage})
        h.add(*image);
    for (const ImageRef& digit : g.numberImages) h.add(digit);
    h.add(g.levelImage);
    h.add(static_cast<int64_t>(g.ship.collisionPolygon.size()));
    for (const Vector& v : g.ship.collisionPolygon) {
        h.add(v.X);
        h.add(v.Y);
    }
    return h.value();
}

uint32_t Game::stateChecksum() const {
    Hash h;
    for (const bool flag : {inGame, paused, inOutro, collider->running}) h.add(flag);
    for (const int64_t v : {score, lives, level, rockShotCounter, rocksProduced, levelIntro, levelStartTime,
                            collectedExtraPoints, fastBulletsTill, shieldTill, zoomTill, lastRockProducedTime,
                            lastBulletFiredTime, pausedOffset})
        h.add(v);
    if (paused) h.add(pauseStartedAt);  // read only while paused
    for (const double v : {scale, targetScale, velocityX, velocityY, playfieldHalfWidth, playfieldHalfHeight})
        h.add(v);
    h.add(ship);
    // Where the explosion stands and how it is turned only show; whether one
    // is under way is the rules'.
    h.add(explosion.scale);
    // The count goes in ahead of the elements, here and for the other lists, so that values cannot
    // shift unnoticed from one list into the next.
    h.add(static_cast<int64_t>(rocks.size()));
    // Order in the list counts: the same rocks in another order give another checksum.
    for (const RockPtr& r : rocks) {
        h.add(r->sprite);
        for (const double v : {r->velocityX, r->velocityY, r->rotationSpeed}) h.add(v);
        h.add(r->size);
    }
    h.add(static_cast<int64_t>(bullets.size()));
    for (const BulletPtr& b : bullets) {
        h.add(b->sprite);
        h.add(b->velocityX);
        h.add(b->velocityY);
    }
    h.add(static_cast<int64_t>(extras.size()));
    for (const ExtraPtr& e : extras) {
        h.add(e->sprite);
        h.add(e->spriteInner.angle);
        h.add(e->spriteOutter.angle);
        for (const double v : {e->velocityX, e->velocityY, e->rotationSpeed}) h.add(v);
        h.add(static_cast<int64_t>(e->extraType));
    }
    const uint64_t v = h.value();
    // Folds the upper half into the lower, so all 64 bits have a say: 0x0000000100000002 becomes
    // 3.
    return static_cast<uint32_t>(v ^ (v >> 32));
}

}  // namespace shardfall
