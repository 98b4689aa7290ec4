// Soak: plays the whole game headless for a given number of ticks (216,000 is
// an hour of play) with a restless player at the keys, through the fakes and
// a real mixer, and watches that nothing grows without bound.
//
//   soak TICKS [SEED]
//
// The player presses Space on the intro screen, then flies: mostly hunting
// the nearest rock with fire held, sometimes wandering with random keys
// (thrust, turns, the fast-bullet key), sometimes idling so that rocks hit
// it, now and then pausing or toggling the sound. On the outro it types a few
// letters, stores the name and goes back to the intro. Every tick is followed
// by a drawn frame, as in the real loop, and the mixer is pulled for the
// tick's 735 frames so that sound players end and are cleaned up.
//
// Checked at every tick: the object lists, the sound players and the
// highscore table stay below fixed bounds, and the game's counters stay in
// their ranges. Checked at the end: resident memory after the first quarter
// of the run grew by less than a few MiB, and the run went through every
// stage of a game (a level completed, a life lost, a game over, a name
// stored, back on the intro). Prints the memory curve and what happened.
// Exit status 0 when every check held.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fake_audio.h"
#include "fake_mixer.h"
#include "game_fixture.h"

using namespace fakes;
using namespace shardfall;

namespace {

// Bounds no sound game comes near: a level holds at most 26 rocks plus their
// fragments, bullets leave the field within a second, a pick-up crosses it
// within about a minute (and the fast-bullet key adds one a tick while held).
constexpr size_t kMaxRocks = 400;
constexpr size_t kMaxBullets = 400;
constexpr size_t kMaxExtras = 4000;
constexpr size_t kMaxPlayers = 200;
constexpr size_t kMaxTableRows = 10;
// Resident memory may grow by this much after the first quarter of the run.
constexpr double kMaxGrowthMiB = 8;
constexpr int64_t kFramesPerTick = kSampleRate / 60;

// Draws nothing; counts what would have been drawn.
class CountingScreen : public Screen {
public:
    int64_t width() const override { return 1920; }
    int64_t height() const override { return 1080; }
    void drawImage(const Image&, const Affine&) override { images++; }
    void drawImage(const Image&, const Affine&, const ColorScale&) override { images++; }
    void drawText(const TextFace&, const std::string&, double, double, TextAlign, double,
                  const ColorScale&) override {
        texts++;
    }
    int64_t images = 0;
    int64_t texts = 0;
};

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

struct Events {
    int64_t gamesStarted = 0, levelsStarted = 0, levelsCompleted = 0, livesLost = 0, gameOvers = 0,
            namesStored = 0, backToIntro = 0, pauses = 0, soundToggles = 0, shots = 0;
};

// The restless player. Decides the keys for the next tick from what it sees.
class RestlessPlayer {
public:
    RestlessPlayer(FakeKeyboard& keys, uint32_t seed) : keys_(keys), rng_(seed) {}

    void decide(const Game& g) {
        for (Key k : {Key::Up, Key::Left, Key::Right, Key::Space, Key::FastBullets}) keys_.release(k);
        if (chance(1.0 / 6000)) keys_.press(Key::M);

        if (!g.inGame && !g.inOutro) {
            if (chance(1.0 / 60)) keys_.press(Key::Space);
            return;
        }
        if (g.inOutro) {
            if (g.enteringHighscore) {
                if (chance(1.0 / 8)) keys_.press(pick({Key::Up, Key::Down, Key::Left, Key::Right}));
                if (chance(1.0 / 200)) keys_.press(Key::Enter);
            } else if (chance(1.0 / 90)) {
                keys_.press(Key::Space);
            }
            return;
        }
        if (g.paused) {
            if (--pauseLeft_ <= 0) keys_.press(Key::P);
            return;
        }
        if (--modeLeft_ <= 0) {
            const double r = uniform();
            mode_ = r < 0.8 ? Mode::Hunt : r < 0.92 ? Mode::Wander : r < 0.98 ? Mode::Idle : Mode::Pause;
            modeLeft_ = 30 + static_cast<int>(uniform() * 150);
            wanderKeys_.clear();
            for (Key k : {Key::Up, Key::Left, Key::Right, Key::Space})
                if (chance(0.4)) wanderKeys_.push_back(k);
            if (chance(0.05)) wanderKeys_.push_back(Key::FastBullets);
            if (mode_ == Mode::Pause) {
                keys_.press(Key::P);
                pauseLeft_ = 10 + static_cast<int>(uniform() * 200);
                modeLeft_ = 0;
                return;
            }
        }
        switch (mode_) {
            case Mode::Hunt: hunt(g); break;
            case Mode::Wander:
                for (Key k : wanderKeys_) keys_.hold(k);
                break;
            case Mode::Idle:
            case Mode::Pause: break;
        }
    }

private:
    enum class Mode { Hunt, Wander, Idle, Pause };

