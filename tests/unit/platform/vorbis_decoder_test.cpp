// Decoding Ogg Vorbis files into 16-bit stereo at 44,100 frames per second.
// The fixtures (tests/data/audio, made by make_fixtures.sh there) are one
// second of a 441 Hz sine, mono or stereo (right channel 882 Hz), at several
// sample rates, and three seconds of tones with bursts of noise. Two more
// are damaged: chained_bad_second_link.ogg, found by fuzzing, two streams in
// a row, the second with broken headers; and
// first_sound_page_unpositioned.ogg, twenty seconds of a tone and then
// silence whose first page of sound has lost its granule position. And
// quiet_seams_mono_44100.ogg, six seconds of noise, quiet where the pieces of
// a stream cut in three meet.
//
// A decoder with a pool cuts a stream at 44,100 Hz into one piece a worker;
// these decoders take pieces of any length, so that a short file is cut too.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/decode/ogg_check.h"
#include "platform/decode/piece_seams.h"
#include "platform/decode/resample.h"
#include "platform/decode/vorbis_decoder.h"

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

// ------------------------------------------------- damaged and odd files ----

uint32_t le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

void put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

void put64(std::string& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; i++) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

uint64_t get64(const std::string& b, size_t at) { return uint64_t{le32(b, at)} | uint64_t{le32(b, at + 4)} << 32; }

// Where each Ogg page starts.
std::vector<size_t> pages(const std::string& b) {
    std::vector<size_t> out;
    for (size_t pos = 0; pos + 27 <= b.size();) {
        out.push_back(pos);
        const size_t segments = static_cast<unsigned char>(b[pos + 26]);
        size_t body = 0;
        for (size_t i = 0; i < segments; i++) body += static_cast<unsigned char>(b[pos + 27 + i]);
        pos += 27 + segments + body;
    }
    return out;
}

// Recomputes every page's checksum, so that a change gets past the page
// check and reaches what reads the pages' content.
std::string withChecksums(std::string b) {
    const auto starts = pages(b);
    for (size_t k = 0; k < starts.size(); k++) {
        const size_t from = starts[k], to = k + 1 < starts.size() ? starts[k + 1] : b.size();
        put32(b, from + 22, 0);
        uint32_t crc = 0;
        for (size_t i = from; i < to; i++) {
            crc ^= static_cast<uint32_t>(static_cast<unsigned char>(b[i])) << 24;
            for (int bit = 0; bit < 8; bit++) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }
        put32(b, from + 22, crc);
    }
    return b;
}

// The first differing sample, or -1.
long firstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); i++)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// A decoder that cuts a stream at 44,100 Hz into `pieces` (one a worker),
// however short.
struct PiecedDecoder {
    explicit PiecedDecoder(int pieces) : pool(static_cast<size_t>(pieces)) {}
    WorkPool pool;
    VorbisDecoder decoder{VorbisDecoder::kMaxSeconds, &pool, 0};
};

// Where a program can have no threads (a browser's), a pool has no workers
// and the decoder cuts nothing.
bool threadsHere() { return WorkPool(1).workers() == 1; }
constexpr const char* kNoThreads = "no threads here: the decoder cuts no stream into pieces";

TEST(VorbisDecoder, PiecesGiveTheSameSamplesAsOnePass) {
    if (!threadsHere()) GTEST_SKIP() << kNoThreads;
    struct Case {
        const char* file;
        bool pieced;  // a stream at another rate is resampled in one pass
    } cases[] = {
        {"bursts_stereo_44100.ogg", true},
        {"sine441_mono_44100.ogg", true},
        {"sine441_mono_48000.ogg", false},
        {"sine441_882_stereo_22050.ogg", false},
    };
    for (int pieces : {2, 3, 7, 16}) {
        PiecedDecoder pieced(pieces);
        for (const auto& c : cases) {
            const std::string bytes = fixture(c.file);
            VorbisDecoder::Report onePass;
            auto reference = VorbisDecoder().decode(bytes, &onePass);
            ASSERT_TRUE(reference.ok()) << c.file << ": " << reference.error().text;
            EXPECT_EQ(onePass.pieces, 1);
            VorbisDecoder::Report report;
            auto pcm = pieced.decoder.decode(bytes, &report);
            ASSERT_TRUE(pcm.ok()) << c.file << " in " << pieces << ": " << pcm.error().text;
            EXPECT_EQ(report.pieces, c.pieced ? pieces : 1) << c.file;
            EXPECT_FALSE(report.onePassAfterAll) << c.file << " in " << pieces;
            EXPECT_EQ(firstDifference(pcm.value(), reference.value()), -1) << c.file << " in " << pieces;
        }
    }
}

