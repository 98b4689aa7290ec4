// The window and the game loop: events, fixed-rate ticks, one draw a frame.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "sdl_gamepad.h"
#include "sdl_loop.h"
#include "sdl_screen.h"
#include "timing.h"

namespace shardfall {

namespace {

constexpr int kWindowedWidth = 1280;  // window pixels, when full screen was not asked for
constexpr int kWindowedHeight = 720;
constexpr int64_t kDefaultRefreshHz = 60;

int64_t monotonicNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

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

// One run of the loop, from opening the window to closing it again: the
// window and its renderer, the events, the ticks and the frames.
class LoopRun {
public:
    LoopRun(LoopClient& client, KeyTracker& keys, bool fullscreen)
        : client_(client), keys_(keys), fullscreen_(fullscreen), gamepads_(keys) {}
    ~LoopRun();
    LoopRun(const LoopRun&) = delete;
    LoopRun& operator=(const LoopRun&) = delete;

    // Opens the window and its renderer; fails with SDL's reason.
    Status open();
    // Hands the waiting events on; false when the window was closed.
    bool pumpEvents();
    // Runs the ticks that are due by now; false when Update ended the game.
    bool runDueTicks();
    // Sets the logical screen for the window's current size and draws a frame.
    void layOutAndDraw();
    // Shows the frame, then sleeps when the display does not pace frames.
    void presentAndPace();

private:
    void startPacing();
    void keyEvent(const SDL_KeyboardEvent& event);
    void windowEvent(const SDL_WindowEvent& event);
    void toggleWindowMode();

    LoopClient& client_;
    KeyTracker& keys_;
    bool fullscreen_;
    int windowedW_ = kWindowedWidth, windowedH_ = kWindowedHeight;  // window pixels
    SDL_Window* window_ = nullptr;
    std::shared_ptr<RenderContext> context_;
    SdlGamepads gamepads_;
    FocusWatch focus_;

    TickScheduler scheduler_;
    int64_t lastTickCheckNs_ = 0;
    int64_t logicalW_ = 0, logicalH_ = 0;  // screen units
    int pixelW_ = 0, pixelH_ = 0;          // the renderer's output

    bool pacing_ = false;
    VsyncWatch vsyncWatch_{0};
    FramePacer pacer_{0};
    int64_t lastPresentedNs_ = 0;
};

// The window and renderer close in reverse order, whatever way the run ends.
LoopRun::~LoopRun() {
    if (context_) {
        SDL_Renderer* renderer = context_->renderer;
        // Expire the context first: images and faces then know that their
        // textures go with the renderer.
        context_.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
    }
    if (window_) SDL_DestroyWindow(window_);
}

Status LoopRun::open() {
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
    // The drawing is flat and never tests depth: a GL renderer asked for no
    // depth buffer saves one the size of the screen (8 MiB at 1920 × 1080).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    window_ = SDL_CreateWindow("Shardfall", bounds.x, bounds.y, bounds.w, bounds.h,
                               flags | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return Error{std::string("open window: ") + SDL_GetError()};

    SDL_Renderer* renderer =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return Error{std::string("open renderer: ") + SDL_GetError()};
    context_ = std::make_shared<RenderContext>(RenderContext{renderer});

    SDL_ShowCursor(SDL_DISABLE);
    startPacing();
    lastTickCheckNs_ = monotonicNs();
    lastPresentedNs_ = lastTickCheckNs_;
    return Ok{};
}

// With vsync presenting waits for the display. Without it, or when the vsync
// the renderer claims does not wait (as with some software GL), the pacer
// sleeps frames up to the display's rate.
void LoopRun::startPacing() {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(context_->renderer, &info);
    int64_t refreshHz = kDefaultRefreshHz;
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) refreshHz = mode.refresh_rate;
    const int64_t periodNs = 1'000'000'000 / refreshHz;
    pacing_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) == 0;
    vsyncWatch_ = VsyncWatch(periodNs);
    pacer_ = FramePacer(periodNs);
}

bool LoopRun::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (gamepads_.handle(event)) continue;
        switch (event.type) {
            case SDL_QUIT: return false;
            case SDL_KEYDOWN:
            case SDL_KEYUP: keyEvent(event.key); break;
            case SDL_WINDOWEVENT: windowEvent(event.window); break;
            default: break;
        }
    }
    return true;
}