    // Turns the nose (along −cos, −sin of the heading) towards the nearest
    // rock and fires. A world that drifts fast is first brought to rest:
    // thrust adds (cos, sin) of the heading to the drift, so the heading
    // that brakes points along the drift's opposite.
    void hunt(const Game& g) {
        if (std::hypot(g.velocityX, g.velocityY) > 1.5) {
            const double brake = std::atan2(-g.velocityY, -g.velocityX);
            const double diff = std::remainder(brake - g.ship.angle, 2 * kPi);
            if (diff > 0.05) keys_.hold(Key::Right);
            if (diff < -0.05) keys_.hold(Key::Left);
            if (std::abs(diff) < 0.3) keys_.hold(Key::Up);
            return;
        }
        keys_.hold(Key::Space);
        const Rock* nearest = nullptr;
        double best = 0;
        for (const auto& r : g.rocks) {
            const double d = std::hypot(r->sprite.posX, r->sprite.posY);
            if (!nearest || d < best) nearest = r.get(), best = d;
        }
        if (!nearest) return;
        const double want = std::atan2(-nearest->sprite.posY, -nearest->sprite.posX);
        const double diff = std::remainder(want - g.ship.angle, 2 * kPi);
        if (diff > 0.05) keys_.hold(Key::Right);
        if (diff < -0.05) keys_.hold(Key::Left);
    }

    bool chance(double p) { return uniform() < p; }
    double uniform() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
    Key pick(std::initializer_list<Key> keys) {
        return *(keys.begin() + static_cast<ptrdiff_t>(uniform() * static_cast<double>(keys.size())));
    }

    FakeKeyboard& keys_;
    std::mt19937 rng_;
    Mode mode_ = Mode::Hunt;
    int modeLeft_ = 0;
    int pauseLeft_ = 0;
    std::vector<Key> wanderKeys_;
};

// The game fixture over a real mixer, with music of a minute and effects of
// a quarter to one second.
struct SoakGame {
    ManualMixerSystem sound;
    FakeDecoder decoder;
    GameFixture fixture;
    FakeClock& clock = fixture.clock;
    FakeKeyboard& keyboard = fixture.keyboard;
    Game& game = fixture.game;