// A stream is cut into at most one piece a worker, each at least the least
// length (the game's: ten seconds).
TEST(VorbisDecoder, PiecesOfTheLeastLengthAtMostOneAWorker) {
    if (!threadsHere()) GTEST_SKIP() << kNoThreads;
    struct Case {
        const char* file;
        size_t workers;
        int64_t leastSeconds;
        int pieces;
    } cases[] = {
        {"quiet_seams_mono_44100.ogg", 4, 2, 3},  // six seconds
        {"quiet_seams_mono_44100.ogg", 2, 2, 2},
        {"quiet_seams_mono_44100.ogg", 4, 4, 1},
        {"first_sound_page_unpositioned.ogg", 4, VorbisDecoder::kMinPieceSeconds, 2},  // twenty seconds
        {"quiet_seams_mono_44100.ogg", 4, VorbisDecoder::kMinPieceSeconds, 1},
    };
    for (const auto& c : cases) {
        WorkPool pool(c.workers);
        VorbisDecoder::Report report;
        auto pcm = VorbisDecoder(VorbisDecoder::kMaxSeconds, &pool, c.leastSeconds).decode(fixture(c.file), &report);
        ASSERT_TRUE(pcm.ok()) << c.file;
        EXPECT_EQ(report.pieces, c.pieces) << c.file << " on " << c.workers << ", at least " << c.leastSeconds << " s";
    }
}

TEST(VorbisDecoder, RefusesWhatNoGameSoundIs) {
    const std::string good = fixture("bursts_stereo_44100.ogg");
    const auto starts = pages(good);
    ASSERT_GE(starts.size(), 5u);
    const size_t last = starts.back(), middle = starts[starts.size() / 2];
    const size_t idHeader = 27 + static_cast<unsigned char>(good[26]);  // first packet of the first page
    ASSERT_EQ(good.substr(idHeader + 1, 6), "vorbis");
    auto rate = [&](uint32_t hz) {
        std::string b = good;
        put32(b, idHeader + 12, hz);
        return withChecksums(b);
    };
    auto granule = [&](size_t page, uint64_t g) {
        std::string b = good;
        put64(b, page + 6, g);
        return withChecksums(b);
    };
    // The file, then another as a second stream (serial 2) of the same data.
    auto chained = [&](const char* second) {
        std::string b = fixture(second);
        for (size_t page : pages(b)) put32(b, page + 14, 2);
        return good + withChecksums(b);
    };
    std::string flipped = good;
    flipped[middle + 100] = static_cast<char>(~flipped[middle + 100]);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"a rate of 1 Hz", rate(1), "sample rate 1 Hz"},
        {"a rate of 7999 Hz", rate(7999), "sample rate 7999 Hz"},
        {"a rate of 400 kHz", rate(400000), "sample rate 400000 Hz"},
        {"a length of 4.5 PB", granule(last, uint64_t{1} << 50), "damaged"},
        {"ten times its length", granule(last, get64(good, last + 6) * 10), "damaged"},
        {"a position in the middle gone wrong", granule(middle, get64(good, middle + 6) + 100000), "damaged"},
        {"a page whose checksum fails", flipped, "checksum"},
        {"two streams, the second with broken headers", fixture("chained_bad_second_link.ogg"), ""},
        {"a second stream at another rate", chained("sine441_882_stereo_22050.ogg"), "changes its channel count"},
        {"a second stream in mono", chained("sine441_mono_44100.ogg"), "changes its channel count"},
    };
    VorbisDecoder decoder;
    for (const auto& c : cases) {
        auto pcm = decoder.decodeVorbis(c.bytes);
        ASSERT_FALSE(pcm.ok()) << c.what;
        EXPECT_NE(pcm.error().text.find(c.reason), std::string::npos) << c.what << ": " << pcm.error().text;
        EXPECT_FALSE(pcm.error().text.empty()) << c.what;
    }
    // The unchanged file decodes (the changes above are what breaks it),
    // also with its checksums recomputed.
    EXPECT_TRUE(decoder.decodeVorbis(good).ok());
    EXPECT_TRUE(decoder.decodeVorbis(withChecksums(good)).ok());
    EXPECT_TRUE(decoder.decodeVorbis(chained("sine441_882_stereo_44100.ogg")).ok());
}

