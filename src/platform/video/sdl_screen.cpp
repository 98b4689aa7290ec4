// Drawing onto the renderer in logical screen units.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/image/sdl_image.h"
#include "platform/video/sdl_screen.h"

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
    const double w = static_cast<double>(image.width()), h = static_cast<double>(image.height());
    if (clearPending_) {
        const bool unfaded = color.r == 1 && color.g == 1 && color.b == 1 && color.a == 1;
        const bool unturned = transform.b == 0 && transform.c == 0 && transform.a > 0 && transform.d == transform.a;
        if (sdlImage->opaque() && unfaded && unturned && heldCount_ < kMaxHeld) {
            held_[heldCount_++] = {texture, w, h, transform};
            return;
        }
        clearIfNeeded();
    }
    copy(texture, w, h, transform, color, sdlImage->opaque());
}

void SdlScreen::beginFrame(bool clearMayBeSaved) {
    clearPending_ = true;
    clearMayBeSaved_ = clearMayBeSaved;
    cleared_ = false;
    heldCount_ = 0;
}

void SdlScreen::finishFrame() {
    if (clearPending_) clearIfNeeded();
}

// Clears unless the held copies cover the screen, then draws them: the
// same drawing, in the same order, as clearing first would have given.
void SdlScreen::clearIfNeeded() {
    clearPending_ = false;
    if (!(clearMayBeSaved_ && heldCopiesCoverScreen())) {
        SDL_SetRenderDrawColor(context_->renderer, 0, 0, 0, 255);
        SDL_RenderClear(context_->renderer);
        cleared_ = true;
    }
    for (size_t i = 0; i < heldCount_; i++)
        copy(held_[i].texture, held_[i].w, held_[i].h, held_[i].transform, ColorScale{}, true);
    heldCount_ = 0;
}

// Whether the rectangles of the held copies leave no point of the screen
// uncovered: in every slab between two of their left or right edges, the
// copies that span the slab must cover it from top to bottom.
bool SdlScreen::heldCopiesCoverScreen() const {
    const double sw = static_cast<double>(width_), sh = static_cast<double>(height_);
    std::array<double, 2 * kMaxHeld + 2> xs{};
    size_t nx = 0;
    xs[nx++] = 0;
    xs[nx++] = sw;
    for (size_t i = 0; i < heldCount_; i++) {
        const HeldCopy& c = held_[i];
        xs[nx++] = std::clamp(c.transform.tx, 0.0, sw);
        xs[nx++] = std::clamp(c.transform.tx + c.w * c.transform.a, 0.0, sw);
    }
    std::sort(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(nx));
    // The copies' top and bottom edges within one slab, by their tops.
    std::array<std::pair<double, double>, kMaxHeld> spans{};
    for (size_t i = 0; i + 1 < nx; i++) {
        if (xs[i] == xs[i + 1]) continue;
        const double mx = (xs[i] + xs[i + 1]) / 2;
        size_t n = 0;
        for (size_t k = 0; k < heldCount_; k++) {
            const HeldCopy& c = held_[k];
            const double s = c.transform.a;
            if (mx >= c.transform.tx && mx < c.transform.tx + c.w * s)
                spans[n++] = {c.transform.ty, c.transform.ty + c.h * s};
        }
        std::sort(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(n));
        double covered = 0;  // the slab is covered from the top down to here
        for (size_t k = 0; k < n && covered < sh; k++) {
            if (spans[k].first > covered) return false;
            covered = std::max(covered, spans[k].second);
        }
        if (covered < sh) return false;
    }
    return true;
}

