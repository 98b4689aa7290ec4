/*
 * Turns a song description into a finished stereo render that still needs mastering. `Arranger`
 * walks the sections once and writes timed events for each instrument, stopping at the first
 * notation error. `renderSong` then renders one part after another into a single shared bus, dips
 * some of them after each kick, and mixes them into the master and the echo and room sends. The
 * order is fixed: the parts fill the echo, the echo feeds the room, and the room comes last.
 * Randomness comes from two generators derived from the song's seed.
 */
#include "song.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "rng.hpp"
#include "score.hpp"

namespace soundgen {

namespace {

enum class Drum { Kick, Snare, Clap, ClosedHat, OpenHat, Crash, Tom };

// Filled by position in `addHit`, so the field order matters. The start is in seconds from the
// beginning of the song.
struct DrumEvent {
    Drum drum;
    double start;
    double velocity;
    double pan;
    double midi;  // toms only
};

struct RiserEvent {
    double start;
    double length;
    double velocity;
};

// One list per instrument, since each is rendered with its own patch, level and sends. Times are
// absolute seconds.
struct Arrangement {
    std::vector<NoteEvent> lead;
    std::vector<NoteEvent> softLead;
    std::vector<NoteEvent> harmony;
    std::vector<NoteEvent> bass;
    std::vector<NoteEvent> arp;
    std::vector<NoteEvent> pad;
    std::vector<DrumEvent> drums;
    std::vector<RiserEvent> risers;
    // Repeats the start of each kick for `kickDuckCurve`; `addHit` keeps it in step with `drums`.
    std::vector<double> kickTimes;
};

// One bar of a drum part, a character per 16th:
// 'X' full hit, 'x' medium, 'o' soft, anything else silent.
double hitVelocity(char c) {
    switch (c) {
        case 'X': return 1.0;
        case 'x': return 0.72;
        case 'o': return 0.45;
        default: return 0.0;
    }
}

// Each string must hold 16 characters, because the drum code indexes it with a step number modulo
// 16.
struct Groove {
    const char* kick;
    const char* snare;
    const char* clap;
    const char* closedHat;
    const char* openHat;
};

constexpr const char* kSilent = "................";

Groove grooveFor(DrumStyle style) {
    switch (style) {
        case DrumStyle::None:
            return {kSilent, kSilent, kSilent, kSilent, kSilent};
        case DrumStyle::HatsOnly:
            return {kSilent, kSilent, kSilent, "x.o.x.o.x.o.x.oo", kSilent};
        case DrumStyle::KickHats:
            return {"X...X...X...X...", kSilent, kSilent, "x.o.x.o.x.o.x.o.", "..o...o...o...o."};
        case DrumStyle::Soft:
            return {"X.......X.......", "....o.......o...", kSilent, "x.o.x.o.x.o.x.o.", kSilent};
        case DrumStyle::SoftFull:
            return {"X.....x.X.......", "....x.......x...", "....o.......o...", "x.o.x.oox.o.x.oo", "..............o."};
        case DrumStyle::Driving:
            return {"X...X...X...X...", "....X.......X...", kSilent, "x.o.x.o.x.o.x.o.", "..x...x...x...x."};
        case DrumStyle::Driving2:
            return {"X...X...X...X.x.", "....X..o....X..o", "....x.......x...", "xoxoxoxoxoxoxoxo", "..x...x...x...x."};
        case DrumStyle::HalfTime:
            return {"X.........x.....", "........X.......", kSilent, "x.o.x.o.x.o.x.o.", kSilent};
        case DrumStyle::Build:
            // The snare is silent here because `addDrumBar` generates the roll of this style
            // itself.
            return {"X...X...X...X...", kSilent, kSilent, kSilent, kSilent};
    }
    // Reached only by a value outside the enumerators; it gives such a value a silent bar.
    return {kSilent, kSilent, kSilent, kSilent, kSilent};
}

// Big fills replace the second half of the bar. Tom letters: H high, M mid, L low.
struct Fill {
    // The strings span a whole bar so that they share the groove's index. In a 16-step bar only
    // characters 8 to 15 are read, so the opening kick in them is not played.
    const char* kick;
    const char* snare;
    const char* toms;
};

constexpr std::array<Fill, 3> kFills{{
    {"X.......X.......", "........x.x.xxXX", kSilent},
    {"X.......X.....X.", "........X......X", "..........HHMML."},
    {"X.......X.......", "........X..x..X.", "..........H..M.L"},
}};

bool hasFills(DrumStyle style) {
    return style != DrumStyle::None && style != DrumStyle::HatsOnly && style != DrumStyle::Build;
}

bool crashesOnPhrases(DrumStyle style) {
    return style == DrumStyle::Driving || style == DrumStyle::Driving2 || style == DrumStyle::SoftFull;
}

// 'r' is the root, 'f' the fifth and 'o' the octave above it; a dot prolongs the note before it.
const char* bassFigure(BassStyle style) {
    switch (style) {
        case BassStyle::None: return kSilent;
        case BassStyle::Long: return "r...............";
        case BassStyle::Pulse: return "r.......r...f...";
        case BassStyle::Eighths: return "r.r.r.r.r.r.r.r.";
        case BassStyle::Octaves: return "r.o.r.o.r.o.r.o.";
        case BassStyle::Sixteenths: return "rrrrrrrrrrrrrrro";
    }
    return kSilent;
}

// Each digit is an index into the ascending chord tones that `arrangeSection` looks up. An empty
// string means no arpeggio.
const char* arpFigure(ArpStyle style) {
    switch (style) {
        case ArpStyle::None: return "";
        case ArpStyle::Up: return "0123012301230123";
        case ArpStyle::UpDown: return "0123432101234321";
        case ArpStyle::Cascade: return "5432543254324321";
        case ArpStyle::Broken: return "0213243502132435";
    }
    return "";
}

constexpr int kBassLowest = 33;   // A1
constexpr int kArpLowest = 57;    // A3
constexpr int kPadLowest = 52;    // E3
constexpr double kFinalRingSec = 2.8;  // release of the last chord of a song

// Holds a reference to the song, which must outlive it. The random generator and the fill counter
// carry on from one section to the next, so the result depends on the order of the sections.
class Arranger {
public:
    // A step is a quarter of a beat: at 120 bpm, 60 / 120 / 4 = 0.125 s. The altered seed
    // separates the hat variations drawn here from the generator that `renderSong` seeds for the
    // drum sounds.
    explicit Arranger(const Song& song)
        : song_(song), stepSec_(60.0 / song.bpm / 4.0), rng_(song.seed ^ 0xA5A5A5A5ull) {}