// A granule position that is wrong, but within what the page check lets
// through, makes pieces that do not join up, or a stream that yields more or
// fewer frames than it claims: the pieces give way to one pass.
TEST(VorbisDecoder, PiecesThatDoNotJoinUpGiveWayToOnePass) {
    if (!threadsHere()) GTEST_SKIP() << kNoThreads;
    const std::string good = fixture("bursts_stereo_44100.ogg");
    const auto starts = pages(good);
    ASSERT_GE(starts.size(), 5u);
    const size_t firstSound = starts[2], beforeLast = starts[starts.size() - 2];  // after the two header pages
    const size_t lastPage = starts.back();
    const auto lastStep = static_cast<int64_t>(get64(good, lastPage + 6) - get64(good, beforeLast + 6));
    auto moved = [&](size_t page, int64_t frames) {
        std::string b = good;
        put64(b, page + 6, get64(good, page + 6) + static_cast<uint64_t>(frames));
        return withChecksums(b);
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"the first sound page's position 1000 frames low: the seams differ", moved(firstSound, -1000)},
        {"the next to last page's a frame low: a frame more than claimed", moved(beforeLast, -1)},
        {"the next to last page's 100 frames high: fewer than claimed", moved(beforeLast, 100)},
        {"the last page's 100 frames high: the last piece ends early", moved(lastPage, 100)},
        // The decoder cuts no more off the end than the last packet holds.
        {"the last page's a frame past the one before: more than claimed", moved(lastPage, 1 - lastStep)},
    };
    PiecedDecoder pieced(3);
    for (const auto& c : cases) {
        auto onePass = VorbisDecoder().decodeVorbis(c.bytes);
        ASSERT_TRUE(onePass.ok()) << c.what << ": " << onePass.error().text;
        VorbisDecoder::Report report;
        auto pcm = pieced.decoder.decode(c.bytes, &report);
        ASSERT_TRUE(pcm.ok()) << c.what << ": " << pcm.error().text;
        EXPECT_TRUE(report.onePassAfterAll) << c.what;
        EXPECT_EQ(firstDifference(pcm.value(), onePass.value()), -1) << c.what;
    }
}

// Where the pieces meet in silence, a piece that lands elsewhere than one
// pass would be (a page's granule position wrong) joins up with its
// neighbours all the same: only the positions give it away.
TEST(VorbisDecoder, APieceOutOfStepGivesWayWhereItsSeamsAgree) {
    if (!threadsHere()) GTEST_SKIP() << kNoThreads;
    const std::string good = fixture("quiet_seams_mono_44100.ogg");
    const auto starts = pages(good);
    ASSERT_GE(starts.size(), 5u);
    struct Case {
        size_t page;
        int64_t frames;
    } cases[] = {{2, 100}, {3, -100}};  // the first two pages of sound
    PiecedDecoder pieced(3);
    for (const auto& c : cases) {
        std::string bytes = good;
        put64(bytes, starts[c.page] + 6, get64(good, starts[c.page] + 6) + static_cast<uint64_t>(c.frames));
        bytes = withChecksums(bytes);
        auto onePass = VorbisDecoder().decodeVorbis(bytes);
        ASSERT_TRUE(onePass.ok()) << c.page << ": " << onePass.error().text;
        VorbisDecoder::Report report;
        auto pcm = pieced.decoder.decode(bytes, &report);
        ASSERT_TRUE(pcm.ok()) << c.page << ": " << pcm.error().text;
        EXPECT_EQ(report.pieces, 3);
        EXPECT_TRUE(report.onePassAfterAll) << "page " << c.page;
        EXPECT_EQ(firstDifference(pcm.value(), onePass.value()), -1) << "page " << c.page;
    }
}

