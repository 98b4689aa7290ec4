// Start-up under a limit on the address space: how many decoding workers
// it makes, whether room can be had, and a decoder that is refused its room
// instead of running the Vorbis library into a failed allocation. The
// checks under a limit run in a child process whose address space may grow
// by a given budget beyond what it has mapped (the sanitizers' shadow
// included), so that nothing of the test program itself is limited.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/app/address_space.h"
#include "platform/app/work_pool.h"
#include "platform/decode/vorbis_decoder.h"
#include "platform/decode/vorbis_file.h"

using namespace shardfall;

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

// Runs `body` in a child whose address space may grow by `budget` bytes;
// the child's exit status, or -1 when it did not exit by itself.
int inChildWithin(uint64_t budget, const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        unsigned long pages = 0;  // the address space now: the first figure of statm
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + budget;
        const rlimit address{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &address) != 0) _exit(100);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(AddressSpace, WorkersTakeAtMostAnEighthOfTheLimit) {
    const uint64_t stack = 8 * kMiB;  // a worker: its stack and a job, 12 MiB
    struct Case {
        std::optional<uint64_t> limit;
        size_t workers;
    };
    const Case cases[] = {
        {std::nullopt, 15}, {3072 * kMiB, 15}, {1024 * kMiB, 10}, {300 * kMiB, 3}, {95 * kMiB, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkPool::WithinAddressSpace(15, c.limit, stack), c.workers)
            << (c.limit ? *c.limit / kMiB : 0) << " MiB";
}

TEST(AddressSpace, RoomIsWhatTheLimitLeaves) {
    EXPECT_EQ(inChildWithin(64 * kMiB,
                            [] {
                                if (!AddressSpaceLimit()) return 1;
                                if (!AddressSpaceFor(16 * kMiB)) return 2;
                                if (AddressSpaceFor(128 * kMiB)) return 3;
                                return 0;
                            }),
              0);
}

// Without the room, the decoder says so and leaves the library alone; with
// it, the same file decodes.
TEST(AddressSpace, DecoderWithoutRoomIsOutOfMemory) {
    std::ifstream in(std::string(SOURCE_DIR) + "/tests/data/audio/sine441_882_stereo_44100.ogg", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    ASSERT_FALSE(bytes.empty());
    auto decodeWithin = [&bytes](uint64_t budget) {
        return inChildWithin(budget, [&bytes] {
            VorbisDecoder decoder;
            auto pcm = decoder.decode(bytes);
            if (pcm) return pcm->size() == 44100 * 2 ? 0 : 1;
            return pcm.error().text == "out of memory" ? 2 : 3;
        });
    };
    EXPECT_EQ(decodeWithin(kDecoderRoomBytes / 2), 2);
    EXPECT_EQ(decodeWithin(kDecoderRoomBytes + 64 * kMiB), 0);
}