    // Sections follow one another without gaps. On an error `out` is left partly filled, and the
    // message is prefixed with the section's name.
    std::string arrange(Arrangement& out) {
        int step = 0;
        for (const Section& section : song_.sections) {
            const std::string error = arrangeSection(section, step, out);
            if (!error.empty()) {
                return section.name + ": " + error;
            }
            step += section.bars * song_.stepsPerBar;
        }
        return "";
    }

private:
    // Computed from the whole step count each time, so rounding errors do not build up over the
    // song.
    double at(int step) const { return step * stepSec_; }

    // Chords are resolved first, one per bar, because the harmony voice, bass, arpeggio and pad
    // all look them up by bar number.
    std::string arrangeSection(const Section& s, int sectionStep, Arrangement& out) {
        const int spb = song_.stepsPerBar;
        std::vector<Chord> chords;
        for (int b = 0; b < s.bars; ++b) {
            if (s.chords.empty()) {
                return "no chords";
            }
            // A short chord list repeats: two chords in an eight-bar section are played four
            // times.
            const std::string& symbol = s.chords[static_cast<std::size_t>(b) % s.chords.size()];
            ChordParse parsed = parseChord(symbol);
            if (!parsed.error.empty()) {
                return parsed.error;
            }
            // Wraps in both directions, so a transposition may be negative. Root 9 moved up by 5
            // becomes 2.
            parsed.chord.root = ((parsed.chord.root + s.transpose) % 12 + 12) % 12;
            chords.push_back(parsed.chord);
        }

        if (!s.melody.empty()) {
            const MelodyParse line = parseMelody(s.melody, spb);
            if (!line.error.empty()) {
                return line.error;
            }
            // A line that is too long would also index past the chord list below, which has one
            // entry per bar.
            if (line.totalSteps != s.bars * spb) {
                return "melody lasts " + std::to_string(line.totalSteps / spb) + " bars, section has " +
                       std::to_string(s.bars);
            }
            for (const MelodyNote& n : line.notes) {
                NoteEvent e;
                e.startSec = at(sectionStep + n.step);
                // Ends a little early so that repeated notes stay apart.
                e.lengthSec = n.length * stepSec_ * 0.92;
                e.midi = n.midi + s.transpose + song_.leadOctaveShift;
                e.velocity = n.step % 4 == 0 ? 1.0 : 0.86;
                e.pan = s.softLead ? -0.08 : 0.0;
                // Only a note that ends exactly with the section rings on; if the line closes with
                // a rest, no lead note does.
                if (s.finalChord && n.step + n.length == s.bars * spb) {
                    e.releaseSec = kFinalRingSec;
                }
                (s.softLead ? out.softLead : out.lead).push_back(e);
                if (s.harmony) {
                    // The bar in which the note starts decides the chord. Melody and chord are
                    // both transposed by now, so the voices agree. The copy also takes over timing
                    // and release.
                    const Chord& chord = chords[static_cast<std::size_t>(n.step / spb)];
                    NoteEvent h = e;
                    h.midi = chordToneBelow(chord, static_cast<int>(e.midi));
                    h.pan = 0.35;
                    h.velocity *= 0.9;
                    out.harmony.push_back(h);
                }
            }
        }

        for (int b = 0; b < s.bars; ++b) {
            const int barStep = sectionStep + b * spb;
            const Chord& chord = chords[static_cast<std::size_t>(b)];
            const bool last = b == s.bars - 1;
            // In this bar one held bass note replaces the figure, the arpeggio stops, and the
            // drums play a single accent.
            const bool ending = s.finalChord && last;
            const double progress = static_cast<double>(b) / s.bars;

            // Bass.
            if (ending) {
                NoteEvent e;
                e.startSec = at(barStep);
                e.lengthSec = spb * stepSec_;
                e.midi = rootFrom(chord, kBassLowest);
                e.releaseSec = kFinalRingSec;
                out.bass.push_back(e);
            } else {
                addBassBar(s.bass, chord, barStep, out);
            }

            // Arpeggio.
            const std::string arp = arpFigure(s.arp);
            if (!arp.empty() && !ending) {
                // Eight tones give indices 0 to 7, enough for the digits in the figures, which go
                // up to 5.
                const std::vector<int> tones = chordTonesFrom(chord, kArpLowest, 8);
                for (int i = 0; i < spb; ++i) {
                    // Position within the section, from 0 to just below 1. Step 8 of bar 2 in a
                    // four-bar section is 0.5 + 8 / 64 = 0.625.
                    const double p = progress + static_cast<double>(i) / (spb * s.bars);
                    // Moves by equal ratios, which sounds even to the ear: from 500 to 2000 Hz the
                    // midpoint is 1000. Both ends must be above zero.
                    const double cutoff = s.arpCutoffFromHz * std::pow(s.arpCutoffToHz / s.arpCutoffFromHz, p);
                    NoteEvent e;
                    e.startSec = at(barStep + i);
                    e.lengthSec = stepSec_ * 0.55;
                    // The figure is indexed without wrapping here, so a bar with an arpeggio may
                    // have at most 16 steps.
                    e.midi = tones[static_cast<std::size_t>(arp[static_cast<std::size_t>(i)] - '0')];
                    e.velocity = (i % 4 == 0 ? 1.0 : 0.72) * s.arpLevel;
                    e.pan = i % 2 == 0 ? -0.45 : -0.2;
                    // Passes the sweep on as a ratio to the patch's own cutoff; 1 means unchanged.
                    e.brightness = cutoff / song_.arp.cutoffHz;
                    out.arp.push_back(e);
                }
            }

            // Pad: one long chord per run of identical bars.
            if (s.pad) {
                // Root and intervals must both match: going from A to Am keeps the root but starts
                // a new pad.
                const bool sameAsBefore = b > 0 && chords[static_cast<std::size_t>(b - 1)].root == chord.root &&
                                          chords[static_cast<std::size_t>(b - 1)].intervals == chord.intervals;
                if (!sameAsBefore) {
                    int runBars = 1;
                    while (b + runBars < s.bars &&
                           chords[static_cast<std::size_t>(b + runBars)].root == chord.root &&
                           chords[static_cast<std::size_t>(b + runBars)].intervals == chord.intervals) {
                        ++runBars;
                    }
                    // Four voices, so a triad gets one of its tones doubled an octave higher.
                    const std::vector<int> voicing = chordTonesFrom(chord, kPadLowest, 4);
                    for (std::size_t v = 0; v < voicing.size(); ++v) {
                        NoteEvent e;
                        e.startSec = at(barStep);
                        // Reaches 30 ms into the next chord, so that no gap opens between pads.
                        e.lengthSec = runBars * spb * stepSec_ + 0.03;
                        e.midi = voicing[v];
                        e.velocity = s.padLevel;
                        // Spreads the voices from lowest to highest over -0.3, -0.1, 0.1 and 0.3.
                        e.pan = -0.3 + 0.2 * static_cast<double>(v);
                        if (s.finalChord && b + runBars == s.bars) {
                            e.releaseSec = kFinalRingSec;
                        }
                        out.pad.push_back(e);
                    }
                }
            }

            addDrumBar(s, b, barStep, ending, out);
        }

        if (s.riser) {
            out.risers.push_back({at(sectionStep), s.bars * spb * stepSec_, 1.0});
        }
        return "";
    }

