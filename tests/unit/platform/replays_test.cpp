// The games kept under tests/data/replays play again to their recorded ends
// over the game's own assets: on the desktop and in the browser build, so
// both take the same steps bit for bit. A change to a rule or a level makes
// them diverge; when it is meant, scripts/record-replays records them anew.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "logic/replay/replay.h"
#include "logic/replay/replay_run.h"
#include "logic/rules/game.h"
#include "logic/rules/game_assets.h"
#include "platform/files/posix_files.h"
#include "platform/image/png_sizes.h"

using namespace shardfall;

namespace {

// The checkout's files, whatever the working directory.
class CheckoutFiles : public PosixFiles {
public:
    using Files::read;
    Result<std::string> read(const std::string& path, size_t maxBytes) override {
        return PosixFiles::read(std::string(SOURCE_DIR) + "/" + path, maxBytes);
    }
};

struct Kept {
    const char* file;
    int64_t leastLevel;  // what the game was kept for, where a level shows it
    bool upright = false;
};

}  // namespace

TEST(KeptReplays, PlayAgainToTheirRecordedEnds) {
    const Kept kept[] = {
        {"long_game.replay", 5},       {"pauses_and_focus.replay", 1}, {"every_pick_up.replay", 1},
        {"portrait.replay", 1, true},  {"display_144hz.replay", 1},    {"display_30hz.replay", 1},
        {"short_game.replay", 1},
    };
    CheckoutFiles files;
    PngSizeLoader pictures(files);
    auto assets = LoadGameAssets(files, pictures, std::make_shared<BlankFace>());
    ASSERT_TRUE(assets) << assets.error().text;
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.file);
        auto bytes = files.read(std::string("tests/data/replays/") + k.file);
        ASSERT_TRUE(bytes) << bytes.error().text;
        auto replay = DecodeReplay(*bytes);
        ASSERT_TRUE(replay) << replay.error().text;
        const ReplayHeader header = replay->header;
        EXPECT_GE(header.level, k.leastLevel);
        EXPECT_EQ(header.screenHeight > header.screenWidth, k.upright);
        auto run = ReplayRun::Start(std::move(*replay), *assets, nullptr);
        ASSERT_TRUE(run) << run.error().text;
        EXPECT_EQ((*run)->run(), ReplayRun::State::Ended) << (*run)->reason();
        EXPECT_EQ((*run)->ticksPlayed(), header.ticks);
        EXPECT_EQ((*run)->game().score, header.score);
    }
}
