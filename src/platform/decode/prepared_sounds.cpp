#include "platform/decode/prepared_sounds.h"

#include <algorithm>
#include <utility>

namespace shardfall {

PreparedSounds::PreparedSounds(Files& files, SoundDecoder& decoder, std::vector<std::string> paths)
    : files_(files), decoder_(decoder), paths_(std::move(paths)) {}

bool PreparedSounds::prepareNext() {
    if (next_ >= paths_.size()) return false;
    const std::string& path = paths_[next_++];
    try {
        auto bytes = files_.read(path, kMaxAssetBytes);
        if (bytes) {
            auto pcm = decoder_.decodeVorbis(*bytes);
            prepared_.push_back(Prepared{std::move(*bytes), std::move(pcm)});
        }
    } catch (...) {
        // Left to start-up, which reports it.
    }
    return true;
}

double PreparedSounds::progress() const {
    return paths_.empty() ? 1.0 : static_cast<double>(next_) / static_cast<double>(paths_.size());
}

Result<std::vector<int16_t>> PreparedSounds::decodeVorbis(const std::string& fileBytes) {
    auto found = std::find_if(prepared_.begin(), prepared_.end(),
                              [&](const Prepared& p) { return p.bytes == fileBytes; });
    if (found == prepared_.end()) return decoder_.decodeVorbis(fileBytes);
    Result<std::vector<int16_t>> pcm = std::move(found->pcm);
    prepared_.erase(found);
    return pcm;
}

}  // namespace shardfall
