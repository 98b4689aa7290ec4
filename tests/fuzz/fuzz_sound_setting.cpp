// The sound setting reader on any bytes. A file it can use gives the same
// answer whatever the default; an unusable one gives the default.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audio.h"
#include "fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fakes::MemFiles files;
    files.files[shardfall::kAudioSettingsFile] = std::string(reinterpret_cast<const char*>(data), size);
    const bool withOff = shardfall::LoadMutedState(files, false);
    const bool withOn = shardfall::LoadMutedState(files, true);
    // Usable: both the same. Unusable: each its default (false, true).
    if (withOff != withOn && !(withOff == false && withOn == true)) std::abort();
    return 0;
}
