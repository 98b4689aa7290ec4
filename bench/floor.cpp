// The floor of the renderer: the least a full-screen frame of the game can
// cost. A minimal SDL program that opens the window and renderer the way the
// game does (full-screen desktop, accelerated with vsync, software as the
// fallback, a logical screen 1920 units wide), then, 60 times a second,
// covers the screen with opaque copies of one 512 × 512 texture and
// presents, paced like the game's loop (which sleeps when vsync does not
// wait). scripts/bench runs it beside the game and compares their CPU time.
//
//   floor [--seconds S] [--clear] [--blend] [--one-copy]
//
//   --seconds S  run for S seconds of wall time (default 10)
//   --clear      also clear the screen before each frame
//   --blend      copy with source-over blending instead of opaque copies
//   --one-copy   cover the screen with one copy of a texture the size of
//                the logical screen instead of the 512 × 512 tiles
//
// At the end it prints one line:
//   floor frames N wall_s W cpu_s C cpu_share P vmhwm_kib K
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/timing.h"

namespace {

constexpr int kTile = 512;  // texture pixels a side
constexpr int64_t kLogicalWidth = 1920;

int64_t monotonicNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Peak resident memory (VmHWM) in KiB, or -1.
long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// An opaque picture with some structure (a few colour gradients), so the
// copies read real texels.
SDL_Texture* makeTexture(SDL_Renderer* renderer, int w, int h) {
    std::vector<Uint32> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const Uint32 r = static_cast<Uint32>(x * 255 / w), g = static_cast<Uint32>(y * 255 / h),
                         b = static_cast<Uint32>(((x ^ y) & 0x3f) * 2);
            pixels[static_cast<size_t>(y) * w + x] = 0xff000000u | (b << 16) | (g << 8) | r;
        }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

int fail(const char* what) {
    std::fprintf(stderr, "floor: %s: %s\n", what, SDL_GetError());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    bool clear = false, blend = false, oneCopy = false;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (!std::strcmp(argv[i], "--clear")) {
            clear = true;
        } else if (!std::strcmp(argv[i], "--blend")) {
            blend = true;
        } else if (!std::strcmp(argv[i], "--one-copy")) {
            oneCopy = true;
        } else {
            std::fprintf(stderr, "usage: floor [--seconds S] [--clear] [--blend] [--one-copy]\n");
            return 2;
        }
    }

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("open display");
    SDL_Rect desktop{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720};
    SDL_GetDisplayBounds(0, &desktop);
    SDL_Window* window = SDL_CreateWindow("floor", desktop.x, desktop.y, desktop.w, desktop.h,
                                          SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return fail("open window");
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return fail("open renderer");
    SDL_ShowCursor(SDL_DISABLE);

    int pixelW = 0, pixelH = 0;
    SDL_GetRendererOutputSize(renderer, &pixelW, &pixelH);
    const int64_t logicalW = kLogicalWidth;
    const int64_t logicalH = pixelW > 0 ? pixelH * kLogicalWidth / pixelW : pixelH;
    SDL_RenderSetLogicalSize(renderer, static_cast<int>(logicalW), static_cast<int>(logicalH));

    const int texW = oneCopy ? static_cast<int>(logicalW) : kTile;
    const int texH = oneCopy ? static_cast<int>(logicalH) : kTile;
    SDL_Texture* texture = makeTexture(renderer, texW, texH);
    if (!texture) return fail("make texture");
    SDL_SetTextureBlendMode(texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);

    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    int64_t refreshHz = 60;
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) refreshHz = mode.refresh_rate;
    const int64_t periodNs = 1'000'000'000 / refreshHz;
    bool pacing = (info.flags & SDL_RENDERER_PRESENTVSYNC) == 0;
    shardfall::VsyncWatch vsyncWatch(periodNs);
    shardfall::FramePacer pacer(periodNs);

    const double cpuStart = cpuSeconds();
    const int64_t start = monotonicNs();
    const int64_t end = start + static_cast<int64_t>(seconds * 1e9);
    int64_t lastPresented = start;
    int64_t frames = 0;
    // The tiles start a little off the corner, as the game's scrolling
    // background mostly does.
    int offset = 0;
    for (int64_t now = start; now < end; now = monotonicNs()) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) return 0;
        if (clear) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        offset = (offset + 3) % kTile;
        const int x0 = oneCopy ? 0 : -offset, y0 = oneCopy ? 0 : -(offset / 2);
        for (int64_t y = y0; y < logicalH; y += texH)
            for (int64_t x = x0; x < logicalW; x += texW) {
                const SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(texW),
                                    static_cast<float>(texH)};
                SDL_RenderCopyF(renderer, texture, nullptr, &dst);
            }
        SDL_RenderPresent(renderer);
        frames++;

        const int64_t presented = monotonicNs();
        if (!pacing) pacing = !vsyncWatch.waits(presented - lastPresented);
        lastPresented = presented;
        if (!pacing) continue;
        if (int64_t sleep = pacer.sleepNs(presented); sleep > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
    }
    const double wall = static_cast<double>(monotonicNs() - start) / 1e9;
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("floor frames %lld wall_s %.3f cpu_s %.3f cpu_share %.3f vmhwm_kib %ld renderer %s\n",
                static_cast<long long>(frames), wall, cpu, cpu / wall, peakKiB(), info.name);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