void LoopRun::keyEvent(const SDL_KeyboardEvent& event) {
    if (event.type == SDL_KEYDOWN && IsWindowModeKey(event.keysym.sym, event.keysym.mod)) {
        if (!event.repeat) toggleWindowMode();
        return;
    }
    Key key;
    if (!KeyFromSdl(event.keysym.sym, key)) return;
    if (event.type == SDL_KEYDOWN) {
        keys_.keyDown(key, event.repeat != 0);
    } else {
        keys_.keyUp(key);
    }
}

void LoopRun::windowEvent(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus_.gained();
    if (event.event == SDL_WINDOWEVENT_FOCUS_LOST && focus_.lost()) client_.FocusLost();
}

// Full screen covers the desktop; the window keeps the size it had last
// (1280 × 720 at first). The renderer, and with it every texture, stays; the
// next frame lays the logical screen out for the new size.
void LoopRun::toggleWindowMode() {
    if (fullscreen_) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowResizable(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        // As at the start: the desktop's size and place, for displays where
        // no window manager acts on the full-screen request.
        SDL_Rect desktop;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &desktop) == 0 && desktop.w > 0 &&
            desktop.h > 0) {
            SDL_SetWindowPosition(window_, desktop.x, desktop.y);
            SDL_SetWindowSize(window_, desktop.w, desktop.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    fullscreen_ = !fullscreen_;
}

bool LoopRun::runDueTicks() {
    const int64_t now = monotonicNs();
    const int ticks = scheduler_.ticksFor(now - lastTickCheckNs_);
    lastTickCheckNs_ = now;
    for (int i = 0; i < ticks; i++) {
        if (!client_.Update()) return false;
        keys_.tickDone();
    }
    return true;
}

void LoopRun::layOutAndDraw() {
    SDL_Renderer* renderer = context_->renderer;
    SDL_GetRendererOutputSize(renderer, &pixelW_, &pixelH_);
    int64_t w = 0, h = 0;
    client_.Layout(pixelW_, pixelH_, w, h);
    if (w > 0 && h > 0 && (w != logicalW_ || h != logicalH_)) {
        SDL_RenderSetLogicalSize(renderer, static_cast<int>(w), static_cast<int>(h));
        logicalW_ = w;
        logicalH_ = h;
    }

    SdlScreen screen(context_, logicalW_, logicalH_,
                     logicalW_ > 0 ? static_cast<double>(pixelW_) / logicalW_ : 1.0);
    // Black first; the screen saves the clear when the frame covers every
    // pixel anyway, possible only where the logical screen has exactly the
    // output's aspect ratio (no letterbox band).
    screen.beginFrame(logicalW_ > 0 && pixelW_ * logicalH_ == pixelH_ * logicalW_);
    client_.Draw(screen);
    screen.finishFrame();
}

void LoopRun::presentAndPace() {
    SDL_RenderPresent(context_->renderer);
    const int64_t presented = monotonicNs();
    if (!pacing_) pacing_ = !vsyncWatch_.waits(presented - lastPresentedNs_);
    lastPresentedNs_ = presented;
    if (!pacing_) return;
    if (const int64_t sleep = pacer_.sleepNs(presented); sleep > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
}

}  // namespace

// Video stays up once started, until the process ends: closing the X display
// unloads the GL driver, and what the driver still holds would then show up
// in leak checks as leaks of an unknown library.
Status SdlGameLoop::startVideo() {
    if (videoStarted_) return Ok{};
    preferVisibleDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error{std::string("open display: ") + SDL_GetError()};
    videoStarted_ = true;
    return Ok{};
}

Status SdlGameLoop::run(LoopClient& client) {
    if (auto started = startVideo(); !started) return started;
    LoopRun loop(client, keys_, window_.Fullscreen);
    if (auto opened = loop.open(); !opened) return opened;
    while (loop.pumpEvents() && loop.runDueTicks()) {
        loop.layOutAndDraw();
        loop.presentAndPace();
    }
    return Ok{};
}

}  // namespace shardfall
