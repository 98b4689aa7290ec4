// The sound setting's reader on any bytes. A file it can use gives the same
// answer whatever the default; an unusable one gives the default. Saving the
// setting writes its three lines, and whatever volumes the file held (an
// earlier version kept them there) survive the save.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fakes.h"
#include "logic/audio/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace shardfall;
    fakes::MemFiles files;
    files.files[kAudioSettingsFile] = std::string(reinterpret_cast<const char*>(data), size);
    const bool withOff = LoadMutedState(files, false);
    const bool withOn = LoadMutedState(files, true);
    // Usable: both the same. Unusable: each its default (false, true).
    if (withOff != withOn && !(withOff == false && withOn == true)) std::abort();
    const VolumeSettings volumes = LoadVolumes(files);
    for (const int v : {volumes.MusicVolume, volumes.EffectsVolume})
        if (v < 0 || v > kFullVolume) std::abort();
    saveMutedState(files, !withOff);
    if (files.files[kAudioSettingsFile] != encodeMutedState(!withOff)) std::abort();
    if (LoadMutedState(files, withOff) != !withOff || !(LoadVolumes(files) == volumes)) std::abort();
    return 0;
}
