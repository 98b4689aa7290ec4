/*
 * Parses written melodies and chord symbols into numbers and answers questions about chord tones.
 * Melody text becomes notes with start and length in steps, with the bar length checked at each
 * bar line. Chords become a root from 0 to 11 and a list of intervals; the search functions
 * compare a pitch's distance from the root, modulo 12, with that list. Bad input is reported
 * through an error text or -1.
 */
#include "score.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace soundgen {

namespace {

// Accepts both cases. The cast matters because passing a negative `char` to `tolower` is
// undefined.
int letterToPitchClass(char letter) {
    switch (std::tolower(static_cast<unsigned char>(letter))) {
        case 'c': return 0;
        case 'd': return 2;
        case 'e': return 4;
        case 'f': return 5;
        case 'g': return 7;
        case 'a': return 9;
        case 'b': return 11;
        default: return -1;
    }
}

// False for an empty string, so callers can pass the text to `std::stoi` without it throwing for
// lack of digits. Signs and spaces fail too.
bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The remainder keeps the sign of its operand in C++, hence the second step: -1 gives 11.
int mod12(int x) { return ((x % 12) + 12) % 12; }

}  // namespace

// The pitch class may leave 0 to 11 on purpose, which carries accidentals across the octave. "a4"
// is 5 * 12 + 9 = 69, and "cb4" is 60 - 1 = 59.
int parsePitch(const std::string& name) {
    if (name.size() < 2) {
        return -1;
    }
    int pc = letterToPitchClass(name[0]);
    if (pc < 0) {
        return -1;
    }
    std::size_t pos = 1;
    if (name[pos] == '#') {
        ++pc;
        ++pos;
    } else if (name[pos] == 'b' && pos + 1 < name.size()) {
        --pc;
        ++pos;
    }
    const std::string octave = name.substr(pos);
    // One digit only, so octaves run from 0 to 9. A name such as "a#" has no digits left and fails
    // here.
    if (!allDigits(octave) || octave.size() > 1) {
        return -1;
    }
    return (std::stoi(octave) + 1) * 12 + pc;
}

// Check `error` first: on failure the notes read so far remain in the result and `totalSteps`
// stays 0.
MelodyParse parseMelody(const std::string& text, int stepsPerBar) {
    MelodyParse result;
    std::istringstream in(text);
    std::string token;
    int step = 0;
    int barStart = 0;
    int bar = 1;
    // Compares the steps since the last bar line with the bar length and moves on to the next bar.
    auto closeBar = [&]() {
        if (step - barStart != stepsPerBar) {
            result.error = "bar " + std::to_string(bar) + " lasts " + std::to_string(step - barStart) +
                           " steps instead of " + std::to_string(stepsPerBar);
            return false;
        }
        barStart = step;
        ++bar;
        return true;
    };
    while (in >> token) {
        if (token == "|") {
            if (!closeBar()) {
                return result;
            }
            continue;
        }
        std::string name = token;
        int length = 1;
        const std::size_t slash = token.find('/');
        if (slash != std::string::npos) {
            name = token.substr(0, slash);
            const std::string len = token.substr(slash + 1);
            // Three digits at most keep `std::stoi` in range. Zero is refused because such a note
            // would take up no time.
            if (!allDigits(len) || len.size() > 3 || std::stoi(len) <= 0) {
                result.error = "bad length in '" + token + "'";
                return result;
            }
            length = std::stoi(len);
        }
        // A rest stores nothing; it merely advances `step` below.
        if (name != "r") {
            const int midi = parsePitch(name);
            if (midi < 0) {
                result.error = "bad note '" + token + "'";
                return result;
            }
            result.notes.push_back({step, length, midi});
        }
        step += length;
    }
    // The final bar line is optional. If it was written, `step` equals `barStart` and the bar is
    // not checked twice.
    if (step != barStart && !closeBar()) {
        return result;
    }
    result.totalSteps = step;
    return result;
}

// The rest of the symbol after root and accidental must match a quality exactly; "Am" splits into
// root 9 and "m".
ChordParse parseChord(const std::string& symbol) {
    ChordParse result;
    if (symbol.empty() || letterToPitchClass(symbol[0]) < 0) {
        result.error = "bad chord '" + symbol + "'";
        return result;
    }
    int root = letterToPitchClass(symbol[0]);
    std::size_t pos = 1;
    if (pos < symbol.size() && symbol[pos] == '#') {
        ++root;
        ++pos;
    } else if (pos < symbol.size() && symbol[pos] == 'b') {
        --root;
        ++pos;
    }
    const std::string quality = symbol.substr(pos);
    if (quality.empty()) {
        result.chord.intervals = {0, 4, 7};
    } else if (quality == "m") {
        result.chord.intervals = {0, 3, 7};
    } else if (quality == "7") {
        result.chord.intervals = {0, 4, 7, 10};
    } else if (quality == "m7") {
        result.chord.intervals = {0, 3, 7, 10};
    } else if (quality == "maj7") {
        result.chord.intervals = {0, 4, 7, 11};
    } else if (quality == "sus2") {
        result.chord.intervals = {0, 2, 7};
    } else if (quality == "sus4") {
        result.chord.intervals = {0, 5, 7};
    } else {
        result.error = "unknown chord quality in '" + symbol + "'";
        return result;
    }
    // Brings accidentals at the edge back into range: "Cb" is -1 and becomes 11.
    result.chord.root = mod12(root);
    return result;
}

// Walks upwards one semitone at a time. A minor from 57 gives 57, 60, 64, 69. The 128-semitone
// bound ends the search for a chord without intervals, so fewer than `count` tones may come back.
std::vector<int> chordTonesFrom(const Chord& chord, int lowest, int count) {
    std::vector<int> tones;
    for (int midi = lowest; static_cast<int>(tones.size()) < count && midi < lowest + 128; ++midi) {
        const int rel = mod12(midi - chord.root);
        if (std::find(chord.intervals.begin(), chord.intervals.end(), rel) != chord.intervals.end()) {
            tones.push_back(midi);
        }
    }
    return tones;
}

// For root 4 and lowest 33 the distance is mod12(-29) = 7, giving 40.
int rootFrom(const Chord& chord, int lowest) { return lowest + mod12(chord.root - lowest); }

int chordToneBelow(const Chord& chord, int midi) {
    // Twelve candidates, from 3 to 14 semitones down, cover each pitch class once, so any chord
    // with intervals finds a tone. For 72 over C major the result is 67. The fallback below serves
    // an empty interval list.
    for (int candidate = midi - 3; candidate > midi - 15; --candidate) {
        const int rel = mod12(candidate - chord.root);
        if (std::find(chord.intervals.begin(), chord.intervals.end(), rel) != chord.intervals.end()) {
            return candidate;
        }
    }
    return midi - 12;
}

}  // namespace soundgen
