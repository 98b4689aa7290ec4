// Cost of the collider per frame: registering one frame's shapes and the
// three contact tests, for growing numbers of rocks. A counting global
// operator new shows that, once the lists have grown, a frame's registration
// allocates nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "count_allocations.h"
#include "logic/world/collider.h"
#include "logic/world/sprite.h"

using namespace shardfall;

namespace {

constexpr int kBullets = 50;
constexpr int kExtras = 8;
constexpr int kShipEdges = 12;

// One frame's objects and their screen shapes on a 1920 × 1080 screen. The
// ship sits in the middle, about 60 units across; rocks and extras stay in
// a band along the top so the ship tests never stop early (their worst case).
struct Frame {
    struct Circle {
        float x, y, r;
    };
    std::vector<RockPtr> rocks;
    std::vector<Circle> rockShapes;
    std::vector<ExtraPtr> extras;
    std::vector<Circle> extraShapes;
    std::vector<BulletPtr> bullets;
    std::vector<Circle> bulletShapes;  // r unused
    std::vector<ShipLine> ship;

    Frame(int rockCount, bool bulletsHit) {
        for (int i = 0; i < rockCount; i++) {
            rocks.push_back(std::make_shared<Rock>());
            rockShapes.push_back({static_cast<float>(40 + (i * 37) % 1840), static_cast<float>(40 + (i * 53) % 300), 30});
        }
        for (int i = 0; i < kExtras; i++) {
            extras.push_back(std::make_shared<Extra>());
            extraShapes.push_back({static_cast<float>(100 + i * 200), 900, 25});
        }
        for (int i = 0; i < kBullets; i++) {
            bullets.push_back(std::make_shared<Bullet>());
            // Below the rock band: no contact, unless asked for, in which
            // case every tenth bullet sits on a rock's centre.
            Circle c{static_cast<float>(50 + i * 36), 700, 0};
            if (bulletsHit && i % 10 == 0 && !rockShapes.empty()) {
                const Circle& r = rockShapes[static_cast<size_t>(i) % rockShapes.size()];
                c = {r.x, r.y, 0};
            }
            bulletShapes.push_back(c);
        }
        // A closed outline of 12 edges around the screen centre.
        for (int i = 0; i < kShipEdges; i++) {
            const float a0 = static_cast<float>(i) * 6.2831853f / kShipEdges;
            const float a1 = static_cast<float>(i + 1) * 6.2831853f / kShipEdges;
            ship.push_back({960 + 30 * std::cos(a0), 540 + 30 * std::sin(a0), 960 + 30 * std::cos(a1),
                            540 + 30 * std::sin(a1)});
        }
    }

    // What one drawn frame does to the collider: clear, then rocks, extras,
    // bullets and the ship's edges.
    void registerInto(Collider& c) const {
        c.Clear();
        for (size_t i = 0; i < rocks.size(); i++) c.AddRockCircle(rockShapes[i].x, rockShapes[i].y, rockShapes[i].r, rocks[i]);
        for (size_t i = 0; i < extras.size(); i++)
            c.AddExtraCircle(extraShapes[i].x, extraShapes[i].y, extraShapes[i].r, extras[i]);
        for (size_t i = 0; i < bullets.size(); i++) c.AddBulletPoint(bulletShapes[i].x, bulletShapes[i].y, bullets[i]);
        for (const ShipLine& l : ship) c.AddShipLine(l.x1, l.y1, l.x2, l.y2);
    }
};

void reportAllocations(benchmark::State& state, int64_t before) {
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_FrameRegistration(benchmark::State& state) {
    const Frame frame(static_cast<int>(state.range(0)), false);
    Collider collider;
    frame.registerInto(collider);  // warm-up: the lists grow to their size once
    const int64_t before = gAllocations.load();
    for (auto _ : state) {
        frame.registerInto(collider);
        benchmark::DoNotOptimize(collider.rockCircles.data());
        benchmark::ClobberMemory();
    }
    reportAllocations(state, before);
    state.counters["shapes"] = static_cast<double>(state.range(0) + kExtras + kBullets + kShipEdges);
}

void BM_RockShipCollisionDetected(benchmark::State& state) {
    const Frame frame(static_cast<int>(state.range(0)), false);
    Collider collider;
    frame.registerInto(collider);
    const int64_t before = gAllocations.load();
    for (auto _ : state) {
        RockShipContact c = collider.RockShipCollisionDetected();
        benchmark::DoNotOptimize(c);
    }
    reportAllocations(state, before);
}

void BM_ExtraShipCollisionDetected(benchmark::State& state) {
    const Frame frame(static_cast<int>(state.range(0)), false);
    Collider collider;
    frame.registerInto(collider);
    const int64_t before = gAllocations.load();
    for (auto _ : state) {
        ExtraShipContact c = collider.ExtraShipCollisionDetected();
        benchmark::DoNotOptimize(c);
    }
    reportAllocations(state, before);
}

// range(1): 0 = no bullet touches a rock, 1 = five bullets sit in rocks.
void BM_BulletRockCollisionDetected(benchmark::State& state) {
    const Frame frame(static_cast<int>(state.range(0)), state.range(1) != 0);
    Collider collider;
    frame.registerInto(collider);
    const int64_t before = gAllocations.load();
    int64_t contacts = 0;
    for (auto _ : state) {
        BulletRockContacts c = collider.BulletRockCollisionDetected();
        contacts = static_cast<int64_t>(c.bullets.size());
        benchmark::DoNotOptimize(c);
    }
    reportAllocations(state, before);
    state.counters["contacts"] = static_cast<double>(contacts);
}

}  // namespace

BENCHMARK(BM_FrameRegistration)->Arg(30)->Arg(300)->Arg(3000);
BENCHMARK(BM_RockShipCollisionDetected)->Arg(30)->Arg(300)->Arg(3000);
BENCHMARK(BM_ExtraShipCollisionDetected)->Arg(30)->Arg(300)->Arg(3000);
BENCHMARK(BM_BulletRockCollisionDetected)->ArgsProduct({{30, 300, 3000}, {0, 1}});

BENCHMARK_MAIN();
