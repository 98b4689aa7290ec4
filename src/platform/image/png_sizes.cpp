/*
 * Gets a picture's width and height without decoding pixels: load reads the file, CheckPng
 * verifies it, and the image returned holds just the two sizes. A read error passes through
 * unchanged; a check error gains the path.
 */
#include "platform/image/png_sizes.h"

#include <memory>

#include "platform/image/png_check.h"

namespace shardfall {

namespace {

class SizedImage : public Image {
public:
    SizedImage(int64_t width, int64_t height) : width_(width), height_(height) {}
    int64_t width() const override { return width_; }
    int64_t height() const override { return height_; }

private:
    int64_t width_, height_;
};

}  // namespace

Result<ImageRef> PngSizeLoader::load(const std::string& path) {
    auto bytes = files_.read(path, kMaxAssetBytes);
    if (!bytes) return bytes.error();
    auto png = CheckPng(*bytes, kMaxPictureSide);
    if (!png) return Error{"decode " + path + ": " + png.error().text};
    return ImageRef(std::make_shared<SizedImage>(png->width, png->height));
}

}  // namespace shardfall
