/*
 * Sounds decoded before start-up wait in a map keyed by path. StartupFiles::read answers for such
 * a file with a mark plus its path, and decodeVorbis cuts the mark off, looks the path up and
 * moves the samples out. Unmarked bytes go to the given decoder. Only files prepared before
 * start-up reads them take this short way.
 */
#include "platform/decode/prepared_sounds.h"

#include <string_view>
#include <utility>

namespace shardfall {

namespace {

// What a prepared file reads as, before its name; a sound file begins with
// "OggS".
constexpr std::string_view kPreparedMark{"\0prepared sound: ", 17};

}  // namespace

PreparedSounds::PreparedSounds(Files& files, SoundDecoder& decoder, std::vector<std::string> paths)
    : files_(files), decoder_(decoder), paths_(std::move(paths)) {}

bool PreparedSounds::prepareNext() {
    if (next_ >= paths_.size()) return false;
    // The index moves on before the read, so a file that fails is passed over, not tried again.
    const std::string& path = paths_[next_++];
    try {
        auto bytes = files_.read(path, kMaxAssetBytes);
        if (bytes) {
            auto pcm = decoder_.decodeVorbis(*bytes);
            // A decoding error that is returned, not thrown, is kept too and handed over like
            // samples.
            prepared_.insert_or_assign(path, Prepared{bytes->size(), std::move(pcm)});
        }
    } catch (...) {
        // Left to start-up, which reports it.
    }
    return true;
}

double PreparedSounds::progress() const {
    // An empty list counts as done, which avoids 0/0; one file of four gives 0.25.
    return paths_.empty() ? 1.0 : static_cast<double>(next_) / static_cast<double>(paths_.size());
}

Result<std::vector<int16_t>> PreparedSounds::decodeVorbis(const std::string& fileBytes) {
    if (!fileBytes.starts_with(kPreparedMark)) return decoder_.decodeVorbis(fileBytes);
    const std::string path = fileBytes.substr(kPreparedMark.size());
    auto found = prepared_.find(path);
    if (found == prepared_.end()) {
        // Handed over already: the file itself, now.
        auto bytes = files_.read(path, kMaxAssetBytes);
        if (!bytes) return bytes.error();
        return decoder_.decodeVorbis(*bytes);
    }
    // Moved out first, because erasing destroys the entry.
    Result<std::vector<int16_t>> pcm = std::move(found->second.pcm);
    prepared_.erase(found);
    return pcm;
}

Result<std::string> PreparedSounds::StartupFiles::read(const std::string& path, size_t maxBytes) {
    auto found = prepared_.prepared_.find(path);
    // A file longer than the caller's limit goes to the real read, so the limit still applies
    // there.
    if (found == prepared_.prepared_.end() || found->second.bytes > maxBytes)
        return prepared_.files_.read(path, maxBytes);
    return std::string(kPreparedMark) + path;
}

bool PreparedSounds::StartupFiles::write(const std::string& path, const std::string& data) {
    return prepared_.files_.write(path, data);
}

bool PreparedSounds::StartupFiles::writeAtomic(const std::string& path, const std::string& data) {
    return prepared_.files_.writeAtomic(path, data);
}

bool PreparedSounds::StartupFiles::keepAside(const std::string& path, const std::string& suffix) {
    return prepared_.files_.keepAside(path, suffix);
}

std::unique_ptr<FileLock> PreparedSounds::StartupFiles::lock(const std::string& path) {
    return prepared_.files_.lock(path);
}

}  // namespace shardfall
