// What the screens that stand still cost: the real game on the real SDL
// loop and renderer, with the real clock (so texts blink as they do for a
// player), moved from one still screen to the next by this program, each
// measured for a few seconds of wall time after a second to settle:
//
//   intro          the intro screen, its music playing (silently)
//   paused         a game paused with P
//   outro-entry    the outro while a name is entered (the caret blinks)
//   outro          the outro with the table
//   hidden         the intro again, with the window hidden
//   options        the options screen, the window shown again
//
//   still_screens [--seconds S]   (on a display, in a directory whose
//                                  assets/ are the game's; default 5 s)
//
// For each screen it prints the share of one core that the whole process
// used (all threads, user and system time):
//   RESULT still_intro_cpu_share 0.0123
// scripts/bench sets these beside the floor program's share.
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fakes.h"
#include "logic/rules/game.h"
#include "platform/app/sdl_core.h"
#include "platform/app/sdl_loop.h"
#include "platform/app/system_clock.h"
#include "platform/app/system_random.h"
#include "platform/app/work_pool.h"
#include "platform/audio/sdl_audio.h"
#include "platform/decode/vorbis_decoder.h"
#include "platform/files/posix_files.h"
#include "platform/image/sdl_image.h"
#include "platform/video/sdl_text.h"

using namespace shardfall;
using namespace fakes;

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The real loop with keys that this program presses.
class ScriptedLoop : public GameLoop {
public:
    void requestFullscreen() override { loop.requestFullscreen(); }
    void prepareWindow() override { loop.prepareWindow(); }
    Keyboard& keyboard() override { return keys; }
    Status run(LoopClient& client) { return loop.run(client); }
    SdlGameLoop loop;
    FakeKeyboard keys;
};

void setWindowHidden(bool hidden) {
    for (Uint32 id = 1; id < 16; id++)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) hidden ? SDL_HideWindow(w) : SDL_ShowWindow(w);
}

struct Screen {
    const char* name;
    std::function<void()> enter;  // runs on the loop's thread, between ticks
};

class Stills : public LoopClient {
public:
    Stills(Game& game, FakeKeyboard& keys, double seconds) : game_(game), keys_(keys), seconds_(seconds) {
        screens_ = {
            {"intro", [] {}},
            {"paused",
             [this] {
                 keys_.press(Key::Space);
                 pressed_ = Key::P;  // once the game runs
             }},
            {"outro_entry",
             [this] {
                 keys_.press(Key::P);
                 game_.score = 1234567;
                 game_.gameOver();
             }},
            {"outro", [this] { keys_.press(Key::Enter); }},
            {"hidden",
             [this] {
                 keys_.press(Key::Space);  // back to the intro
                 setWindowHidden(true);
             }},
            {"options",
             [this] {
                 setWindowHidden(false);
                 keys_.press(Key::O);  // from the intro
             }},
        };
    }

    bool Update() override {
        const double now = wallSeconds();
        if (start_ == 0) begin(now);
        if (!measured_ && now - start_ >= 1.0) {
            measured_ = true;
            cpu_ = cpuSeconds();
            wall_ = now;
        }
        if (measured_ && now - wall_ >= seconds_) {
            std::printf("RESULT still_%s_cpu_share %.4f\n", screens_[index_].name, (cpuSeconds() - cpu_) / (now - wall_));
            std::fflush(stdout);
            if (++index_ == screens_.size()) return false;
            begin(now);
        }
        const bool going = game_.Update();
        keys_.endTick();
        if (pressed_) {
            keys_.press(*pressed_);
            pressed_.reset();
        }
        return going;
    }
    void Draw(shardfall::Screen& screen) override { game_.Draw(screen); }
    void Layout(int64_t w, int64_t h, int64_t& outW, int64_t& outH) override { game_.Layout(w, h, outW, outH); }

private:
    void begin(double now) {
        start_ = now;
        measured_ = false;
        screens_[index_].enter();
    }

    Game& game_;
    FakeKeyboard& keys_;
    double seconds_;
    std::vector<Screen> screens_;
    size_t index_ = 0;
    double start_ = 0, cpu_ = 0, wall_ = 0;
    bool measured_ = false;
    std::optional<Key> pressed_;
};

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    StartSdlCore();
    WorkPool pool(WorkPool::OneACore());
    PosixFiles files;
    SdlImageLoader images(files, &pool);
    SdlFontLoader fonts;
    VorbisDecoder decoder(VorbisDecoder::kMaxSeconds, &pool);
    SdlAudioSystem audio;
    ScriptedLoop loop;
    SystemClock clock;
    SystemRandom random;
    StartupServices services{pool, files, images, fonts, decoder, audio, loop, clock, random};
    auto game = BuildGame(services);
    if (!game) {
        std::fprintf(stderr, "still_screens: %s\n", game.error().text.c_str());
        return 1;
    }
    Stills stills(**game, loop.keys, seconds);
    if (auto ended = loop.run(stills); !ended) {
        std::fprintf(stderr, "still_screens: %s\n", ended.error().text.c_str());
        return 1;
    }
    return 0;
}
