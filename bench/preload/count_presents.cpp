// Counts the frames a program presents, from outside it: preloaded into the
// game or the floor program (LD_PRELOAD), it wraps SDL_RenderPresent and
// keeps the count as a 64-bit integer at the start of the file named by
// COUNT_PRESENTS_FILE, which the benchmark runner reads while the program
// runs. Without that variable it only passes the calls on.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

struct SDL_Renderer;

namespace {

using PresentFn = void (*)(SDL_Renderer*);

std::atomic<int64_t>* counter() {
    static std::atomic<int64_t>* mapped = [] () -> std::atomic<int64_t>* {
        const char* path = std::getenv("COUNT_PRESENTS_FILE");
        if (!path) return nullptr;
        const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return nullptr;
        if (ftruncate(fd, sizeof(int64_t)) != 0) {
            close(fd);
            return nullptr;
        }
        void* p = mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        return p == MAP_FAILED ? nullptr : static_cast<std::atomic<int64_t>*>(p);
    }();
    return mapped;
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const PresentFn next = reinterpret_cast<PresentFn>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    next(renderer);
    if (auto* c = counter()) c->fetch_add(1, std::memory_order_relaxed);
}
