// The display, and the window with its renderer, mode and size.
#include "platform/video/sdl_window.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/app/address_space.h"
#include "platform/app/fatal_exit.h"
#include "platform/video/window_fit.h"

namespace shardfall {

namespace {

constexpr int64_t kDefaultRefreshHz = 60;
// How often the display's usable area is looked at, in milliseconds: on X11
// SDL tells of no change of the screen's size, but the window manager
// publishes the desktop's new work area, which SDL reads when asked.
constexpr int64_t kDisplayLookMs = 500;

int64_t monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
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

// The address space that the GL renderer takes as it starts, where no
// graphics card's driver serves: Mesa's software GL maps its compiler and
// starts two threads a core, each with a stack of its own; 250 MB and 16 MB
// a core in all, measured, and room to spare for the code it compiles.
uint64_t softwareGlBytes() {
    const uint64_t cores = std::max(1u, std::thread::hardware_concurrency());
    return (uint64_t{320} << 20) + 2 * cores * ThreadStackBytes();
}

// SDL's own software renderer, drawing into the window through the X
// server's shared memory: no GL at all, not even for the window's pixels.
SDL_Renderer* softwareRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

WindowRect usableArea(int display) {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) {
        if (SDL_GetDisplayBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) r = SDL_Rect{0, 0, 1280, 720};
    }
    return {r.x, r.y, r.w, r.h};
}

}  // namespace

Status StartVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return Ok{};
    preferVisibleDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error{std::string("open display: ") + SDL_GetError()};
    watchDisplayConnection();
    return Ok{};
}

SdlWindow::~SdlWindow() {
    if (context_) {
        SDL_Renderer* renderer = context_->renderer;
        // Expire the context first: images and faces then know that their
        // textures go with the renderer.
        context_.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
    }
    if (window_) SDL_DestroyWindow(window_);
}

Status SdlWindow::open() {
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
    displaySeen_ = usable;
    displayLookedAt_ = monotonicMs();

    // The GL driver does not survive running out of address space (it
    // crashes, or its compiler aborts): under a limit that leaves too little
    // room for it, the game draws without GL.
    SDL_Renderer* renderer = nullptr;
    if (AddressSpaceFor(softwareGlBytes()))
        renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = softwareRenderer(window_);
    if (!renderer) return Error{std::string("open renderer: ") + SDL_GetError()};
    context_ = std::make_shared<RenderContext>(RenderContext{renderer});
    warmUp();
    SDL_ShowCursor(SDL_DISABLE);
    return Ok{};
}

void SdlWindow::show() {
    SDL_ShowWindow(window_);
    fitFrame();
}

void SdlWindow::fitFrame() {
    if (framed_ || settings_.Fullscreen) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    // The frame is known once the window manager has put it round the
    // window, which may be a little after the window shows.
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
    if (top == 0 && left == 0 && bottom == 0 && right == 0) return;
    framed_ = true;
    fitInside(usableArea(std::max(0, SDL_GetWindowDisplayIndex(window_))));
}

void SdlWindow::fitInside(const WindowRect& usable) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    const WindowRect least = MinimumWindow(usable);
    SDL_SetWindowMinimumSize(window_, static_cast<int>(least.w), static_cast<int>(least.h));
    const WindowRect inside{usable.x + left, usable.y + top, usable.w - left - right, usable.h - top - bottom};
    if (inside.w <= 0 || inside.h <= 0) return;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowPosition(window_, &x, &y);
    if (x >= inside.x && y >= inside.y && x + w <= inside.x + inside.w && y + h <= inside.y + inside.h) return;
    const WindowRect fitted = FitWindow(inside, std::min<int64_t>(w, inside.w), std::min<int64_t>(h, inside.h));
    SDL_SetWindowSize(window_, static_cast<int>(fitted.w), static_cast<int>(fitted.h));
    SDL_SetWindowPosition(window_, static_cast<int>(fitted.x), static_cast<int>(fitted.y));
}

void SdlWindow::watchDisplay() {
    const int64_t now = monotonicMs();
    if (now - displayLookedAt_ < kDisplayLookMs) return;
    displayChanged();
}

void SdlWindow::displayChanged() {
#ifndef __EMSCRIPTEN__  // a page's canvas is sized by the page
    displayLookedAt_ = monotonicMs();
    const WindowRect usable = usableArea(std::max(0, SDL_GetWindowDisplayIndex(window_)));
    if (usable == displaySeen_) return;
    displaySeen_ = usable;
    if (!settings_.Fullscreen) fitInside(usable);
#endif
}

void SdlWindow::warmUp() {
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

int64_t SdlWindow::refreshHz() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    return kDefaultRefreshHz;
}

bool SdlWindow::vsync() const {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(context_->renderer, &info);
    return (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

bool SdlWindow::handle(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A window the player resized; full screen keeps the window's size for later.
            if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0 && !settings_.Fullscreen &&
                event.data1 > 0 && event.data2 > 0 &&
                (event.data1 != settings_.Width || event.data2 != settings_.Height)) {
                settings_.Width = event.data1;
                settings_.Height = event.data2;
                changed();
            }
            return true;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            fitFrame();
            return true;
        case SDL_WINDOWEVENT_MOVED: fitFrame(); return false;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: displayChanged(); return false;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: return true;
        default: return false;
    }
}

void SdlWindow::toggleMode() {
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
    changed();
}

void SdlWindow::changed() { saver_.changed(settings_, monotonicMs()); }

void SdlWindow::saveSettled() {
    if (files_) saver_.update(*files_, monotonicMs());
}

std::vector<int> SdlWindow::keysDown() const {
    std::vector<int> down;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int scancode = 0; scancode < count; scancode++)
        if (state[scancode]) down.push_back(scancode);

    if (outside_)
        for (const int scancode : outside_(window_)) down.push_back(scancode);
    return down;
}

bool SdlWindow::unseen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

}  // namespace shardfall
