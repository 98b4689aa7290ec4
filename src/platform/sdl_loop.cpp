// The window and the game loop: events, fixed-rate ticks, one draw a frame.
#include "sdl_loop.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "draw_list.h"
#include "fatal_exit.h"
#include "sdl_gamepad.h"
#include "sdl_screen.h"
#include "timing.h"
#include "window_fit.h"

namespace shardfall {

namespace {

constexpr int64_t kDefaultRefreshHz = 60;
// A window that cannot be seen wakes the loop once in this many frames.
constexpr int64_t kUnseenFrames = 4;
static_assert(kUnseenFrames < TickScheduler::kMaxTicksPerFrame, "the ticks must catch up");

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

extern "C" int displayConnectionLost(void*) {
    const char* name = std::getenv("DISPLAY");
    ExitWithFatalLine(std::string("display") + (name ? std::string(" ") + name : std::string()) +
                      ": the connection to the X server was lost");
}

// When the X server goes away under a running game (it ended, or the
// network went), Xlib prints words of its own on standard error and exits.
// The game reports it with its one dated line instead. The Xlib is the one
// SDL has loaded; with another video driver there is nothing to watch.
void watchDisplayConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (set) set(&displayConnectionLost);
    // The handle stays open, like the library under SDL.
}

WindowRect usableArea(int display) {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) {
        if (SDL_GetDisplayBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) r = SDL_Rect{0, 0, 1280, 720};
    }
    return {r.x, r.y, r.w, r.h};
}

}  // namespace

// One run of the loop, from opening the window to closing it again: the
// window and its renderer, the events, the ticks and the frames.
class SdlGameLoop::Run {
public:
    Run(KeyTracker& keys, const WindowSettings& settings, int64_t& framesShown)
        : keys_(keys), settings_(settings), gamepads_(keys), framesShown_(framesShown) {}
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Opens the window, hidden, and its renderer; fails with SDL's reason.
    Status open();
    // Shows the window and starts the clocks; from now on the client is called.
    void start(LoopClient& client);
    // Hands the waiting events on; false when the window was closed.
    bool pumpEvents();
    // Runs the ticks that are due by now; false when Update ended the game.
    bool runDueTicks();
    // Draws a frame and shows it, unless it would show what is shown
    // already or the window cannot be seen; then it sleeps a frame instead.
    void frame();

private:
    void startPacing();
    // Draws once, into the hidden window, each kind of copy the game's
    // frames make, then clears it again: a software renderer compiles its
    // code for each kind the first time it is drawn, and that is better
    // done while the assets load than in the first frame.
    void warmUp();
    void keyEvent(const SDL_KeyboardEvent& event);
    void windowEvent(const SDL_WindowEvent& event);
    void toggleWindowMode();
    void reportWindow();
    void reportControllers();
    bool windowUnseen() const;
    // Sleeps until the next frame of the presents' cadence is due, for a
    // frame that was not shown; the cadence stays as it is.
    void waitForNextFrame();

    LoopClient* client_ = nullptr;
    KeyTracker& keys_;
    WindowSettings settings_;  // the mode, and the size the window has when not full screen
    SDL_Window* window_ = nullptr;
    std::shared_ptr<RenderContext> context_;
    SdlGamepads gamepads_;
    size_t controllersReported_ = 0;
    FocusWatch focus_;
    int64_t& framesShown_;

    TickScheduler scheduler_;
    int64_t lastTickCheckNs_ = 0;
    int64_t logicalW_ = 0, logicalH_ = 0;  // screen units
    int pixelW_ = 0, pixelH_ = 0;          // the renderer's output

    // The frame being drawn and the one shown last, taking turns.
    DrawList frames_[2];
    int shown_ = 1;
    bool redraw_ = true;  // the window's content may be gone: draw even an unchanged frame

    bool pacing_ = false;
    int64_t periodNs_ = 1'000'000'000 / kDefaultRefreshHz;
    VsyncWatch vsyncWatch_{0};
    FramePacer pacer_{0};
    int64_t lastPresentedNs_ = 0;
};

// The window and renderer close in reverse order, whatever way the run ends.
SdlGameLoop::Run::~Run() {
    if (context_) {
        SDL_Renderer* renderer = context_->renderer;
        // Expire the context first: images and faces then know that their
        // textures go with the renderer.
        context_.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
    }
    if (window_) SDL_DestroyWindow(window_);
}

