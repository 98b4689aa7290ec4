// Sounds decoded ahead, one file a step, for a host whose thread must not be
// held for long (a browser page draws nothing while it decodes): the host
// calls `prepareNext` between its frames, then hands start-up `files()` and
// this decoder, and start-up reads and decodes as always and is handed each
// sound prepared for the file of that name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "logic/core/loaders.h"
#include "logic/core/platform.h"

namespace shardfall {

// One thread only: the host's.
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

    // The files as start-up is to read them: those given, except that a
    // file prepared here is not read again. It reads as the name of its
    // prepared sound, which this decoder then hands over.
    Files& files() { return startupFiles_; }

    // The sound prepared for the file whose name `files()` gave in place of
    // its bytes, once (it is handed over, not copied; asked again, the file
    // is read and decoded now); any other bytes are decoded now.
    Result<std::vector<int16_t>> decodeVorbis(const std::string& fileBytes) override;

private:
    struct Prepared {
        size_t bytes;  // the file's length
        Result<std::vector<int16_t>> pcm;
    };
    // Start-up's files: reads of a prepared file give its name, behind a
    // mark that no sound file begins with; everything else goes through.
    class StartupFiles : public Files {
    public:
        explicit StartupFiles(PreparedSounds& prepared) : prepared_(prepared) {}
        using Files::read;
        Result<std::string> read(const std::string& path, size_t maxBytes) override;
        bool write(const std::string& path, const std::string& data) override;
        bool writeAtomic(const std::string& path, const std::string& data) override;
        bool keepAside(const std::string& path, const std::string& suffix) override;
        std::unique_ptr<FileLock> lock(const std::string& path) override;

    private:
        PreparedSounds& prepared_;
    };

    Files& files_;
    SoundDecoder& decoder_;
    std::vector<std::string> paths_;
    size_t next_ = 0;
    std::map<std::string, Prepared> prepared_;  // by path
    StartupFiles startupFiles_{*this};
};

}  // namespace shardfall