// A first page of sound without a granule position (-1) gets past the page
// check, and the library then starts the stream elsewhere when it seeks to
// frame 0 (as one pass does) than when it starts where opening the file left
// it: from sample 0 on, the sound depends on how it is cut. Whatever the
// number of pieces, the result is what one pass gives.
TEST(VorbisDecoder, AFirstPageWithoutPositionGivesWhatOnePassGives) {
    if (!threadsHere()) GTEST_SKIP() << kNoThreads;
    const std::string bursts = fixture("bursts_stereo_44100.ogg");
    const auto starts = pages(bursts);
    ASSERT_GE(starts.size(), 4u);
    std::string unpositioned = bursts;
    put64(unpositioned, starts[2] + 6, ~uint64_t{0});  // the first page after the two of headers
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"three seconds of tones and noise, stereo at 44,100 Hz", withChecksums(unpositioned)},
        {"twenty seconds of a tone and silence, mono", fixture("first_sound_page_unpositioned.ogg")},
    };
    for (const auto& c : cases) {
        auto onePass = VorbisDecoder().decodeVorbis(c.bytes);
        ASSERT_TRUE(onePass.ok()) << c.what << ": " << onePass.error().text;
        for (int pieces : {2, 3, 4}) {
            PiecedDecoder pieced(pieces);
            VorbisDecoder::Report report;
            auto pcm = pieced.decoder.decode(c.bytes, &report);
            ASSERT_TRUE(pcm.ok()) << c.what << " in " << pieces << ": " << pcm.error().text;
            EXPECT_EQ(firstDifference(pcm.value(), onePass.value()), -1) << c.what << " in " << pieces;
            EXPECT_TRUE(report.onePassAfterAll) << c.what << " in " << pieces;
        }
    }
}

// Pieces whose decoders heard the same at every seam join up; a single
// sample heard otherwise on either side of a seam, or a seam that ends
// early, keeps them apart (and the stream is decoded in one pass instead).
// Decoders in step with the stream's positions hear the same, so this is
// shown on edges made up here: those of pieces cut from one sound.
TEST(PieceSeams, OnlyPiecesThatHeardTheSameJoinUp) {
    // A sound of 20,000 frames cut at 10,000 and 10,005: the middle piece is
    // shorter than a seam, and the seam after the first reaches through it.
    const std::vector<int64_t> starts = {0, 10000, 10005, 20000};
    std::vector<int16_t> sound;
    for (int64_t f = 0; f < starts.back(); f++) {
        sound.push_back(static_cast<int16_t>(f * 7 % 30011 - 15000));
        sound.push_back(static_cast<int16_t>(f * 13 % 29989 - 14000));
    }
    auto frames = [&](int64_t from, int64_t to) {
        return std::vector<int16_t>(sound.begin() + from * 2, sound.begin() + std::min(to, starts.back()) * 2);
    };
    // The edges a decoder of each piece hears in that sound.
    std::vector<PieceEdges> heard;
    for (size_t i = 0; i + 1 < starts.size(); i++) {
        const bool last = i + 2 == starts.size();
        heard.push_back({frames(starts[i], std::min(starts[i] + kSeamFrames, starts[i + 1])),
                         last ? std::vector<int16_t>{} : frames(starts[i + 1], starts[i + 1] + kSeamFrames)});
    }
    ASSERT_TRUE(PiecesJoinUp(starts, heard));

    struct Case {
        const char* what;
        size_t piece;
        bool beyond;  // its frames past its end, else its own first ones
        size_t sample;
        bool joins;
    } cases[] = {
        {"the first piece past its end, at the seam's first sample", 0, true, 0, false},
        {"the first piece past its end, through the short piece", 0, true, 2 * 5 + 1, false},
        {"the first piece past its end, at the seam's last sample", 0, true, 2 * kSeamFrames - 1, false},
        {"the short piece's own first sample", 1, false, 0, false},
        {"the short piece past its end, at its seam's last sample", 1, true, 2 * kSeamFrames - 1, false},
        {"the last piece's own first sample", 2, false, 0, false},
        {"the first piece's own first sample: no seam before it", 0, false, 0, true},
    };
    for (const auto& c : cases) {
        std::vector<PieceEdges> edges = heard;
        std::vector<int16_t>& heardThere = c.beyond ? edges[c.piece].beyond : edges[c.piece].head;
        ASSERT_LT(c.sample, heardThere.size()) << c.what;
        heardThere[c.sample] ^= 1;
        EXPECT_EQ(PiecesJoinUp(starts, edges), c.joins) << c.what;
    }
    // A seam that ends early: the decoder past the first piece's end heard
    // a frame less than the stream holds there.
    std::vector<PieceEdges> shortSeam = heard;
    shortSeam[0].beyond.resize(shortSeam[0].beyond.size() - 2);
    EXPECT_FALSE(PiecesJoinUp(starts, shortSeam));
}

