// Deterministic frames of the real game on the real SDL loop and renderer,
// for proving that a change to drawing leaves every picture as it was.
//
//   frame_shots     (run on a display, in a directory of its own whose
//                    assets/ are the game's: it may write highscore.json)
//
// The game is built from the real assets by the real start-up, but with a
// fixed clock, a seeded random source, scripted keys and silent sound, and
// it is moved from scene to scene by this program alone (the loop's own
// ticks are ignored). Before each scene three frames of a garish "poison"
// picture are drawn, so that a frame which fails to cover or clear what was
// there before shows it. After a scene's frame was presented the program
// prints "ready NAME" and waits for a line on standard input (when the
// screenshot was taken); at the end of input, or after the last scene, it
// ends. bench/frame_check.sh drives it and compares the screenshots.
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "fake_audio.h"
#include "fakes.h"
#include "logic/rules/game.h"
#include "platform/app/sdl_core.h"
#include "platform/app/sdl_loop.h"
#include "platform/app/work_pool.h"
#include "platform/files/posix_files.h"
#include "platform/image/sdl_image.h"
#include "platform/video/sdl_text.h"

using namespace shardfall;
using namespace fakes;

namespace {

// One second of silence for every sound: decoding the music is not needed.
class SilentDecoder : public SoundDecoder {
public:
    Result<std::vector<int16_t>> decodeVorbis(const std::string&) override {
        return std::vector<int16_t>(2 * 44100, 0);
    }
};

// The real loop with scripted keys in place of the real keyboard.
class ScriptedLoop : public GameLoop {
public:
    void requestFullscreen() override { loop.requestFullscreen(); }
    void prepareWindow() override { loop.prepareWindow(); }
    Keyboard& keyboard() override { return keys; }
    Status run(LoopClient& client) { return loop.run(client); }
    SdlGameLoop loop;
    FakeKeyboard keys;
};

struct Scene {
    std::string name;
    std::function<void()> setUp;
};

class Shooter : public LoopClient {
public:
    Shooter(Game& game, FakeClock& clock, FakeKeyboard& keys) : game_(game), clock_(clock), keys_(keys) {
        scenes_ = {
            {"intro", [] {}},
            {"intro-credit", [this] { clock_.advance(6500); }},
            {"level-intro",
             [this] {
                 keys_.press(Key::Space);
                 ticks(12);
             }},
            {"firing",
             [this] {
                 keys_.hold(Key::Space);
                 keys_.hold(Key::Left);
                 ticks(150);
             }},
            {"thrust",
             [this] {
                 keys_.hold(Key::Up);
                 ticks(45);
             }},
            {"paused",
             [this] {
                 keys_.press(Key::P);
                 ticks(1);
                 // The pause text shows in the first half of each 600 ms.
                 while (clock_.now % 600 >= 300) clock_.advance(50);
             }},
            {"last-level",
             [this] {
                 keys_.press(Key::P);
                 ticks(1);
                 keys_.release(Key::Up);
                 game_.StartLevel(14);
                 ticks(240);
                 for (ExtraType t : {ExtraShield, ExtraPoint, ExtraZoom, ExtraLife, ExtraBullet}) game_.addExtra(t);
                 game_.shieldTill = game_.getTime() + 60000;
                 game_.targetScale = game_.currentLevel().Zoom;
                 game_.zoomTill = game_.getTime() + 60000;
                 ticks(40);
             }},
            {"explosion",
             [this] {
                 keys_.release(Key::Space);
                 keys_.release(Key::Left);
                 game_.explosion.posX = 900;
                 game_.explosion.posY = 500;
                 game_.explosion.scale = 0.9;
                 game_.explosion.angle = 0.7;
                 game_.shieldTill = 0;
             }},
            {"outro-entry",
             [this] {
                 game_.explosion.scale = 0;
                 game_.score = 1234567;
                 game_.gameOver();
             }},
            {"outro-table",
             [this] {
                 keys_.press(Key::Up);
                 ticks(1);
                 keys_.press(Key::Enter);
                 ticks(1);
             }},
            // Last, so that the scenes before stay as they were: a second
            // name entry, one letter in, with the caret showing.
            {"outro-entry-caret",
             [this] {
                 game_.score = 1234000;
                 game_.gameOver();
                 keys_.press(Key::Up);
                 ticks(1);
                 keys_.press(Key::Up);
                 ticks(1);
                 keys_.press(Key::Right);
                 ticks(1);
                 // The caret shows in the first half of each 600 ms of game time.
                 while (game_.getTime() % 600 >= 300) clock_.advance(50);
             }},
        };
    }

