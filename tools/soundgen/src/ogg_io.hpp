#pragma once

// Ogg Vorbis encoding (libvorbisenc) and decoding (libvorbisfile) of
// stereo buffers. Failures come back as a non-empty error message.

#include <cstdint>
#include <string>

#include "dsp.hpp"

namespace soundgen {

struct EncodeSettings {
    float quality = 0.35f;       // Vorbis VBR quality, -0.1 .. 1.0
    std::int32_t serial = 1;     // Ogg stream serial; fixed so output bytes repeat exactly
    std::string title;           // TITLE comment
};

// Writes `audio` as a stereo 44.1 kHz Ogg Vorbis file. Returns "" on success.
std::string writeOggVorbis(const std::string& path, const StereoBuffer& audio, const EncodeSettings& settings);

// Reads a stereo or mono Ogg Vorbis file (mono is copied to both channels).
// Returns "" on success.
std::string readOggVorbis(const std::string& path, StereoBuffer& audio, int& channels, long& rateHz);

}  // namespace soundgen
