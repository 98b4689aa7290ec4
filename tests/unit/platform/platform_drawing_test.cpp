// PNG loading, the text face and drawing through SdlScreen, rendered by SDL's
// software renderer into a surface whose pixels the tests read back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "font/font_data.h"
#include "logic/rules/game.h"
#include "platform/app/work_pool.h"
#include "platform/files/posix_files.h"
#include "platform/image/sdl_image.h"
#include "platform/video/render_context.h"
#include "platform/video/sdl_screen.h"
#include "platform/video/sdl_text.h"

using namespace shardfall;
namespace fs = std::filesystem;

namespace {

struct Rgba {
    Uint8 r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kClear{0, 0, 0, 0};

// A fresh temporary directory, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "shardfall-platform-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const { return (fs::path(path) / name).string(); }
    std::string path;
};

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes a PNG whose rows are given top first.
void writePng(const std::string& path, int w, int h, const std::vector<Rgba>& pixels) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const Rgba& c = pixels[y * w + x];
            Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// ------------------------------------------------------------- loading ----

TEST(SdlImageLoader, LoadsAPngWithItsSize) {
    TempDir dir;
    writePng(dir.file("a.png"), 5, 3, std::vector<Rgba>(15, kRed));
    PosixFiles files;
    SdlImageLoader loader(files);
    auto image = loader.load(dir.file("a.png"));
    ASSERT_TRUE(image.ok()) << image.error().text;
    EXPECT_EQ((*image)->width(), 5);
    EXPECT_EQ((*image)->height(), 3);
}

// Everything written to standard error (file descriptor 2) while it lives.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        saved_ = dup(2);
        FILE* tmp = std::tmpfile();
        file_ = tmp;
        dup2(fileno(tmp), 2);
    }
    std::string finish() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        std::string text;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
        std::fclose(file_);
        return text;
    }

private:
    int saved_;
    FILE* file_;
};