    // Lays one bar of the figure over the chord, with the root placed between 33 and 44.
    void addBassBar(BassStyle style, const Chord& chord, int barStep, Arrangement& out) {
        const std::string figure = bassFigure(style);
        const int spb = song_.stepsPerBar;
        const int root = rootFrom(chord, kBassLowest);
        const double gate = style == BassStyle::Long ? 0.95 : 0.72;
        for (int i = 0; i < spb; ++i) {
            const char c = figure[static_cast<std::size_t>(i % 16)];
            if (c != 'r' && c != 'o' && c != 'f') {
                continue;
            }
            int length = 1;
            // Counts the dots after the note. "r.......r...f..." gives lengths of 8, 4 and 4.
            // Stopping at the bar line keeps a note from sounding into the next chord.
            while (i + length < spb && figure[static_cast<std::size_t>((i + length) % 16)] == '.') {
                ++length;
            }
            NoteEvent e;
            e.startSec = at(barStep + i);
            e.lengthSec = length * stepSec_ * gate;
            e.midi = root + (c == 'o' ? 12 : c == 'f' ? 7 : 0);
            // Strongest on the beat, softer on the eighth between beats, softest on the remaining
            // sixteenths.
            e.velocity = i % 4 == 0 ? 1.0 : i % 2 == 0 ? 0.85 : 0.7;
            out.bass.push_back(e);
        }
    }