    explicit SoakGame(uint32_t seed)
        : fixture({.seed = seed,
                   .sounds = {"frames:2646000", "frames:2646000", "frames:22050", "frames:44100", "frames:11025"},
                   .audioSystem = &sound,
                   .decoder = &decoder}) {
        if (!fixture.audioError.empty()) {
            std::fprintf(stderr, "soak: %s\n", fixture.audioError.c_str());
            std::exit(2);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soak TICKS [SEED]\n");
        return 2;
    }
    const int64_t ticks = std::strtoll(argv[1], nullptr, 10);
    const auto seed = static_cast<uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
    if (ticks <= 0) {
        std::fprintf(stderr, "soak: TICKS must be positive\n");
        return 2;
    }

    SoakGame s(seed);
    Game& g = s.game;
    RestlessPlayer player(s.keyboard, seed * 7919u + 1);
    CountingScreen screen;
    std::vector<int16_t> mixed(static_cast<size_t>(kFramesPerTick) * 2);
    Events ev;
    int failures = 0;
    auto fail = [&](int64_t tick, const std::string& what) {
        if (failures++ < 20) std::fprintf(stderr, "soak: tick %" PRId64 ": %s\n", tick, what.c_str());
    };
    size_t maxRocks = 0, maxBullets = 0, maxExtras = 0, maxPlayers = 0;

    const int64_t samples = 20;
    std::vector<std::pair<int64_t, double>> curve;
    int64_t elapsedSixtieths = 0;  // the clock moves 1000/60 ms a tick, in whole ms

    for (int64_t t = 1; t <= ticks; t++) {
        player.decide(g);
        const bool wasInGame = g.inGame, wasPaused = g.paused, wasEntering = g.enteringHighscore;
        const bool wasOutro = g.inOutro, wasMuted = g.audio->isMuted();
        const int64_t level = g.level, lives = g.lives, introTicks = g.levelIntro;

        elapsedSixtieths++;
        s.clock.now = 1'700'000'000'000 + elapsedSixtieths * 1000 / 60;
        if (!g.Update()) {
            fail(t, "Update ended the loop");
            break;
        }
        s.keyboard.endTick();
        s.sound.pull(kFramesPerTick);
        g.Draw(screen);

        // What happened in this tick.
        if (!wasInGame && g.inGame) ev.gamesStarted++;
        if (g.inGame && g.levelIntro > introTicks) ev.levelsStarted++;
        if (wasInGame && g.level == level + 1) ev.levelsCompleted++;
        if (g.lives < lives) ev.livesLost++;
        if (wasInGame && !g.inGame) ev.gameOvers++;
        if (wasEntering && !g.enteringHighscore) ev.namesStored++;
        if (wasOutro && !g.inOutro) ev.backToIntro++;
        if (!wasPaused && g.paused) ev.pauses++;
        if (wasMuted != g.audio->isMuted()) ev.soundToggles++;

        maxRocks = std::max(maxRocks, g.rocks.size());
        maxBullets = std::max(maxBullets, g.bullets.size());
        maxExtras = std::max(maxExtras, g.extras.size());
        maxPlayers = std::max(maxPlayers, g.audio->effectPlayerCount());
        if (g.rocks.size() > kMaxRocks) fail(t, "rocks: " + std::to_string(g.rocks.size()));
        if (g.bullets.size() > kMaxBullets) fail(t, "bullets: " + std::to_string(g.bullets.size()));
        if (g.extras.size() > kMaxExtras) fail(t, "extras: " + std::to_string(g.extras.size()));
        if (g.audio->effectPlayerCount() > kMaxPlayers)
            fail(t, "sound players: " + std::to_string(g.audio->effectPlayerCount()));
        if (s.sound.mixer->openPlayers() > kMaxPlayers + 2)
            fail(t, "mixer players: " + std::to_string(s.sound.mixer->openPlayers()));
        if (g.highscores.size() > kMaxTableRows) fail(t, "table rows: " + std::to_string(g.highscores.size()));
        if (g.score < 0) fail(t, "negative score");
        if (g.inGame) {
            if (g.lives < 1 || g.lives > 8) fail(t, "lives: " + std::to_string(g.lives));
            if (g.level < 0 || g.level >= static_cast<int64_t>(g.levels.size()))
                fail(t, "level index: " + std::to_string(g.level));
            if (!(g.scale > 0) || !std::isfinite(g.velocityX) || !std::isfinite(g.velocityY))
                fail(t, "view scale or velocity out of range");
        }

        if (t % std::max<int64_t>(1, ticks / samples) == 0 || t == ticks) curve.emplace_back(t, residentMiB());
    }

    std::printf("soak: %" PRId64 " ticks, seed %u\n", ticks, seed);
    std::printf("events: %" PRId64 " games, %" PRId64 " levels started, %" PRId64 " completed, %" PRId64
                " lives lost, %" PRId64 " game overs, %" PRId64 " names stored, %" PRId64
                " back to the intro, %" PRId64 " pauses, %" PRId64 " sound toggles\n",
                ev.gamesStarted, ev.levelsStarted, ev.levelsCompleted, ev.livesLost, ev.gameOvers, ev.namesStored,
                ev.backToIntro, ev.pauses, ev.soundToggles);
    std::printf("largest lists: %zu rocks, %zu bullets, %zu extras, %zu sound players\n", maxRocks, maxBullets,
                maxExtras, maxPlayers);
    std::printf("frame draws: %" PRId64 " images, %" PRId64 " texts\n", screen.images, screen.texts);
    std::printf("resident memory (tick: MiB):");
    for (const auto& [t, mib] : curve) std::printf(" %" PRId64 ":%.1f", t, mib);
    std::printf("\n");

    // After a quarter of the run every cache and list has had its chance to
    // reach its working size; from there on memory stays flat.
    const auto base = std::find_if(curve.begin(), curve.end(), [&](const auto& p) { return p.first >= ticks / 4; });
    if (base != curve.end()) {
        const double growth = curve.back().second - base->second;
        std::printf("growth after tick %" PRId64 ": %.1f MiB (at most %.0f)\n", base->first, growth, kMaxGrowthMiB);
        if (growth > kMaxGrowthMiB) fail(ticks, "resident memory grew by " + std::to_string(growth) + " MiB");
    }
    const bool covered = ev.levelsCompleted > 0 && ev.livesLost > 0 && ev.gameOvers > 0 && ev.namesStored > 0 &&
                         ev.backToIntro > 0;
    if (!covered) fail(ticks, "the run did not go through every stage of a game (see the events above)");
    if (failures > 0) {
        std::fprintf(stderr, "soak: %d check(s) failed\n", failures);
        return 1;
    }
    std::printf("soak: all checks held\n");
    return 0;
}
