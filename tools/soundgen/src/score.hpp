#pragma once

// Written music: melody lines and chord symbols as they appear in the song
// tables, turned into pitches and 16th-note steps.
//
// Melody notation: whitespace-separated tokens, '|' between bars.
//   <letter>[#|b]<octave>[/<steps>]   a note, e.g. "c#5/4" (C#5 for four 16ths)
//   r[/<steps>]                        a rest
// Length defaults to one 16th. Every bar must fill exactly one bar of steps.
//
// Chord symbols: root letter, optional # or b, then "" (major), "m", "7",
// "m7", "maj7", "sus2" or "sus4"; e.g. "F#m", "Bb", "E7".

#include <string>
#include <vector>

namespace soundgen {

struct MelodyNote {
    int step = 0;    // start, in 16ths from the start of the line
    int length = 1;  // in 16ths
    int midi = 60;   // pitch
};

struct MelodyParse {
    std::vector<MelodyNote> notes;
    int totalSteps = 0;
    std::string error;  // empty when the line is well formed
};

MelodyParse parseMelody(const std::string& text, int stepsPerBar);

struct Chord {
    int root = 0;                // pitch class, 0 = C
    std::vector<int> intervals;  // semitones above the root, starting with 0
};

struct ChordParse {
    Chord chord;
    std::string error;
};

ChordParse parseChord(const std::string& symbol);

// MIDI pitch of note name like "a4", "f#5", "bb3"; -1 when malformed.
int parsePitch(const std::string& name);

// Chord tones in ascending order, starting at the lowest tone >= lowest.
std::vector<int> chordTonesFrom(const Chord& chord, int lowest, int count);

// The chord's root placed in [lowest, lowest + 12).
int rootFrom(const Chord& chord, int lowest);

// The highest chord tone at least three semitones below `midi`; a second
// voice built from it always agrees with the harmony.
int chordToneBelow(const Chord& chord, int midi);

}  // namespace soundgen
