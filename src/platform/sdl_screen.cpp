// Drawing onto the renderer in logical screen units.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "sdl_platform.h"

namespace shardfall {

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

Uint8 component(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

SdlScreen::SdlScreen(std::shared_ptr<RenderContext> context, int64_t width, int64_t height,
                     double pixelsPerUnit)
    : context_(std::move(context)), width_(width), height_(height), pixelsPerUnit_(pixelsPerUnit) {}

void SdlScreen::drawImage(const Image& image, const Affine& transform) {
    drawImage(image, transform, ColorScale{});
}

void SdlScreen::drawImage(const Image& image, const Affine& transform, const ColorScale& color) {
    auto* sdlImage = dynamic_cast<const SdlImage*>(&image);
    if (!sdlImage) return;
    SDL_Texture* texture = sdlImage->texture(context_);
    if (!texture) return;
    copy(texture, static_cast<double>(image.width()), static_cast<double>(image.height()), transform,
         color);
}

// The transform is a uniform scale s and a clockwise rotation by angle,
// followed by a translation: a = s·cos, b = s·sin. The image's top-left
// corner lands on (tx, ty) and the picture turns about that corner.
void SdlScreen::copy(SDL_Texture* texture, double w, double h, const Affine& t,
                     const ColorScale& color) {
    const double s = std::hypot(t.a, t.b);
    if (!(s > 0) || !(color.a > 0)) return;
    const double angle = std::atan2(t.b, t.a) * kDegreesPerRadian;

    // Premultiplied scale of a straight-alpha texture: alpha by a, colour by
    // the ratio of the colour factor to the alpha factor.
    SDL_SetTextureAlphaMod(texture, component(color.a));
    SDL_SetTextureColorMod(texture, component(color.r / color.a), component(color.g / color.a),
                           component(color.b / color.a));

    const SDL_FRect dst{static_cast<float>(t.tx), static_cast<float>(t.ty), static_cast<float>(w * s),
                        static_cast<float>(h * s)};
    const SDL_FPoint centre{0, 0};
    SDL_RenderCopyExF(context_->renderer, texture, nullptr, &dst, angle, &centre, SDL_FLIP_NONE);

    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
}

void SdlScreen::drawText(const TextFace& face, const std::string& utf8, double x, double y,
                         TextAlign align, double scale, const ColorScale& color) {
    auto* sdlFace = dynamic_cast<const SdlTextFace*>(&face);
    if (!sdlFace || utf8.empty() || !(scale > 0)) return;
    // Rasterise at the size the text has in window pixels, so scaled text
    // stays sharp, then draw it back into its rect in screen units.
    const int pixelSize =
        std::max(1, static_cast<int>(std::lround(sdlFace->size() * scale * pixelsPerUnit_)));
    int texW = 0, texH = 0;
    SDL_Texture* texture = sdlFace->text(context_, utf8, pixelSize, texW, texH);
    if (!texture) return;
    double left = x;
    if (align == TextAlign::Center) left -= face.advance(utf8) * scale / 2;
    // Screen units per texture pixel: the face's size over the pixel size.
    const double unitsPerPixel = sdlFace->size() * scale / pixelSize;
    Affine t;
    t.scale(unitsPerPixel).translate(left, y);
    copy(texture, texW, texH, t, color);
}

}  // namespace shardfall
