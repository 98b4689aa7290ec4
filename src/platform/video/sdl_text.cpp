// The text face: SDL_ttf over the font bytes held in memory.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "logic/core/utf8.h"
#include "platform/video/sdl_text.h"

namespace shardfall {

namespace {

// Opens the font at a pixel size (points at 72 dpi are pixels); nullptr and
// SDL_ttf's error on failure. TTF must be initialised.
TTF_Font* openFont(const FontBytes& bytes, int pixelSize) {
    SDL_RWops* memory = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (!memory) return nullptr;
    return TTF_OpenFontRW(memory, 1, pixelSize);
}

}  // namespace

SdlTextFace::SdlTextFace(FontBytes bytes, double size) : bytes_(std::move(bytes)), size_(size) {
    TTF_Init();  // counted; paired with TTF_Quit in the destructor
}

SdlTextFace::~SdlTextFace() {
    dropTextures();
    for (auto& [px, font] : fonts_)
        if (font) TTF_CloseFont(font);
    TTF_Quit();
}

TTF_Font* SdlTextFace::font(int pixelSize) const {
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = openFont(bytes_, pixelSize);
    fonts_[pixelSize] = font;  // a failure too: not tried again
    return font;
}

// The advances (with kerning) at the face's own size, rounded to whole
// units as the font's hinting gives them: the same cells at every window
// size.
void SdlTextFace::layout(const std::string& utf8, double limit, std::vector<Cell>& cells) const {
    cells.clear();
    if (utf8.empty()) return;
    const int base = std::max(1, static_cast<int>(std::lround(size_)));
    TTF_Font* f = font(base);
    if (!f) return;
    const double unitsPerPixel = size_ / base;
    int64_t pen = 0;  // pixels at the base size
    Uint32 previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        const Uint32 ch = nextCodePoint(utf8, i);
        if (previous) pen += TTF_GetFontKerningSizeGlyphs32(f, previous, ch);
        previous = ch;
        const double x = static_cast<double>(pen) * unitsPerPixel;
        if (x >= limit) break;
        int minX, maxX, minY, maxY, adv = 0;
        if (TTF_GlyphMetrics32(f, ch, &minX, &maxX, &minY, &maxY, &adv) != 0) adv = 0;
        pen += adv;
        cells.push_back({ch, x, static_cast<double>(adv) * unitsPerPixel});
    }
}

// The sum of the glyphs' advances (with kerning, as the text is drawn), not
// the ink box: a glyph may reach past its advance.
double SdlTextFace::advance(const std::string& utf8) const {
    if (utf8.empty()) return 0;
    const int base = std::max(1, static_cast<int>(std::lround(size_)));
    TTF_Font* f = font(base);
    if (!f) return 0;
    int64_t total = 0;
    Uint32 previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        const Uint32 ch = nextCodePoint(utf8, i);
        int minX, maxX, minY, maxY, adv = 0;
        if (TTF_GlyphMetrics32(f, ch, &minX, &maxX, &minY, &maxY, &adv) == 0) total += adv;
        if (previous) total += TTF_GetFontKerningSizeGlyphs32(f, previous, ch);
        previous = ch;
    }
    return static_cast<double>(total) * (size_ / base);
}

void SdlTextFace::emptyAtlas() const {
    glyphs_.clear();
    for (Page& page : pages_) {
        page.shelves.clear();
        page.bottom = 0;
    }
}

void SdlTextFace::dropTextures() const {
    if (!context_.expired())
        for (Page& page : pages_) SDL_DestroyTexture(page.texture);
    pages_.clear();
    glyphs_.clear();
}

int64_t SdlTextFace::atlasPixels() const {
    int64_t pixels = 0;
    for (const Page& page : pages_) pixels += int64_t{page.side} * page.side;
    return pixels;
}

// Whether a page of `side` pixels fits in kAtlasPixels, after giving up
// the empty pages smaller than that (as left by emptying the atlas), which
// the glyph at hand could not use.
bool SdlTextFace::makeRoom(int side) const {
    const int64_t wanted = int64_t{side} * side;
    if (atlasPixels() + wanted <= kAtlasPixels) return true;
    std::erase_if(pages_, [&](const Page& page) {
        const bool giveUp = page.shelves.empty() && page.side < side;
        if (giveUp) SDL_DestroyTexture(page.texture);
        return giveUp;
    });
    return atlasPixels() + wanted <= kAtlasPixels;
}

