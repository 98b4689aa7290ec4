/*
 * Defines two complete songs as plain data: the note strings come first, then one builder function
 * per song that returns it by value. In the strings a bar line separates bars and the number after
 * a slash is the length in sixteenths, one when left out, so each bar adds up to 16. Each builder
 * sets tempo, sounds, effects and mix, then fills a single Section again and again and appends a
 * copy of it for each part. The order of the appends is the running order of the song. In each
 * section with a melody, the melody has as many bars as the section, so a change to one has to be
 * matched in the other.
 */
#include "songs.hpp"

namespace soundgen {

namespace {

// ---------------------------------------------------------------- in game

// Main theme over Am F C G, first and second half.
constexpr const char* kThemeA =
    "e5/2 e5/2 a5/4 g5/2 e5/2 d5/2 e5/2 | c5/4 a4/4 r/2 c5/2 d5/2 e5/2 | "
    "g5/2 g5/2 e5/2 c5/2 g5/4 a5/2 g5/2 | d5/6 b4/2 d5/4 g5/4 | "
    "e5/2 e5/2 a5/4 b5/2 c6/2 b5/2 a5/2 | a5/4 f5/4 c5/2 f5/2 a5/2 c6/2 | "
    "g5/4 e5/2 g5/2 c6/4 b5/2 g5/2 | b5/2 a5/2 g5/4 a5/8";

// The theme's answer: same start, new second half climbing into the chorus.
constexpr const char* kThemeA2 =
    "e5/2 e5/2 a5/4 g5/2 e5/2 d5/2 e5/2 | c5/4 a4/4 r/2 c5/2 d5/2 e5/2 | "
    "g5/2 g5/2 e5/2 c5/2 g5/4 a5/2 g5/2 | d5/6 b4/2 d5/4 g5/4 | "
    "c6/2 b5/2 a5/4 e5/2 a5/2 c6/4 | c6/4 a5/4 f5/2 a5/2 c6/2 d6/2 | "
    "e6/4 d6/2 c6/2 g5/4 c6/4 | b5/4 d6/4 b5/2 a5/2 g5/2 e5/2";

// Chorus over F G Em Am | F G E E.
constexpr const char* kChorus =
    "c6/6 a5/2 f5/4 a5/4 | b5/6 g5/2 d5/4 g5/4 | g5/2 b5/2 e6/4 d6/4 b5/4 | c6/8 a5/4 r/4 | "
    "a5/2 c6/2 a5/2 f5/2 c6/4 d6/4 | b5/2 d6/2 b5/2 g5/2 d6/4 e6/4 | g#5/4 b5/4 d6/4 b5/4 | "
    "e6/8 d6/2 c6/2 b5/2 g#5/2";

// Bars 1 to 6 repeat kChorus. Bar 7 swaps its last two notes for e6 and d6, and bar 8 replaces the
// long note and run with four quarters falling through an E major chord, e6 b5 g#5 e5.
constexpr const char* kChorus2 =
    "c6/6 a5/2 f5/4 a5/4 | b5/6 g5/2 d5/4 g5/4 | g5/2 b5/2 e6/4 d6/4 b5/4 | c6/8 a5/4 r/4 | "
    "a5/2 c6/2 a5/2 f5/2 c6/4 d6/4 | b5/2 d6/2 b5/2 g5/2 d6/4 e6/4 | g#5/4 b5/4 e6/4 d6/4 | "
    "e6/4 b5/4 g#5/4 e5/4";

// Bridge over Dm Am Bb C | Dm Am Bb E: long, singing notes.
constexpr const char* kBridge =
    "a5/8 f5/4 d5/4 | e5/12 c5/4 | d5/8 f5/4 bb5/4 | a5/8 g5/4 e5/4 | "
    "f5/4 a5/4 d6/8 | c6/4 b5/4 a5/4 e5/4 | f5/4 bb5/4 d6/4 c6/2 bb5/2 | b5/8 g#5/8";

// Solo over Am F C G, four times: motifs, then runs, then a climb.
constexpr const char* kSolo =
    "a5/2 c6/2 e6/2 c6/2 a5/2 e5/2 a5/4 | f5/2 a5/2 c6/2 a5/2 f5/2 c5/2 f5/4 | "
    "g5/2 c6/2 e6/2 g6/2 e6/4 c6/4 | d6/4 b5/4 g5/2 a5/2 b5/2 d6/2 | "
    "e6/8 d6/2 c6/2 b5/2 a5/2 | c6/8 a5/4 f5/4 | e5/2 g5/2 c6/2 e6/2 d6/2 c6/2 g5/4 | b5/4 d6/4 g6/8 | "
    "a5 b5 c6 d6 e6 d6 c6 b5 a5 g5 e5 g5 a5/4 | f5 g5 a5 c6 f6 c6 a5 g5 f5 e5 c5 e5 f5/4 | "
    "e5 g5 c6 e6 g6 e6 c6 g5 e6/4 d6/2 c6/2 | d6 b5 g5 b5 d6 g6 d6 b5 a5/4 b5/4 | "
    "e6/6 c6/2 a5/4 e6/4 | f6/6 c6/2 a5/4 f6/4 | e6/2 d6/2 c6/2 b5/2 c6/4 g5/4 | g5/2 a5/2 b5/2 d6/2 g6/4 r/4";

// Closing phrase over Am F C G | Am F G Am, landing on a held tonic.
constexpr const char* kOutro =
    "e5/2 e5/2 a5/4 g5/2 e5/2 d5/2 e5/2 | c5/4 a4/4 r/2 c5/2 d5/2 e5/2 | "
    "g5/2 g5/2 e5/2 c5/2 g5/4 a5/2 g5/2 | d5/6 b4/2 d5/4 g5/4 | "
    "e5/2 e5/2 a5/4 b5/2 c6/2 b5/2 a5/2 | a5/4 f5/4 c6/4 a5/4 | b5/4 d6/4 b5/4 g5/4 | a5/16";

// The strings neither start nor end with a bar line, so the separator has to be added here.
// Without it the last note of the first phrase and the first of the second would run together as
// "e5/2e5/2". Two eight-bar phrases give sixteen bars.
std::string join(const char* a, const char* b) { return std::string(a) + " | " + b; }

// ------------------------------------------------------------------ menu

// Over Em C G D | Em C Am B.
constexpr const char* kMenuA =
    "b4/2 e5/2 g5/4 f#5/4 e5/4 | g5/6 e5/2 c5/8 | d5/2 g5/2 b5/4 a5/4 g5/4 | f#5/12 a5/4 | "
    "b5/4 a5/2 g5/2 f#5/4 e5/4 | g5/4 e5/4 c5/4 e5/4 | a5/4 g5/2 e5/2 c5/4 e5/4 | f#5/8 d#5/4 b4/4";

// Over C D Bm Em | Am C D D.
constexpr const char* kMenuB =
    "e5/4 g5/4 c6/8 | d6/4 c6/2 b5/2 a5/8 | b5/4 f#5/4 d5/4 f#5/4 | g5/12 e5/4 | "
    "a5/4 c6/4 e6/4 d6/4 | c6/4 b5/2 a5/2 g5/8 | f#5/4 a5/4 d6/4 c6/4 | b5/4 a5/4 f#5/8";

// The first five bars are those of kMenuA. From bar 6 on the line climbs to e6 over C and Am, then
// falls through the notes of the B chord.
constexpr const char* kMenuA2 =
    "b4/2 e5/2 g5/4 f#5/4 e5/4 | g5/6 e5/2 c5/8 | d5/2 g5/2 b5/4 a5/4 g5/4 | f#5/12 a5/4 | "
    "b5/4 a5/2 g5/2 f#5/4 e5/4 | g5/4 c6/4 e6/4 c6/4 | e6/4 d6/2 c6/2 a5/4 c6/4 | b5/4 f#5/4 d#5/4 f#5/4";

// Over Em C Am B, then the final Em.
constexpr const char* kMenuOutro =
    "b4/2 e5/2 g5/4 f#5/4 e5/4 | g5/6 e5/2 c5/8 | a5/4 g5/2 e5/2 c5/4 e5/4 | d#5/8 f#5/8 | e5/16";

}  // namespace

// Builds a song of twelve sections and 108 bars. At 140 beats per minute a bar of four beats lasts
// 240 / 140 = 1.71 s, so the bars take about 185 s, and tailSec comes on top of that.
Song inGameSong() {
    Song song;
    song.title = "Shardfall - In Game";
    song.bpm = 140.0;
    song.seed = 0x5EED0002;
    song.tailSec = 4.5;

    // Only fields that differ from the Patch defaults are set, here and for the other instruments.
    // A changed default therefore reaches each sound that doesn't name the field.
    song.lead.pulseLevel = 0.6;
    song.lead.sawLevel = 0.4;
    song.lead.pulseWidth = 0.25;
    song.lead.pwmDepth = 0.08;
    song.lead.pwmHz = 0.7;
    song.lead.detuneCents = 7.0;
    song.lead.width = 0.4;
    song.lead.vibratoCents = 18.0;
    song.lead.vibratoHz = 5.8;
    song.lead.vibratoDelaySec = 0.18;
    // The four envelope values are matched by position, not by name, so their meaning hangs on the
    // order in which amp's type takes them.
    song.lead.amp = {0.004, 0.25, 0.75, 0.09};
    song.lead.cutoffHz = 3000.0;
    song.lead.cutoffEnvHz = 3000.0;
    song.lead.cutoffEnvSec = 0.12;
    song.lead.resonance = 0.9;
    song.lead.keyTrack = 0.5;
    song.lead.gain = 0.35;

    // Starts from the finished lead, so this must stay below the last lead setting; anything set
    // on the lead after this line would not reach the harmony. The lines that follow override four
    // fields, among them a lower cutoff (2200 instead of 3000 Hz) and a shallower vibrato (10
    // instead of 18 cents).
    song.harmony = song.lead;
    song.harmony.pulseWidth = 0.5;
    song.harmony.cutoffHz = 2200.0;
    song.harmony.vibratoCents = 10.0;
    song.harmony.gain = 0.3;

    // Starts from the Patch defaults, not from the lead, so changes to the lead don't carry over
    // to this sound.
    song.softLead.triangleLevel = 0.7;
    song.softLead.sineLevel = 0.3;
    song.softLead.pulseLevel = 0.15;
    song.softLead.pulseWidth = 0.125;
    song.softLead.amp = {0.015, 0.4, 0.7, 0.25};
    song.softLead.vibratoCents = 15.0;
    song.softLead.vibratoDelaySec = 0.25;
    song.softLead.cutoffHz = 4000.0;
    song.softLead.gain = 0.55;

    song.bass.sawLevel = 0.7;
    song.bass.pulseLevel = 0.3;
    song.bass.subLevel = 0.5;
    song.bass.amp = {0.002, 0.15, 0.6, 0.04};
    song.bass.cutoffHz = 380.0;
    song.bass.cutoffEnvHz = 1600.0;
    song.bass.cutoffEnvSec = 0.09;
    song.bass.resonance = 1.1;
    song.bass.drive = 1.5;
    song.bass.gain = 0.55;

    song.arp.pulseLevel = 1.0;
    song.arp.pulseWidth = 0.5;
    song.arp.amp = {0.001, 0.09, 0.25, 0.05};
    song.arp.cutoffHz = 2500.0;
    song.arp.cutoffEnvHz = 1500.0;
    song.arp.cutoffEnvSec = 0.05;
    song.arp.resonance = 1.2;
    song.arp.gain = 0.28;

    song.pad.sawLevel = 0.5;
    song.pad.detuneCents = 12.0;
    song.pad.width = 0.9;
    song.pad.amp = {0.35, 1.0, 0.8, 0.8};
    song.pad.cutoffHz = 1600.0;
    song.pad.resonance = 0.6;
    song.pad.gain = 0.12;

    // Three sixteenths are a dotted eighth. At 140 beats per minute a sixteenth is 60 / 140 / 4 =
    // 0.107 s, which puts the echoes about 0.32 s apart; being counted in steps, the time follows
    // the tempo.
    song.echoSteps = 3.0;
    song.echoFeedback = 0.38;

    // Factors are linear: 1.3 is about +2.3 dB and 0.38 about -8.4 dB. Cymbals, the effect sends
    // and the ducking amounts aren't set for this song and keep the defaults from Mix.
    song.mix.lead = 1.3;
    song.mix.softLead = 0.55;
    song.mix.harmony = 0.9;
    song.mix.bass = 1.4;
    song.mix.arp = 0.9;
    song.mix.pad = 1.6;
    song.mix.kick = 0.38;
    song.mix.snare = 1.25;
    song.mix.hats = 1.1;

    // One chord per bar. The four-bar verse list repeats to fill longer sections, four times over
    // in a 16-bar one, while the other three lists have eight entries for sections of eight bars.
    const std::vector<std::string> verse{"Am", "F", "C", "G"};
    const std::vector<std::string> chorus{"F", "G", "Em", "Am", "F", "G", "E", "E"};
    const std::vector<std::string> bridge{"Dm", "Am", "Bb", "C", "Dm", "Am", "Bb", "E"};
    const std::vector<std::string> ending{"Am", "F", "C", "G", "Am", "F", "G", "Am"};

    // One variable serves all sections. Assigning {} puts each field back to its default, which
    // also turns fills and crash back on; where that reset is left out, the section inherits
    // everything from the one before.
    Section s;
    // Intro: arpeggio opening up over hats, then the kick and bass arrive.
    s = {};
    s.name = "intro 1";
    s.bars = 4;
    s.chords = verse;
    s.drums = DrumStyle::HatsOnly;
    s.arp = ArpStyle::Up;
    s.arpCutoffFromHz = 350.0;
    s.arpCutoffToHz = 1400.0;
    s.pad = true;
    s.padLevel = 0.8;
    s.crash = false;
    song.sections.push_back(s);

    // No reset here: length, chords, arpeggio style, pad and the switched-off crash carry over
    // from intro 1. The filter sweep starts at 1400 Hz, where the last one ended, so the opening
    // continues without a jump.
    s.name = "intro 2";
    s.drums = DrumStyle::KickHats;
    s.bass = BassStyle::Eighths;
    s.arpCutoffFromHz = 1400.0;
    s.arpCutoffToHz = 3500.0;
    s.riser = true;
    song.sections.push_back(s);

    // Theme, twice.
    s = {};
    s.name = "theme 1";
    s.bars = 16;
    s.chords = verse;
    // Eight bars of each phrase fill the 16 bars, and the four chords go round four times beneath
    // them.
    s.melody = join(kThemeA, kThemeA2);
    s.drums = DrumStyle::Driving;
    s.bass = BassStyle::Octaves;
    s.arp = ArpStyle::Up;
    s.arpCutoffFromHz = 2200.0;
    s.arpCutoffToHz = 2800.0;
    s.arpLevel = 0.8;
    s.pad = true;
    s.padLevel = 0.6;
    song.sections.push_back(s);

    // Chorus, second time with a harmony voice.
    s = {};
    s.name = "chorus 1";
    s.bars = 8;
    s.chords = chorus;
    s.melody = kChorus;
    s.drums = DrumStyle::Driving2;
    s.bass = BassStyle::Sixteenths;
    s.arp = ArpStyle::UpDown;
    s.arpCutoffFromHz = 2800.0;
    s.arpCutoffToHz = 3200.0;
    s.arpLevel = 0.85;
    s.pad = true;
    song.sections.push_back(s);
    // Again without a reset, so chords, drums, bass, arpeggio and pad stay those of chorus 1. With
    // crash off, the cymbal marks only the start of the 16-bar double chorus.
    s.name = "chorus 1b";
    s.melody = kChorus2;
    s.harmony = true;
    s.crash = false;
    song.sections.push_back(s);

    // Theme once more, now in two voices.
    s = {};
    s.name = "theme 2";
    s.bars = 8;
    s.chords = verse;
    s.melody = kThemeA;
    s.harmony = true;
    s.drums = DrumStyle::Driving;
    s.bass = BassStyle::Octaves;
    s.arp = ArpStyle::Broken;
    s.arpCutoffFromHz = 2600.0;
    // Equal start and end values hold the arpeggio filter still for the whole section.
    s.arpCutoffToHz = 2600.0;
    s.arpLevel = 0.8;
    s.pad = true;
    s.padLevel = 0.6;
    song.sections.push_back(s);

    // Bridge: half time, big pad, soft lead.
    s = {};
    s.name = "bridge";
    s.bars = 8;
    s.chords = bridge;
    s.melody = kBridge;
    // Sends this melody to the soft lead; the reset before the next section returns to the main
    // lead.
    s.softLead = true;
    s.drums = DrumStyle::HalfTime;
    s.bass = BassStyle::Pulse;
    s.arp = ArpStyle::Cascade;
    s.arpCutoffFromHz = 1200.0;
    s.arpCutoffToHz = 2400.0;
    s.arpLevel = 0.75;
    s.pad = true;
    s.padLevel = 1.0;
    song.sections.push_back(s);

    // Build-up back into the groove.
    s = {};
    s.name = "build";
    s.bars = 4;
    // Two bars of Dm, then two of E, the dominant that pulls back to the Am opening the solo.
    // There is no melody, and the crash left out here falls on the solo's first beat, where the
    // default is on.
    s.chords = {"Dm", "Dm", "E", "E"};
    s.drums = DrumStyle::Build;
    s.bass = BassStyle::Sixteenths;
    s.arp = ArpStyle::Up;
    s.arpCutoffFromHz = 800.0;
    s.arpCutoffToHz = 5000.0;
    s.pad = true;
    s.riser = true;
    s.crash = false;
    song.sections.push_back(s);

    // Solo.
    s = {};
    s.name = "solo";
    s.bars = 16;
    s.chords = verse;
    s.melody = kSolo;
    s.drums = DrumStyle::Driving2;
    s.bass = BassStyle::Octaves;
    s.arp = ArpStyle::UpDown;
    s.arpCutoffFromHz = 1800.0;
    s.arpCutoffToHz = 3000.0;
    s.arpLevel = 0.6;
    s.pad = true;
    s.padLevel = 0.7;
    song.sections.push_back(s);

    // Key change up a whole tone: theme and chorus once more.
    s = {};
    s.name = "theme 3";
    s.bars = 16;
    // Shifts chords and melody together by two semitones, so the shared strings stay as written:
    // Am F C G sounds as Bm G D A. The reset clears the shift, so each later section in the new
    // key has to set it again.
    s.transpose = 2;
    s.chords = verse;
    s.melody = join(kThemeA, kThemeA2);
    s.harmony = true;
    s.drums = DrumStyle::Driving2;
    s.bass = BassStyle::Octaves;
    s.arp = ArpStyle::Up;
    s.arpCutoffFromHz = 2800.0;
    s.arpCutoffToHz = 3400.0;
    s.arpLevel = 0.8;
    s.pad = true;
    s.padLevel = 0.7;
    song.sections.push_back(s);

    s = {};
    s.name = "chorus 2";
    s.bars = 8;
    s.transpose = 2;
    s.chords = chorus;
    s.melody = kChorus2;
    s.harmony = true;
    s.drums = DrumStyle::Driving2;
    s.bass = BassStyle::Sixteenths;
    s.arp = ArpStyle::UpDown;
    s.arpCutoffFromHz = 3200.0;
    s.arpCutoffToHz = 3600.0;
    s.arpLevel = 0.85;
    s.pad = true;
    song.sections.push_back(s);

    s = {};
    s.name = "ending";
    s.bars = 8;
    s.transpose = 2;
    s.chords = ending;
    // The last bar is a single a5 held for all 16 steps over Am, sounding as b5 over Bm after the
    // shift. It coincides with the bar in which finalChord lets the band ring.
    s.melody = kOutro;
    s.harmony = true;
    s.drums = DrumStyle::Driving;
    s.bass = BassStyle::Octaves;
    s.arp = ArpStyle::Up;
    s.arpCutoffFromHz = 3000.0;
    s.arpCutoffToHz = 1500.0;
    s.arpLevel = 0.8;
    s.pad = true;
    s.finalChord = true;
    song.sections.push_back(s);
    return song;
}

// Builds a slower song of five sections and 33 bars. At 100 beats per minute a bar lasts 2.4 s,
// which makes 79.2 s before the tail.
Song introSong() {
    Song song;
    song.title = "Shardfall - Intro";
    song.bpm = 100.0;
    song.seed = 0x5EED0001;
    song.tailSec = 5.0;

    song.softLead.triangleLevel = 0.6;
    song.softLead.sineLevel = 0.35;
    song.softLead.pulseLevel = 0.2;
    song.softLead.pulseWidth = 0.2;
    song.softLead.amp = {0.02, 0.5, 0.7, 0.35};
    song.softLead.vibratoCents = 14.0;
    song.softLead.vibratoHz = 5.0;
    song.softLead.vibratoDelaySec = 0.3;
    song.softLead.cutoffHz = 3500.0;
    song.softLead.gain = 0.55;

    // Copied once the soft lead is complete, then stripped of its pulse part and lowered in gain.
    song.harmony = song.softLead;
    song.harmony.pulseLevel = 0.0;
    song.harmony.gain = 0.45;

    // Gives the main lead the same sound. The sections with a melody below all set softLead, so
    // their lines go to the soft lead and its own mix level.
    song.lead = song.softLead;

    song.bass.sawLevel = 0.4;
    song.bass.triangleLevel = 0.5;
    song.bass.subLevel = 0.5;
    song.bass.amp = {0.004, 0.3, 0.7, 0.12};
    song.bass.cutoffHz = 320.0;
    song.bass.cutoffEnvHz = 700.0;
    song.bass.cutoffEnvSec = 0.15;
    song.bass.resonance = 0.8;
    song.bass.drive = 1.2;
    song.bass.gain = 0.6;

    song.arp.pulseLevel = 0.5;
    song.arp.pulseWidth = 0.3;
    song.arp.triangleLevel = 0.6;
    song.arp.amp = {0.002, 0.15, 0.2, 0.1};
    song.arp.cutoffHz = 2000.0;
    song.arp.cutoffEnvHz = 800.0;
    song.arp.cutoffEnvSec = 0.08;
    song.arp.resonance = 1.0;
    song.arp.gain = 0.3;

    song.pad.sawLevel = 0.45;
    song.pad.pulseLevel = 0.2;
    song.pad.pulseWidth = 0.3;
    song.pad.pwmDepth = 0.15;
    song.pad.pwmHz = 0.4;
    song.pad.detuneCents = 10.0;
    song.pad.width = 0.95;
    song.pad.amp = {0.8, 1.5, 0.85, 1.6};
    song.pad.cutoffHz = 1300.0;
    song.pad.resonance = 0.7;
    song.pad.gain = 0.13;

    // Same dotted eighth as in the other song, but at this tempo it lasts 3 * 0.15 = 0.45 s.
    song.echoSteps = 3.0;
    song.echoFeedback = 0.45;
    song.echoDampHz = 2800.0;
    song.roomSize = 0.88;
    song.mix.leadEcho = 0.4;
    song.mix.leadRoom = 0.3;
    song.mix.arpEcho = 0.45;
    song.mix.padRoom = 0.6;
    // All three ducking amounts are below the Mix defaults of 0.5, 0.35 and 0.2, so the kick
    // pushes the other parts down less.
    song.mix.padDuck = 0.3;
    song.mix.bassDuck = 0.2;
    song.mix.arpDuck = 0.1;
    song.mix.softLead = 0.8;
    song.mix.harmony = 0.7;
    song.mix.bass = 0.8;
    song.mix.arp = 2.0;
    song.mix.pad = 2.1;
    song.mix.kick = 0.4;
    song.mix.snare = 1.6;
    song.mix.hats = 1.9;
    song.mix.echoRoom = 0.2;

    // Both lists have eight entries, one for each bar of the sections that use them, so neither
    // repeats within a section.
    const std::vector<std::string> themeChords{"Em", "C", "G", "D", "Em", "C", "Am", "B"};
    const std::vector<std::string> middleChords{"C", "D", "Bm", "Em", "Am", "C", "D", "D"};

    Section s;
    s = {};
    s.name = "opening";
    s.bars = 4;
    s.chords = {"Em", "C", "G", "D"};
    s.arp = ArpStyle::UpDown;
    // The sweep ends at 1600 Hz, the value at which the theme's sweep begins; change the two
    // together to keep the join smooth.
    s.arpCutoffFromHz = 500.0;
    s.arpCutoffToHz = 1600.0;
    s.arpLevel = 0.8;
    s.pad = true;
    s.bass = BassStyle::Long;
    song.sections.push_back(s);

    s = {};
    s.name = "theme";
    s.bars = 8;
    s.chords = themeChords;
    s.melody = kMenuA;
    s.softLead = true;
    s.drums = DrumStyle::Soft;
    s.bass = BassStyle::Pulse;
    s.arp = ArpStyle::UpDown;
    s.arpCutoffFromHz = 1600.0;
    s.arpCutoffToHz = 2200.0;
    s.arpLevel = 0.7;
    s.pad = true;
    s.padLevel = 0.8;
    s.crash = false;
    song.sections.push_back(s);

    s = {};
    s.name = "middle";
    s.bars = 8;
    s.chords = middleChords;
    s.melody = kMenuB;
    s.softLead = true;
    s.drums = DrumStyle::SoftFull;
    s.bass = BassStyle::Eighths;
    s.arp = ArpStyle::Broken;
    s.arpCutoffFromHz = 2000.0;
    s.arpCutoffToHz = 2600.0;
    s.arpLevel = 0.7;
    s.pad = true;
    s.padLevel = 0.8;
    song.sections.push_back(s);

    s = {};
    s.name = "theme again";
    s.bars = 8;
    s.chords = themeChords;
    s.melody = kMenuA2;
    s.softLead = true;
    // The second voice enters only here, on the return of the theme, together with the varied
    // ending of kMenuA2.
    s.harmony = true;
    s.drums = DrumStyle::SoftFull;
    s.bass = BassStyle::Octaves;
    s.arp = ArpStyle::UpDown;
    s.arpCutoffFromHz = 2400.0;
    s.arpCutoffToHz = 2400.0;
    s.arpLevel = 0.75;
    s.pad = true;
    s.padLevel = 0.8;
    song.sections.push_back(s);

    s = {};
    s.name = "closing";
    // Five bars instead of eight: four of closing phrase and one for the final Em. Chords and
    // melody also have five bars, so the held e5, the Em chord and the ringing last bar fall
    // together.
    s.bars = 5;
    s.chords = {"Em", "C", "Am", "B", "Em"};
    s.melody = kMenuOutro;
    s.softLead = true;
    s.drums = DrumStyle::Soft;
    s.bass = BassStyle::Long;
    s.arp = ArpStyle::UpDown;
    s.arpCutoffFromHz = 2000.0;
    s.arpCutoffToHz = 700.0;
    s.arpLevel = 0.7;
    s.pad = true;
    s.fills = false;
    s.finalChord = true;
    song.sections.push_back(s);
    return song;
}

}  // namespace soundgen
