// Frame pacing of the real SDL loop: the game's SdlGameLoop runs a scripted
// client that draws something game-like (the scrolling background and 30
// turning rocks from the game's own pictures) and records the monotonic
// time of every tick and every frame shown. (A frame drawn when no tick ran
// since the last would show what is shown already: the loop then presents
// nothing, and the picture stays a period longer, as it would have if
// presented again. Only the frames presented count as frames here.)
//
//   frame_pacing [--seconds S] [--draw-ms D]    (run where assets/ is)
//
//   --seconds S   how long the loop runs (default 60)
//   --draw-ms D   each frame sleeps D ms more while drawing, as on a machine
//                 too slow for the display's rate (default 0)
//
// Prints the distribution of the intervals between frames (median, 99th
// percentile, maximum), the frame rate, and the fewest and most ticks in 10 s
// of wall time (the loop promises 600 ± 1 at any frame rate), as RESULT
// lines.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "logic/rules/game.h"
#include "platform/app/sdl_loop.h"
#include "platform/files/posix_files.h"
#include "platform/image/sdl_image.h"

using namespace shardfall;

namespace {

int64_t monotonicNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

class PacedClient : public LoopClient {
public:
    PacedClient(ImageRef background, ImageRef rock, int64_t seconds, double drawMs)
        : background_(std::move(background)), rock_(std::move(rock)), seconds_(seconds), drawMs_(drawMs) {
        ticks.reserve(static_cast<size_t>(seconds * 70));
        frames.reserve(static_cast<size_t>(seconds * 250));
    }

    bool Update() override {
        const int64_t now = monotonicNs();
        if (ticks.empty()) start_ = now;
        ticks.push_back(now);
        scrollX_ -= 3;
        scrollY_ -= 2;
        angle_ += 0.02;
        return now - start_ < seconds_ * 1'000'000'000;
    }

    // The loop, asked after each frame whether it presented the last.
    void watch(const SdlGameLoop& loop) { loop_ = &loop; }

    void Draw(Screen& screen) override {
        // The frame drawn last was shown when the loop's count of frames
        // shown has moved since.
        if (loop_ && loop_->framesShown() > shownBefore_) {
            frames.push_back(lastDrawNs_);
            shownBefore_ = loop_->framesShown();
        }
        lastDrawNs_ = monotonicNs();
        const int64_t w = background_->width(), h = background_->height();
        scrollX_ %= w;
        scrollY_ %= h;
        for (int64_t y = scrollY_; y < screen.height(); y += h)
            for (int64_t x = scrollX_; x < screen.width(); x += w) {
                Affine t;
                t.translate(static_cast<double>(x), static_cast<double>(y));
                screen.drawImage(*background_, t);
            }
        for (int i = 0; i < 30; i++) {
            Affine t;
            t.translate(-0.5 * static_cast<double>(rock_->width()), -0.5 * static_cast<double>(rock_->height()))
                .scale(0.2 + 0.01 * i)
                .rotate(angle_ * (1 + i % 3))
                .translate(100 + 60.0 * i, 200 + 300 * std::sin(angle_ + i));
            screen.drawImage(*rock_, t);
        }
        if (drawMs_ > 0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(drawMs_ * 1000)));
    }

    void Layout(int64_t w, int64_t h, int64_t& outW, int64_t& outH) override { LayoutSize(w, h, outW, outH); }

    std::vector<int64_t> ticks, frames;

private:
    ImageRef background_, rock_;
    const SdlGameLoop* loop_ = nullptr;
    int64_t shownBefore_ = 0, lastDrawNs_ = 0;
    int64_t seconds_;
    double drawMs_;
    int64_t start_ = 0;
    int64_t scrollX_ = 0, scrollY_ = 0;
    double angle_ = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(std::lround(p * static_cast<double>(v.size() - 1)))];
}

}  // namespace

