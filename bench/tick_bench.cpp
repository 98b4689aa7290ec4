// Cost of the game logic per displayed frame at the last level: one tick
// plus the drawing of one frame (onto a screen that draws nothing), with
// 30, 300 and 3,000 rocks in the field, fire held and the shield on (so a
// ram never ends the run). Rocks destroyed by the bullets are replaced
// between the timed steps, so each step sees the asked number.
//
//   tick_bench [STEPS]      (default 3000 timed steps per rock count)
//
// Prints a line per rock count and RESULT lines: mean and worst µs per
// tick plus frame, and heap allocations per tick plus frame (counted by a
// global operator new).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "count_allocations.h"
#include "game_fixture.h"

using namespace shardfall;
using namespace fakes;

namespace {

// A 1920 × 1080 screen that only counts what it is asked to draw.
class NullScreen : public Screen {
public:
    int64_t width() const override { return 1920; }
    int64_t height() const override { return 1080; }
    void drawImage(const Image&, const Affine&) override { draws++; }
    void drawImage(const Image&, const Affine&, const ColorScale&) override { draws++; }
    void drawText(const TextFace&, const std::string&, double, double, TextAlign, double,
                  const ColorScale&) override {
        draws++;
    }
    int64_t draws = 0;
};

struct Figures {
    double meanUs, worstUs, p99Us, allocsPerStep, drawsPerStep, bulletsAvg;
};

Figures measure(int rockCount, int steps) {
    GameFixture f;
    NullScreen screen;
    f.startGame();
    Game& g = *f;
    g.StartLevel(14);
    f.keyboard.hold(Key::Space);
    std::mt19937 placement(1234);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto replenish = [&] {
        g.shieldTill = g.getTime() + 1'000'000;
        const double w = std::max(g.playfieldHalfWidth, 100.0), h = std::max(g.playfieldHalfHeight, 100.0);
        while (static_cast<int>(g.rocks.size()) < rockCount) {
            double x = 0, y = 0;
            while (std::abs(x) < 0.2 * w && std::abs(y) < 0.2 * h) {
                x = unit(placement) * w;
                y = unit(placement) * h;
            }
            f.addRock(x, y, 1 + static_cast<int64_t>(placement() % 4), unit(placement) * 3, unit(placement) * 3);
        }
    };

    std::vector<double> times;
    times.reserve(static_cast<size_t>(steps));
    int64_t allocations = 0, bullets = 0;
    const int warmUp = 300;  // past the level intro; the lists reach their size
    for (int i = 0; i < warmUp + steps; i++) {
        replenish();
        f.clock.advance(i % 3 == 2 ? 16 : 17);
        const int64_t draws0 = screen.draws;
        const int64_t a0 = gAllocations.load(std::memory_order_relaxed);
        const auto t0 = std::chrono::steady_clock::now();
        f.update();
        g.Draw(screen);
        const auto t1 = std::chrono::steady_clock::now();
        const int64_t a1 = gAllocations.load(std::memory_order_relaxed);
        if (i < warmUp) {
            screen.draws = draws0;
            continue;
        }
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        allocations += a1 - a0;
        bullets += static_cast<int64_t>(g.bullets.size());
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double t : times) sum += t;
    const double n = static_cast<double>(steps);
    return {sum / n,
            sorted.back(),
            sorted[static_cast<size_t>(0.99 * (n - 1))],
            static_cast<double>(allocations) / n,
            static_cast<double>(screen.draws) / n,
            static_cast<double>(bullets) / n};
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
    std::printf("tick + frame at level 15, fire held, %d steps each\n", steps);
    std::printf("%8s %10s %10s %10s %12s %10s %10s\n", "rocks", "mean µs", "p99 µs", "worst µs", "allocs/step",
                "draws", "bullets");
    for (int rocks : {30, 300, 3000}) {
        const Figures r = measure(rocks, steps);
        std::printf("%8d %10.1f %10.1f %10.1f %12.2f %10.1f %10.1f\n", rocks, r.meanUs, r.p99Us, r.worstUs,
                    r.allocsPerStep, r.drawsPerStep, r.bulletsAvg);
        std::printf("RESULT tick_frame_mean_us_%d %.1f\n", rocks, r.meanUs);
        std::printf("RESULT tick_frame_worst_us_%d %.1f\n", rocks, r.worstUs);
        std::printf("RESULT allocs_per_tick_%d %.2f\n", rocks, r.allocsPerStep);
    }
    return 0;
}