// Shelves: a glyph goes on the first shelf about its height with room left,
// else on a new shelf below the others, else on a new page. A column and a
// row of clear pixels stay between glyphs.
bool SdlTextFace::place(const std::shared_ptr<RenderContext>& context, int w, int h, Glyph& glyph) const {
    const int cellW = w + 1, cellH = h + 1;
    for (size_t p = 0;; p++) {
        if (p == pages_.size()) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(context->renderer, &info);
            const auto needed = std::bit_ceil(static_cast<unsigned>(std::max(cellW, cellH)));
            int side = std::max(kAtlasPageSize, static_cast<int>(std::min(needed, 1u << 30)));
            if (info.max_texture_width > 0) side = std::min(side, info.max_texture_width);
            if (info.max_texture_height > 0) side = std::min(side, info.max_texture_height);
            if (cellW > side || cellH > side || !makeRoom(side)) return false;
            p = pages_.size();  // makeRoom may have given up pages
            SDL_Texture* texture = SDL_CreateTexture(context->renderer, SDL_PIXELFORMAT_ARGB8888,
                                                     SDL_TEXTUREACCESS_STATIC, side, side);
            if (!texture) return false;
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
            pages_.push_back(Page{texture, side, {}, 0});
        }
        Page& page = pages_[p];
        Shelf* shelf = nullptr;
        for (Shelf& s : page.shelves)
            if (s.h >= cellH && s.h <= cellH + cellH / 8 + 1 && s.x + cellW <= page.side) {
                shelf = &s;
                break;
            }
        if (!shelf && page.bottom + cellH <= page.side && cellW <= page.side) {
            page.shelves.push_back(Shelf{page.bottom, cellH, 0});
            page.bottom += cellH;
            shelf = &page.shelves.back();
        }
        if (!shelf) continue;
        glyph.texture = page.texture;
        glyph.x = shelf->x;
        glyph.y = shelf->y;
        shelf->x += cellW;
        return true;
    }
}

SdlTextFace::Glyph SdlTextFace::rasterise(const std::shared_ptr<RenderContext>& context,
                                          char32_t codePoint, int pixelSize) const {
    rasterisations_++;
    Glyph glyph;
    TTF_Font* f = font(pixelSize);
    int minX, maxX, minY, maxY;
    if (!f || TTF_GlyphMetrics32(f, codePoint, &minX, &maxX, &minY, &maxY, &glyph.advance) != 0)
        return glyph;
    glyph.originX = std::max(0, -minX);  // ink left of the pen widens the picture leftwards
    if (maxX <= minX || maxY <= minY) return glyph;  // no ink
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(f, codePoint, SDL_Color{255, 255, 255, 255});
    if (!rendered) return glyph;
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!picture) return glyph;
    Glyph placed = glyph;
    placed.w = picture->w;
    placed.h = picture->h;
    bool fits = place(context, placed.w, placed.h, placed);
    if (!fits) {
        emptyAtlas();  // full: start again with what is drawn from now on
        fits = place(context, placed.w, placed.h, placed);
    }
    if (fits) {
        const SDL_Rect where{placed.x, placed.y, placed.w, placed.h};
        if (SDL_UpdateTexture(placed.texture, &where, picture->pixels, picture->pitch) == 0) glyph = placed;
    }
    SDL_FreeSurface(picture);
    return glyph;
}

const SdlTextFace::Glyph* SdlTextFace::glyph(const std::shared_ptr<RenderContext>& context,
                                             char32_t codePoint, int pixelSize) const {
    if (pixelSize < 1 || !context) return nullptr;
    if (context_.lock() != context) {
        dropTextures();
        context_ = context;
    }
    const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codePoint;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return &it->second;
    if (glyphs_.size() >= kGlyphLimit) emptyAtlas();
    Glyph made = rasterise(context, codePoint, pixelSize);  // may empty the atlas
    return &glyphs_.emplace(key, made).first->second;
}

std::shared_ptr<TextFace> SdlFontSource::face(double size) {
    return std::make_shared<SdlTextFace>(bytes_, size);
}

Result<std::shared_ptr<FontSource>> SdlFontLoader::parse(const unsigned char* data, size_t size) {
    if (!data || size == 0) return Error{"font: no font data"};
    if (size > static_cast<size_t>(INT32_MAX)) return Error{"font: font data too large"};
    if (TTF_Init() != 0) return Error{std::string("font: ") + TTF_GetError()};
    auto bytes = std::make_shared<const std::vector<unsigned char>>(data, data + size);
    TTF_Font* probe = openFont(bytes, 24);
    std::string reason = probe ? "" : TTF_GetError();
    if (probe) TTF_CloseFont(probe);
    TTF_Quit();
    if (!probe) return Error{"font: " + (reason.empty() ? std::string("not a TrueType font") : reason)};
    return std::shared_ptr<FontSource>(std::make_shared<SdlFontSource>(std::move(bytes)));
}

}  // namespace shardfall