int main(int argc, char** argv) {
    int64_t seconds = 60;
    double drawMs = 0;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            seconds = std::max<int64_t>(1, std::atoll(argv[++i]));
        } else if (!std::strcmp(argv[i], "--draw-ms") && i + 1 < argc) {
            drawMs = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: frame_pacing [--seconds S] [--draw-ms D]\n");
            return 2;
        }
    }
    PosixFiles files;
    SdlImageLoader loader(files);
    auto background = loader.load("assets/images/background.png");
    auto rock = loader.load("assets/images/asteroid.png");
    if (!background || !rock) {
        std::fprintf(stderr, "frame_pacing: %s\n", (!background ? background.error() : rock.error()).text.c_str());
        return 1;
    }
    PacedClient client(*background, *rock, seconds, drawMs);
    SdlGameLoop loop;
    client.watch(loop);
    loop.requestWindow({});
    if (auto st = loop.run(client); !st) {
        std::fprintf(stderr, "frame_pacing: %s\n", st.error().text.c_str());
        return 1;
    }
    SDL_DisplayMode mode{};
    const int refresh = SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;

    if (client.frames.size() < 2 || client.ticks.empty()) {
        std::fprintf(stderr, "frame_pacing: the loop showed fewer than two frames\n");
        return 1;
    }
    // Frame intervals, leaving out the first second (textures are made then).
    const int64_t settle = client.ticks.front() + 1'000'000'000;
    std::vector<double> intervals;
    for (size_t i = 1; i < client.frames.size(); i++)
        if (client.frames[i - 1] >= settle)
            intervals.push_back(static_cast<double>(client.frames[i] - client.frames[i - 1]) / 1e6);
    double sum = 0;
    for (double v : intervals) sum += v;

    // Ticks per 10 s of wall time. Ticks run in bursts just before a frame
    // is drawn, so the count is taken between two frames about 10 s apart:
    // the ticks run after frame i up to and including those before frame j,
    // scaled to exactly 10 s by the time between the two frames. Every frame
    // after the first second starts such a window; the fewest and most ticks
    // over all of them are reported.
    const int64_t window = 10'000'000'000;
    const std::vector<int64_t>& f = client.frames;
    const std::vector<int64_t>& t = client.ticks;
    double minTicks = 0, maxTicks = 0;
    bool any = false;
    size_t j = 0, a = 0, b = 0;
    for (size_t i = 0; i < f.size(); i++) {
        if (f[i] < settle) continue;
        j = std::max(j, i + 1);
        while (j < f.size() && f[j] < f[i] + window) j++;
        if (j >= f.size()) break;
        while (a < t.size() && t[a] <= f[i]) a++;
        b = std::max(b, a);
        while (b < t.size() && t[b] <= f[j]) b++;
        const double per10s = static_cast<double>(b - a) * 1e10 / static_cast<double>(f[j] - f[i]);
        minTicks = any ? std::min(minTicks, per10s) : per10s;
        maxTicks = any ? std::max(maxTicks, per10s) : per10s;
        any = true;
    }
    // Ticks in whole 10 s windows of wall time from the first frame on, as
    // plain counts (these also show the bursts at the windows' edges).
    std::vector<int64_t> perWindow;
    for (int64_t from = f.front(); from + window <= t.back(); from += window) {
        const auto lo = std::lower_bound(t.begin(), t.end(), from);
        const auto hi = std::lower_bound(t.begin(), t.end(), from + window);
        perWindow.push_back(hi - lo);
    }
    std::printf("display refresh %d Hz (0: unknown, the loop assumes 60), %lld s, extra draw time %.1f ms\n",
                refresh, static_cast<long long>(seconds), drawMs);
    std::printf("frames %zu, ticks %zu; ticks in each 10 s of wall time from the first frame:", f.size(), t.size());
    for (int64_t n : perWindow) std::printf(" %lld", static_cast<long long>(n));
    std::printf("\n");
    std::printf("RESULT frame_interval_median_ms %.2f\n", percentile(intervals, 0.5));
    std::printf("RESULT frame_interval_p99_ms %.2f\n", percentile(intervals, 0.99));
    std::printf("RESULT frame_interval_max_ms %.2f\n", percentile(intervals, 1.0));
    std::printf("RESULT fps %.2f\n", intervals.empty() ? 0.0 : 1000.0 * static_cast<double>(intervals.size()) / sum);
    std::printf("RESULT ticks_per_10s_min %.1f\n", minTicks);
    std::printf("RESULT ticks_per_10s_max %.1f\n", maxTicks);
    return 0;
}