    // Drops silent hits, so callers can pass each pattern character without testing it. Adding
    // kicks elsewhere would leave the ducking without their times.
    void addHit(Drum drum, int step, double velocity, double pan, Arrangement& out, double midi = 0.0) {
        if (velocity <= 0.0) {
            return;
        }
        out.drums.push_back({drum, at(step), velocity, pan, midi});
        if (drum == Drum::Kick) {
            out.kickTimes.push_back(at(step));
        }
    }

    void addDrumBar(const Section& s, int b, int barStep, bool ending, Arrangement& out) {
        if (s.drums == DrumStyle::None) {
            return;
        }
        if (ending) {
            const bool calm = s.drums == DrumStyle::Soft || s.drums == DrumStyle::SoftFull;
            addHit(Drum::Kick, barStep, calm ? 0.7 : 1.0, 0.0, out);
            addHit(Drum::Crash, barStep, calm ? 0.45 : 1.0, 0.0, out);
            return;
        }
        const Groove groove = grooveFor(s.drums);
        const int spb = song_.stepsPerBar;
        const bool lastBar = b == s.bars - 1;
        // Big fills come in each eighth bar and in the last bar; other fourth bars get a small
        // one. A 12-bar section has a small fill in bar index 3 and big ones in 7 and 11.
        const bool bigFill = s.fills && hasFills(s.drums) && (b % 8 == 7 || lastBar);
        const bool smallFill = s.fills && hasFills(s.drums) && !bigFill && b % 4 == 3;
        // Picked before the counter moves on, so the first big fill of a song uses entry 0. Small
        // fills do not advance the rotation.
        const Fill& fill = kFills[static_cast<std::size_t>(fillCounter_) % kFills.size()];
        if (bigFill) {
            ++fillCounter_;
        }

        // At most one crash per bar: the requested opening crash takes precedence over the softer
        // phrase crash.
        if (b == 0 && s.crash) {
            addHit(Drum::Crash, barStep, 1.0, 0.0, out);
        } else if (b % 8 == 0 && crashesOnPhrases(s.drums)) {
            addHit(Drum::Crash, barStep, 0.7, 0.0, out);
        }

        for (int i = 0; i < spb; ++i) {
            const auto k = static_cast<std::size_t>(i % 16);
            const bool fillHalf = bigFill && i >= spb / 2;
            const int step = barStep + i;
            if (s.drums == DrumStyle::Build) {
                // Quarter notes, then eighths, then sixteenths, getting louder.
                const double ramp = 0.3 + 0.7 * static_cast<double>(b * spb + i) / (s.bars * spb);
                // In a four-bar build the spacing is 4, 4, 2 and 1 steps; the last two bars speed
                // up whatever the length.
                const int every = s.bars - b > 2 ? 4 : s.bars - b > 1 ? 2 : 1;
                addHit(Drum::Kick, step, hitVelocity(groove.kick[k]), 0.0, out);
                if (i % every == 0) {
                    addHit(Drum::Snare, step, ramp, 0.05, out);
                }
                // Leaves out hats, claps and fills for this style.
                continue;
            }
            addHit(Drum::Kick, step, hitVelocity(fillHalf ? fill.kick[k] : groove.kick[k]), 0.0, out);
            addHit(Drum::Snare, step, hitVelocity(fillHalf ? fill.snare[k] : groove.snare[k]), 0.05, out);
            if (!fillHalf) {
                addHit(Drum::Clap, step, hitVelocity(groove.clap[k]), -0.15, out);
                const double open = hitVelocity(groove.openHat[k]);
                // An open hat replaces the closed one on the same step. Each branch draws one
                // random number, even for a silent step, so changing a hat pattern leaves the
                // variation of later steps as it was.
                if (open > 0.0) {
                    addHit(Drum::OpenHat, step, open * rng_.range(0.9, 1.0), 0.25, out);
                } else {
                    addHit(Drum::ClosedHat, step, hitVelocity(groove.closedHat[k]) * rng_.range(0.85, 1.0), 0.3, out);
                }
            } else {
                // In the fill half toms take the place of hats and claps. They fall in pitch, 50,
                // 45, 40, while moving from left to right.
                const char t = fill.toms[k];
                if (t == 'H') {
                    addHit(Drum::Tom, step, 0.9, -0.45, out, 50.0);
                } else if (t == 'M') {
                    addHit(Drum::Tom, step, 0.9, 0.0, out, 45.0);
                } else if (t == 'L') {
                    addHit(Drum::Tom, step, 1.0, 0.45, out, 40.0);
                }
            }
            // Two rising snare hits leading into the next bar, added on top of the groove.
            if (smallFill && i >= spb - 2) {
                addHit(Drum::Snare, step, i == spb - 1 ? 0.72 : 0.45, 0.05, out);
            }
        }
    }

