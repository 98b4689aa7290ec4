// Stand-ins for the sound side of start-up: an audio system that hands out a
// recording output, a decoder whose "files" say what they decode to, and one
// that hears silence in everything. (An output over a real mixer that the
// test pulls by hand is in fake_mixer.h, beside the platform's mixer.)
#pragma once

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "fakes.h"
#include "logic/audio/audio.h"

namespace fakes {

using namespace shardfall;

// Hands out one FakeAudioOutput and keeps a pointer to it for the test.
class FakeAudioSystem : public AudioSystem {
public:
    std::unique_ptr<AudioOutput> openOutput(int framesPerSecond) override {
        rate = framesPerSecond;
        auto out = std::make_unique<FakeAudioOutput>();
        output = out.get();
        return out;
    }
    FakeAudioOutput* output = nullptr;
    int rate = 0;
};

// File contents understood by FakeDecoder:
//   "frames:N"          N frames, sample value 1 on both channels
//   "frames:N:L:R"      N frames, left sample L, right sample R
//   "ramp:N:S"          N frames, frame f has left S·(f+1), right 0
//   "error:reason"      decoding fails with that reason
//   "throw"             the decoder throws std::bad_alloc (as when memory runs out)
// Stateless, so NewAudio may call it from several threads.
class FakeDecoder : public SoundDecoder {
public:
    Result<std::vector<int16_t>> decodeVorbis(const std::string& bytes) override {
        auto field = [&](size_t n) {
            size_t start = 0;
            for (size_t i = 0; i < n; i++) start = bytes.find(':', start) + 1;
            return std::stol(bytes.substr(start, bytes.find(':', start) - start));
        };
        if (bytes.rfind("error:", 0) == 0) return Error{bytes.substr(6)};
        if (bytes == "throw") throw std::bad_alloc();
        std::vector<int16_t> out;
        if (bytes.rfind("frames:", 0) == 0) {
            const long n = field(1);
            const bool lr = std::count(bytes.begin(), bytes.end(), ':') == 3;
            const auto l = static_cast<int16_t>(lr ? field(2) : 1), r = static_cast<int16_t>(lr ? field(3) : 1);
            for (long f = 0; f < n; f++) {
                out.push_back(l);
                out.push_back(r);
            }
            return out;
        }
        if (bytes.rfind("ramp:", 0) == 0) {
            const long n = field(1), step = field(2);
            for (long f = 0; f < n; f++) {
                out.push_back(static_cast<int16_t>(step * (f + 1)));
                out.push_back(0);
            }
            return out;
        }
        return Error{"not understood"};
    }
};

// "Decodes" any bytes into one second of silence, except "bad", which fails.
class SilenceDecoder : public SoundDecoder {
public:
    Result<std::vector<int16_t>> decodeVorbis(const std::string& bytes) override {
        if (bytes == "bad") return Error{"not an Ogg Vorbis stream"};
        return std::vector<int16_t>(44100 * 2, 0);
    }
};

// The five sound files in MemFiles, with the given contents.
inline void putSounds(MemFiles& files, const std::string& intro, const std::string& inGame,
                      const std::string& explosion, const std::string& bigExplosion, const std::string& shot) {
    const std::string* contents[kSoundNames.size()] = {&intro, &inGame, &explosion, &bigExplosion, &shot};
    for (size_t i = 0; i < kSoundNames.size(); i++)
        files.files[std::string("assets/music/") + kSoundNames[i] + ".ogg"] = *contents[i];
}

}  // namespace fakes
