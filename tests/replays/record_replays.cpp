// Records the games kept under tests/data/replays, which the unit tests (on
// the desktop and under node) play again to their recorded ends: any change
// to a rule or a level makes them diverge. When a change is meant, record
// them anew (scripts/record-replays) and say so in the commit.
//
//   record_replays DIR     (run in the repository root, where assets/ is)
//
// Each game is the restless player's on the fakes, over the sizes of the
// game's own pictures and its own ship outline, with the schedule of frames,
// window and focus its name says; of the players tried in turn (seed 1, 2,
// ...) the first whose game shows what the file is for is kept.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "logic/replay/replay.h"
#include "logic/rules/game.h"
#include "logic/rules/game_assets.h"
#include "platform/files/posix_files.h"
#include "platform/image/png_sizes.h"
#include "recorded_game.h"

using namespace shardfall;
using namespace fakes;

namespace {

// What a game showed while it was played.
struct Seen {
    bool shield = false, point = false, zoom = false, life = false, fastBullets = false;
    int64_t pauses = 0;
    bool everyPickUp() const { return shield && point && zoom && life && fastBullets; }
};

class Watcher {
public:
    void operator()(const Game& g) {
        if (g.inGame && wasInGame_) {
            if (g.shieldTill > shieldTill_) seen.shield = true;
            if (g.zoomTill != 0 && zoomTill_ == 0) seen.zoom = true;
            if (g.fastBulletsTill > fastBulletsTill_) seen.fastBullets = true;
            if (g.collectedExtraPoints > points_ || (points_ > 0 && g.collectedExtraPoints == 0 && g.level == level_))
                seen.point = true;
            if (g.lives > lives_ && g.level == level_) seen.life = true;
            if (g.paused && !paused_) seen.pauses++;
        }
        wasInGame_ = g.inGame;
        shieldTill_ = g.shieldTill;
        zoomTill_ = g.zoomTill;
        fastBulletsTill_ = g.fastBulletsTill;
        points_ = g.collectedExtraPoints;
        lives_ = g.lives;
        level_ = g.level;
        paused_ = g.paused;
    }
    Seen seen;

private:
    bool wasInGame_ = false, paused_ = false;
    int64_t shieldTill_ = 0, zoomTill_ = 0, fastBulletsTill_ = 0, points_ = 0, lives_ = 0, level_ = 0;
};

struct Wanted {
    const char* file;
    Schedule schedule;
    std::function<bool(const Replay&, const Seen&)> shows;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: record_replays DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    PosixFiles files;
    PngSizeLoader pictures(files);
    auto assets = LoadGameAssets(files, pictures, std::make_shared<FakeFace>());
    if (!assets) {
        std::fprintf(stderr, "record_replays: %s\n", assets.error().text.c_str());
        return 1;
    }
    const std::vector<Wanted> wanted = {
        {"long_game.replay", {.hunting = 1.0, .giveUpAtLevel = 5},
         [](const Replay& r, const Seen&) { return r.header.level >= 5; }},
        {"pauses_and_focus.replay",
         {.focusLost = [](int64_t t) { return t % 1500 == 700; }, .hunting = 0.7},
         [](const Replay& r, const Seen& s) { return s.pauses >= 3 && r.header.ticks > 3000; }},
        {"every_pick_up.replay", {.hunting = 0.9}, [](const Replay&, const Seen& s) { return s.everyPickUp(); }},
        {"portrait.replay",
         {.screen = [](int64_t) { return std::pair<int64_t, int64_t>{1920, 3413}; }},
         [](const Replay& r, const Seen&) { return r.header.ticks > 3000; }},
        {"display_144hz.replay",
         {.frames = [](int64_t t) { return int64_t{t % 5 < 2 ? 3 : 2}; }},
         [](const Replay& r, const Seen&) { return r.header.ticks > 3000; }},
        // Short enough to be watched whole in the page's tests.
        {"short_game.replay", {.giveUpAtLevel = 1, .rammingWhenGivenUp = true},
         [](const Replay& r, const Seen&) { return r.header.ticks < 7200; }},
        {"display_30hz.replay",
         {.frames = [](int64_t t) { return int64_t{t % 2}; }},
         [](const Replay& r, const Seen&) { return r.header.ticks > 3000; }},
    };
    for (const Wanted& w : wanted) {
        bool kept = false;
        for (uint64_t seed = 1; seed <= 400 && !kept; seed++) {
            GameFixture f;
            GiveAssets(*f, *assets);
            Schedule schedule = w.schedule;
            schedule.playerSeed = seed;
            Watcher watcher;
            const auto replay = PlayRecordedGame(f, schedule, std::ref(watcher));
            if (std::getenv("RECORD_REPLAYS_VERBOSE"))
                std::fprintf(stderr, "%s player %" PRIu64 ": %s level %" PRId64 " ticks %" PRId64 "\n", w.file, seed,
                             replay ? "ended" : "went on", f->level + 1, replay ? replay->header.ticks : 0);
            if (!replay || !w.shows(*replay, watcher.seen)) continue;
            const std::string path = dir + "/" + w.file;
            if (!files.writeAtomic(path, EncodeReplay(*replay))) {
                std::fprintf(stderr, "record_replays: cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%-26s player %3" PRIu64 ": score %7" PRId64 ", level %2" PRId64 ", %6" PRId64
                        " ticks (%.1f min), %zu bytes\n",
                        w.file, seed, replay->header.score, replay->header.level, replay->header.ticks,
                        static_cast<double>(replay->header.ticks) / 3600.0, EncodeReplay(*replay).size());
            kept = true;
        }
        if (!kept) {
            std::fprintf(stderr, "record_replays: no player's game made %s\n", w.file);
            return 1;
        }
    }
    return 0;
}