TEST(SdlImageLoader, BadFilesAreErrorsNamingThePathAndPrintNothing) {
    TempDir dir;
    writePng(dir.file("good.png"), 16, 16, std::vector<Rgba>(256, kBlue));
    const std::string png = readFile(dir.file("good.png"));
    ASSERT_GT(png.size(), 60u);

    SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_SaveBMP(bmp, dir.file("picture.bmp").c_str());
    SDL_FreeSurface(bmp);

    std::string flipped = png;
    flipped[png.size() / 2] = static_cast<char>(~flipped[png.size() / 2]);
    // A header that claims 30000 × 30000 pixels, its checksum intact.
    std::string huge = png.substr(0, 16) + std::string("\0\0\x75\x30\0\0\x75\x30", 8) + png.substr(24, 5);
    uint32_t crc = 0xffffffffu;
    for (size_t i = 12; i < 29; i++) {
        crc ^= static_cast<unsigned char>(huge[i]);
        for (int k = 0; k < 8; k++) crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xffffffffu;
    for (int k = 3; k >= 0; k--) huge += static_cast<char>(crc >> (8 * k));
    huge += png.substr(33);

    writeFile(dir.file("empty.png"), "");
    writeFile(dir.file("header_only.png"), png.substr(0, 8));
    writeFile(dir.file("truncated.png"), png.substr(0, png.size() / 2));
    writeFile(dir.file("flipped.png"), flipped);
    writeFile(dir.file("huge.png"), huge);
    writeFile(dir.file("text.png"), "this is not a picture\n");
    fs::create_directory(dir.file("folder.png"));
    ASSERT_EQ(mkfifo(dir.file("pipe.png").c_str(), 0600), 0);  // would block a plain read for good

    struct Case {
        std::string name, prefix, reason;
    } cases[] = {
        {"missing.png", "open ", "No such file or directory"},
        {"folder.png", "read ", "Is a directory"},
        {"pipe.png", "read ", "not a regular file"},
        {"empty.png", "decode ", "not a PNG file"},
        {"header_only.png", "decode ", "truncated"},
        {"truncated.png", "decode ", "truncated"},
        {"flipped.png", "decode ", "checksum"},
        {"huge.png", "decode ", "30000 × 30000"},
        {"text.png", "decode ", "not a PNG file"},
        {"picture.bmp", "decode ", "not a PNG file"},
    };
    PosixFiles files;
    SdlImageLoader loader(files);
    StderrCapture capture;
    std::vector<std::string> errors;
    for (const auto& c : cases) {
        auto image = loader.load(dir.file(c.name));
        errors.push_back(image.ok() ? std::string("loaded") : image.error().text);
    }
    // The image library never got to say anything.
    EXPECT_EQ(capture.finish(), "");
    for (size_t i = 0; i < std::size(cases); i++) {
        const auto& c = cases[i];
        const std::string path = dir.file(c.name);
        EXPECT_EQ(errors[i].rfind(c.prefix + path + ": ", 0), 0u) << errors[i];
        EXPECT_NE(errors[i].find(c.reason), std::string::npos) << errors[i];
    }
}

TEST(SdlImageLoader, PrefetchedLoadsGiveTheSameResults) {
    TempDir dir;
    writePng(dir.file("big.png"), 300, 200, std::vector<Rgba>(60000, kRed));
    writePng(dir.file("small.png"), 3, 2, std::vector<Rgba>(6, kBlue));
    writeFile(dir.file("bad.png"), "not a picture");
    const std::vector<std::string> paths = {dir.file("big.png"), dir.file("missing.png"), dir.file("small.png"),
                                            dir.file("bad.png"), dir.file("big.png")};
    auto describe = [](const Result<ImageRef>& r) {
        return r.ok() ? std::to_string((*r.value()).width()) + "x" + std::to_string((*r.value()).height())
                      : r.error().text;
    };
    std::vector<std::string> plain, prefetched;
    PosixFiles files;
    SdlImageLoader one(files);
    for (const auto& p : paths) plain.push_back(describe(one.load(p)));
    for (size_t workers : {0, 2}) {
        WorkPool pool(workers);
        SdlImageLoader other(files, &pool);
        other.prefetch(paths);
        prefetched.clear();
        for (const auto& p : paths) prefetched.push_back(describe(other.load(p)));
        EXPECT_EQ(prefetched, plain) << workers << " workers";
    }
    EXPECT_EQ(plain[0], "300x200");
    EXPECT_EQ(plain[2], "3x2");

    // A loader that goes away with pictures still decoding waits for them.
    WorkPool pool(2);
    SdlImageLoader abandoned(files, &pool);
    abandoned.prefetch(paths);
}

TEST(SdlFontLoader, RejectsGarbageAndAcceptsTheGamesFont) {
    SdlFontLoader loader;
    const std::string garbage(4096, 'x');
    const unsigned char* g = reinterpret_cast<const unsigned char*>(garbage.data());
    struct Case {
        const unsigned char* data;
        size_t size;
    } bad[] = {{g, garbage.size()}, {g, 0}, {nullptr, 0}, {fontData(), 100}};
    for (const auto& c : bad) {
        auto font = loader.parse(c.data, c.size);
        ASSERT_FALSE(font.ok()) << c.size;
        EXPECT_EQ(font.error().text.rfind("font: ", 0), 0u) << font.error().text;
    }
    EXPECT_TRUE(loader.parse(fontData(), fontSize()).ok());
}

std::shared_ptr<TextFace> gameFace(double size = 24) {
    SdlFontLoader loader;
    auto source = loader.parse(fontData(), fontSize());
    if (!source.ok()) return nullptr;
    return (*source)->face(size);
}

TEST(SdlTextFace, MonospacedAdvanceInScreenUnits) {
    auto face = gameFace();
    ASSERT_TRUE(face);
    const double a = face->advance("A");
    EXPECT_GT(a, 0);
    EXPECT_EQ(face->advance("W"), a);
    EXPECT_EQ(face->advance("i"), a);
    EXPECT_NEAR(face->advance("SCORE 123"), 9 * a, 1.0);
    EXPECT_NEAR(face->advance("äöü"), 3 * a, 1.0);  // UTF-8, code points not bytes
    EXPECT_EQ(face->advance(""), 0);
    // Malformed UTF-8 is measured as replacement characters, never read past.
    EXPECT_EQ(face->advance("\xC3"), face->advance("\xEF\xBF\xBD"));
    EXPECT_EQ(face->advance("A\xE2\x82"), 3 * a);
    // A monospaced face of 24 units advances a bit over half its size.
    EXPECT_GT(a, 10);
    EXPECT_LT(a, 18);
    auto big = gameFace(48);
    EXPECT_NEAR(big->advance("A"), 2 * a, 1.0);
}

// ------------------------------------------------------------- drawing ----

// A software renderer drawing into an RGBA surface of w × h pixels, with a
// logical screen of the same size (one pixel a screen unit) unless a
// logical size is set.
class Canvas {
public:
    Canvas(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        context = std::make_shared<RenderContext>(RenderContext{SDL_CreateSoftwareRenderer(surface)});
        clear();
    }
    ~Canvas() {
        SDL_Renderer* r = context->renderer;
        context.reset();
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(surface);
    }
    void clear() {
        SDL_SetRenderDrawColor(context->renderer, 0, 0, 0, 255);
        SDL_RenderClear(context->renderer);
    }
    SdlScreen screen(int64_t logicalW = 0, int64_t logicalH = 0) {
        if (logicalW == 0) return SdlScreen(context, surface->w, surface->h, 1.0);
        SDL_RenderSetLogicalSize(context->renderer, int(logicalW), int(logicalH));
        return SdlScreen(context, logicalW, logicalH, double(surface->w) / double(logicalW));
    }
    Rgba at(int x, int y) const {
        SDL_RenderFlush(context->renderer);
        const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Bounding box of the pixels that are not black; false when there are none.
    bool litBox(int& x0, int& y0, int& x1, int& y1) const {
        x0 = y0 = 1 << 30;
        x1 = y1 = -1;
        for (int y = 0; y < surface->h; y++)
            for (int x = 0; x < surface->w; x++) {
                Rgba c = at(x, y);
                if (c.r || c.g || c.b) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
            }
        return x1 >= 0;
    }
    // Bounding box of the pixels in [x0, x1) × [y0, y1) whose red is at
    // least half way to white (the glyphs are white: their ink).
    struct Box {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        bool found() const { return x1 >= 0; }
        double centreX() const { return (x0 + x1 + 1) / 2.0; }  // in pixel edges
    };
    Box inkBox(int x0, int y0, int x1, int y1) const {
        SDL_RenderFlush(context->renderer);
        Box box;
        for (int y = std::max(0, y0); y < std::min(y1, surface->h); y++) {
            const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
            for (int x = std::max(0, x0); x < std::min(x1, surface->w); x++)
                if (row[x * 4] >= 128) {
                    box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                    box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
                }
        }
        return box;
    }
    SDL_Surface* surface;
    std::shared_ptr<RenderContext> context;
};

class Drawing : public ::testing::Test {
protected:
    PosixFiles files;  // first: the pictures read through it
    ImageRef load(int w, int h, const std::vector<Rgba>& pixels) {
        const std::string path = dir.file("img" + std::to_string(count++) + ".png");
        writePng(path, w, h, pixels);
        auto image = SdlImageLoader(files).load(path);
        EXPECT_TRUE(image.ok());
        return image.ok() ? *image : nullptr;
    }
    TempDir dir;
    int count = 0;
};

TEST_F(Drawing, TranslatedAndScaledImageCoversItsRect) {
    Canvas canvas(32, 32);
    auto image = load(2, 2, std::vector<Rgba>(4, kRed));
    auto screen = canvas.screen();
    Affine t;
    t.scale(3).translate(10, 5);  // covers x 10..15, y 5..10
    screen.drawImage(*image, t);
    int x0, y0, x1, y1;
    ASSERT_TRUE(canvas.litBox(x0, y0, x1, y1));
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(y0, 5);
    EXPECT_EQ(x1, 15);
    EXPECT_EQ(y1, 10);
    EXPECT_EQ(canvas.at(12, 7), kRed);
}

TEST_F(Drawing, PixelsGoToTheRendererAndComeBackForAnotherOne) {
    auto image = load(2, 1, {kRed, kBlue});
    const auto& sdlImage = dynamic_cast<const SdlImage&>(*image);
    EXPECT_TRUE(sdlImage.holdsPixels());
    Affine t;
    t.scale(4);
    {
        Canvas first(16, 8);
        auto screen = first.screen();
        screen.drawImage(*image, t);
        EXPECT_EQ(first.at(1, 1), kRed);
        EXPECT_EQ(first.at(5, 1), kBlue);
        EXPECT_FALSE(sdlImage.holdsPixels());  // the texture is the only copy
    }
    // A new renderer gets the same picture, decoded again from the file.
    {
        Canvas second(16, 8);
        auto screen = second.screen();
        screen.drawImage(*image, t);
        EXPECT_EQ(second.at(1, 1), kRed);
        EXPECT_EQ(second.at(5, 1), kBlue);
    }
    // With the file gone (or changed in size) there is nothing to draw, and
    // the size stays what it was.
    fs::remove(dir.file("img0.png"));
    Canvas third(16, 8);
    auto screen = third.screen();
    screen.drawImage(*image, t);
    int x0, y0, x1, y1;
    EXPECT_FALSE(third.litBox(x0, y0, x1, y1));
    EXPECT_EQ(image->width(), 2);
    EXPECT_EQ(image->height(), 1);
}

TEST_F(Drawing, NearestNeighbourSampling) {
    Canvas canvas(32, 8);
    auto image = load(2, 1, {kRed, kBlue});
    auto screen = canvas.screen();
    Affine t;
    t.scale(8);
    screen.drawImage(*image, t);
    // Scaled 8 times: eight pure red columns, then eight pure blue ones.
    for (int x = 0; x < 16; x++) EXPECT_EQ(canvas.at(x, 4), x < 8 ? kRed : kBlue) << x;
}

TEST_F(Drawing, RotationTurnsClockwiseAboutTheTopLeftCorner) {
    // A 4 × 2 image, left half red and right half blue.
    auto image = load(4, 2, {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue});
    struct Case {
        double angle;
        int x0, y0, x1, y1;  // the lit box
        int redX, redY, blueX, blueY;
    } cases[] = {
        // Quarter turn clockwise: the image's x axis points down the screen
        // and its y axis to the left of the corner at (20, 20).
        {std::numbers::pi / 2, 18, 20, 19, 23, 18, 20, 18, 23},
        // Half turn: the picture lies up and left of the corner.
        {std::numbers::pi, 16, 18, 19, 19, 19, 18, 16, 18},
        // Three quarters: the x axis points up.
        {-std::numbers::pi / 2, 20, 16, 21, 19, 20, 19, 20, 16},
    };
    for (const auto& c : cases) {
        Canvas canvas(40, 40);
        auto screen = canvas.screen();
        Affine t;
        t.rotate(c.angle).translate(20, 20);
        screen.drawImage(*image, t);
        int x0, y0, x1, y1;
        ASSERT_TRUE(canvas.litBox(x0, y0, x1, y1)) << c.angle;
        EXPECT_NEAR(x0, c.x0, 1) << c.angle;
        EXPECT_NEAR(y0, c.y0, 1) << c.angle;
        EXPECT_NEAR(x1, c.x1, 1) << c.angle;
        EXPECT_NEAR(y1, c.y1, 1) << c.angle;
        EXPECT_EQ((x1 - x0 + 1) * (y1 - y0 + 1), 8) << c.angle;
        EXPECT_EQ(canvas.at(c.redX, c.redY), kRed) << c.angle;
        EXPECT_EQ(canvas.at(c.blueX, c.blueY), kBlue) << c.angle;
    }
}

TEST_F(Drawing, FadeBlendsOverWhatIsThereAndIsResetAfterwards) {
    Canvas canvas(8, 8);
    auto red = load(8, 8, std::vector<Rgba>(64, kRed));
    auto blue = load(8, 8, std::vector<Rgba>(64, kBlue));
    auto halfClear = load(1, 1, {Rgba{255, 255, 255, 128}});
    auto screen = canvas.screen();
    screen.drawImage(*red, Affine{});
    screen.drawImage(*blue, Affine{}, ColorScale::fade(0.5f));
    Rgba mixed = canvas.at(4, 4);
    EXPECT_NEAR(mixed.r, 128, 2);
    EXPECT_NEAR(mixed.b, 128, 2);

    screen.drawImage(*blue, Affine{}, ColorScale::fade(0.0f));  // invisible
    EXPECT_EQ(canvas.at(4, 4), mixed);

    screen.drawImage(*blue, Affine{});  // unfaded again: the fade did not stick
    EXPECT_EQ(canvas.at(4, 4), kBlue);

    // Source-over with the image's own alpha.
    canvas.clear();
    screen.drawImage(*halfClear, Affine{});
    EXPECT_NEAR(canvas.at(0, 0).r, 128, 2);
    EXPECT_EQ(canvas.at(1, 1), kBlack);
    (void)kClear;
}

TEST_F(Drawing, LogicalScreenIsScaledToThePixels) {
    Canvas canvas(64, 32);
    auto image = load(1, 1, {kRed});
    auto screen = canvas.screen(16, 8);  // 4 pixels a unit
    EXPECT_EQ(screen.width(), 16);
    EXPECT_EQ(screen.height(), 8);
    Affine t;
    t.translate(2, 1);
    screen.drawImage(*image, t);
    int x0, y0, x1, y1;
    ASSERT_TRUE(canvas.litBox(x0, y0, x1, y1));
    EXPECT_EQ(x0, 8);
    EXPECT_EQ(y0, 4);
    EXPECT_EQ(x1, 11);
    EXPECT_EQ(y1, 7);
}

TEST_F(Drawing, ImageOutlivesItsRenderer) {
    auto image = load(2, 2, std::vector<Rgba>(4, kRed));
    {
        Canvas first(8, 8);
        first.screen().drawImage(*image, Affine{});
        EXPECT_EQ(first.at(1, 1), kRed);
    }
    // The texture went with the first renderer; a second one gets its own.
    Canvas second(8, 8);
    second.screen().drawImage(*image, Affine{});
    EXPECT_EQ(second.at(1, 1), kRed);
}

// ------------------------------------------- opaque pictures, the clear ----

TEST_F(Drawing, PicturesWithoutATranslucentPixelAreOpaque) {
    Rgba almost = kBlue;
    almost.a = 254;
    struct Case {
        std::vector<Rgba> pixels;
        bool opaque;
    } cases[] = {
        {{kRed, kBlue, kRed, kBlue}, true},
        {{kRed, kBlue, kRed, almost}, false},
        {{kClear, kBlue, kRed, kBlue}, false},
    };
    for (const auto& c : cases) {
        auto image = load(2, 2, c.pixels);
        auto* sdl = dynamic_cast<const SdlImage*>(image.get());
        ASSERT_TRUE(sdl);
        EXPECT_EQ(sdl->opaque(), c.opaque);
    }
}

// A frame drawn over stale pixels: whatever it draws must look as if the
// screen had been cleared to black first, whether or not it was.
class FrameStart : public Drawing {
protected:
    FrameStart() : canvas(16, 8) {
        stale = load(16, 8, std::vector<Rgba>(128, Rgba{0, 255, 0, 255}));
        tile = load(4, 4, std::vector<Rgba>(16, kBlue));
        halfClear = load(1, 1, {Rgba{255, 0, 0, 128}});
        canvas.screen().drawImage(*stale, Affine{});  // what the last frame left
    }
    // Tiles of 4 × 4 in a grid from (x0, y0) until the screen's edges,
    // leaving out column `skipColumn`.
    void tiles(SdlScreen& screen, int x0, int y0, int skipColumn = -1) {
        for (int y = y0; y < 8; y += 4)
            for (int x = x0, col = 0; x < 16; x += 4, col++) {
                if (col == skipColumn) continue;
                Affine t;
                t.translate(x, y);
                screen.drawImage(*tile, t);
            }
    }
    Canvas canvas;
    ImageRef stale, tile, halfClear;
};

TEST_F(FrameStart, OpaqueTilesCoveringTheScreenNeedNoClear) {
    auto screen = canvas.screen();
    screen.beginFrame(true);
    tiles(screen, -1, -2);  // offset like the scrolling background
    screen.drawImage(*halfClear, Affine{});  // a sprite over the tiles
    screen.finishFrame();
    EXPECT_FALSE(screen.cleared());
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++) {
            if (x || y) {
                EXPECT_EQ(canvas.at(x, y), kBlue) << x << "," << y;
            }
        }
    // The sprite blended over the tiles, not over black or the stale green.
    const Rgba sprite = canvas.at(0, 0);
    EXPECT_NEAR(sprite.r, 128, 2);
    EXPECT_NEAR(sprite.b, 127, 2);
    EXPECT_EQ(sprite.g, 0);
}

TEST_F(FrameStart, WhatTheFrameDoesNotCoverIsBlack) {
    struct Case {
        const char* what;
        std::function<void(SdlScreen&)> draw;
        Rgba expected00;  // the pixel at (0, 0) afterwards
    };
    const Case cases[] = {
        {"a column of tiles missing", [&](SdlScreen& s) { tiles(s, 0, 0, 0); }, kBlack},
        {"tiles short of the bottom edge", [&](SdlScreen& s) { tiles(s, 0, 1); }, kBlack},
        {"a translucent picture first",
         [&](SdlScreen& s) {
             s.drawImage(*halfClear, Affine{});
             tiles(s, 0, 0);
         },
         kBlue},
        {"text first",
         [&](SdlScreen& s) {
             s.drawText(*gameFace(), "x", 0, 0, TextAlign::Start, 1, {});
             tiles(s, 0, 0);
         },
         kBlue},
        {"the tiles faded",
         [&](SdlScreen& s) {
             for (int y = 0; y < 8; y += 4)
                 for (int x = 0; x < 16; x += 4) {
                     Affine t;
                     t.translate(x, y);
                     s.drawImage(*tile, t, ColorScale::fade(0.5f));
                 }
         },
         Rgba{0, 0, 128, 255}},
        {"the tiles turned",
         [&](SdlScreen& s) {
             Affine t;
             t.rotate(1e-9).scale(4);
             s.drawImage(*tile, t);
         },
         kBlue},
        {"nothing drawn", [](SdlScreen&) {}, kBlack},
    };
    for (const auto& c : cases) {
        canvas.screen().drawImage(*stale, Affine{});
        auto screen = canvas.screen();
        screen.beginFrame(true);
        c.draw(screen);
        screen.finishFrame();
        EXPECT_TRUE(screen.cleared()) << c.what;
        const Rgba p = canvas.at(0, 0);
        EXPECT_NEAR(p.r, c.expected00.r, 1) << c.what;
        EXPECT_NEAR(p.g, c.expected00.g, 1) << c.what;
        EXPECT_NEAR(p.b, c.expected00.b, 1) << c.what;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 16; x++) EXPECT_NE(canvas.at(x, y).g, 255) << c.what << " " << x << "," << y;
    }
}