    // The loop's ticks are ignored: the scenes move the game.
    bool Update() override { return !done_; }

    void Layout(int64_t w, int64_t h, int64_t& outW, int64_t& outH) override { game_.Layout(w, h, outW, outH); }

    void Draw(Screen& screen) override {
        width_ = screen.width();
        height_ = screen.height();
        if (phase_ == 4) {
            // The scene's frame is on the screen now.
            std::cout << "ready " << scenes_[scene_].name << std::endl;
            std::string line;
            if (!std::getline(std::cin, line) || ++scene_ == scenes_.size()) {
                done_ = true;
                return;
            }
            phase_ = 0;
        }
        if (phase_ == 0) {
            scenes_[scene_].setUp();
            shieldRotation_ = game_.shieldRotation;
        }
        if (phase_ < 3) {
            poison(screen);
        } else {
            game_.shieldRotation = shieldRotation_;  // the same picture however often it is drawn
            game_.Draw(screen);
        }
        phase_++;
    }

private:
    // Runs ticks as the loop would, each followed by a frame drawn where no
    // one sees it (the frame fills the collider for the next tick).
    void ticks(int n) {
        for (int i = 0; i < n; i++) {
            clock_.advance(i % 3 == 2 ? 16 : 17);
            game_.Update();
            keys_.endTick();
            RecordingScreen unseen(width_, height_);
            game_.Draw(unseen);
        }
    }

    // Bright pictures scaled over the whole screen.
    void poison(Screen& screen) {
        const double sx = static_cast<double>(width_) / static_cast<double>(game_.introImage->width());
        const double sy = static_cast<double>(height_) / static_cast<double>(game_.introImage->height());
        Affine t;
        t.scale(sx > sy ? sx : sy);
        screen.drawImage(*game_.introImage, t);
        Affine u;
        u.scale(static_cast<double>(height_) / static_cast<double>(game_.extraImageShield->height()));
        screen.drawImage(*game_.extraImageShield, u);
        screen.drawImage(*game_.logoImage, Affine{});
    }

    Game& game_;
    FakeClock& clock_;
    FakeKeyboard& keys_;
    std::vector<Scene> scenes_;
    size_t scene_ = 0;
    int phase_ = 0;
    bool done_ = false;
    double shieldRotation_ = 0;
    int64_t width_ = 1920, height_ = 1080;
};

}  // namespace

int main() {
    StartSdlCore();  // before the picture decoding starts its threads, as in the game
    WorkPool pool(WorkPool::OneACore());
    PosixFiles files;
    SdlImageLoader images(files, &pool);
    SdlFontLoader fonts;
    SilentDecoder decoder;
    FakeAudioSystem audio;
    ScriptedLoop loop;
    FakeClock clock;
    FakeRandom random(7);
    StartupServices services{pool, files, images, fonts, decoder, audio, loop, clock, random};
    auto game = BuildGame(services);
    if (!game) {
        std::fprintf(stderr, "frame_shots: %s\n", game.error().text.c_str());
        return 1;
    }
    Shooter shooter(**game, clock, loop.keys);
    if (auto ended = loop.run(shooter); !ended) {
        std::fprintf(stderr, "frame_shots: %s\n", ended.error().text.c_str());
        return 1;
    }
    return 0;
}
