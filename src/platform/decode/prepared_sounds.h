// Sounds decoded ahead, one file a step, for a host whose thread must not be
// held for long (a browser page draws nothing while it decodes): the host
// calls `prepareNext` between its frames, then start-up decodes through this
// decoder as always and is handed each sound prepared for the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "logic/core/loaders.h"
#include "logic/core/platform.h"

namespace shardfall {

class PreparedSounds : public SoundDecoder {
public:
    // `paths`: the sound files, in the order to prepare them. `files` and
    // `decoder` must outlive this.
    PreparedSounds(Files& files, SoundDecoder& decoder, std::vector<std::string> paths);

    // Reads and decodes the next file; false once there is none left. A file
    // that cannot be read, or whose decoder throws, is left to start-up,
    // which meets the failure in its own order and reports it.
    bool prepareNext();
    // How far preparing has come: the share of the files done (0 to 1).
    double progress() const;

    // The sound prepared for exactly these bytes, once (it is handed over,
    // not copied); other bytes are decoded now.
    Result<std::vector<int16_t>> decodeVorbis(const std::string& fileBytes) override;

private:
    struct Prepared {
        std::string bytes;
        Result<std::vector<int16_t>> pcm;
    };
    Files& files_;
    SoundDecoder& decoder_;
    std::vector<std::string> paths_;
    size_t next_ = 0;
    std::vector<Prepared> prepared_;
};

}  // namespace shardfall