// As the backdrop on a screen far taller than wide: many tiles, each
// needed.
TEST_F(FrameStart, ManyTilesCoverTheScreenUnlessOneIsMissing) {
    for (const int missing : {-1, 0, 22, 44}) {
        canvas.screen().drawImage(*stale, Affine{});
        auto screen = canvas.screen();
        screen.beginFrame(true);
        int n = 0;
        for (int y = -1; y < 8; y += 2)
            for (int x = -1; x < 16; x += 2, n++) {
                if (n == missing) continue;
                Affine t;
                t.scale(0.5).translate(x, y);
                screen.drawImage(*tile, t);
            }
        screen.finishFrame();
        ASSERT_EQ(n, 45);
        EXPECT_EQ(screen.cleared(), missing >= 0) << missing;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 16; x++) EXPECT_NE(canvas.at(x, y).g, 255) << missing << " " << x << "," << y;
    }
}

TEST_F(FrameStart, ALetterboxedScreenIsAlwaysCleared) {
    auto screen = canvas.screen();
    screen.beginFrame(false);
    tiles(screen, 0, 0);
    screen.finishFrame();
    EXPECT_TRUE(screen.cleared());
    EXPECT_EQ(canvas.at(5, 5), kBlue);
}

// ---------------------------------------------------------------- text ----

