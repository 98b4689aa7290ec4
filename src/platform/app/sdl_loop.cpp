// The game loop: events, fixed-rate ticks, one draw a frame.
#include "platform/app/sdl_loop.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/app/draw_list.h"
#include "platform/app/timing.h"
#include "platform/input/sdl_gamepad.h"
#include "platform/video/sdl_screen.h"
#include "platform/video/sdl_window.h"

namespace shardfall {

namespace {

// A window that cannot be seen wakes the loop once in the time of this many
// ticks, whatever the display's rate; fewer than a frame may run, so that the
// ticks catch up when it wakes and the game keeps its pace.
constexpr int64_t kUnseenWakeTicks = 4;
static_assert(kUnseenWakeTicks < TickScheduler::kMaxTicksPerFrame, "the ticks must catch up");
constexpr int64_t kUnseenWakeNs = kUnseenWakeTicks * 1'000'000'000 / TickScheduler::kTicksPerSecond;

int64_t monotonicNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// One run of the loop, from opening the window to closing it again: the
// events, the ticks and the frames.
class SdlGameLoop::Run {
public:
    Run(KeyTracker& keys, const WindowSettings& settings, Files* files, KeysDownOutside outside,
        CloseAsked closeAsked, int64_t& framesShown, int64_t& ticksRun, bool hostPaced, bool framesStartBlack)
        : keys_(keys), window_(settings, files, outside), gamepads_(keys), closeAsked_(closeAsked),
          framesShown_(framesShown), ticksRun_(ticksRun), hostPaced_(hostPaced), framesStartBlack_(framesStartBlack) {}

    // Opens the window, hidden, and its renderer; fails with SDL's reason.
    Status open();
    // Shows the window and starts the clocks; from now on the client is called.
    void start(LoopClient& client);
    // Hands the waiting events on; false when the game was closed (the
    // client has heard of it then).
    bool pumpEvents();
    // Runs the ticks that are due by now; false when Update ended the game.
    bool runDueTicks();
    // Draws a frame and shows it, unless it would show what is shown
    // already or the window cannot be seen; then it sleeps a frame instead.
    void frame();
    // As F11 does.
    void toggleMode();
    bool fullscreen() const { return window_.settings().Fullscreen; }

private:
    void startPacing();
    void keyEvent(const SDL_KeyboardEvent& event);
    void windowEvent(const SDL_WindowEvent& event);
    void reportControllers();
    // The game is closed: the client hears of it. Always false.
    bool closed();
    // Sleeps until the next frame of the presents' cadence is due, for a
    // frame that was not shown; the cadence stays as it is.
    void waitForNextFrame();

    LoopClient* client_ = nullptr;
    KeyTracker& keys_;
    SdlWindow window_;
    SdlGamepads gamepads_;
    CloseAsked closeAsked_;
    size_t controllersReported_ = 0;
    FocusWatch focus_;
    FocusedPresses presses_;
    int64_t& framesShown_;
    int64_t& ticksRun_;
    bool hostPaced_;  // the host paces the frames: never sleep
    bool framesStartBlack_;

    TickScheduler scheduler_;
    int64_t logicalW_ = 0, logicalH_ = 0;  // screen units
    int pixelW_ = 0, pixelH_ = 0;          // the renderer's output

    // The frame being drawn and the one shown last, taking turns.
    DrawList frames_[2];
    int shown_ = 1;
    bool redraw_ = true;  // the window's content may be gone: draw even an unchanged frame

    bool pacing_ = false;
    int64_t periodNs_ = 0;
    VsyncWatch vsyncWatch_{0};
    FramePacer pacer_{0};
    int64_t lastPresentedNs_ = 0;
};

Status SdlGameLoop::Run::open() {
    if (auto opened = window_.open(); !opened) return opened;
    startPacing();
    return Ok{};
}

void SdlGameLoop::Run::start(LoopClient& client) {
    client_ = &client;
    window_.show();
    reportControllers();
    lastPresentedNs_ = monotonicNs();
    scheduler_.start(lastPresentedNs_);
}

// With vsync presenting waits for the display. Without it, or when the
// vsync the renderer claims does not wait (as with some software GL), the
// pacer sleeps frames up to the display's rate.
void SdlGameLoop::Run::startPacing() {
    periodNs_ = 1'000'000'000 / window_.refreshHz();
    pacing_ = !window_.vsync();
    vsyncWatch_ = VsyncWatch(periodNs_);
    pacer_ = FramePacer(periodNs_);
}

bool SdlGameLoop::Run::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (gamepads_.handle(event)) continue;
        switch (event.type) {
            case SDL_QUIT: return closed();
            case SDL_KEYDOWN:
            case SDL_KEYUP: keyEvent(event.key); break;
            case SDL_WINDOWEVENT: windowEvent(event.window); break;
            case SDL_DISPLAYEVENT: window_.displayChanged(); break;
            default: break;
        }
    }
    if (closeAsked_ && closeAsked_()) return closed();
    reportControllers();
    window_.watchDisplay();
    window_.saveSettled();
    return true;
}

bool SdlGameLoop::Run::closed() {
    // What the player changed is saved before the loop ends.
    client_->Closing();
    return false;
}

