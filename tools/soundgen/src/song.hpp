#pragma once

// A song is a list of sections; each section names its chords, its lead
// line and how the band plays it (drum groove, bass figure, arpeggio,
// pad). The arranger turns that into notes and mixes the band.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dsp.hpp"
#include "instruments.hpp"

namespace soundgen {

enum class DrumStyle {
    None,
    HatsOnly,   // closed hats, nothing else
    KickHats,   // four-to-the-floor kick and hats
    Soft,       // laid-back groove for the menu music
    SoftFull,   // fuller menu groove
    Driving,    // kick on every beat, backbeat snare, off-beat open hats
    Driving2,   // as Driving with 16th hats, clap and a pushed kick
    HalfTime,   // snare on beat three only
    Build,      // snare roll speeding up and getting louder
};

enum class BassStyle { None, Long, Pulse, Eighths, Octaves, Sixteenths };

enum class ArpStyle { None, Up, UpDown, Cascade, Broken };

struct Section {
    std::string name;
    int bars = 4;
    std::vector<std::string> chords;  // one per bar, repeated when shorter than the section
    int transpose = 0;                // semitones, applied to chords and melody
    std::string melody;               // lead line in melody notation (may be empty)
    bool harmony = false;             // add a second voice on the chord tone below the lead
    bool softLead = false;            // play the line on the soft lead instead of the main lead
    DrumStyle drums = DrumStyle::None;
    BassStyle bass = BassStyle::None;
    ArpStyle arp = ArpStyle::None;
    double arpCutoffFromHz = 2500.0;  // arpeggio filter sweeps from this ...
    double arpCutoffToHz = 2500.0;    // ... to this across the section
    double arpLevel = 1.0;
    bool pad = false;
    double padLevel = 1.0;
    bool fills = true;                // drum fills at phrase ends
    bool crash = true;                // crash cymbal on the first beat
    bool riser = false;               // noise sweep rising across the section
    bool finalChord = false;          // last bar: the band holds the chord and lets it ring
};

// Bus levels (linear) and effect sends.
struct Mix {
    double lead = 1.0;
    double softLead = 1.0;
    double harmony = 0.5;
    double bass = 1.0;
    double arp = 1.0;
    double pad = 1.0;
    double kick = 1.0;
    double snare = 1.0;
    double hats = 1.0;
    double cymbals = 1.0;  // crash, toms, riser
    double leadEcho = 0.25;
    double leadRoom = 0.2;
    double arpEcho = 0.35;
    double arpRoom = 0.2;
    double padRoom = 0.45;
    double drumRoom = 0.15;
    double echoRoom = 0.3;
    double padDuck = 0.5;   // how far the kick pushes the pad down (0..1)
    double bassDuck = 0.35;
    double arpDuck = 0.2;
};

struct Song {
    std::string title;
    double bpm = 120.0;
    int stepsPerBar = 16;
    int leadOctaveShift = 0;        // semitones added to every written lead note
    Patch lead;
    Patch softLead;
    Patch harmony;
    Patch bass;
    Patch arp;
    Patch pad;
    Mix mix;
    double echoSteps = 3.0;         // echo time in 16ths
    double echoFeedback = 0.35;
    double echoDampHz = 3500.0;
    double roomSize = 0.8;
    double roomDamping = 0.4;
    double tailSec = 4.0;           // time after the last bar for everything to ring out
    std::uint64_t seed = 1;
    std::vector<Section> sections;
};

struct SongRender {
    StereoBuffer audio;
    std::string error;  // empty on success
    std::vector<std::pair<std::string, double>> busRmsDb;  // level of each part in the mix, dBFS
};

SongRender renderSong(const Song& song);

// Length of the song's bars, without the tail.
double songSeconds(const Song& song);

}  // namespace soundgen