TEST(TextDrawing, AnchorsTheLineBoxAtStartOrCentre) {
    auto face = gameFace();
    ASSERT_TRUE(face);
    const double adv = face->advance("HHHH");
    struct Case {
        TextAlign align;
        double scale;
        double left;  // expected left end of the advance box
    } cases[] = {
        {TextAlign::Start, 1, 100},
        {TextAlign::Center, 1, 100 - adv / 2},
        {TextAlign::Start, 2, 100},
        {TextAlign::Center, 3, 100 - 3 * adv / 2},
    };
    for (const auto& c : cases) {
        Canvas canvas(400, 160);
        auto screen = canvas.screen();
        screen.drawText(*face, "HHHH", 100, 20, c.align, c.scale, ColorScale{});
        int x0, y0, x1, y1;
        ASSERT_TRUE(canvas.litBox(x0, y0, x1, y1)) << c.scale;
        const double width = adv * c.scale;
        // "H" has small side bearings and sits inside the line box.
        EXPECT_GE(x0, c.left - 1) << c.scale;
        EXPECT_LE(x0, c.left + 0.3 * width / 4) << c.scale;
        EXPECT_LE(x1, c.left + width) << c.scale;
        EXPECT_GE(x1, c.left + width - 0.3 * width / 4) << c.scale;
        EXPECT_GT(y0, 20) << c.scale;
        EXPECT_LT(y0, 20 + 12 * c.scale) << c.scale;
        EXPECT_LT(y1, 20 + 24 * c.scale) << c.scale;
        const Rgba white = canvas.at((x0 + 1), (y0 + y1) / 2);  // the H's left stem
        EXPECT_EQ(white, (Rgba{255, 255, 255, 255})) << c.scale;
    }
}