void SdlGameLoop::Run::reportControllers() {
    const size_t connected = gamepads_.connected();
    if (connected == controllersReported_) return;
    controllersReported_ = connected;
    client_->ControllersChanged(connected);
}

void SdlGameLoop::Run::keyEvent(const SDL_KeyboardEvent& event) {
    if (event.type == SDL_KEYUP) {
        presses_.released(event.keysym.scancode);
    } else if (!presses_.counts(event.keysym.scancode)) {
        return;  // held since before the window had the focus
    }
    if (event.type == SDL_KEYDOWN && IsWindowModeKey(event.keysym.sym, event.keysym.mod)) {
        if (!event.repeat) {
            keys_.keyElsewhere();
            toggleMode();
        }
        return;
    }
    if (event.type == SDL_KEYDOWN) {
        keys_.keyboardDown(event.keysym.sym, event.keysym.scancode, event.repeat != 0, SdlLayoutKey);
    } else {
        keys_.keyboardUp(event.keysym.sym, event.keysym.scancode, SdlLayoutKey);
    }
}

void SdlGameLoop::Run::toggleMode() {
    window_.toggleMode();
    redraw_ = true;
}

void SdlGameLoop::Run::windowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
            focus_.gained();
            presses_.focusGained(window_.keysDown());
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Only after the window had the focus: without a window
            // manager it may never get it, and the keys must work.
            if (focus_.lost()) {
                presses_.focusLost();
                client_->FocusLost();
            }
            break;
        default:
            if (window_.handle(event)) redraw_ = true;
            break;
    }
}

bool SdlGameLoop::Run::runDueTicks() {
    const int ticks = scheduler_.ticksAt(monotonicNs());
    for (int i = 0; i < ticks; i++) {
        ticksRun_++;
        if (!client_->Update()) return false;
        keys_.tickDone();
    }
    return true;
}

void SdlGameLoop::Run::waitForNextFrame() {
    if (hostPaced_) return;
    std::this_thread::sleep_for(std::chrono::nanoseconds(pacer_.untilNextNs(monotonicNs())));
}

void SdlGameLoop::Run::frame() {
    // A minimised or hidden window shows nothing: no frame is drawn for it.
    if (window_.unseen()) {
        redraw_ = true;  // what it showed may be gone when it comes back
        // Nothing to show: wake less often; the ticks catch up (several a
        // frame) when it wakes.
        if (!hostPaced_) std::this_thread::sleep_for(std::chrono::nanoseconds(kUnseenWakeNs));
        return;
    }
    SDL_Renderer* renderer = window_.context()->renderer;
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

    SdlScreen screen(window_.context(), logicalW_, logicalH_, pixelsPerUnit);
    // Black first; the screen saves the clear when the frame covers every
    // pixel anyway, possible only where the logical screen has exactly the
    // output's aspect ratio (no letterbox band), or where the band is black
    // already at the frame's start.
    screen.beginFrame(logicalW_ > 0 && (framesStartBlack_ || pixelW_ * logicalH_ == pixelH_ * logicalW_));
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
    if (pacing_ && !hostPaced_ && sleep > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(sleep));
}

// ------------------------------------------------------------- the loop ----

SdlGameLoop::SdlGameLoop(Files* settingsFiles, bool hostPaced, bool framesStartBlack)
    : files_(settingsFiles), hostPaced_(hostPaced), framesStartBlack_(framesStartBlack) {}
SdlGameLoop::~SdlGameLoop() = default;

void SdlGameLoop::requestFullscreen() {
    window_ = WindowSettings{};
    if (files_) window_ = LoadWindowSettings(*files_);
}

void SdlGameLoop::prepareWindow() {
    if (run_ || !prepared_.ok()) return;
    prepared_ = StartVideo();
    if (!prepared_) return;
    run_ = std::make_unique<Run>(keys_, window_, files_, outside_, closeAsked_, framesShown_, ticksRun_, hostPaced_,
                                 framesStartBlack_);
    prepared_ = run_->open();
    if (!prepared_) run_.reset();
}

void SdlGameLoop::toggleFullscreen() {
    if (Run* run = run_.get()) {
        run->toggleMode();
    } else {
        window_.Fullscreen = !window_.Fullscreen;
    }
}

bool SdlGameLoop::fullscreen() const {
    if (const Run* run = run_.get()) return run->fullscreen();
    return window_.Fullscreen;
}

Status SdlGameLoop::run(LoopClient& client) {
    if (auto started = start(client); !started) return started;
    while (step()) {
    }
    stop();
    return Ok{};
}

Status SdlGameLoop::start(LoopClient& client) {
    prepareWindow();
    if (!prepared_) {
        Status failed = prepared_;
        prepared_ = Ok{};  // a later run tries again
        return failed;
    }
    running_ = true;
    run_->start(client);
    return Ok{};
}

bool SdlGameLoop::step() {
    if (!running_) return false;
    if (!run_->pumpEvents() || !run_->runDueTicks()) return false;
    run_->frame();
    return true;
}

void SdlGameLoop::stop() {
    running_ = false;
    run_.reset();
}

}  // namespace shardfall