// ------------------------------------------------ the page check's limits ----

// A Vorbis stream (serial 1) of pages made up here: the identification
// header naming the block sizes (`blockSizes`: the larger's power of two in
// the high nibble), a page of the two other headers, then a page for each of
// `sound`: its granule position and how many packets end on it (none: a
// bare 27-byte page). The last page ends the stream.
std::string oggStream(unsigned char blockSizes, const std::vector<std::pair<int64_t, int>>& sound) {
    std::string b;
    auto page = [&](unsigned char flags, int64_t granule, const std::vector<std::string>& packets) {
        std::string header = std::string("OggS\0", 5) + static_cast<char>(flags) + std::string(8, '\0') +
                             std::string("\1\0\0\0", 4) + std::string(8, '\0');
        put64(header, 6, static_cast<uint64_t>(granule));
        header += static_cast<char>(packets.size());
        for (const auto& p : packets) header += static_cast<char>(p.size());  // each under 255 bytes
        b += header;
        for (const auto& p : packets) b += p;
    };
    page(0x02, 0, {std::string("\1vorbis", 7) + std::string(21, '\0') + static_cast<char>(blockSizes) + '\1'});
    page(0, 0, {"\3vorbis", "\5vorbis"});
    for (size_t i = 0; i < sound.size(); i++)
        page(i + 1 == sound.size() ? 0x04 : 0, sound[i].first,
             std::vector<std::string>(static_cast<size_t>(sound[i].second), "x"));
    return withChecksums(b);
}

TEST(OggPages, GranulePositionsAndPagesAtTheirLimits) {
    struct Case {
        const char* what;
        unsigned char blockSizes;
        std::vector<std::pair<int64_t, int>> sound;
        bool ok;
        int64_t framesPerPacket;  // when ok
    } cases[] = {
        // Blocks of 2048 frames: a packet yields at most 1024.
        {"a step of all its packets can yield", 0xB8, {{1024, 1}, {3072, 2}}, true, 1024},
        {"one frame more", 0xB8, {{1024, 1}, {3073, 2}}, false, 0},
        {"the first sound page starts anywhere", 0xB8, {{1'000'000, 1}, {1'001'024, 1}}, true, 1024},
        {"a position that goes back", 0xB8, {{2048, 2}, {2047, 1}}, false, 0},
        {"the smallest blocks, 64 frames", 0x66, {{32, 1}, {64, 1}}, true, 32},
        {"the smallest blocks, a frame more", 0x66, {{32, 1}, {65, 1}}, false, 0},
        {"the largest blocks, 8192 frames", 0xD8, {{4096, 1}, {8192, 1}}, true, 4096},
        {"a bare last page", 0xB8, {{1024, 1}, {-1, 0}}, true, 1024},
    };
    for (const auto& c : cases) {
        auto scan = CheckOggPages(oggStream(c.blockSizes, c.sound));
        ASSERT_EQ(scan.ok(), c.ok) << c.what << (scan.ok() ? "" : ": " + scan.error().text);
        if (scan.ok()) {
            EXPECT_EQ(scan->framesPerPacket, c.framesPerPacket) << c.what;
        }
    }
}

// ------------------------------------------------------------ resampling ----

// The whole of `in` put at once.
Result<std::vector<int16_t>> resampleWhole(const std::vector<int16_t>& in, int fromRate, int toRate) {
    StereoResampler resampler(fromRate, toRate, static_cast<int64_t>(in.size() / 2));
    if (auto st = resampler.put(in.data(), static_cast<int64_t>(in.size() / 2)); !st) return st.error();
    return resampler.finish();
}

