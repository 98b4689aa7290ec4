// A recorded game played again on a game of its own, tick by tick: the frames
// drawn before each tick (on a screen of the recorded size that shows
// nothing), then the tick with its recorded clock and input, and every
// checksum compared as it comes. The game it plays on stores nothing: its
// files take nothing, its keys are never read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/core/platform.h"
#include "logic/core/seeded_random.h"
#include "logic/replay/replay.h"
#include "logic/replay/tick_codec.h"
#include "logic/rules/game_assets.h"

namespace shardfall {

class Audio;
class Collider;
class Game;

// A screen of a given size on which nothing shows.
class BlankScreen : public Screen {
public:
    int64_t width() const override { return width_; }
    int64_t height() const override { return height_; }
    void drawImage(const Image&, const Affine&) override {}
    void drawImage(const Image&, const Affine&, const ColorScale&) override {}
    void drawText(const TextFace&, const std::string&, double, double, TextAlign, double, const ColorScale&) override {}
    void resize(int64_t width, int64_t height) {
        width_ = width;
        height_ = height;
    }

private:
    int64_t width_ = 0, height_ = 0;
};

// A face that only measures: every character as wide as the game's own
// face's are (DejaVu Sans Mono, 0.6 em at size 24).
class BlankFace : public TextFace {
public:
    double advance(const std::string& utf8) const override;
};

class ReplayRun {
public:
    enum class State { Playing, Ended, Diverged };

    // The game is made from `assets`; its sound goes alongside `liveAudio`
    // (nullptr: no sound). A replay recorded over other assets is refused
    // (see `Start`).
    static Result<std::unique_ptr<ReplayRun>> Start(Replay replay, const GameAssets& assets, const Audio* liveAudio);
    ~ReplayRun();
    ReplayRun(const ReplayRun&) = delete;
    ReplayRun& operator=(const ReplayRun&) = delete;

    // Plays the next recorded tick with the frames before it. Past the last
    // tick, or once diverged, nothing more happens.
    State step();
    // Steps until the end or a divergence.
    State run();
    // Draws the game as it stands now onto `screen`, to be seen (a screen of
    // screenWidth() × screenHeight() units shows it as it was played). What
    // its next ticks read stays as the recorded frames left it: the shapes
    // they registered for the contacts and the field's half extents; and
    // the shield's turn and the background's place, which advance only with
    // the recorded frames.
    void present(Screen& screen);
    // The logical screen of the frames drawn last (before the first, the
    // start's), screen units.
    int64_t screenWidth() const { return screen_.width(); }
    int64_t screenHeight() const { return screen_.height(); }
    State state() const { return state_; }
    // Why it diverged: the first second (of 60 ticks) whose state differs,
    // or how the ending differs.
    const std::string& reason() const { return reason_; }
    int64_t ticksPlayed() const { return played_; }
    const Replay& replay() const { return replay_; }
    Game& game() { return *game_; }
    const Game& game() const { return *game_; }

private:
    class Clock;
    class Keys;
    class NoFiles;
    explicit ReplayRun(Replay replay);
    void diverge(std::string reason);

    Replay replay_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Keys> keys_;
    std::unique_ptr<NoFiles> files_;
    SeededRandom random_;
    BlankScreen screen_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<Collider> scratch_;  // takes the shapes of the frames presented
    std::optional<TickDecoder> ticks_;
    int64_t played_ = 0;
    State state_ = State::Playing;
    std::string reason_;
};

}  // namespace shardfall
