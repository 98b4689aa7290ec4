/*
 * Plays a replay on a Game of its own, whose clock, keys and files are the small classes defined
 * here. Start builds that game, refuses other assets, restores the starting state and opens the
 * tick stream. Each step then draws the recorded frames, sets the clock, runs the tick and
 * compares a checksum when one is due, until state_ leaves Playing for good. Between steps,
 * present may draw the game for a viewer; it puts back what the drawing changed.
 */
#include "logic/replay/replay_run.h"

#include <utility>

#include "logic/audio/audio.h"
#include "logic/core/utf8.h"
#include "logic/replay/state_checksum.h"
#include "logic/rules/game.h"
#include "logic/rules/game_rules.h"
#include "logic/world/collider.h"

namespace shardfall {

// The recorded wall clock: the reading of the tick played last.
class ReplayRun::Clock : public shardfall::Clock {
public:
    int64_t nowMs() override { return now; }
    // Set only by Start and step, so the game sees recorded time however fast the ticks are
    // played.
    int64_t now = 0;
};

// No key is ever held: a played-again game takes its input from the record.
class ReplayRun::Keys : public Keyboard, public KeyNames {
public:
    bool held(Key) const override { return false; }
    bool wentDown(Key) const override { return false; }
    bool keyHeld(KeyCode) const override { return false; }
    bool keyWentDown(KeyCode) const override { return false; }
    KeyCode firstKeyDown() const override { return kNoKey; }
    bool padHeld(Key) const override { return false; }
    bool padWentDown(Key) const override { return false; }
    const KeyNames& names() const override { return *this; }
    std::string name(KeyCode) const override { return ""; }
    KeyCode fromName(const std::string&) const override { return kNoKey; }
};

// Nothing can be read, and nothing written stays: a game played again
// stores nothing.
class ReplayRun::NoFiles : public Files {
public:
    using Files::read;
    Result<std::string> read(const std::string& path, size_t) override {
        return Error{"open " + path + ": a replayed game reads no files", true};
    }
    bool write(const std::string&, const std::string&) override { return false; }
    bool writeAtomic(const std::string&, const std::string&) override { return false; }
    bool keepAside(const std::string&, const std::string&) override { return false; }
};

// Counts characters, not bytes: four characters measure 57.8 units.
double BlankFace::advance(const std::string& utf8) const {
    constexpr double kCharacterAdvance = 14.45;  // screen units at size 24
    return static_cast<double>(utf8Length(utf8)) * kCharacterAdvance;
}

ReplayRun::ReplayRun(Replay replay)
    : replay_(std::move(replay)),
      clock_(std::make_unique<Clock>()),
      keys_(std::make_unique<Keys>()),
      files_(std::make_unique<NoFiles>()),
      scratch_(std::make_unique<Collider>()) {}

// Defined here because the unique_ptr members need the complete types of the nested classes, Game
// and Collider to delete them.
ReplayRun::~ReplayRun() = default;

Result<std::unique_ptr<ReplayRun>> ReplayRun::Start(Replay replay, const GameAssets& assets, const Audio* liveAudio) {
    std::unique_ptr<ReplayRun> run(new ReplayRun(std::move(replay)));
    const ReplayHeader& h = run->replay_.header;
    // The services belong to this run. game_ is declared after them, so it is destroyed before
    // they are.
    run->game_ = std::make_unique<Game>(GameServices{*run->clock_, *run->keys_, run->random_, *run->files_});
    Game& g = *run->game_;
    GiveAssets(g, assets);
    // Possible only after GiveAssets: the hash is taken from the pictures and the outline the game
    // itself now holds.
    if (AssetsHash(g) != h.assets)
        return Error{"the replay was recorded over other assets (the pictures' sizes or the ship's outline differ)"};
    g.audio = liveAudio ? liveAudio->alongside(*run->files_) : Audio::Silent(*run->files_);
    // The state a game starts from that the start does not set itself.
    g.pausedOffset = h.pausedOffset;
    g.playfieldHalfWidth = h.fieldHalfWidth;
    g.playfieldHalfHeight = h.fieldHalfHeight;
    run->screen_.resize(h.screenWidth, h.screenHeight);
    // Comes before startGame, so that a clock reading during the start gives the recorded one.
    run->clock_->now = h.startMs;
    g.startGame(h.seed);
    // The decoder needs the clock and screen size the encoder began with, since the stream holds
    // only changes from them.
    run->ticks_.emplace(run->replay_.ticks, h.startMs, h.screenWidth, h.screenHeight);
    // Without this, step would decode a tick that was never recorded.
    if (h.ticks == 0) run->state_ = State::Ended;
    return run;
}

void ReplayRun::diverge(std::string reason) {
    state_ = State::Diverged;
    reason_ = std::move(reason);
}

ReplayRun::State ReplayRun::step() {
    if (state_ != State::Playing) return state_;
    const ReplayHeader& h = replay_.header;
    Game& g = *game_;
    // While the state is Playing there are still recorded ticks to come, so a game already over
    // here has ended too early.
    if (!g.inGame) {
        diverge("the game ended after " + std::to_string(played_) + " of its " + std::to_string(h.ticks) + " ticks");
        return state_;
    }
    const TickRecord t = ticks_->next();
    // Past its end the decoder goes on with zero bytes instead of failing, so the record means
    // nothing until this is checked.
    if (ticks_->overrun()) {
        diverge("the replay's ticks are cut short");
        return state_;
    }
    // The stream can carry a frame count of up to 32 bits; the limit keeps a damaged one from
    // drawing billions of frames below.
    const bool sane = t.frames >= 0 && t.frames <= kMaxFramesPerTick && t.screenWidth >= 0 &&
                      t.screenWidth <= kLogicalWidth && t.screenHeight >= 0 && t.screenHeight <= kMaxReplayScreenHeight;
    if (!sane) {
        diverge("the replay's ticks are damaged");
        return state_;
    }
    screen_.resize(t.screenWidth, t.screenHeight);
    // The order is that of the recorded game: frames first, at their own size and with the clock
    // still at the previous reading, then the new clock, then the tick.
    for (int64_t i = 0; i < t.frames; i++) g.Draw(screen_);
    clock_->now = t.clockMs;
    g.replayTick(t);
    played_++;
    if (played_ % kChecksumTicks == 0) {
        // Counts from 1: after tick 120 it is 2, and checksums[1] is compared. A second without a
        // stored checksum is passed over.
        const size_t second = static_cast<size_t>(played_ / kChecksumTicks);
        if (second <= replay_.checksums.size() && replay_.checksums[second - 1] != g.stateChecksum()) {
            diverge("the game diverged in second " + std::to_string(second) + " of play");
            return state_;
        }
    }
    if (played_ < h.ticks) return state_;
    if (g.inGame) {
        // The game counts levels from 0 and the header from 1, so level 4 here matches a recorded
        // 5.
        diverge("the game goes on after its last recorded tick");
    } else if (g.score != h.score || g.level + 1 != h.level) {
        diverge("the game ended with score " + std::to_string(g.score) + " at level " + std::to_string(g.level + 1) +
                ", not " + std::to_string(h.score) + " at level " + std::to_string(h.level));
    } else {
        state_ = State::Ended;
    }
    return state_;
}

void ReplayRun::present(Screen& screen) {
    Game& g = *game_;
    // Drawing can change these fields. They are saved and put back so that extra frames for a
    // viewer, however many, do not affect later ticks and checksums.
    const double halfWidth = g.playfieldHalfWidth, halfHeight = g.playfieldHalfHeight;
    const double shieldRotation = g.shieldRotation;
    const int64_t backgroundX = g.backgroundPosX, backgroundY = g.backgroundPosY;
    std::swap(g.collider, scratch_);  // the frame's shapes go to the scratch collider
    g.Draw(screen);
    // The game gets back the collider with the shapes of the last recorded frame, which its next
    // tick needs for the contacts.
    std::swap(g.collider, scratch_);
    scratch_->Clear();  // holds on to no rock, bullet or pick-up
    g.playfieldHalfWidth = halfWidth;
    g.playfieldHalfHeight = halfHeight;
    g.shieldRotation = shieldRotation;
    g.backgroundPosX = backgroundX;
    g.backgroundPosY = backgroundY;
}

ReplayRun::State ReplayRun::run() {
    while (step() == State::Playing) {
    }
    return state_;
}

}  // namespace shardfall
