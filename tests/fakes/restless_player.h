// The restless player of the headless runs (the soak, the recorded games):
// presses Space on the intro screen, then flies, mostly hunting the nearest
// rock with fire held, sometimes wandering with random keys (thrust, turns,
// the fast-bullet key), sometimes idling so that rocks hit it, now and then
// pausing or toggling the sound. On the outro it types a few letters, stores
// the name and goes back to the intro. Its own choices come from a seeded
// generator, so a run is the same on every build.
#pragma once

#include <cmath>
#include <initializer_list>
#include <vector>

#include "fakes.h"
#include "logic/core/seeded_random.h"
#include "logic/rules/game.h"

namespace fakes {

using namespace shardfall;

// The restless player. Decides the keys for the next tick from what it sees.
class RestlessPlayer {
public:
    // `hunting`: the share of its spells that it hunts (the rest it wanders,
    // idles or pauses).
    RestlessPlayer(FakeKeyboard& keys, uint64_t seed, double hunting = 0.8)
        : keys_(keys), rng_(seed), hunting_(hunting) {}

    void decide(const Game& g) {
        for (Key k : {Key::Up, Key::Left, Key::Right, Key::Space, Key::FastBullets}) keys_.release(k);
        if (chance(1.0 / 6000)) keys_.press(Key::M);

        if (!g.inGame && !g.inOutro) {
            if (chance(1.0 / 60)) keys_.press(Key::Space);
            return;
        }
        if (g.inOutro) {
            if (g.enteringHighscore) {
                if (chance(1.0 / 8)) keys_.press(pick({Key::Up, Key::Down, Key::Left, Key::Right}));
                if (chance(1.0 / 200)) keys_.press(Key::Enter);
            } else if (chance(1.0 / 90)) {
                keys_.press(Key::Space);
            }
            return;
        }
        if (g.paused) {
            if (--pauseLeft_ <= 0) keys_.press(Key::P);
            return;
        }
        if (--modeLeft_ <= 0) {
            const double r = uniform();
            const double rest = 1 - hunting_;
            mode_ = r < hunting_                ? Mode::Hunt
                    : r < hunting_ + rest * 0.6 ? Mode::Wander
                    : r < hunting_ + rest * 0.9 ? Mode::Idle
                                                : Mode::Pause;
            modeLeft_ = 30 + static_cast<int>(uniform() * 150);
            wanderKeys_.clear();
            for (Key k : {Key::Up, Key::Left, Key::Right, Key::Space})
                if (chance(0.4)) wanderKeys_.push_back(k);
            if (chance(0.05)) wanderKeys_.push_back(Key::FastBullets);
            if (mode_ == Mode::Pause) {
                keys_.press(Key::P);
                pauseLeft_ = 10 + static_cast<int>(uniform() * 200);
                modeLeft_ = 0;
                return;
            }
        }
        switch (mode_) {
            case Mode::Hunt: hunt(g); break;
            case Mode::Wander:
                for (Key k : wanderKeys_) keys_.hold(k);
                break;
            case Mode::Idle:
            case Mode::Pause: break;
        }
    }

private:
    enum class Mode { Hunt, Wander, Idle, Pause };

    // Turns the nose (along −cos, −sin of the heading) towards the nearest
    // rock and fires. A world that drifts fast is first brought to rest:
    // thrust adds (cos, sin) of the heading to the drift, so the heading
    // that brakes points along the drift's opposite.
    void hunt(const Game& g) {
        if (std::hypot(g.velocityX, g.velocityY) > 1.5) {
            const double brake = std::atan2(-g.velocityY, -g.velocityX);
            const double diff = std::remainder(brake - g.ship.angle, 2 * kPi);
            if (diff > 0.05) keys_.hold(Key::Right);
            if (diff < -0.05) keys_.hold(Key::Left);
            if (std::abs(diff) < 0.3) keys_.hold(Key::Up);
            return;
        }
        keys_.hold(Key::Space);
        const Rock* nearest = nullptr;
        double best = 0;
        for (const auto& r : g.rocks) {
            const double d = std::hypot(r->sprite.posX, r->sprite.posY);
            if (!nearest || d < best) nearest = r.get(), best = d;
        }
        if (!nearest) return;
        const double want = std::atan2(-nearest->sprite.posY, -nearest->sprite.posX);
        const double diff = std::remainder(want - g.ship.angle, 2 * kPi);
        if (diff > 0.05) keys_.hold(Key::Right);
        if (diff < -0.05) keys_.hold(Key::Left);
    }

    bool chance(double p) { return uniform() < p; }
    double uniform() { return rng_.float01(); }
    Key pick(std::initializer_list<Key> keys) {
        return *(keys.begin() + static_cast<ptrdiff_t>(uniform() * static_cast<double>(keys.size())));
    }

    FakeKeyboard& keys_;
    SeededRandom rng_;
    double hunting_;
    Mode mode_ = Mode::Hunt;
    int modeLeft_ = 0;
    int pauseLeft_ = 0;
    std::vector<Key> wanderKeys_;
};

}  // namespace fakes
