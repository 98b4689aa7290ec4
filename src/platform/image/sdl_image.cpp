// PNG pictures: read and checked whole, decoded at start-up (in the
// background when prefetched), uploaded as textures on the first draw.
#include <SDL.h>
#include <SDL_image.h>

#include <new>

#include "platform/image/png_check.h"
#include "platform/image/sdl_image.h"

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
Result<SDL_Surface*> decodeFile(Files& files, const std::string& path) {
    // Through the file layer: only a regular file is read (a named pipe
    // would block the start for good), and never more than an asset may be.
    auto bytes = files.read(path, kMaxAssetBytes);
    if (!bytes) return bytes.error();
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

Result<ImageRef> loadPicture(Files& files, const std::string& path) {
    auto rgba = decodeFile(files, path);
    if (!rgba) return rgba.error();
    return ImageRef(std::make_shared<SdlImage>(*rgba, files, path));
}

Result<ImageRef> loadCatching(Files& files, const std::string& path) {
    try {
        return loadPicture(files, path);
    } catch (const std::bad_alloc&) {
        return Error{"decode " + path + ": out of memory"};
    }
}

}  // namespace

// ------------------------------------------------------------ the image ----

SdlImage::SdlImage(SDL_Surface* rgba, Files& files, std::string path)
    : width_(rgba->w),
      height_(rgba->h),
      opaque_(everyPixelOpaque(rgba)),
      files_(files),
      path_(std::move(path)),
      surface_(rgba) {}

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
        auto again = decodeFile(files_, path_);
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

SdlImageLoader::~SdlImageLoader() {
    for (auto& [path, file] : prefetched_) pool_->cancel(file.job);
}

void SdlImageLoader::prefetch(const std::vector<std::string>& paths) {
    if (!pool_ || !prefetched_.empty()) return;
    // Initialised once here: the library's set-up is not safe on many threads at once.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return;
    for (const auto& path : paths) {
        auto [it, added] = prefetched_.try_emplace(path);
        if (!added) continue;
        Prefetched& file = it->second;
        pool_->post(file.job, [this, &file, path] { file.result = loadCatching(files_, path); });
    }
}

Result<ImageRef> SdlImageLoader::load(const std::string& path) {
    auto it = prefetched_.find(path);
    if (it == prefetched_.end()) return loadCatching(files_, path);
    pool_->wait(it->second.job);  // decodes it right here when no worker has taken it
    Result<ImageRef> result =
        it->second.result ? std::move(*it->second.result) : Result<ImageRef>(Error{"decode " + path + ": out of memory"});
    prefetched_.erase(it);
    return result;
}

}  // namespace shardfall