// The lit pixels of a canvas, cut to their bounding box.
std::vector<Rgba> inkPicture(const Canvas& canvas, int& w, int& h) {
    int x0, y0, x1, y1;
    if (!canvas.litBox(x0, y0, x1, y1)) return {};
    w = x1 - x0 + 1;
    h = y1 - y0 + 1;
    std::vector<Rgba> out;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) out.push_back(canvas.at(x, y));
    return out;
}

TEST(TextDrawing, ScaledTextIsRasterisedAtItsSizeNotStretched) {
    auto face = gameFace();
    ASSERT_TRUE(face);
    // A stretched glyph would have stems exactly twice as wide and blocky
    // edges; a glyph rasterised at 48 has stems of its own width. Compare
    // with the face of size 48 drawn at scale 1: the same ink.
    auto big = gameFace(48);
    struct Case {
        int logicalW, logicalH;  // of a 300 × 100 window; 0: one pixel a unit
        double scale;
    } cases[] = {{0, 0, 2}, {150, 50, 1}};
    for (const auto& c : cases) {
        Canvas a(300, 100), b(300, 100);
        auto sa = a.screen(c.logicalW, c.logicalH);
        auto sb = b.screen();
        sa.drawText(*face, "S", 5, 5, TextAlign::Start, c.scale, ColorScale{});
        sb.drawText(*big, "S", 10, 10, TextAlign::Start, 1, ColorScale{});
        int wa = 0, ha = 0, wb = 0, hb = 0;
        const auto inkA = inkPicture(a, wa, ha), inkB = inkPicture(b, wb, hb);
        ASSERT_FALSE(inkA.empty()) << c.scale;
        EXPECT_EQ(wa, wb) << c.scale;
        EXPECT_EQ(ha, hb) << c.scale;
        EXPECT_TRUE(inkA == inkB) << c.scale;
    }
}