Status SdlGameLoop::Run::open() {
    const WindowRect usable = usableArea(0);
    const WindowRect windowed = FitWindow(usable, settings_.Width, settings_.Height);
    settings_.Width = windowed.w;
    settings_.Height = windowed.h;
    SDL_Rect bounds{static_cast<int>(windowed.x), static_cast<int>(windowed.y), static_cast<int>(windowed.w),
                    static_cast<int>(windowed.h)};
    // Made hidden: nothing is shown before every asset has loaded.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.Fullscreen) {
        // Full screen: the window also starts with the desktop's size and
        // position, so it covers the screen even where no window manager
        // acts on the full-screen request.
        flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        SDL_Rect desktop;
        if (SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) bounds = desktop;
    }
    // The drawing is flat and never tests depth: a GL renderer asked for no
    // depth buffer saves one the size of the screen (8 MiB at 1920 × 1080).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    window_ = SDL_CreateWindow("Shardfall", bounds.x, bounds.y, bounds.w, bounds.h, flags);
    if (!window_) return Error{std::string("open window: ") + SDL_GetError()};
    const WindowRect least = MinimumWindow(usable);
    SDL_SetWindowMinimumSize(window_, static_cast<int>(least.w), static_cast<int>(least.h));

    SDL_Renderer* renderer =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return Error{std::string("open renderer: ") + SDL_GetError()};
    context_ = std::make_shared<RenderContext>(RenderContext{renderer});
    warmUp();
    SDL_ShowCursor(SDL_DISABLE);
    startPacing();
    return Ok{};
}

void SdlGameLoop::Run::start(LoopClient& client) {
    client_ = &client;
    SDL_ShowWindow(window_);
    reportControllers();
    lastTickCheckNs_ = monotonicNs();
    lastPresentedNs_ = lastTickCheckNs_;
}

void SdlGameLoop::Run::warmUp() {
    SDL_Renderer* renderer = context_->renderer;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 2, 2);
    if (!texture) return;
    const Uint32 pixels[4] = {0xffffffff, 0x80ffffff, 0xff808080, 0x00000000};
    SDL_UpdateTexture(texture, nullptr, pixels, 2 * sizeof(Uint32));
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    const SDL_FRect place{0, 0, 2, 2};
    // Opaque pictures, translucent ones, tinted and faded ones (text, the
    // outline, a fading picture), and turned ones.
    for (const SDL_BlendMode mode : {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND}) {
        SDL_SetTextureBlendMode(texture, mode);
        SDL_RenderCopyF(renderer, texture, nullptr, &place);
        SDL_SetTextureColorMod(texture, 0, 0, 0);
        SDL_SetTextureAlphaMod(texture, 128);
        SDL_RenderCopyExF(renderer, texture, nullptr, &place, 30.0, nullptr, SDL_FLIP_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderFlush(renderer);
    SDL_DestroyTexture(texture);
}

// With vsync presenting waits for the display. Without it, or when the
// vsync the renderer claims does not wait (as with some software GL), the
// pacer sleeps frames up to the display's rate.
void SdlGameLoop::Run::startPacing() {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(context_->renderer, &info);
    int64_t refreshHz = kDefaultRefreshHz;
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) refreshHz = mode.refresh_rate;
    periodNs_ = 1'000'000'000 / refreshHz;
    pacing_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) == 0;
    vsyncWatch_ = VsyncWatch(periodNs_);
    pacer_ = FramePacer(periodNs_);
}

bool SdlGameLoop::Run::pumpEvents() {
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
    reportControllers();
    return true;
}

void SdlGameLoop::Run::reportControllers() {
    const size_t connected = gamepads_.connected();
    if (connected == controllersReported_) return;
    controllersReported_ = connected;
    client_->ControllersChanged(connected);
}

void SdlGameLoop::Run::keyEvent(const SDL_KeyboardEvent& event) {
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

void SdlGameLoop::Run::windowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: focus_.gained(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (focus_.lost()) client_->FocusLost();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            redraw_ = true;
            // A window the player resized; full screen keeps the window's size for later.
            if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0 && !settings_.Fullscreen &&
                event.data1 > 0 && event.data2 > 0 &&
                (event.data1 != settings_.Width || event.data2 != settings_.Height)) {
                settings_.Width = event.data1;
                settings_.Height = event.data2;
                reportWindow();
            }
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: redraw_ = true; break;
        default: break;
    }
}

void SdlGameLoop::Run::reportWindow() {
    if (client_) client_->WindowChanged(settings_);
}