    const Song& song_;
    double stepSec_;
    Rng rng_;
    int fillCounter_ = 0;
};

// Gain curve (0..1) that dips after every kick: the "pumping" of the pads.
std::vector<float> kickDuckCurve(const std::vector<double>& kickTimes, std::size_t frames) {
    // 1 means no ducking, and frames away from kicks keep that value.
    std::vector<float> curve(frames, 1.0f);
    // After 0.35 s the dip has faded to about 3 %, so the rest is ignored.
    const std::size_t span = framesFor(0.35);
    for (double tk : kickTimes) {
        const auto first = static_cast<std::size_t>(std::llround(tk * kSampleRate));
        for (std::size_t i = 0; i < span && first + i < frames; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // Falls over 4 ms, as an instant drop would click, then recovers with a time constant
            // of 0.1 s. The curve is 0 at 4 ms and back at about 0.63 by 104 ms.
            const double env = t < 0.004 ? t / 0.004 : std::exp(-(t - 0.004) / 0.1);
            // Where the dips of two kicks overlap, the deeper one counts; they do not multiply.
            curve[first + i] = std::min(curve[first + i], static_cast<float>(1.0 - env));
        }
    }
    return curve;
}

void applyDuck(StereoBuffer& bus, const std::vector<float>& curve, double depth) {
    for (std::size_t i = 0; i < bus.frames() && i < curve.size(); ++i) {
        // `depth` scales the dip: at 0.6 the gain bottoms out at 0.4, and at 0 the bus is
        // unchanged.
        const auto g = static_cast<float>(1.0 - depth * (1.0 - curve[i]));
        bus.left[i] *= g;
        bus.right[i] *= g;
    }
}

double rmsOf(const StereoBuffer& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < b.frames(); ++i) {
        sum += static_cast<double>(b.left[i]) * b.left[i] + static_cast<double>(b.right[i]) * b.right[i];
    }
    return b.frames() == 0 ? 0.0 : std::sqrt(sum / (2.0 * static_cast<double>(b.frames())));
}

// Bundles the mix destinations by reference, so it must not outlive the buffers in `renderSong`.
struct Sends {
    StereoBuffer& master;
    StereoBuffer& echo;
    StereoBuffer& room;

