// Sounds decoded ahead, a file a step: start-up is handed exactly what it
// would have decoded, once, and every failure is still left for it to meet.
#include "platform/decode/prepared_sounds.h"

#include <gtest/gtest.h>

#include "fake_audio.h"
#include "fakes.h"
#include "logic/audio/audio.h"

using namespace shardfall;
using namespace fakes;

namespace {

// FakeDecoder, counting its calls.
class CountingDecoder : public SoundDecoder {
public:
    Result<std::vector<int16_t>> decodeVorbis(const std::string& bytes) override {
        calls++;
        return inner.decodeVorbis(bytes);
    }
    FakeDecoder inner;
    int calls = 0;
};

std::vector<std::string> soundPaths() {
    std::vector<std::string> paths;
    for (const char* name : kSoundNames) paths.push_back(SoundPath(name));
    return paths;
}

}  // namespace

TEST(PreparedSounds, EachFileDecodesOnceAStepAndStartUpIsHandedTheSame) {
    MemFiles files;
    putSounds(files, "frames:3", "ramp:4:100", "frames:2:5:-5", "error:bad stream", "frames:1");
    CountingDecoder decoder;
    PreparedSounds prepared(files, decoder, soundPaths());
    EXPECT_EQ(prepared.progress(), 0.0);
    int steps = 0;
    while (prepared.prepareNext()) {
        steps++;
        EXPECT_EQ(decoder.calls, steps);  // one file a step
        EXPECT_DOUBLE_EQ(prepared.progress(), steps / 5.0);
    }
    EXPECT_EQ(steps, 5);
    EXPECT_FALSE(prepared.prepareNext());

    // Start-up decodes through it as always, and nothing is decoded again:
    // the samples, and the failure, are the ones a decoder gives.
    InPlaceJobs jobs;
    PendingSounds sounds(files, prepared, jobs);
    FakeDecoder plain;
    for (size_t i = 0; i < kSoundNames.size(); i++) {
        auto got = sounds.take(i);
        auto bytes = files.read(SoundPath(kSoundNames[i]));
        auto want = plain.decodeVorbis(*bytes);
        ASSERT_EQ(got.ok(), want.ok()) << kSoundNames[i];
        if (want.ok()) {
            EXPECT_EQ(**got, *want) << kSoundNames[i];
        } else {
            EXPECT_NE(got.error().text.find("bad stream"), std::string::npos);
        }
    }
    EXPECT_EQ(decoder.calls, 5);

    // Handed over, not copied: the same bytes again are decoded anew.
    EXPECT_EQ(*prepared.decodeVorbis("frames:3"), *plain.decodeVorbis("frames:3"));
    EXPECT_EQ(decoder.calls, 6);
}

// A file that cannot be read, or whose decoder throws, is passed over; when
// start-up comes to it, it meets the failure itself and reports it.
TEST(PreparedSounds, FailuresAreLeftForStartUp) {
    MemFiles files;
    putSounds(files, "frames:3", "throw", "frames:1", "frames:1", "frames:1");
    files.files.erase(SoundPath("shot"));
    CountingDecoder decoder;
    PreparedSounds prepared(files, decoder, soundPaths());
    while (prepared.prepareNext()) {
    }
    EXPECT_EQ(prepared.progress(), 1.0);
    EXPECT_THROW((void)prepared.decodeVorbis("throw"), std::bad_alloc);

    InPlaceJobs jobs;
    PendingSounds sounds(files, prepared, jobs);
    EXPECT_TRUE(sounds.take(0).ok());
    auto thrown = sounds.take(1);
    ASSERT_FALSE(thrown.ok());
    EXPECT_NE(thrown.error().text.find("out of memory"), std::string::npos);
    auto missing = sounds.take(4);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "open assets/music/shot.ogg: no such file or directory");
}
