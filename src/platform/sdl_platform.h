// The SDL side of the game: wall clock, random source, PNG images, the text
// face, the keyboard and the game loop with its window. Thin on purpose: no
// game rule lives here, only the translation between SDL and the small
// interfaces of src/logic/platform.h and loaders.h.
//
// Units: screen units are those of the logical screen the game asks for
// (1920 wide); window pixels are the renderer's output pixels. Durations of
// the loop are nanoseconds of the monotonic clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "loaders.h"
#include "platform.h"
#include "timing.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
typedef struct _TTF_Font TTF_Font;

namespace shardfall {

// ------------------------------------------------------------ SDL core ----

// Starts SDL's core; main calls it first, before any other thread exists.
// SDL's first start connects to the desktop's session bus, and where there
// is none (a bare X server, a remote display) the bus library forks a
// helper to look for one. A child forked while another thread holds a lock
// of the memory allocator can wait on that lock for good, and start-up with
// it, so the fork must come before the decoding threads.
void StartSdlCore();

// ---------------------------------------------------------------- clock ----

// Milliseconds since the Unix epoch, truncated, as a steady count: the epoch
// time read once at construction plus the time elapsed since then on the
// monotonic clock. Setting the system clock (by hand, or a time service
// stepping it) therefore never makes the game clock jump.
class SystemClock : public Clock {
public:
    using Source = std::function<int64_t()>;
    // The system's wall clock (ms since the epoch) and monotonic clock (ns).
    SystemClock();
    SystemClock(Source wallMs, Source monotonicNs);
    int64_t nowMs() override;

private:
    Source monotonicNs_;
    int64_t startWallMs_;
    int64_t startMonotonicNs_;
};

// --------------------------------------------------------------- random ----

class SystemRandom : public Random {
public:
    SystemRandom();
    double float01() override;           // uniform in [0, 1)
    int64_t intN(int64_t n) override;    // uniform in [0, n); 0 when n <= 0

private:
    std::mt19937_64 engine_;
};

// ------------------------------------------------------- render context ----

// One renderer's lifetime. Images and faces create their textures lazily for
// the context they are drawn with; they hold it weakly, so a texture is
// destroyed by its owner only while the renderer still exists (destroying a
// renderer frees all of its textures).
struct RenderContext {
    SDL_Renderer* renderer = nullptr;
};

// --------------------------------------------------------------- images ----

// A decoded picture. Its RGBA pixels stay in memory only until the texture
// is made from them (on the first draw with a renderer: pictures load before
// the window exists); from then on the renderer holds the only copy. Should
// a texture have to be made anew for another renderer, the file is decoded
// again (and when it is gone or changed its size, the picture is not drawn).
class SdlImage : public Image {
public:
    // Takes ownership of `rgba` (SDL_PIXELFORMAT_RGBA32), decoded from the
    // file at `path`.
    SdlImage(SDL_Surface* rgba, std::string path);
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
    std::string path_;
    mutable SDL_Surface* surface_;
    mutable std::weak_ptr<RenderContext> context_;
    mutable SDL_Texture* texture_ = nullptr;
};

// Loads PNG pictures: the file is read whole, its structure checked (see
// CheckPng: nothing damaged reaches the image library, so the library never
// prints on standard error), and then decoded. Pictures larger than
// kMaxSide pixels a side are refused before decoding.
//
// `prefetch` decodes the named files in the background, on as many threads
// as there are cores; `load` of such a file then waits for its result, which
// is the same as without prefetching. Every other call comes from one thread.
class SdlImageLoader : public ImageLoader {
public:
    static constexpr uint32_t kMaxSide = 8192;  // pixels

    SdlImageLoader() = default;
    ~SdlImageLoader() override;  // stops the background work and waits for it
    SdlImageLoader(const SdlImageLoader&) = delete;
    SdlImageLoader& operator=(const SdlImageLoader&) = delete;