// The window sizes the game is played at, from a small laptop to 4K.
struct WindowSize {
    int w, h;
};
constexpr WindowSize kWindowSizes[] = {{1280, 720}, {1366, 768}, {1920, 1080}, {2560, 1440}, {3840, 2160}};

// A canvas of a window's size with the game's logical screen on it.
struct GameWindow {
    explicit GameWindow(WindowSize size) : canvas(size.w, size.h) {
        int64_t lw = 0, lh = 0;
        LayoutSize(size.w, size.h, lw, lh);
        logicalW = static_cast<int>(lw), logicalH = static_cast<int>(lh);
        ppu = static_cast<double>(size.w) / static_cast<double>(lw);
    }
    SdlScreen screen() { return canvas.screen(logicalW, logicalH); }
    // The ink within the rows of screen units [top, bottom).
    Canvas::Box ink(double top, double bottom) const {
        return canvas.inkBox(0, static_cast<int>(top * ppu), canvas.surface->w,
                             static_cast<int>(std::ceil(bottom * ppu)));
    }
    Canvas canvas;
    int logicalW, logicalH;
    double ppu;  // window pixels per screen unit
};

TEST(TextLayout, CentredTextsAreCentredAtEveryWindowSize) {
    auto face = gameFace();
    ASSERT_TRUE(face);
    // Texts whose first and last glyphs have even side bearings, so their
    // ink is centred where their advance box is.
    struct Text {
        const char* text;
        double scale;
    } texts[] = {{"Press space to start", 2}, {"--- coded by Tobrin ---", 1}, {"HI THERE", 3}};
    for (const WindowSize size : kWindowSizes) {
        for (const auto& t : texts) {
            GameWindow window(size);
            auto screen = window.screen();
            screen.drawText(*face, t.text, 960, 400, TextAlign::Center, t.scale, ColorScale{});
            const auto box = window.ink(400, 400 + 32 * t.scale);
            ASSERT_TRUE(box.found()) << size.w << " " << t.text;
            EXPECT_NEAR(box.centreX(), 960 * window.ppu, 1.0) << size.w << " " << t.text;
        }
    }
}

TEST(TextLayout, CaretSitsUnderItsCharacterAtEveryWindowSize) {
    auto face = gameFace();
    ASSERT_TRUE(face);
    const double c = face->advance("A");
    const double left = 960 - 25 * c;  // the highscore table's left edge
    const std::string prefix = " 1.  ";
    for (const WindowSize size : kWindowSizes) {
        for (int k : {0, 7, 15, 60}) {
            // A row whose only ink is an "A" at name position k (after as
            // many blanks as the row number takes), and the caret under that
            // position, as the table draws them.
            GameWindow window(size);
            auto screen = window.screen();
            const double y = 300;
            screen.drawText(*face, std::string(prefix.size() + k, ' ') + "A", left, y,
                            TextAlign::Start, 1, ColorScale{});
            screen.drawText(*face, "^", left + face->advance(prefix) + k * c, y + 22, TextAlign::Start, 1,
                            ColorScale{});
            const auto letter = window.ink(y, y + 24.5);
            const auto caret = window.ink(y + 24.5, y + 50);
            ASSERT_TRUE(letter.found() && caret.found()) << size.w << " " << k;
            const double cell = (left + (5 + k + 0.5) * c) * window.ppu;
            EXPECT_NEAR(letter.centreX(), cell, 1.0) << size.w << " " << k;
            EXPECT_NEAR(caret.centreX(), letter.centreX(), 1.0) << size.w << " " << k;
        }
    }
}

