// Where the window opens and how large, for displays of every shape.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/video/window_fit.h"

using namespace shardfall;

namespace shardfall {
// Checks window placement on plain rectangles: a table feeds FitWindow a usable area and a wished
// size, and a second test pins the least size from MinimumWindow. The printer sits in the
// rectangle's own namespace so that GoogleTest finds it by argument-dependent lookup.
void PrintTo(const WindowRect& r, std::ostream* out) { *out << r.w << "x" << r.h << "+" << r.x << "+" << r.y; }
}  // namespace shardfall

TEST(WindowFit, AWindowAPlayerWouldChooseInsideTheUsableArea) {
    // Rectangles read x, y, w, h. In the first row two thirds of 1050 is 700, 16:9 makes that 1244
    // wide and then 699 high, rounded down; centring gives x = (1920 - 1244) / 2 = 338 and y = 30
    // + (1050 - 699) / 2 = 205.
    struct Case {
        const char* what;
        WindowRect usable;
        // Zero in both means that no size was asked for.
        int64_t wantW, wantH;
        WindowRect expected;
    } cases[] = {
        {"1080p, a panel at the top: two thirds, 16:9", {0, 30, 1920, 1050}, 0, 0, {338, 205, 1244, 699}},
        {"4K", {0, 0, 3840, 2160}, 0, 0, {640, 360, 2560, 1440}},
        {"21:9: limited by the height", {0, 0, 2560, 1080}, 0, 0, {640, 180, 1280, 720}},
        {"portrait: the display's own shape", {0, 0, 1080, 1920}, 0, 0, {180, 320, 720, 1280}},
        {"square: a landscape window", {0, 0, 1200, 1200}, 0, 0, {200, 375, 800, 450}},
        {"a second display to the right", {1920, 0, 1920, 1080}, 0, 0, {2240, 180, 1280, 720}},
        {"the size asked for", {0, 0, 1920, 1080}, 1000, 700, {460, 190, 1000, 700}},
        {"a size too large is cut to the area", {0, 0, 1920, 1080}, 5000, 3000, {0, 0, 1920, 1080}},
        {"a size too small grows to the least", {0, 0, 1920, 1080}, 100, 50, {640, 360, 640, 360}},
        {"a display smaller than the least window", {0, 0, 600, 300}, 0, 0, {0, 0, 600, 300}},
        {"a tiny portrait display", {0, 0, 300, 500}, 0, 0, {0, 0, 300, 500}},
        {"a wide strip", {0, 0, 16000, 200}, 0, 0, {7680, 0, 640, 200}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitWindow(c.usable, c.wantW, c.wantH), c.expected) << c.what;
}

TEST(WindowFit, TheLeastWindowFollowsTheDisplaysShape) {
    EXPECT_EQ(MinimumWindow({0, 0, 1920, 1080}), (WindowRect{0, 0, 640, 360}));
    EXPECT_EQ(MinimumWindow({0, 0, 1080, 1920}), (WindowRect{0, 0, 360, 640}));
    // Both sides are below 640x360, so the area itself becomes the least size.
    EXPECT_EQ(MinimumWindow({0, 0, 500, 200}), (WindowRect{0, 0, 500, 200}));
}