TEST(Resample, TheLengthIsRoundedToTheNearestFrame) {
    struct Case {
        int frames, from, to;
        size_t expected;
    } cases[] = {
        {3, 48000, 44100, 3},   // 2.76
        {7, 44100, 48000, 8},   // 7.62
        {9, 48000, 44100, 8},   // 8.27
        {1000, 22050, 44100, 2000},
    };
    for (const auto& c : cases) {
        auto out = resampleWhole(std::vector<int16_t>(static_cast<size_t>(c.frames) * 2, 1000), c.from, c.to);
        ASSERT_TRUE(out.ok()) << out.error().text;
        EXPECT_EQ(out.value().size(), c.expected * 2) << c.frames << " frames at " << c.from;
    }
}

// The resampler takes the sound as it is decoded, in pieces of any size:
// SDL starts its interpolation afresh with each piece it is given, so the
// result is the same only because it gets the same pieces whatever came in.
TEST(Resample, PiecesOfAnySizeGiveWhatTheWholeGives) {
    // Four and a half chunks of a rising tone, left and right apart.
    std::vector<int16_t> sound;
    for (int i = 0; i < 9 * StereoResampler::kChunkFrames / 2; i++) {
        sound.push_back(static_cast<int16_t>(12000 * std::sin(i * (0.01 + i * 1e-7))));
        sound.push_back(static_cast<int16_t>(9000 * std::sin(i * 0.031)));
    }
    const auto frames = static_cast<int64_t>(sound.size() / 2);
    struct Case {
        int from, to;
        std::vector<int64_t> puts;  // frames in each, the last one repeated to the end
    } cases[] = {
        {48000, 44100, {1}},
        {48000, 44100, {7, 32761, 32769}},
        {22050, 44100, {StereoResampler::kChunkFrames - 1, 2}},
        {192000, 44100, {100000}},
        {22050, 44100, {0, 5000}},
    };
    for (const auto& c : cases) {
        auto whole = resampleWhole(sound, c.from, c.to);
        ASSERT_TRUE(whole.ok()) << whole.error().text;
        StereoResampler resampler(c.from, c.to, frames);
        int64_t at = 0;
        for (size_t k = 0; at < frames; k++) {
            const int64_t n = std::min(c.puts[std::min(k, c.puts.size() - 1)], frames - at);
            ASSERT_TRUE(resampler.put(sound.data() + at * 2, n).ok());
            at += n;
        }
        auto pieced = resampler.finish();
        ASSERT_TRUE(pieced.ok()) << pieced.error().text;
        EXPECT_EQ(firstDifference(pieced.value(), whole.value()), -1) << c.from << " Hz, first put " << c.puts[0];
    }
}

TEST(VorbisDecoder, RefusesSoundsLongerThanTheLimit) {
    const std::string threeSeconds = fixture("bursts_stereo_44100.ogg");
    EXPECT_TRUE(VorbisDecoder(3).decodeVorbis(threeSeconds).ok());
    auto pcm = VorbisDecoder(2).decodeVorbis(threeSeconds);
    ASSERT_FALSE(pcm.ok());
    EXPECT_NE(pcm.error().text.find("too long"), std::string::npos) << pcm.error().text;
}

}  // namespace

// Two streams in a row decode to both, or not at all: a stream that yields
// fewer frames than its pages claim is an error, not a shorter sound.
TEST(VorbisDecoder, TwoStreamsInARowGiveBothOrAnError) {
    for (const char* file : {"sine441_mono_44100.ogg", "sine441_882_stereo_44100.ogg"}) {
        const std::string one = fixture(file);
        std::string second = one;
        for (size_t page : pages(second)) put32(second, page + 14, 2);
        const std::string both = one + withChecksums(second);
        VorbisDecoder decoder;
        auto single = decoder.decodeVorbis(one);
        ASSERT_TRUE(single.ok()) << file;
        auto pcm = decoder.decodeVorbis(both);
        if (pcm.ok()) {
            EXPECT_EQ(pcm.value().size(), 2 * single.value().size()) << file;
        } else {
            EXPECT_NE(pcm.error().text.find("damaged"), std::string::npos) << file << ": " << pcm.error().text;
        }
    }
}
