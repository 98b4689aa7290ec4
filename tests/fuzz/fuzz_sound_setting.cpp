// The sound settings reader on any bytes. A file it can use gives the same
// answer whatever the default; an unusable one gives the default. The
// volumes read are in range, and survive being written back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fakes.h"
#include "logic/audio/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fakes::MemFiles files;
    files.files[shardfall::kAudioSettingsFile] = std::string(reinterpret_cast<const char*>(data), size);
    const bool withOff = shardfall::LoadMutedState(files, false);
    const bool withOn = shardfall::LoadMutedState(files, true);
    // Usable: both the same. Unusable: each its default (false, true).
    if (withOff != withOn && !(withOff == false && withOn == true)) std::abort();
    // The volumes are always in range, and read the same when written back.
    const shardfall::AudioSettings all = shardfall::LoadAudioSettings(files);
    for (const int v : {all.MusicVolume, all.EffectsVolume})
        if (v < 0 || v > shardfall::kFullVolume) std::abort();
    shardfall::SaveAudioSettings(files, all);
    if (!(shardfall::LoadAudioSettings(files) == all)) std::abort();
    return 0;
}
