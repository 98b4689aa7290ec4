// PNG pictures: decoded at start-up, drawn through textures of the renderer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/core/loaders.h"
#include "logic/core/platform.h"
#include "platform/app/work_pool.h"
#include "platform/image/png_check.h"
#include "platform/video/render_context.h"

struct SDL_Surface;
struct SDL_Texture;

namespace shardfall {

// A decoded picture. Its RGBA pixels stay in memory only until the texture
// is made from them (on the first draw with a renderer: pictures load before
// the window exists); from then on the renderer holds the only copy. Should
// a texture have to be made anew for another renderer, the file is decoded
// again (and when it is gone or changed its size, the picture is not drawn).
class SdlImage : public Image {
public:
    // Takes ownership of `rgba` (SDL_PIXELFORMAT_RGBA32), decoded from the
    // file at `path` of `files` (which must outlive the picture).
    SdlImage(SDL_Surface* rgba, Files& files, std::string path);
    ~SdlImage() override;
    SdlImage(const SdlImage&) = delete;
    SdlImage& operator=(const SdlImage&) = delete;

    int64_t width() const override { return width_; }
    int64_t height() const override { return height_; }
    // Every pixel has full alpha: drawn unfaded, the picture needs no blending.
    bool opaque() const { return opaque_; }
    // The texture for this context, made on first use; nullptr on failure.
    SDL_Texture* texture(const std::shared_ptr<RenderContext>& context) const;
    // Whether the decoded pixels are still held (until the first texture).
    bool holdsPixels() const { return surface_ != nullptr; }

private:
    int64_t width_, height_;  // pixels
    bool opaque_;
    Files& files_;
    std::string path_;
    mutable SDL_Surface* surface_;
    mutable std::weak_ptr<RenderContext> context_;
    mutable SDL_Texture* texture_ = nullptr;
};

// Loads PNG pictures: the file is read whole through `files` (at most
// kMaxAssetBytes), its structure checked (see
// CheckPng: nothing damaged reaches the image library, so the library never
// prints on standard error), and then decoded. Pictures larger than
// kMaxSide pixels a side are refused before decoding.
//
// `prefetch` decodes the named files in the background, as jobs of the
// decoding pool; `load` of such a file then waits for its result (or decodes
// it itself when no worker has taken it yet), which is the same as without
// prefetching. Without a pool nothing is prefetched. Every other call comes
// from one thread.
class SdlImageLoader : public ImageLoader {
public:
    static constexpr uint32_t kMaxSide = kMaxPictureSide;  // pixels

    // `files` must allow reads from several threads at once when there is a
    // pool, and must outlive the loader and its pictures.
    explicit SdlImageLoader(Files& files, WorkPool* pool = nullptr) : files_(files), pool_(pool) {}
    ~SdlImageLoader() override;  // drops what has not started, waits for what runs
    SdlImageLoader(const SdlImageLoader&) = delete;
    SdlImageLoader& operator=(const SdlImageLoader&) = delete;

    // Errors: "open PATH: reason" when the file cannot be opened or read (or
    // is no regular file), "decode PATH: reason" when its content is no
    // decodable picture.
    Result<ImageRef> load(const std::string& path) override;
    void prefetch(const std::vector<std::string>& paths) override;

private:
    // One prefetched file: its job and, once that has run, its result.
    struct Prefetched {
        WorkPool::Group job;
        std::optional<Result<ImageRef>> result;
    };
    Files& files_;
    WorkPool* pool_;
    std::map<std::string, Prefetched> prefetched_;  // by path, until loaded
};

}  // namespace shardfall
