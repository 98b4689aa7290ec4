// The game's text face: SDL_ttf over the compiled-in font bytes, with its
// glyphs rasterised at the pixel size each text has in the window and kept
// in atlas textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "logic/core/loaders.h"
#include "logic/core/platform.h"
#include "platform/video/render_context.h"

struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace shardfall {

// The TrueType bytes, shared by every face made from them.
using FontBytes = std::shared_ptr<const std::vector<unsigned char>>;

// One face of the font: `size` screen units (the point size at scale 1).
//
// Text is laid out at that size: a glyph's cell starts at the sum of the
// advances (and kerning) of the glyphs before it, in screen units, so a line
// is exactly `advance` wide at every window size. Drawing rasterises each
// glyph at the pixel size the text has in the window, so it stays sharp, and
// centres it in its cell on whole pixels.
//
// Rasterised glyphs are kept in a few atlas textures shared by all pixel
// sizes, so the glyphs of a frame come from one texture or a few (switching
// textures between draws is what costs, on software GL above all). A glyph
// that failed to render is kept too, so it is not tried again every frame.
// When the atlas is full, it is emptied and filled again from what is drawn.
class SdlTextFace : public TextFace {
public:
    SdlTextFace(FontBytes bytes, double size);
    ~SdlTextFace() override;
    SdlTextFace(const SdlTextFace&) = delete;
    SdlTextFace& operator=(const SdlTextFace&) = delete;

    // Advance width in screen units at scale 1.
    double advance(const std::string& utf8) const override;
    double size() const { return size_; }

    // One glyph of a laid-out line: its code point, and the left end and
    // width of its cell in screen units at scale 1, from the line's start.
    struct Cell {
        char32_t codePoint;
        double x, width;
    };
    // The cells of `utf8` in order, up to the first that starts at or after
    // `limit`. Malformed UTF-8 counts one U+FFFD for each bad byte.
    void layout(const std::string& utf8, double limit, std::vector<Cell>& cells) const;

    // A glyph rasterised at `pixelSize` window pixels a em, white on clear:
    // the rectangle (x, y, w, h) of `texture` holds it, its top at the top of
    // the line box. `originX` is the pen position within the rectangle and
    // `advance` the glyph's own advance, in pixels. No texture for a glyph
    // without ink (a blank) or one that failed to render.
    struct Glyph {
        SDL_Texture* texture = nullptr;
        int x = 0, y = 0, w = 0, h = 0, originX = 0, advance = 0;
    };
    // The glyph for this context, rasterised on first use (textures of
    // another context are dropped); nullptr for a pixel size below 1. Valid
    // until the next call.
    const Glyph* glyph(const std::shared_ptr<RenderContext>& context, char32_t codePoint,
                       int pixelSize) const;

    // The atlas: textures of kAtlasPageSize pixels a side, or of the next
    // power of two for a glyph too large for that (never more than the
    // renderer allows), kAtlasPixels in all at most, and at most kGlyphLimit
    // glyphs known, blanks and failures included. A page holds every text of
    // a screen at 1920 × 1080; the renderer keeps all of a page's pixels in
    // memory, used or not, so a page larger than that would be mostly empty.
    static constexpr int kAtlasPageSize = 512;
    static constexpr int64_t kAtlasPixels = int64_t{8} * 1024 * 1024;
    static constexpr size_t kGlyphLimit = 16384;
    size_t atlasPages() const { return pages_.size(); }
    int64_t atlasPixels() const;
    size_t cachedGlyphs() const { return glyphs_.size(); }
    // Glyphs rasterised (or tried) so far.
    size_t rasterisations() const { return rasterisations_; }

private:
    struct Shelf {
        int y, h, x;  // top, height, first free column
    };
    struct Page {
        SDL_Texture* texture;
        int side;  // pixels
        std::vector<Shelf> shelves;
        int bottom = 0;  // first row below the shelves
    };
    TTF_Font* font(int pixelSize) const;
    Glyph rasterise(const std::shared_ptr<RenderContext>& context, char32_t codePoint,
                    int pixelSize) const;
    // Finds room for w × h pixels and sets glyph's texture, x and y; false
    // when the atlas is full or no page can be made.
    bool place(const std::shared_ptr<RenderContext>& context, int w, int h, Glyph& glyph) const;
    bool makeRoom(int side) const;
    void emptyAtlas() const;  // forgets every glyph, keeps the textures
    void dropTextures() const;

    FontBytes bytes_;
    double size_;
    mutable std::map<int, TTF_Font*> fonts_;  // by pixel size; nullptr: failed to open
    mutable std::weak_ptr<RenderContext> context_;
    mutable std::vector<Page> pages_;
    mutable std::unordered_map<uint64_t, Glyph> glyphs_;  // by pixel size and code point
    mutable size_t rasterisations_ = 0;
};

class SdlFontSource : public FontSource {
public:
    explicit SdlFontSource(FontBytes bytes) : bytes_(std::move(bytes)) {}
    std::shared_ptr<TextFace> face(double size) override;

private:
    FontBytes bytes_;
};

class SdlFontLoader : public FontLoader {
public:
    // Copies the bytes; garbage is an error ("font: reason").
    Result<std::shared_ptr<FontSource>> parse(const unsigned char* data, size_t size) override;
};

}  // namespace shardfall
