// Drawing onto the renderer in logical screen units.
//
// Units: screen units are those of the logical screen the game asks for
// (1920 wide); window pixels are the renderer's output pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/core/affine.h"
#include "logic/core/platform.h"
#include "platform/video/render_context.h"
#include "platform/video/sdl_text.h"

struct SDL_Texture;

namespace shardfall {

// Draws onto a renderer in logical screen units.
class SdlScreen : public Screen {
public:
    // `pixelsPerUnit`: window pixels per screen unit (the logical scale).
    SdlScreen(std::shared_ptr<RenderContext> context, int64_t width, int64_t height,
              double pixelsPerUnit);

    int64_t width() const override { return width_; }
    int64_t height() const override { return height_; }
    double pixelsPerUnit() const override { return pixelsPerUnit_; }
    void drawImage(const Image& image, const Affine& transform) override;
    void drawImage(const Image& image, const Affine& transform, const ColorScale& color) override;
    void drawText(const TextFace& face, const std::string& utf8, double x, double y,
                  TextAlign align, double scale, const ColorScale& color) override;
    // Makes ready, without drawing, the glyphs that drawText would draw for
    // the same arguments. Called for a frame's texts before its drawing: a
    // glyph new to the atlas changes a texture that drawing already queued
    // would otherwise have to finish with first (the renderer waits for the
    // picture so far), once for every new glyph.
    void prepareText(const TextFace& face, const std::string& utf8, double x, double y, TextAlign align,
                     double scale, const ColorScale& color);

    // A frame that starts black. The screen is cleared before the first
    // drawing that something could show through, and not at all when
    // `clearMayBeSaved` and the frame begins with unfaded, unturned copies of
    // opaque pictures that cover the whole screen (the in-game background):
    // such copies are held back until the first other drawing, then drawn
    // after the clear if one is needed. Clearing may be saved only where the
    // screen covers every pixel of the renderer's output (no letterbox).
    void beginFrame(bool clearMayBeSaved);
    // Draws what is still held back; call before presenting.
    void finishFrame();
    // Whether the frame begun last was cleared (known once it is finished).
    bool cleared() const { return cleared_; }

private:
    // A text laid out (into cells_) as it will be drawn: the left edge of
    // its first cell and its em in screen units, its glyphs' size in pixels.
    struct PlacedText {
        double left = 0, em = 0;
        int pixelSize = 1;
    };
    // Lays out a text that may show; null (and nothing laid out) when
    // nothing of it can.
    const SdlTextFace* placeText(const TextFace& face, const std::string& utf8, double x, double y,
                                 TextAlign align, double scale, const ColorScale& color, PlacedText& placed);
    struct HeldCopy {
        SDL_Texture* texture;
        double w, h;
        Affine transform;
    };
    // Enough for the backdrop's tiles over a logical screen nearly three
    // times as tall as it is wide (a phone held upright).
    static constexpr size_t kMaxHeld = 64;

    void copy(SDL_Texture* texture, double w, double h, const Affine& transform,
              const ColorScale& color, bool opaque);
    void clearIfNeeded();
    bool heldCopiesCoverScreen() const;

    std::shared_ptr<RenderContext> context_;
    int64_t width_, height_;
    double pixelsPerUnit_;
    std::vector<SdlTextFace::Cell> cells_;  // the line being drawn
    bool clearPending_ = false;
    bool clearMayBeSaved_ = false;
    bool cleared_ = false;
    std::array<HeldCopy, kMaxHeld> held_;
    size_t heldCount_ = 0;
};

}  // namespace shardfall
