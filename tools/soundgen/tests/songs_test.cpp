/*
 * Guards the song data and the sound effects against edits that would break them. Each section's
 * chords and melody go through the same parsers that score.hpp declares, so a typing mistake fails
 * here with the song and section named. Other tests bound durations and tempo, and check that an
 * effect renders identically twice.
 */
#include "songs.hpp"

#include <gtest/gtest.h>

#include "effects.hpp"
#include "master.hpp"
#include "score.hpp"

namespace soundgen {
namespace {

TEST(Songs, EverySectionIsWellFormed) {
    for (const Song& song : {introSong(), inGameSong()}) {
        ASSERT_FALSE(song.sections.empty()) << song.title;
        for (const Section& s : song.sections) {
            EXPECT_GT(s.bars, 0) << song.title << " / " << s.name;
            ASSERT_FALSE(s.chords.empty()) << song.title << " / " << s.name;
            for (const std::string& c : s.chords) {
                EXPECT_EQ(parseChord(c).error, "") << song.title << " / " << s.name;
            }
            // A section may leave its melody empty, but it must have chords.
            if (!s.melody.empty()) {
                const MelodyParse line = parseMelody(s.melody, song.stepsPerBar);
                EXPECT_EQ(line.error, "") << song.title << " / " << s.name;
                // The parser checks the length of each bar, not how many there are. With 16 steps
                // per bar, three correct bars in a four-bar section parse cleanly but give 48
                // steps instead of 64.
                EXPECT_EQ(line.totalSteps, s.bars * song.stepsPerBar) << song.title << " / " << s.name;
            }
        }
    }
}

TEST(Songs, TracksAreLongEnoughForTheirScreens) {
    EXPECT_GE(songSeconds(introSong()), 60.0);
    EXPECT_GE(songSeconds(inGameSong()), 180.0);
    EXPECT_GE(inGameSong().bpm, 130.0);
    EXPECT_LE(inGameSong().bpm, 150.0);
    EXPECT_LT(introSong().bpm, inGameSong().bpm);
}

TEST(Effects, LengthsFitTheirUse) {
    struct Case {
        const char* name;
        StereoBuffer (*make)();
        double minSec;
        double maxSec;
    };
    const Case cases[] = {
        {"shot", shotSound, 0.15, 0.25},
        {"explosion", explosionSound, 0.6, 1.0},
        {"big explosion", bigExplosionSound, 2.0, 3.0},
    };
    for (const Case& c : cases) {
        const StereoBuffer sound = c.make();
        EXPECT_GE(sound.seconds(), c.minSec) << c.name;
        EXPECT_LE(sound.seconds(), c.maxSec) << c.name;
        // The peak check catches an effect of the right length that is practically silent.
        EXPECT_GT(peakLevel(sound), 0.05) << c.name;
    }
}

TEST(Effects, RenderingIsRepeatable) {
    const StereoBuffer a = bigExplosionSound();
    const StereoBuffer b = bigExplosionSound();
    // Samples must match exactly, so no random state may carry over from one call to the next.
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

}  // namespace
}  // namespace soundgen
