// The volumes' reader on any bytes: whatever it reads is in range, and
// reads the same once written back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fakes.h"
#include "logic/audio/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace shardfall;
    fakes::MemFiles files;
    files.files[kVolumeFile] = std::string(reinterpret_cast<const char*>(data), size);
    const auto stored = StoredVolumes(files);
    const VolumeSettings volumes = stored.value_or(VolumeSettings{});
    if (!(LoadVolumes(files) == volumes)) std::abort();
    for (const int v : {volumes.MusicVolume, volumes.EffectsVolume})
        if (v < 0 || v > kFullVolume) std::abort();
    SaveVolumes(files, volumes);
    if (files.files[kVolumeFile] != encodeVolumes(volumes) || !(StoredVolumes(files) == volumes)) std::abort();
    // What could not be read is kept beside, unchanged.
    if (!stored && files.files[std::string(kVolumeFile) + kUnreadableSuffix] !=
                       std::string(reinterpret_cast<const char*>(data), size))
        std::abort();
    return 0;
}
