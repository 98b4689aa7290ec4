// What recording a game costs, and what the recorded games take.
//
//   replay_bench [DIR]     (DIR: the kept replays, default tests/data/replays)
//
// Recording: a tick's record added to the recorder (its compression) and,
// every 60th tick, the checksum of a game at level 15 with 300 rocks in the
// field: the mean µs per tick over ten minutes of play, and the heap
// allocations per tick (counted by a global operator new). The kept
// replays: each file's size against its length in minutes.
//
// Prints a table and RESULT lines.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "count_allocations.h"
#include "game_fixture.h"
#include "logic/replay/recorder.h"
#include "logic/replay/replay.h"

using namespace shardfall;
using namespace fakes;

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "tests/data/replays";

    GameFixture f;
    f.startGame();
    Game& g = *f;
    g.StartLevel(14);
    SeededRandom placement(1234);
    while (g.rocks.size() < 300)
        f.addRock(placement.float01() * 2000 - 1000, placement.float01() * 2000 - 1000, 1 + placement.intN(4));
    f.step(60);  // the field drawn, bullets in flight

    constexpr int64_t kTicks = 10 * 60 * 60;
    Recorder recorder;
    ReplayHeader header;
    header.startMs = 1'700'000'000'000;
    header.screenWidth = 1920;
    header.screenHeight = 1080;
    recorder.start(header);
    TickRecord t;
    t.frames = 1;
    t.screenWidth = 1920;
    t.screenHeight = 1080;
    t.clockMs = header.startMs;
    const int64_t allocations0 = gAllocations.load();
    const auto begun = std::chrono::steady_clock::now();
    for (int64_t i = 1; i <= kTicks; i++) {
        t.clockMs = header.startMs + i * 1000 / 60 + (i % 97 == 0 ? 3 : 0);
        if (i % 23 == 0) t.input.bits = static_cast<uint8_t>(placement.intN(64));
        recorder.add(t);
        if (recorder.checksumDue()) recorder.addChecksum(g.stateChecksum());
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begun).count();
    const int64_t allocations = gAllocations.load() - allocations0;
    const Replay replay = recorder.finish(0, 15);
    std::printf("recording, ten minutes at level 15 with 300 rocks: %.3f µs a tick, %lld allocations, %zu bytes\n",
                us / kTicks, static_cast<long long>(allocations), EncodeReplay(replay).size());
    std::printf("RESULT record_us_per_tick %.3f\n", us / kTicks);
    std::printf("RESULT record_allocs_per_tick %.4f\n", static_cast<double>(allocations) / kTicks);

    std::printf("%-26s %8s %8s %12s\n", "kept replay", "minutes", "bytes", "KB / 10 min");
    for (const char* name : {"long_game", "pauses_and_focus", "every_pick_up", "portrait", "display_144hz",
                             "display_30hz", "short_game"}) {
        std::ifstream in(dir + "/" + name + ".replay", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto read = DecodeReplay(bytes);
        if (!read) {
            std::printf("%-26s %s\n", name, read.error().text.c_str());
            continue;
        }
        const double minutes = static_cast<double>(read->header.ticks) / 3600.0;
        const double per10 = static_cast<double>(bytes.size()) / 1024.0 / minutes * 10.0;
        std::printf("%-26s %8.1f %8zu %12.1f\n", name, minutes, bytes.size(), per10);
        std::printf("RESULT replay_minutes_%s %.1f\n", name, minutes);
        std::printf("RESULT replay_kb_per_10min_%s %.1f\n", name, per10);
    }
    return 0;
}
