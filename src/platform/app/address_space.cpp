/*
 * Asks the system afresh on every call and caches nothing, so an answer about free space holds
 * only for that moment.
 */
#include "platform/app/address_space.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>

namespace shardfall {

std::optional<uint64_t> AddressSpaceLimit() {
#ifdef __EMSCRIPTEN__
    return std::nullopt;
#else
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<uint64_t>(limit.rlim_cur);
#endif
}

bool AddressSpaceFor(uint64_t bytes) {
    // mmap refuses a length of zero, which would read as no room, so zero is answered before the
    // trial.
    if (!AddressSpaceLimit() || bytes == 0) return true;
    // PROT_NONE with MAP_NORESERVE takes addresses without committing memory, yet the mapping
    // still counts against RLIMIT_AS.
    void* trial = mmap(nullptr, static_cast<size_t>(bytes), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
    if (trial == MAP_FAILED) return false;
    munmap(trial, static_cast<size_t>(bytes));
    return true;
}

uint64_t ThreadStackBytes() {
    constexpr uint64_t kUsual = uint64_t{8} << 20;  // glibc's default under the usual 8 MiB stack limit
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return kUsual;
    size_t stack = 0;
    const bool known = pthread_attr_getstacksize(&attr, &stack) == 0 && stack > 0;
    pthread_attr_destroy(&attr);
    return known ? stack : kUsual;
}

}  // namespace shardfall