// Full screen covers the desktop; the window comes back with the size it
// had last, fitted to the display it is on. The renderer, and with it every
// texture, stays; the next frame lays the logical screen out for the new
// size.
void SdlGameLoop::Run::toggleWindowMode() {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (settings_.Fullscreen) {
        const WindowRect usable = usableArea(display);
        const WindowRect fitted = FitWindow(usable, settings_.Width, settings_.Height);
        settings_.Width = fitted.w;
        settings_.Height = fitted.h;
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowResizable(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, static_cast<int>(fitted.w), static_cast<int>(fitted.h));
        SDL_SetWindowPosition(window_, static_cast<int>(fitted.x), static_cast<int>(fitted.y));
    } else {
        // As at the start: the desktop's size and place, for displays where
        // no window manager acts on the full-screen request.
        SDL_Rect desktop;
        if (SDL_GetDisplayBounds(display, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            SDL_SetWindowPosition(window_, desktop.x, desktop.y);
            SDL_SetWindowSize(window_, desktop.w, desktop.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    settings_.Fullscreen = !settings_.Fullscreen;
    redraw_ = true;
    reportWindow();
}

bool SdlGameLoop::Run::runDueTicks() {
    const int64_t now = monotonicNs();
    const int ticks = scheduler_.ticksFor(now - lastTickCheckNs_);
    lastTickCheckNs_ = now;
    for (int i = 0; i < ticks; i++) {
        if (!client_->Update()) return false;
        keys_.tickDone();
    }
    return true;
}

// A minimised or hidden window shows nothing: no frame is drawn for it.
bool SdlGameLoop::Run::windowUnseen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

void SdlGameLoop::Run::waitForNextFrame() {
    std::this_thread::sleep_for(std::chrono::nanoseconds(pacer_.untilNextNs(monotonicNs())));
}

void SdlGameLoop::Run::frame() {
    if (windowUnseen()) {
        redraw_ = true;  // what it showed may be gone when it comes back
        // Nothing to show: wake a few times less often; the ticks catch up
        // (several a frame) when it wakes.
        std::this_thread::sleep_for(std::chrono::nanoseconds(kUnseenFrames * periodNs_));
        return;
    }
    SDL_Renderer* renderer = context_->renderer;
    SDL_GetRendererOutputSize(renderer, &pixelW_, &pixelH_);
    int64_t w = 0, h = 0;
    client_->Layout(pixelW_, pixelH_, w, h);
    if (w > 0 && h > 0 && (w != logicalW_ || h != logicalH_)) {
        SDL_RenderSetLogicalSize(renderer, static_cast<int>(w), static_cast<int>(h));
        logicalW_ = w;
        logicalH_ = h;
        redraw_ = true;
    }
    const double pixelsPerUnit = logicalW_ > 0 ? static_cast<double>(pixelW_) / logicalW_ : 1.0;

    DrawList& drawn = frames_[1 - shown_];
    drawn.begin(logicalW_, logicalH_, pixelsPerUnit);
    client_->Draw(drawn);
    if (!redraw_ && drawn.sameAs(frames_[shown_])) {
        waitForNextFrame();
        return;
    }

    SdlScreen screen(context_, logicalW_, logicalH_, pixelsPerUnit);
    // Black first; the screen saves the clear when the frame covers every
    // pixel anyway, possible only where the logical screen has exactly the
    // output's aspect ratio (no letterbox band).
    screen.beginFrame(logicalW_ > 0 && pixelW_ * logicalH_ == pixelH_ * logicalW_);
    // The glyphs first, then the drawing: see SdlScreen::prepareText.
    drawn.forEachText([&screen](const TextFace& face, const std::string& text, double x, double y, TextAlign align,
                                double scale, const ColorScale& color) {
        screen.prepareText(face, text, x, y, align, scale, color);
    });
    drawn.replay(screen);
    screen.finishFrame();
    shown_ = 1 - shown_;
    redraw_ = false;

    SDL_RenderPresent(renderer);
    framesShown_++;
    const int64_t presented = monotonicNs();
    if (!pacing_) pacing_ = !vsyncWatch_.waits(presented - lastPresentedNs_);
    lastPresentedNs_ = presented;
    // Where presenting waits for the display, the display keeps the
    // cadence; the pacer still follows it, for the frames not shown.
    const int64_t sleep = pacer_.sleepNs(presented);
    if (pacing_ && sleep > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
}

// ------------------------------------------------------------- the loop ----

SdlGameLoop::SdlGameLoop() = default;
SdlGameLoop::~SdlGameLoop() = default;

// Video stays up once started, until the process ends: closing the X display
// unloads the GL driver, and what the driver still holds would then show up
// in leak checks as leaks of an unknown library.
Status SdlGameLoop::startVideo() {
    if (videoStarted_) return Ok{};
    preferVisibleDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error{std::string("open display: ") + SDL_GetError()};
    videoStarted_ = true;
    watchDisplayConnection();
    return Ok{};
}

void SdlGameLoop::prepareWindow() {
    if (run_ || !prepared_.ok()) return;
    prepared_ = startVideo();
    if (!prepared_) return;
    run_ = std::make_unique<Run>(keys_, window_, framesShown_);
    prepared_ = run_->open();
    if (!prepared_) run_.reset();
}

Status SdlGameLoop::run(LoopClient& client) {
    prepareWindow();
    if (!prepared_) {
        Status failed = prepared_;
        prepared_ = Ok{};  // a later run tries again
        return failed;
    }
    std::unique_ptr<Run> loop = std::move(run_);
    loop->start(client);
    while (loop->pumpEvents() && loop->runDueTicks()) loop->frame();
    return Ok{};
}

}  // namespace shardfall
