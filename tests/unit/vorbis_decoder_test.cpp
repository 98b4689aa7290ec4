// Decoding Ogg Vorbis files into 16-bit stereo at 44,100 frames per second.
// The fixtures (tests/data/audio, made by make_fixtures.sh there) are one
// second of a 441 Hz sine, mono or stereo (right channel 882 Hz), at several
// sample rates.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "vorbis_decoder.h"

using namespace shardfall;

namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(SOURCE_DIR) + "/tests/data/audio/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<int16_t> channel(const std::vector<int16_t>& stereo, int which) {
    std::vector<int16_t> out;
    for (size_t i = static_cast<size_t>(which); i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}

// Frequency in Hz at 44,100 samples per second, from the sign changes of the
// middle of the signal (with a little hysteresis against coding noise).
double frequency(const std::vector<int16_t>& mono) {
    const size_t from = mono.size() / 10, to = mono.size() - mono.size() / 10;
    int crossings = 0, state = 0;
    for (size_t i = from; i < to; i++) {
        const int s = mono[i] > 2000 ? 1 : mono[i] < -2000 ? -1 : 0;
        if (s != 0 && state != 0 && s != state) crossings++;
        if (s != 0) state = s;
    }
    return crossings / 2.0 / (static_cast<double>(to - from) / 44100.0);
}

TEST(VorbisDecoder, DecodesToStereoAt44100KeepingPitchAndLength) {
    struct Case {
        const char* file;
        bool mono;
    } cases[] = {
        {"sine441_mono_44100.ogg", true},
        {"sine441_mono_22050.ogg", true},
        {"sine441_mono_48000.ogg", true},
        {"sine441_882_stereo_44100.ogg", false},
        {"sine441_882_stereo_22050.ogg", false},
    };
    VorbisDecoder decoder;
    for (const auto& c : cases) {
        const std::string bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        auto pcm = decoder.decodeVorbis(bytes);
        ASSERT_TRUE(pcm.ok()) << c.file << ": " << pcm.error().text;
        const auto& v = pcm.value();
        ASSERT_EQ(v.size() % 2, 0u);
        // One second at 44,100 frames per second, whatever the file's rate.
        EXPECT_NEAR(static_cast<double>(v.size() / 2), 44100.0, 1.0) << c.file;
        const auto left = channel(v, 0), right = channel(v, 1);
        EXPECT_NEAR(frequency(left), 441.0, 3.0) << c.file;
        if (c.mono) {
            EXPECT_EQ(left, right) << c.file;
        } else {
            EXPECT_NEAR(frequency(right), 882.0, 5.0) << c.file;
        }
        // Loud enough to be the sine (amplitude 0.5 of full scale).
        int16_t peak = 0;
        for (auto s : left) peak = std::max<int16_t>(peak, s);
        EXPECT_GT(peak, 14000) << c.file;
        EXPECT_LT(peak, 19000) << c.file;
    }
}

TEST(VorbisDecoder, NativeRateKeepsTheExactFrameCount) {
    VorbisDecoder decoder;
    auto pcm = decoder.decodeVorbis(fixture("sine441_mono_44100.ogg"));
    ASSERT_TRUE(pcm.ok());
    EXPECT_EQ(pcm.value().size(), 2u * 44100u);
}

TEST(VorbisDecoder, RejectsMoreThanTwoChannels) {
    VorbisDecoder decoder;
    auto pcm = decoder.decodeVorbis(fixture("three_channels.ogg"));
    ASSERT_FALSE(pcm.ok());
    EXPECT_NE(pcm.error().text.find("channel count 3"), std::string::npos) << pcm.error().text;
}

TEST(VorbisDecoder, BadDataIsAnErrorNotACrash) {
    const std::string good = fixture("sine441_882_stereo_44100.ogg");
    ASSERT_GT(good.size(), 1000u);
    const size_t lastPage = good.rfind("OggS");
    std::string flipped = good;  // coding data damaged in the middle of a page
    for (size_t i = good.size() / 2; i < good.size() / 2 + 16; i++) flipped[i] = static_cast<char>(~flipped[i]);
    std::string noEnd = good;  // the final page no longer closes the stream
    noEnd[lastPage + 5] = static_cast<char>(noEnd[lastPage + 5] & ~0x04);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "this is not a sound file at all"},
        {"PNG signature", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0')},
        {"Ogg magic only", "OggS"},
        {"Ogg magic and garbage", "OggS" + std::string(300, '\x7f')},
        {"first 10 bytes", good.substr(0, 10)},
        {"first 100 bytes", good.substr(0, 100)},
        {"first half", good.substr(0, good.size() / 2)},
        {"all but the last byte", good.substr(0, good.size() - 1)},
        {"cut at the last page", good.substr(0, lastPage)},
        {"garbage after the end", good + "junk"},
        {"stream not closed", noEnd},
        {"damaged middle", flipped},
    };
    VorbisDecoder decoder;
    for (const auto& c : cases) {
        auto pcm = decoder.decodeVorbis(c.bytes);
        EXPECT_FALSE(pcm.ok()) << c.what;
        if (!pcm.ok()) {
            EXPECT_FALSE(pcm.error().text.empty()) << c.what;
        }
    }
}

}  // namespace