    std::vector<std::pair<std::string, double>>& report;

    // The sends are taken after the level, so turning a part down also lowers its echo and room.
    // The reported figure includes the level but not the sends. Call it before the bus is reused
    // for the next part.
    void take(const char* name, const StereoBuffer& bus, double level, double echoAmount, double roomAmount) {
        report.emplace_back(name, gainToDb(level * rmsOf(bus)));
        master.mixFrom(bus, level);
        if (echoAmount > 0.0) {
            echo.mixFrom(bus, level * echoAmount);
        }
        if (roomAmount > 0.0) {
            room.mixFrom(bus, level * roomAmount);
        }
    }
};

// Clears first, because the bus still holds the previous part.
void renderNotes(const Patch& patch, const std::vector<NoteEvent>& notes, StereoBuffer& bus) {
    bus.clear();
    for (const NoteEvent& n : notes) {
        renderSynth(patch, n, bus);
    }
}

}  // namespace

// Length of the written bars without the tail: 64 bars of 16 steps at 128 bpm last 120 s.
double songSeconds(const Song& song) {
    int bars = 0;
    for (const Section& s : song.sections) {
        bars += s.bars;
    }
    return bars * song.stepsPerBar * 60.0 / song.bpm / 4.0;
}

// Checks `arrange` for an error before allocating the mix buffers; a failed song returns with its
// message and no rendered audio.
SongRender renderSong(const Song& song) {
    SongRender result;
    Arrangement arrangement;
    Arranger arranger(song);
    result.error = arranger.arrange(arrangement);
    if (!result.error.empty()) {
        return result;
    }

    // The tail gives the last releases, echoes and reverb room to die away.
    const std::size_t frames = framesFor(songSeconds(song) + song.tailSec);
    StereoBuffer master(frames);
    StereoBuffer echo(frames);
    StereoBuffer room(frames);
    StereoBuffer bus(frames);
    Sends sends{master, echo, room, result.busRmsDb};
    const Mix& mix = song.mix;
    // Needs the complete arrangement, since kicks from the whole song shape one curve.
    const std::vector<float> duck = kickDuckCurve(arrangement.kickTimes, frames);

    renderNotes(song.lead, arrangement.lead, bus);
    sends.take("lead", bus, mix.lead, mix.leadEcho, mix.leadRoom);
    renderNotes(song.softLead, arrangement.softLead, bus);
    sends.take("soft lead", bus, mix.softLead, mix.leadEcho * 1.4, mix.leadRoom * 1.5);
    renderNotes(song.harmony, arrangement.harmony, bus);
    sends.take("harmony", bus, mix.harmony, mix.leadEcho, mix.leadRoom);

    renderNotes(song.bass, arrangement.bass, bus);
    // Ducking precedes `take`, so the reported level and any sends carry the dip as well.
    applyDuck(bus, duck, mix.bassDuck);
    sends.take("bass", bus, mix.bass, 0.0, 0.0);

    renderNotes(song.arp, arrangement.arp, bus);
    applyDuck(bus, duck, mix.arpDuck);
    sends.take("arpeggio", bus, mix.arp, mix.arpEcho, mix.arpRoom);

    renderNotes(song.pad, arrangement.pad, bus);
    applyDuck(bus, duck, mix.padDuck);
    sends.take("pad", bus, mix.pad, 0.0, mix.padRoom);

    // Drums, one bus per group so each gets its own level and room.
    Rng drumRng(song.seed);
    // Renders the hits of the listed kinds in arrangement order. It clears the shared bus, so the
    // group before it must already have been taken.
    auto drumBus = [&](std::initializer_list<Drum> kinds) {
        bus.clear();
        for (const DrumEvent& d : arrangement.drums) {
            if (std::find(kinds.begin(), kinds.end(), d.drum) == kinds.end()) {
                continue;
            }
            switch (d.drum) {
                case Drum::Kick: renderKick(d.start, d.velocity, bus, drumRng); break;
                case Drum::Snare: renderSnare(d.start, d.velocity, d.pan, bus, drumRng); break;
                case Drum::Clap: renderClap(d.start, d.velocity, d.pan, bus, drumRng); break;
                case Drum::ClosedHat: renderHat(d.start, d.velocity, false, d.pan, bus, drumRng); break;
                case Drum::OpenHat: renderHat(d.start, d.velocity, true, d.pan, bus, drumRng); break;
                case Drum::Crash: renderCrash(d.start, d.velocity, bus, drumRng); break;
                case Drum::Tom: renderTom(d.start, d.midi, d.velocity, d.pan, bus, drumRng); break;
            }
        }
    };
    drumBus({Drum::Kick});
    sends.take("kick", bus, mix.kick, 0.0, mix.drumRoom * 0.3);
    drumBus({Drum::Snare, Drum::Clap});
    sends.take("snare+clap", bus, mix.snare, 0.0, mix.drumRoom);
    drumBus({Drum::ClosedHat, Drum::OpenHat});
    sends.take("hats", bus, mix.hats, 0.0, mix.drumRoom * 0.4);
    drumBus({Drum::Crash, Drum::Tom});
    // Risers join the cymbal bus after `drumBus` has cleared it and before it is mixed.
    for (const RiserEvent& r : arrangement.risers) {
        renderRiser(r.start, r.length, r.velocity, bus, drumRng);
    }
    sends.take("crash+toms+riser", bus, mix.cymbals, 0.0, mix.drumRoom);

    // Echo (which also feeds the room), then the room itself.
    bus.clear();
    // The delay time follows the tempo: 3 steps at 120 bpm are 0.375 s. By now each part has made
    // its contribution to the echo send.
    pingPongDelay(echo, bus, song.echoSteps * 60.0 / song.bpm / 4.0, song.echoFeedback, song.echoDampHz, 1.0);
    // The echo amount is 0 here, so the echo does not feed itself again, while the room share has
    // to arrive before the reverb runs.
    sends.take("echo", bus, 1.0, 0.0, mix.echoRoom);
    bus.clear();
    reverb(room, bus, song.roomSize, song.roomDamping, 1.0);
    sends.take("room", bus, 1.0, 0.0, 0.0);

    // Runs once over the complete mix, so low rumble that adds up across parts and effects is
    // removed too.
    highPass(master, 25.0);
    // `sends` still refers to this buffer, so nothing may be mixed through it after the move.
    result.audio = std::move(master);
    return result;
}

}  // namespace soundgen