TEST(TextDrawing, EmptyOrInvisibleTextDrawsNothing) {
    auto face = gameFace();
    Canvas canvas(200, 60);
    auto screen = canvas.screen();
    screen.drawText(*face, "", 10, 10, TextAlign::Start, 1, ColorScale{});
    screen.drawText(*face, "HELLO", 10, 10, TextAlign::Start, 1, ColorScale::fade(0));
    screen.drawText(*face, "HELLO", 10, 10, TextAlign::Start, 0, ColorScale{});
    int x0, y0, x1, y1;
    EXPECT_FALSE(canvas.litBox(x0, y0, x1, y1));
    screen.drawText(*face, "HELLO", 10, 10, TextAlign::Start, 1, ColorScale::fade(0.5f));
    ASSERT_TRUE(canvas.litBox(x0, y0, x1, y1));
    Uint8 brightest = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) brightest = std::max(brightest, canvas.at(x, y).r);
    EXPECT_NEAR(brightest, 128, 2);
}

TEST(TextDrawing, GlyphsAreKeptInOneAtlasTexture) {
    auto face = gameFace();
    auto* sdlFace = dynamic_cast<SdlTextFace*>(face.get());
    ASSERT_TRUE(sdlFace);
    Canvas canvas(400, 100);
    auto screen = canvas.screen();
    for (int i = 0; i < 3; i++) screen.drawText(*face, "SCORE", 0, 0, TextAlign::Start, 1, {});
    EXPECT_EQ(sdlFace->rasterisations(), 5u);
    screen.drawText(*face, "SCORE", 0, 0, TextAlign::Start, 2, {});  // another size
    EXPECT_EQ(sdlFace->rasterisations(), 10u);
    // A frame's worth of texts at three sizes comes from one texture: drawing
    // from many textures in turn is what makes text slow.
    screen.drawText(*face, "Press space to start", 0, 0, TextAlign::Start, 2, {});
    screen.drawText(*face, " 1.  ZAPPER ZED         10     2.000.000", 0, 40, TextAlign::Start, 1, {});
    screen.drawText(*face, "tea break!", 0, 0, TextAlign::Start, 3, {});
    EXPECT_EQ(sdlFace->atlasPages(), 1u);
}

TEST(TextDrawing, PreparedGlyphsAreThoseTheDrawingNeedsAndNothingIsDrawn) {
    auto face = gameFace();
    auto* sdlFace = dynamic_cast<SdlTextFace*>(face.get());
    ASSERT_TRUE(sdlFace);
    Canvas canvas(400, 100);
    auto screen = canvas.screen();
    screen.prepareText(*face, "SCORE", 0, 0, TextAlign::Start, 1, {});
    screen.prepareText(*face, "TEA", 200, 40, TextAlign::Center, 2, {});
    // Texts that would not show need no glyphs: invisible, below the screen.
    screen.prepareText(*face, "XYZ", 0, 0, TextAlign::Start, 1, ColorScale::fade(0));
    screen.prepareText(*face, "JKL", 0, 101, TextAlign::Start, 1, {});
    EXPECT_EQ(sdlFace->rasterisations(), 8u);
    int x0, y0, x1, y1;
    EXPECT_FALSE(canvas.litBox(x0, y0, x1, y1));
    // Drawing them then rasterises nothing more.
    screen.drawText(*face, "SCORE", 0, 0, TextAlign::Start, 1, {});
    screen.drawText(*face, "TEA", 200, 40, TextAlign::Center, 2, {});
    EXPECT_EQ(sdlFace->rasterisations(), 8u);
    EXPECT_TRUE(canvas.litBox(x0, y0, x1, y1));
}

TEST(TextDrawing, AGlyphTooLargeForAPageGetsALargerPage) {
    auto face = gameFace();
    auto* sdlFace = dynamic_cast<SdlTextFace*>(face.get());
    ASSERT_TRUE(sdlFace);
    Canvas canvas(800, 800);
    auto screen = canvas.screen();
    // 30 times the face's size: a capital taller than a page of the atlas.
    screen.drawText(*face, "M", 0, 0, TextAlign::Start, 30, {});
    int x0, y0, x1, y1;
    ASSERT_TRUE(canvas.litBox(x0, y0, x1, y1));
    EXPECT_GT(y1 - y0 + 1, SdlTextFace::kAtlasPageSize);
    ASSERT_EQ(sdlFace->atlasPages(), 1u);
    EXPECT_EQ(sdlFace->atlasPixels(), int64_t{1024} * 1024);
    // Text of the usual sizes goes into the room left beside it.
    screen.drawText(*face, "SCORE", 0, 0, TextAlign::Start, 1, {});
    EXPECT_EQ(sdlFace->atlasPages(), 1u);
}

