// Sounds decoded ahead, a file a step: start-up is handed exactly what it
// would have decoded, once, by the file's name and without reading the file
// again, and every failure is still left for it to meet.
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

    EXPECT_EQ(files.reads, soundPaths());

    // Start-up reads and decodes through it as always, and nothing is read
    // or decoded again: the samples, and the failure, are the ones a decoder
    // gives, each file its own (three of them hold the same bytes).
    InPlaceJobs jobs;
    PendingSounds sounds(prepared.files(), prepared, jobs);
    FakeDecoder plain;
    for (size_t i = 0; i < kSoundNames.size(); i++) {
        auto got = sounds.take(i);
        auto want = plain.decodeVorbis(files.files[SoundPath(kSoundNames[i])]);
        ASSERT_EQ(got.ok(), want.ok()) << kSoundNames[i];
        if (want.ok()) {
            EXPECT_EQ(**got, *want) << kSoundNames[i];
        } else {
            EXPECT_NE(got.error().text.find("bad stream"), std::string::npos);
        }
    }
    EXPECT_EQ(decoder.calls, 5);
    EXPECT_EQ(files.reads, soundPaths());

    // Handed over, not copied: the file read again is the file, and decodes
    // anew; so do bytes from anywhere else.
    auto again = prepared.files().read(SoundPath("intro"));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, "frames:3");
    EXPECT_EQ(*prepared.decodeVorbis(*again), *plain.decodeVorbis("frames:3"));
    EXPECT_EQ(*prepared.decodeVorbis("frames:1"), *plain.decodeVorbis("frames:1"));
    EXPECT_EQ(decoder.calls, 7);
}

// Start-up's files are the files: what is no prepared sound goes through,
// both ways.
TEST(PreparedSounds, StartUpsFilesAreTheFiles) {
    MemFiles files;
    putSounds(files, "frames:3", "frames:1", "frames:1", "frames:1", "frames:1");
    files.files["highscore.json"] = "[]";
    CountingDecoder decoder;
    PreparedSounds prepared(files, decoder, {SoundPath("intro")});
    while (prepared.prepareNext()) {
    }
    Files& startup = prepared.files();
    EXPECT_EQ(*startup.read("highscore.json"), "[]");
    EXPECT_EQ(*startup.read(SoundPath("shot")), "frames:1");  // not prepared
    EXPECT_EQ(startup.read("missing.json").error().text, files.read("missing.json").error().text);
    // A prepared file longer than a reader takes is refused as the file is.
    EXPECT_EQ(startup.read(SoundPath("intro"), 3).error().text, files.read(SoundPath("intro"), 3).error().text);
    EXPECT_TRUE(startup.writeAtomic("highscore.json", "[1]"));
    EXPECT_EQ(files.files["highscore.json"], "[1]");
    EXPECT_TRUE(startup.write("audio_settings.json", "{}"));
    EXPECT_EQ(files.files["audio_settings.json"], "{}");
    EXPECT_TRUE(startup.keepAside("highscore.json", ".unreadable"));
    EXPECT_EQ(files.files["highscore.json.unreadable"], "[1]");
    EXPECT_EQ(decoder.calls, 1);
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
    PendingSounds sounds(prepared.files(), prepared, jobs);
    EXPECT_TRUE(sounds.take(0).ok());
    auto thrown = sounds.take(1);
    ASSERT_FALSE(thrown.ok());
    EXPECT_NE(thrown.error().text.find("out of memory"), std::string::npos);
    auto missing = sounds.take(4);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "open assets/music/shot.ogg: no such file or directory");
}
