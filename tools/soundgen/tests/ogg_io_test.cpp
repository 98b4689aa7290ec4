/*
 * Exercises the Ogg Vorbis writer and reader through real files in the test temp directory. Both
 * report failure through a returned string, where empty means success. The checks cover repeatable
 * output, a write and read round trip, and errors for an unusable path.
 */
#include "ogg_io.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "master.hpp"

namespace soundgen {
namespace {

// Returns an empty vector when the file cannot be opened, so callers need their own size check.
std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

StereoBuffer chord(double seconds) {
    StereoBuffer b(framesFor(seconds));
    for (std::size_t i = 0; i < b.frames(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The channels carry different tones, and the left peak cannot exceed 0.3 + 0.1 = 0.4,
        // well below full scale.
        b.left[i] = static_cast<float>(0.3 * std::sin(2.0 * kPi * 220.0 * t) + 0.1 * std::sin(2.0 * kPi * 1320.0 * t));
        b.right[i] = static_cast<float>(0.3 * std::sin(2.0 * kPi * 330.0 * t));
    }
    return b;
}

TEST(OggIo, SameInputGivesSameBytes) {
    const std::string a = ::testing::TempDir() + "soundgen_a.ogg";
    const std::string b = ::testing::TempDir() + "soundgen_b.ogg";
    const StereoBuffer audio = chord(1.5);
    EncodeSettings settings;
    // Both writes share one settings object, so serial and title cannot account for a difference
    // in the bytes.
    settings.serial = 1234;
    settings.title = "test";
    ASSERT_EQ(writeOggVorbis(a, audio, settings), "");
    ASSERT_EQ(writeOggVorbis(b, audio, settings), "");
    const std::vector<char> bytesA = readBytes(a);
    // Without this size check, two empty reads would compare equal and the test would pass.
    EXPECT_GT(bytesA.size(), 1000u);
    EXPECT_EQ(bytesA, readBytes(b));
    std::remove(a.c_str());
    std::remove(b.c_str());
}

TEST(OggIo, RoundTripKeepsFormatLengthAndLevel) {
    const std::string path = ::testing::TempDir() + "soundgen_round.ogg";
    const StereoBuffer audio = chord(2.0);
    ASSERT_EQ(writeOggVorbis(path, audio, EncodeSettings{}), "");
    StereoBuffer back;
    int channels = 0;
    long rate = 0;
    ASSERT_EQ(readOggVorbis(path, back, channels, rate), "");
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(back.frames(), audio.frames());
    // Vorbis is lossy, so samples are not compared; the frame count must match exactly, but RMS
    // only within 0.5 dB.
    EXPECT_NEAR(measure(back).rmsDb, measure(audio).rmsDb, 0.5);
    std::remove(path.c_str());
}

TEST(OggIo, ErrorsComeBackAsMessages) {
    StereoBuffer back;
    int channels = 0;
    long rate = 0;
    EXPECT_NE(readOggVorbis("/nonexistent/dir/x.ogg", back, channels, rate), "");
    EXPECT_NE(writeOggVorbis("/nonexistent/dir/x.ogg", chord(0.1), EncodeSettings{}), "");
}

}  // namespace
}  // namespace soundgen