    // Errors: "open PATH: reason" when the file cannot be opened or read (or
    // is no regular file), "decode PATH: reason" when its content is no
    // decodable picture.
    Result<ImageRef> load(const std::string& path) override;
    void prefetch(const std::vector<std::string>& paths) override;

private:
    struct Prefetch;
    std::shared_ptr<Prefetch> prefetch_;
};

// ----------------------------------------------------------------- text ----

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

// ------------------------------------------------------------- keyboard ----

// The keyboard as the ticks see it, merged from every source of keys: the
// real keyboard and each game controller. A key is held while any source
// holds it; it goes down (`wentDown`, and `held` with it) in the first tick
// after it went from no source to some source, even when it was released
// again before that tick. Key repeat never counts.
class KeyTracker : public Keyboard {
public:
    // A source of keys: kKeyboard, or a game controller's id (0 or more).
    using Source = int64_t;
    static constexpr Source kKeyboard = -1;

    bool held(Key key) const override;
    bool wentDown(Key key) const override;

    // The real keyboard's events.
    void keyDown(Key key, bool repeat);
    void keyUp(Key key);
    // Whether `source` holds `key` now; saying so again changes nothing.
    void set(Source source, Key key, bool down);
    // The source is gone: it holds nothing any more.
    void releaseAll(Source source);
    // Called after every tick: presses count in one tick only.
    void tickDone();

private:
    static constexpr size_t kKeys = static_cast<size_t>(Key::Enter) + 1;
    using KeySet = std::array<bool, kKeys>;
    bool anyHolds(Key key) const;

    std::map<Source, KeySet> down_;  // what each source holds now
    KeySet pressed_{};               // went down since the last tick
};

// Whether an SDL key event (SDL_Keycode, SDL_Keymod) switches between full
// screen and a window: F11, or Enter with Alt held. Such an Enter is no Enter
// for the game.
bool IsWindowModeKey(int32_t keycode, uint16_t modifiers);

// The game's key for an SDL key code (SDL_Keycode); false for other keys.
bool KeyFromSdl(int32_t keycode, Key& key);

// --------------------------------------------------------------- screen ----

// Draws onto a renderer in logical screen units.
class SdlScreen : public Screen {
public:
    // `pixelsPerUnit`: window pixels per screen unit (the logical scale).
    SdlScreen(std::shared_ptr<RenderContext> context, int64_t width, int64_t height,
              double pixelsPerUnit);

    int64_t width() const override { return width_; }
    int64_t height() const override { return height_; }
    void drawImage(const Image& image, const Affine& transform) override;
    void drawImage(const Image& image, const Affine& transform, const ColorScale& color) override;
    void drawText(const TextFace& face, const std::string& utf8, double x, double y,
                  TextAlign align, double scale, const ColorScale& color) override;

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
    struct HeldCopy {
        SDL_Texture* texture;
        double w, h;
        Affine transform;
    };
    static constexpr size_t kMaxHeld = 32;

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

// ------------------------------------------------------------ game loop ----

// Whether losing the keyboard focus should pause the game: only once the
// window has had the focus, so a display that never gives it (no window
// manager) never pauses the game.
class FocusWatch {
public:
    void gained() { hadFocus_ = true; }
    // The window lost the focus; true when that should pause the game.
    bool lost() const { return hadFocus_; }

private:
    bool hadFocus_ = false;
};

class SdlGameLoop : public GameLoop {
public:
    void requestFullscreen() override { fullscreen_ = true; }
    Keyboard& keyboard() override { return keys_; }
    // Opens the window, runs the loop until Update returns false or the
    // window is closed (ok), and closes the window again. Fails when no
    // display, window or renderer can be had (the text is SDL's). SDL's
    // video stays initialised from the first run to the end of the process.
    Status run(LoopClient& client) override;

private:
    Status startVideo();

    bool fullscreen_ = false;
    bool videoStarted_ = false;
    KeyTracker keys_;
};

}  // namespace shardfall
