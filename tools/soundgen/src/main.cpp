// Renders the game's music and sound effects into Ogg Vorbis files.
//
//   soundgen <output-dir> [--verbose] [--only <name>]
//
// Output is byte-for-byte reproducible: all randomness comes from fixed
// seeds and every stream uses a fixed Ogg serial number.

#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "effects.hpp"
#include "master.hpp"
#include "ogg_io.hpp"
#include "song.hpp"
#include "songs.hpp"

namespace {

using namespace soundgen;

struct Job {
    std::string name;
    std::int32_t serial;
    bool music;
    double target;  // music: integrated loudness (LUFS); effect: peak (dBFS)
    double driveDb; // effects: how hard the sound is pushed into the limiter
    double mixLufs; // loudness in the game's mix, over the sound's whole length
    std::function<SongRender()> render;
};

// The game's mixer adds every sound that plays, as recorded, with no
// headroom of its own: the levels leave it. In play the in-game music, the
// shot every 300 ms (150 ms with fast bullets), the explosions of the rocks
// it hits (0.85 s each, so they overlap, and two rocks may burst in the same
// tick) and now and then the ship's all sound at once. Each sound is first
// shaped (limited, with its own drive) and then brought, by gain alone, to
// its loudness in the mix: the music near -21 LUFS, which leaves its peaks
// 7 dB below full scale; the shot, heard several times a second for as long
// as fire is held, 5 LU below it; an explosion, a single event, 3 LU below
// it; the ship's as loud as the music. Loudness here is the K-weighted, gated
// integrated loudness over the whole sound (a sound shorter than 400 ms
// counts as one block).

constexpr double kMusicCeilingDb = -1.5;   // limiter ceiling before encoding
constexpr double kFilePeakLimitDb = -1.0;  // decoded files must stay under this
constexpr float kQuality = 0.35f;

// Wraps a plain effect in a SongRender so that `main` can treat both kinds of job alike; nothing
// but the audio is filled in.
SongRender effect(StereoBuffer (*make)()) {
    SongRender r;
    r.audio = make();
    return r;
}

void master(const Job& job, StereoBuffer& audio) {
    if (job.music) {
        const double loudness = integratedLoudness(audio);
        audio.scale(dbToGain(job.target - loudness));
        limit(audio, kMusicCeilingDb);
        fade(audio, 0.01, 2.0);
    } else {
        highPass(audio, 30.0);
        // Drive into the limiter for a denser hit, capped at the target peak.
        audio.scale(dbToGain(job.target + job.driveDb) / peakLevel(audio));
        limit(audio, job.target, 0.002, 0.05);
        fade(audio, 0.0, 0.03);
    }
    // Its level in the game's mix.
    audio.scale(dbToGain(job.mixLufs - integratedLoudness(audio)));
}

// Encodes, decodes again and, should the codec have pushed a peak over the
// limit, lowers the level a little and encodes once more.
bool encodeChecked(const Job& job, StereoBuffer& audio, const std::string& path, Levels& decoded, long& bytes) {
    // Each retry starts from the already lowered `audio`, so the corrections add up, and the file
    // is overwritten each time.
    for (int attempt = 0; attempt < 5; ++attempt) {
        EncodeSettings settings;
        settings.quality = kQuality;
        settings.serial = job.serial;
        settings.title = job.name;
        std::string error = writeOggVorbis(path, audio, settings);
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", job.name.c_str(), error.c_str());
            return false;
        }
        StereoBuffer back;
        int channels = 0;
        long rate = 0;
        error = readOggVorbis(path, back, channels, rate);
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", job.name.c_str(), error.c_str());
            return false;
        }
        // A frame count that differs would mean the file plays longer or shorter than the rendered
        // sound, so it counts as a failure rather than a reason to retry.
        if (channels != 2 || rate != kSampleRateHz || back.frames() != audio.frames()) {
            std::fprintf(stderr, "%s: decoded %d ch, %ld Hz, %zu frames; expected 2 ch, %d Hz, %zu frames\n",
                         job.name.c_str(), channels, rate, back.frames(), kSampleRateHz, audio.frames());
            return false;
        }
        decoded = measure(back);
        struct stat st {};
        // The size is for the report alone; a failed `stat` gives -1 and does not fail the job.
        bytes = stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
        if (decoded.peakDb <= kFilePeakLimitDb - 0.05) {
            return true;
        }
        // Aims 0.1 dB below the acceptance threshold of -1.05, since the peak may not follow the
        // gain exactly. A decoded peak of -0.40 is lowered by 0.75 dB, towards -1.15.
        audio.scale(dbToGain(kFilePeakLimitDb - 0.15 - decoded.peakDb));
    }
    std::fprintf(stderr, "%s: peak stays above %.1f dBFS after encoding\n", job.name.c_str(), kFilePeakLimitDb);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    std::string only;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (outDir.empty()) {
            outDir = arg;
        } else {
            outDir.clear();
            break;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: soundgen <output-dir> [--verbose] [--only <name>]\n");
        return 2;
    }

    const std::vector<Job> jobs{
        {"intro", 0x53460001, true, -16.0, 0.0, -22.0, [] { return renderSong(introSong()); }},
        {"in_game", 0x53460002, true, -15.0, 0.0, -21.0, [] { return renderSong(inGameSong()); }},
        {"shot", 0x53460003, false, -6.0, 2.0, -26.0, [] { return effect(shotSound); }},
        {"explosion", 0x53460004, false, -2.0, 5.0, -24.0, [] { return effect(explosionSound); }},
        {"big_explosion", 0x53460005, false, -1.5, 5.0, -21.0, [] { return effect(bigExplosionSound); }},
    };

    std::printf("%-14s %8s %10s %10s %10s %9s\n", "file", "seconds", "peak dBFS", "RMS dBFS", "LUFS", "bytes");
    bool ok = true;
    for (const Job& job : jobs) {
        if (!only.empty() && only != job.name) {
            continue;
        }
        SongRender rendered = job.render();
        if (!rendered.error.empty()) {
            std::fprintf(stderr, "%s: %s\n", job.name.c_str(), rendered.error.c_str());
            ok = false;
            continue;
        }
        if (verbose) {
            const Levels raw = measure(rendered.audio);
            std::printf("  %s before mastering: peak %.1f dBFS, RMS %.1f dBFS, %.1f LUFS\n", job.name.c_str(),
                        raw.peakDb, raw.rmsDb, raw.loudnessLufs);
            for (const auto& [part, db] : rendered.busRmsDb) {
                std::printf("    %-18s %6.1f dBFS RMS\n", part.c_str(), db);
            }
        }
        master(job, rendered.audio);
        const std::string path = outDir + "/" + job.name + ".ogg";
        Levels decoded;
        long bytes = 0;
        if (!encodeChecked(job, rendered.audio, path, decoded, bytes)) {
            ok = false;
            continue;
        }
        std::printf("%-14s %8.2f %10.2f %10.2f %10.2f %9ld\n", (job.name + ".ogg").c_str(), decoded.seconds,
                    decoded.peakDb, decoded.rmsDb, decoded.loudnessLufs, bytes);
    }
    return ok ? 0 : 1;
}
