// shardfall-replay: plays a recorded game again without a window or sound,
// as fast as it can, and checks it against the checksums it recorded.
//
//   shardfall-replay verify FILE
//
// Run in a folder holding the game's assets/ (it needs the pictures' sizes
// and the ship's outline, as the game does). A game that plays out prints
// "score S level L ticks T" and exits 0; otherwise one dated line says which
// second diverged, or why the file cannot be used, and the status is 1.
// Wrong arguments: a usage line and status 2.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "logic/replay/replay.h"
#include "logic/replay/replay_run.h"
#include "logic/rules/game.h"
#include "logic/rules/game_assets.h"
#include "platform/app/fatal_exit.h"
#include "platform/files/posix_files.h"
#include "platform/image/png_sizes.h"

namespace {

using namespace shardfall;

[[noreturn]] void fail(const std::string& file, const std::string& why) { ExitWithFatalLine(file + ": " + why); }

int verify(const std::string& path) {
    PosixFiles files;
    auto bytes = files.read(path, kMaxReplayBytes);
    if (!bytes) fail(path, bytes.error().text);
    auto replay = DecodeReplay(*bytes);
    if (!replay) fail(path, replay.error().text);
    PngSizeLoader images(files);
    auto assets = LoadGameAssets(files, images, std::make_shared<BlankFace>());
    if (!assets) fail(path, assets.error().text);
    auto run = ReplayRun::Start(std::move(*replay), *assets, nullptr);
    if (!run) fail(path, run.error().text);
    if ((*run)->run() != ReplayRun::State::Ended) fail(path, (*run)->reason());
    const Game& g = (*run)->game();
    std::printf("score %" PRId64 " level %" PRId64 " ticks %" PRId64 "\n", g.score, g.level + 1,
                (*run)->ticksPlayed());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "verify") != 0) {
        std::fprintf(stderr, "usage: shardfall-replay verify FILE\n");
        return 2;
    }
    try {
        return verify(argv[2]);
    } catch (const std::bad_alloc&) {
        fail(argv[2], "out of memory");
    }
}
