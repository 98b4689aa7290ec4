/*
 * Pins down the text notation used for scores: pitch names, melody lines split into bars, and
 * chord symbols. Parsed chords then feed the voicing helpers, which pick bass roots, stacked tones
 * and a harmony note under a melody. Tables of input and expected output drive most tests, and
 * each failure prints the input that caused it.
 */
#include "score.hpp"

#include <gtest/gtest.h>

namespace soundgen {
namespace {

TEST(ParsePitch, NamesMapToMidiNumbers) {
    struct Case {
        const char* name;
        int midi;
    };
    // Octaves change at C and c4 is 60, so bb3 is 48 + 10 = 58. Letter case does not matter.
    const Case cases[] = {
        {"a4", 69}, {"c4", 60}, {"c#4", 61}, {"bb3", 58}, {"b3", 59}, {"e6", 88}, {"g#5", 80}, {"C5", 72},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsePitch(c.name), c.midi) << c.name;
    }
}

TEST(ParsePitch, MalformedNamesAreRejected) {
    // A name needs a letter a to g, an optional accidental and a single octave digit. "bb" is
    // therefore a B flat with its octave missing.
    for (const char* bad : {"", "h4", "a", "a#", "bb", "a45", "c-1", "4a"}) {
        EXPECT_EQ(parsePitch(bad), -1) << bad;
    }
}

TEST(ParseMelody, NotesGetStartStepsLengthsAndPitches) {
    // A note without a length lasts one step, and a rest moves time on without adding a note. The
    // first bar runs 2 + 2 + 4 + 1 + 1 + 6 = 16 steps, so c6 starts at step 16.
    const MelodyParse line = parseMelody("e5/2 r/2 a5/4 g5 e5 d5/6 | c6/16", 16);
    ASSERT_EQ(line.error, "");
    EXPECT_EQ(line.totalSteps, 32);
    // Must stop the test on a mismatch, since the loop below indexes six notes.
    ASSERT_EQ(line.notes.size(), 6u);
    const MelodyNote expected[] = {{0, 2, 76}, {4, 4, 81}, {8, 1, 79}, {9, 1, 76}, {10, 6, 74}, {16, 16, 84}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(line.notes[i].step, expected[i].step) << i;
        EXPECT_EQ(line.notes[i].length, expected[i].length) << i;
        EXPECT_EQ(line.notes[i].midi, expected[i].midi) << i;
    }
}

TEST(ParseMelody, BarsOfTheWrongLengthAreReported) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"a4/15 | a4/16", "bar 1 lasts 15 steps instead of 16"},
        {"a4/16 | a4/8 a4/4 a4/8", "bar 2 lasts 20 steps instead of 16"},
        {"a4/16 | a4/8", "bar 2 lasts 8 steps instead of 16"},
        {"a4/x", "bad length in 'a4/x'"},
        {"a4/0", "bad length in 'a4/0'"},
        {"q4/16", "bad note 'q4/16'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseMelody(c.text, 16).error, c.error) << c.text;
    }
}

TEST(ParseChord, SymbolsGiveRootAndIntervals) {
    struct Case {
        const char* symbol;
        int root;
        std::vector<int> intervals;
    };
    // Roots are semitones above C, wrapped into 0 to 11, which makes Cb 11. Intervals count
    // semitones up from the root.
    const Case cases[] = {
        {"C", 0, {0, 4, 7}},          {"Am", 9, {0, 3, 7}},      {"Bb", 10, {0, 4, 7}},
        {"F#m", 6, {0, 3, 7}},        {"E7", 4, {0, 4, 7, 10}},  {"Dsus4", 2, {0, 5, 7}},
        {"Cb", 11, {0, 4, 7}},        {"Gmaj7", 7, {0, 4, 7, 11}},
    };
    for (const Case& c : cases) {
        const ChordParse parsed = parseChord(c.symbol);
        ASSERT_EQ(parsed.error, "") << c.symbol;
        EXPECT_EQ(parsed.chord.root, c.root) << c.symbol;
        EXPECT_EQ(parsed.chord.intervals, c.intervals) << c.symbol;
    }
    EXPECT_NE(parseChord("Hm").error, "");
    EXPECT_NE(parseChord("Cdim9").error, "");
    EXPECT_NE(parseChord("").error, "");
}

TEST(ChordVoicing, TonesRootsAndHarmonyStayInTheChord) {
    const Chord am = parseChord("Am").chord;
    EXPECT_EQ(chordTonesFrom(am, 57, 5), (std::vector<int>{57, 60, 64, 69, 72}));
    // 58 is not in A minor, so the voicing starts at the next chord tone up, 60.
    EXPECT_EQ(chordTonesFrom(am, 58, 3), (std::vector<int>{60, 64, 69}));
    EXPECT_EQ(rootFrom(am, 33), 33);
    // The result is the lowest root at or above the limit: G at 31 is too low, so 43.
    EXPECT_EQ(rootFrom(parseChord("G").chord, 33), 43);
    EXPECT_EQ(rootFrom(parseChord("Bb").chord, 33), 34);
    struct Case {
        const char* chord;
        int melody;
        int below;
    };
    // The nearest chord tone is not always taken: under 74, C at 72 is only two semitones away,
    // and the expected answer is 69.
    const Case cases[] = {
        {"Am", 81, 76},  // A5 over Am -> E5
        {"Am", 76, 72},  // E5 -> C5
        {"Am", 74, 69},  // D5 (passing) -> A4
        {"G", 71, 67},   // B4 -> G4
        {"E", 80, 76},   // G#5 -> E5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chordToneBelow(parseChord(c.chord).chord, c.melody), c.below) << c.chord << " " << c.melody;
    }
}

}  // namespace
}  // namespace soundgen
