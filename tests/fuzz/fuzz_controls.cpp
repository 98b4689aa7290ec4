// The key bindings reader on any bytes. Whatever it takes, no two actions
// share a key and none has a key the game keeps for itself; what it reads
// is written back and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fakes.h"
#include "logic/rules/controls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace shardfall;
    fakes::MemFiles files;
    fakes::FakeKeyNames names;
    files.files[kControlsFile] = std::string(reinterpret_cast<const char*>(data), size);
    const auto stored = StoredKeyBindings(files, names);
    const KeyBindings keys = stored.value_or(KeyBindings(names));
    for (size_t i = 0; i < kActionCount; i++) {
        const KeyCode key = keys.key(static_cast<Action>(i));
        if (keys.refused(key)) std::abort();
        for (size_t j = i + 1; j < kActionCount; j++)
            if (keys.key(static_cast<Action>(j)) == key) std::abort();
    }
    SaveKeyBindings(files, keys);
    const auto again = StoredKeyBindings(files, names);
    if (!again || !(*again == keys)) std::abort();
    return 0;
}
