// The replay reader on any bytes, and a game it accepts played a while: an
// error that says why, a game that plays on or diverges, never a crash or a
// hang. Each input is read twice: as it is (its checksum guards the rest),
// and with its checksum made right, so that mutations reach the record and
// the ticks behind it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game_fixture.h"
#include "logic/replay/replay.h"
#include "logic/replay/replay_run.h"
#include "logic/replay/state_checksum.h"

namespace {

using namespace shardfall;

constexpr int64_t kTicksPlayed = 3000;

uint32_t crc32(const std::string& bytes, size_t length) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < length; i++) {
        c ^= static_cast<uint8_t>(bytes[i]);
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

void readAndPlay(const std::string& bytes) {
    auto replay = DecodeReplay(bytes);
    if (!replay) {
        if (replay.error().text.empty()) std::abort();  // every refusal says why
        return;
    }
    fakes::GameFixture assets({.playable = false});
    replay->header.assets = AssetsHash(*assets);  // past the assets' check, to the ticks
    auto run = ReplayRun::Start(std::move(*replay), AssetsOf(*assets), nullptr);
    if (!run) std::abort();
    for (int64_t i = 0; i < kTicksPlayed && (*run)->step() == ReplayRun::State::Playing; i++) {
    }
    if ((*run)->state() == ReplayRun::State::Diverged && (*run)->reason().empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    readAndPlay(bytes);
    if (bytes.size() >= 4) {
        const uint32_t c = crc32(bytes, bytes.size() - 4);
        for (int i = 0; i < 4; i++) bytes[bytes.size() - 4 + i] = static_cast<char>((c >> (8 * i)) & 0xff);
        readAndPlay(bytes);
    }
    return 0;
}
