// PNG pictures: read and checked whole, decoded at start-up (in the
// background when prefetched), uploaded as textures on the first draw.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "png_check.h"
#include "sdl_image.h"

namespace shardfall {

namespace {

// True when every pixel of an RGBA32 surface has full alpha.
bool everyPixelOpaque(const SDL_Surface* rgba) {
    for (int y = 0; y < rgba->h; y++) {
        const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; x++)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

// The whole file, refusing anything but a regular file (a named pipe would
// block the start for good, a directory has no content).
Result<std::string> readPicture(const std::string& path) {
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return Error{"open " + path + ": " + std::strerror(errno)};
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Error{"open " + path + ": " + std::strerror(errno)};
    if (S_ISDIR(st.st_mode)) return Error{"open " + path + ": " + std::strerror(EISDIR)};
    if (!S_ISREG(st.st_mode)) return Error{"open " + path + ": not a regular file"};
    std::string bytes;
    bytes.reserve(static_cast<size_t>(std::max<off_t>(st.st_size, 0)));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error{"read " + path + ": " + std::strerror(errno)};
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    return bytes;
}

// Decodes checked PNG chunks to RGBA pixels; nullptr on failure (SDL's
// error then says why).
SDL_Surface* decodeRgba(const std::string& png) {
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    if (!rw) return nullptr;
    SDL_Surface* decoded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!decoded || decoded->format->format == SDL_PIXELFORMAT_RGBA32) return decoded;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    return rgba;
}

// The file's pixels as RGBA, checked and decoded; errors name the file.
Result<SDL_Surface*> decodeFile(const std::string& path) {
    auto bytes = readPicture(path);
    if (!bytes) return bytes.error();
    if (bytes->size() > static_cast<size_t>(INT32_MAX)) return Error{"decode " + path + ": file too large"};
    auto png = CheckPng(*bytes, SdlImageLoader::kMaxSide);
    if (!png) return Error{"decode " + path + ": " + png.error().text};
    std::string().swap(*bytes);
    SDL_Surface* rgba = decodeRgba(png->decodable);
    if (!rgba) {
        std::string reason = IMG_GetError();
        return Error{"decode " + path + ": " + (reason.empty() ? "not a decodable PNG picture" : reason)};
    }
    if (static_cast<uint32_t>(rgba->w) != png->width || static_cast<uint32_t>(rgba->h) != png->height) {
        SDL_FreeSurface(rgba);
        return Error{"decode " + path + ": the picture's size changed while decoding"};
    }
    return rgba;
}

Result<ImageRef> loadPicture(const std::string& path) {
    auto rgba = decodeFile(path);
    if (!rgba) return rgba.error();
    return ImageRef(std::make_shared<SdlImage>(*rgba, path));
}

Result<ImageRef> loadCatching(const std::string& path) {
    try {
        return loadPicture(path);
    } catch (const std::bad_alloc&) {
        return Error{"decode " + path + ": out of memory"};
    }
}

}  // namespace

// ------------------------------------------------------------ the image ----

SdlImage::SdlImage(SDL_Surface* rgba, std::string path)
    : width_(rgba->w), height_(rgba->h), opaque_(everyPixelOpaque(rgba)), path_(std::move(path)), surface_(rgba) {}

SdlImage::~SdlImage() {
    if (texture_ && !context_.expired()) SDL_DestroyTexture(texture_);
    SDL_FreeSurface(surface_);
}

SDL_Texture* SdlImage::texture(const std::shared_ptr<RenderContext>& context) const {
    auto current = context_.lock();
    if (current == context && texture_) return texture_;
    // A texture of an earlier renderer died with it.
    if (current && texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    context_ = context;
    if (!surface_) {
        // The pixels went with the first texture: decode the file again. A
        // file that changed its size since cannot stand in for the picture.
        auto again = decodeFile(path_);
        if (!again) return nullptr;
        if ((*again)->w != width_ || (*again)->h != height_) {
            SDL_FreeSurface(*again);
            return nullptr;
        }
        surface_ = *again;
    }
    texture_ = SDL_CreateTextureFromSurface(context->renderer, surface_);
    if (!texture_) return nullptr;
    // The renderer holds the pixels now.
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    // Blending an opaque picture changes nothing but costs a read of every
    // pixel under it; SdlScreen blends it all the same when it is faded.
    SDL_SetTextureBlendMode(texture_, opaque_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return texture_;
}

// ----------------------------------------------------------- the loader ----

// The background decoding: a queue of paths, taken in order by the workers,
// and the results by path until `load` takes them.
struct SdlImageLoader::Prefetch {
    std::mutex mutex;
    std::condition_variable done;
    std::deque<std::string> queue;
    std::map<std::string, std::optional<Result<ImageRef>>> results;
    std::vector<std::thread> workers;
    bool stop = false;

    void work() {
        std::unique_lock lock(mutex);
        while (!stop && !queue.empty()) {
            const std::string path = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            Result<ImageRef> result = loadCatching(path);
            lock.lock();
            results[path] = std::move(result);
            done.notify_all();
        }
    }
};

SdlImageLoader::~SdlImageLoader() {
    if (!prefetch_) return;
    {
        std::lock_guard lock(prefetch_->mutex);
        prefetch_->stop = true;
    }
    for (auto& w : prefetch_->workers) w.join();
}

void SdlImageLoader::prefetch(const std::vector<std::string>& paths) {
    if (paths.empty() || prefetch_) return;
    // Initialised once here: the library's set-up is not safe on many threads at once.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return;
    prefetch_ = std::make_shared<Prefetch>();
    for (const auto& path : paths) {
        if (prefetch_->results.count(path)) continue;
        prefetch_->queue.push_back(path);
        prefetch_->results[path] = std::nullopt;
    }
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, paths.size());
    prefetch_->workers.reserve(threads);
    for (size_t i = 0; i < threads; i++) {
        try {
            prefetch_->workers.emplace_back([p = prefetch_.get()] { p->work(); });
        } catch (const std::system_error&) {
            break;  // what no worker takes, `load` decodes itself
        }
    }
}

Result<ImageRef> SdlImageLoader::load(const std::string& path) {
    if (prefetch_) {
        std::unique_lock lock(prefetch_->mutex);
        auto it = prefetch_->results.find(path);
        if (it != prefetch_->results.end()) {
            // Not yet taken by a worker: decode it here instead of waiting.
            auto queued = std::find(prefetch_->queue.begin(), prefetch_->queue.end(), path);
            if (queued != prefetch_->queue.end()) {
                prefetch_->queue.erase(queued);
                prefetch_->results.erase(it);
            } else {
                prefetch_->done.wait(lock, [&] { return it->second.has_value(); });
                Result<ImageRef> result = std::move(*it->second);
                prefetch_->results.erase(it);
                return result;
            }
        }
    }
    return loadCatching(path);
}

}  // namespace shardfall