TEST(TextDrawing, AFullAtlasIsEmptiedAndDrawsAsBefore) {
    auto face = gameFace();
    auto* sdlFace = dynamic_cast<SdlTextFace*>(face.get());
    ASSERT_TRUE(sdlFace);
    // Glyphs of 240 pixels fill the pages after a few hundred: Latin and
    // Cyrillic letters, each of its own shape.
    std::u32string letters;
    for (char32_t ch = 0x100; ch < 0x180; ch++) letters += ch;
    for (char32_t ch = 0x400; ch < 0x510; ch++) letters += ch;
    Canvas canvas(400, 400);
    auto screen = canvas.screen();
    for (char32_t ch : letters)
        screen.drawText(*face, runesToUtf8(std::u32string(1, ch)), 0, 0, TextAlign::Start, 10, {});
    ASSERT_GE(letters.size(), 400u);
    EXPECT_EQ(sdlFace->rasterisations(), letters.size());
    EXPECT_EQ(sdlFace->atlasPixels(), SdlTextFace::kAtlasPixels);
    EXPECT_LT(sdlFace->cachedGlyphs(), letters.size());
    // Texts drawn now look as from a fresh face.
    auto fresh = gameFace();
    Canvas expected(400, 400);
    auto freshScreen = expected.screen();
    canvas.clear();
    for (const char* text : {"Sg", "\xC4\x80\xD0\x80"}) {  // new glyphs, and the first ones drawn above
        screen.drawText(*face, text, 10, 10, TextAlign::Start, 10, {});
        freshScreen.drawText(*fresh, text, 10, 10, TextAlign::Start, 10, {});
    }
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 400; x++) ASSERT_EQ(canvas.at(x, y), expected.at(x, y)) << x << "," << y;
    // So many glyphs at the small size that not all can be known at once.
    for (char32_t ch = 0x4E00; ch < 0x4E00 + SdlTextFace::kGlyphLimit + 100; ch++)
        screen.drawText(*face, runesToUtf8(std::u32string(1, ch)), 0, 0, TextAlign::Start, 1, {});
    EXPECT_LE(sdlFace->cachedGlyphs(), SdlTextFace::kGlyphLimit);
    EXPECT_LE(sdlFace->atlasPixels(), SdlTextFace::kAtlasPixels);
    // With every page of the usual size made, a glyph too large for them
    // still finds room.
    ASSERT_EQ(sdlFace->atlasPixels(), SdlTextFace::kAtlasPixels);
    canvas.clear();
    screen.drawText(*face, "M", 0, 0, TextAlign::Start, 30, {});
    int x0, y0, x1, y1;
    EXPECT_TRUE(canvas.litBox(x0, y0, x1, y1));
    EXPECT_LE(sdlFace->atlasPixels(), SdlTextFace::kAtlasPixels);
}

TEST(TextDrawing, AGlyphThatFailsIsNotTriedAgainAndCutsNothing) {
    auto face = gameFace();
    auto* sdlFace = dynamic_cast<SdlTextFace*>(face.get());
    ASSERT_TRUE(sdlFace);
    const double c = face->advance("A");
    Canvas canvas(200, 60);
    auto screen = canvas.screen();
    // The font renders no picture for U+0000.
    const std::string text("A\0B", 3);
    screen.drawText(*face, text, 10, 10, TextAlign::Start, 1, {});
    const size_t tried = sdlFace->rasterisations();
    EXPECT_EQ(tried, 3u);
    for (int frame = 0; frame < 5; frame++) screen.drawText(*face, text, 10, 10, TextAlign::Start, 1, {});
    EXPECT_EQ(sdlFace->rasterisations(), tried);
    // The B after the NUL is drawn in the third cell.
    const auto b = canvas.inkBox(static_cast<int>(10 + 2 * c), 0, 200, 60);
    ASSERT_TRUE(b.found());
    EXPECT_LT(b.x1, 10 + 3 * c + 1);
}

TEST(TextDrawing, ALongTextCostsOnlyWhatIsOnScreen) {
    auto face = gameFace();
    auto* sdlFace = dynamic_cast<SdlTextFace*>(face.get());
    ASSERT_TRUE(sdlFace);
    const double c = face->advance("A");
    Canvas canvas(400, 60);
    auto screen = canvas.screen();
    std::u32string runes;
    for (char32_t i = 0; i < 100000; i++) runes += 0x4E00 + i % 20000;
    const std::string text = runesToUtf8(runes);
    screen.drawText(*face, text, 0, 10, TextAlign::Start, 1, {});
    // The cells on the 400 pixels and the one beyond the edge, nothing more.
    EXPECT_LE(sdlFace->rasterisations(), static_cast<size_t>(400 / c + 3));
    int x0, y0, x1, y1;
    ASSERT_TRUE(canvas.litBox(x0, y0, x1, y1));
    EXPECT_EQ(x1, 399);  // up to the edge
    // A text far below the screen costs nothing.
    screen.drawText(*face, "below", 0, 61, TextAlign::Start, 1, {});
    EXPECT_LE(sdlFace->rasterisations(), static_cast<size_t>(400 / c + 3));
}

}  // namespace
