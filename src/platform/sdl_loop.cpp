// The window and the game loop: events, fixed-rate ticks, one draw a frame.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "sdl_platform.h"

namespace shardfall {

namespace {

constexpr int kWindowedWidth = 1280;  // window pixels, when full screen was not asked for
constexpr int kWindowedHeight = 720;
constexpr int64_t kDefaultRefreshHz = 60;

int64_t monotonicNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// The window and renderer of one run, closed in reverse order whatever way
// the run ends.
struct Session {
    SDL_Window* window = nullptr;
    std::shared_ptr<RenderContext> context;

    ~Session() {
        if (context) {
            SDL_Renderer* renderer = context->renderer;
            // Expire the context first: images and faces then know that
            // their textures go with the renderer.
            context.reset();
            if (renderer) SDL_DestroyRenderer(renderer);
        }
        if (window) SDL_DestroyWindow(window);
    }
};

// Unless SDL_VIDEODRIVER chooses, only drivers that show something on a
// screen may serve: SDL would otherwise fall back to its invisible offscreen
// driver when there is no display, and the game would run unseen. Wayland is
// left out without its runtime directory, where libwayland could only print
// a complaint of its own.
void preferVisibleDrivers() {
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) return;
    const bool wayland = std::getenv("XDG_RUNTIME_DIR") || std::getenv("WAYLAND_DISPLAY");
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        if (name == "wayland" && !wayland) continue;
        list += (list.empty() ? "" : ",") + name;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, list.c_str(), SDL_HINT_DEFAULT);
}

}  // namespace

Status SdlGameLoop::run(LoopClient& client) {
    // Video stays up once started, until the process ends: closing the X
    // display unloads the GL driver, and what the driver still holds would
    // then show up in leak checks as leaks of an unknown library.
    if (!videoStarted_) {
        preferVisibleDrivers();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return Error{std::string("open display: ") + SDL_GetError()};
        videoStarted_ = true;
    }
    Session session;

    // Full screen: the window also starts with the desktop's size and
    // position, so it covers the screen even where no window manager acts on
    // the full-screen request.
    SDL_Rect bounds{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowedWidth, kWindowedHeight};
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (fullscreen_) {
        flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_Rect desktop;
        if (SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) bounds = desktop;
    }
    session.window = SDL_CreateWindow("Shardfall", bounds.x, bounds.y, bounds.w, bounds.h,
                                      flags | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!session.window) return Error{std::string("open window: ") + SDL_GetError()};

    SDL_Renderer* renderer =
        SDL_CreateRenderer(session.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(session.window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return Error{std::string("open renderer: ") + SDL_GetError()};
    session.context = std::make_shared<RenderContext>(RenderContext{renderer});

    SDL_ShowCursor(SDL_DISABLE);

    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    int64_t refreshHz = kDefaultRefreshHz;
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(session.window, &mode) == 0 && mode.refresh_rate > 0)
        refreshHz = mode.refresh_rate;
    const int64_t periodNs = 1'000'000'000 / refreshHz;
    // With vsync presenting waits for the display. Without it, or when the
    // vsync the renderer claims does not wait (as with some software GL), the
    // pacer sleeps frames up to the display's rate.
    bool pacing = (info.flags & SDL_RENDERER_PRESENTVSYNC) == 0;
    VsyncWatch vsyncWatch(periodNs);
    FramePacer pacer(periodNs);

    TickScheduler scheduler;
    int64_t logicalW = 0, logicalH = 0;
    int64_t last = monotonicNs();
    int64_t lastPresented = last;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            Key key;
            switch (event.type) {
                case SDL_QUIT:
                    return Ok{};
                case SDL_KEYDOWN:
                    if (KeyFromSdl(event.key.keysym.sym, key)) keys_.keyDown(key, event.key.repeat != 0);
                    break;
                case SDL_KEYUP:
                    if (KeyFromSdl(event.key.keysym.sym, key)) keys_.keyUp(key);
                    break;
                default:
                    break;
            }
        }

        const int64_t now = monotonicNs();
        const int ticks = scheduler.ticksFor(now - last);
        last = now;
        for (int i = 0; i < ticks; i++) {
            if (!client.Update()) return Ok{};
            keys_.tickDone();
        }

        int pixelW = 0, pixelH = 0;
        SDL_GetRendererOutputSize(renderer, &pixelW, &pixelH);
        int64_t w = 0, h = 0;
        client.Layout(pixelW, pixelH, w, h);
        if (w > 0 && h > 0 && (w != logicalW || h != logicalH)) {
            SDL_RenderSetLogicalSize(renderer, static_cast<int>(w), static_cast<int>(h));
            logicalW = w;
            logicalH = h;
        }

        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SdlScreen screen(session.context, logicalW, logicalH,
                         logicalW > 0 ? static_cast<double>(pixelW) / logicalW : 1.0);
        client.Draw(screen);
        SDL_RenderPresent(renderer);

        const int64_t presented = monotonicNs();
        if (!pacing) pacing = !vsyncWatch.waits(presented - lastPresented);
        lastPresented = presented;
        if (!pacing) continue;
        if (int64_t sleep = pacer.sleepNs(presented); sleep > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
    }
}

}  // namespace shardfall
