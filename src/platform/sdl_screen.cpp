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

// Each glyph is drawn pixel for pixel at the rasterised size, its own advance
// centred in its laid-out cell and snapped to whole window pixels: sharp, and
// never more than half a pixel from where the layout puts it.
void SdlScreen::drawText(const TextFace& face, const std::string& utf8, double x, double y,
                         TextAlign align, double scale, const ColorScale& color) {
    auto* sdlFace = dynamic_cast<const SdlTextFace*>(&face);
    const double ppu = pixelsPerUnit_;
    if (!sdlFace || utf8.empty() || !(scale > 0) || !(color.a > 0) || !(ppu > 0)) return;
    const double em = sdlFace->size() * scale;  // screen units
    const double screenW = static_cast<double>(width_), screenH = static_cast<double>(height_);
    // A line box below the screen or well above it shows nothing.
    if (!(y < screenH) || !(y + 2 * em > 0)) return;
    double left = x;
    if (align == TextAlign::Center) left -= face.advance(utf8) * scale / 2;
    // Glyphs reach at most about an em past their cells: lay out up to one
    // em beyond the right edge, and skip cells that end an em left of the
    // left edge. A long text costs no more than the part on screen.
    sdlFace->layout(utf8, (screenW + em - left) / scale, cells_);

    const int pixelSize = std::max(1, static_cast<int>(std::lround(em * ppu)));
    const double top = std::round(y * ppu);  // window pixels
    const bool tinted = color.r != 1 || color.g != 1 || color.b != 1 || color.a != 1;
    for (const SdlTextFace::Cell& cell : cells_) {
        const double cellLeft = left + cell.x * scale;
        if (cellLeft + cell.width * scale + em < 0) continue;
        const SdlTextFace::Glyph* glyph = sdlFace->glyph(context_, cell.codePoint, pixelSize);
        if (!glyph || !glyph->texture) continue;
        const double origin =
            std::round((cellLeft + cell.width * scale / 2) * ppu - glyph->advance / 2.0);
        // Logical coordinates a quarter pixel into the target pixel, sizes a
        // tenth of a pixel over: renderers that round and renderers that
        // truncate land on the same pixels, one texel each.
        const SDL_Rect src{glyph->x, glyph->y, glyph->w, glyph->h};
        const SDL_FRect dst{static_cast<float>((origin - glyph->originX + 0.25) / ppu),
                            static_cast<float>((top + 0.25) / ppu), static_cast<float>((glyph->w + 0.1) / ppu),
                            static_cast<float>((glyph->h + 0.1) / ppu)};
        if (tinted) {
            SDL_SetTextureAlphaMod(glyph->texture, component(color.a));
            SDL_SetTextureColorMod(glyph->texture, component(color.r / color.a),
                                   component(color.g / color.a), component(color.b / color.a));
        }
        SDL_RenderCopyF(context_->renderer, glyph->texture, &src, &dst);
        if (tinted) {
            SDL_SetTextureAlphaMod(glyph->texture, 255);
            SDL_SetTextureColorMod(glyph->texture, 255, 255, 255);
        }
    }
}

}  // namespace shardfall
