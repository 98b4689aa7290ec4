// The desktop's host: glibc's allocator, ALSA under SDL.
#include "platform/host/host.h"

#include <dlfcn.h>
#include <malloc.h>

#include "platform/app/address_space.h"
#include "platform/host/desktop/allocator.h"

namespace shardfall {

namespace {

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// ALSA prints its complaints on standard error by itself: several lines at
// every start on a machine without a sound card, as SDL probes its devices,
// and more whenever a device misbehaves. Its messages go to a handler that
// drops them, from the first probe on. The library is looked up at run time
// (it is the one SDL uses, loaded once per process); without it there is
// nothing to silence.
void QuietSystemSound() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(&ignoreAlsaMessage);
    // The handle stays open: the handler must stay in place as long as ALSA.
}

// The workers' allocator arenas keep what they freed resident until asked.
void ReturnFreeMemory() { malloc_trim(0); }

void FitAllocatorToAddressSpace() {
    if (AddressSpaceLimit()) (void)mallopt(M_ARENA_MAX, 1);
}

}  // namespace shardfall