// The transform is a uniform scale s and a clockwise rotation by angle,
// followed by a translation: a = s·cos, b = s·sin. The image's top-left
// corner lands on (tx, ty) and the picture turns about that corner.
void SdlScreen::copy(SDL_Texture* texture, double w, double h, const Affine& t,
                     const ColorScale& color, bool opaque) {
    const double s = std::hypot(t.a, t.b);
    if (!(s > 0) || !(color.a > 0)) return;
    const double angle = std::atan2(t.b, t.a) * kDegreesPerRadian;

    // Premultiplied scale of a straight-alpha texture: alpha by a, colour by
    // the ratio of the colour factor to the alpha factor.
    const Uint8 alpha = component(color.a);
    SDL_SetTextureAlphaMod(texture, alpha);
    SDL_SetTextureColorMod(texture, component(color.r / color.a), component(color.g / color.a),
                           component(color.b / color.a));
    // An opaque picture is copied without blending (its texture's mode)
    // unless a fade makes it translucent.
    const bool fadedOpaque = opaque && alpha < 255;
    if (fadedOpaque) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

    const SDL_FRect dst{static_cast<float>(t.tx), static_cast<float>(t.ty), static_cast<float>(w * s),
                        static_cast<float>(h * s)};
    const SDL_FPoint centre{0, 0};
    SDL_RenderCopyExF(context_->renderer, texture, nullptr, &dst, angle, &centre, SDL_FLIP_NONE);

    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    if (fadedOpaque) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
}

// Each glyph is drawn pixel for pixel at the rasterised size, its own advance
// centred in its laid-out cell and snapped to whole window pixels: sharp, and
// never more than half a pixel from where the layout puts it.
const SdlTextFace* SdlScreen::placeText(const TextFace& face, const std::string& utf8, double x, double y,
                                        TextAlign align, double scale, const ColorScale& color,
                                        PlacedText& placed) {
    auto* sdlFace = dynamic_cast<const SdlTextFace*>(&face);
    const double ppu = pixelsPerUnit_;
    if (!sdlFace || utf8.empty() || !(scale > 0) || !(color.a > 0) || !(ppu > 0)) return nullptr;
    placed.em = sdlFace->size() * scale;
    const double screenW = static_cast<double>(width_), screenH = static_cast<double>(height_);
    // A line box below the screen or well above it shows nothing.
    if (!(y < screenH) || !(y + 2 * placed.em > 0)) return nullptr;
    placed.left = x;
    if (align == TextAlign::Center) placed.left -= face.advance(utf8) * scale / 2;
    // Glyphs reach at most about an em past their cells: lay out up to one
    // em beyond the right edge, and skip cells that end an em left of the
    // left edge. A long text costs no more than the part on screen.
    sdlFace->layout(utf8, (screenW + placed.em - placed.left) / scale, cells_);
    placed.pixelSize = std::max(1, static_cast<int>(std::lround(placed.em * ppu)));
    return sdlFace;
}

void SdlScreen::prepareText(const TextFace& face, const std::string& utf8, double x, double y, TextAlign align,
                            double scale, const ColorScale& color) {
    PlacedText placed;
    const SdlTextFace* sdlFace = placeText(face, utf8, x, y, align, scale, color, placed);
    if (!sdlFace) return;
    for (const SdlTextFace::Cell& cell : cells_) {
        const double cellLeft = placed.left + cell.x * scale;
        if (cellLeft + cell.width * scale + placed.em < 0) continue;  // as drawText skips it
        sdlFace->glyph(context_, cell.codePoint, placed.pixelSize);
    }
}

void SdlScreen::drawText(const TextFace& face, const std::string& utf8, double x, double y,
                         TextAlign align, double scale, const ColorScale& color) {
    PlacedText placed;
    const SdlTextFace* sdlFace = placeText(face, utf8, x, y, align, scale, color, placed);
    if (!sdlFace) return;
    if (clearPending_) clearIfNeeded();
    const double ppu = pixelsPerUnit_, em = placed.em, left = placed.left;
    const double top = std::round(y * ppu);  // window pixels
    const bool tinted = color.r != 1 || color.g != 1 || color.b != 1 || color.a != 1;
    for (const SdlTextFace::Cell& cell : cells_) {
        const double cellLeft = left + cell.x * scale;
        if (cellLeft + cell.width * scale + em < 0) continue;
        const SdlTextFace::Glyph* glyph = sdlFace->glyph(context_, cell.codePoint, placed.pixelSize);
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
