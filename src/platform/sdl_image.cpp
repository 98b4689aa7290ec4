// PNG images: decoded at start-up into memory, uploaded on the first draw.
#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sdl_platform.h"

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

}  // namespace

SdlImage::SdlImage(SDL_Surface* rgba) : surface_(rgba), opaque_(everyPixelOpaque(rgba)) {}

SdlImage::~SdlImage() {
    if (texture_ && !context_.expired()) SDL_DestroyTexture(texture_);
    SDL_FreeSurface(surface_);
}

int64_t SdlImage::width() const { return surface_->w; }

int64_t SdlImage::height() const { return surface_->h; }

SDL_Texture* SdlImage::texture(const std::shared_ptr<RenderContext>& context) const {
    auto current = context_.lock();
    if (current == context && texture_) return texture_;
    // A texture of an earlier renderer died with it.
    if (current && texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTextureFromSurface(context->renderer, surface_);
    context_ = context;
    if (!texture_) return nullptr;
    // Blending an opaque picture changes nothing but costs a read of every
    // pixel under it; SdlScreen blends it all the same when it is faded.
    SDL_SetTextureBlendMode(texture_, opaque_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    return texture_;
}

Result<ImageRef> SdlImageLoader::load(const std::string& path) {
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return Error{"open " + path + ": " + std::strerror(errno)};
    SDL_RWops* file = SDL_RWFromFP(fp, SDL_TRUE);
    if (!file) {
        std::fclose(fp);
        return Error{"open " + path + ": " + SDL_GetError()};
    }
    // The loader closes the file whatever happens.
    SDL_Surface* decoded = IMG_LoadPNG_RW(file);
    SDL_RWclose(file);
    if (!decoded) {
        std::string reason = IMG_GetError();
        if (reason.empty()) reason = "not a PNG image";
        return Error{"decode " + path + ": " + reason};
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return Error{"decode " + path + ": " + SDL_GetError()};
    return ImageRef(std::make_shared<SdlImage>(rgba));
}

}  // namespace shardfall
