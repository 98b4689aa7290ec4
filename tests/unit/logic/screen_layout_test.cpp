// The pieces the screens are laid out with: text boxes, the least legible
// size, the shapes wider than 16:9, hints packed into lines and columns,
// blocks of lines and where they may go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "logic/screens/screen_layout.h"

using namespace shardfall;
using fakes::FakeFace;

namespace {

// A line as text, key names in [brackets].
std::string shown(const RichLine& line) {
    std::string out;
    for (const Piece& p : line) out += p.key ? "[" + p.text + "]" : p.text;
    return out;
}

std::vector<std::string> shown(const std::vector<RichLine>& lines) {
    std::vector<std::string> out;
    for (const RichLine& l : lines) out.push_back(shown(l));
    return out;
}

const std::vector<KeyHint> kHints = {{"←/→", "turn"}, {"↑", "thrust"}, {"Space", "fire"}, {"F11", "full screen"}};

}  // namespace

TEST(ScreenLayout, TextBoxes) {
    const FakeFace face;  // 14 units a character
    struct Case {
        std::string text;
        double x, y;
        TextAlign align;
        double scale;
        Box box;
    } cases[] = {
        {"abcd", 100, 20, TextAlign::Start, 1, {100, 20, 156, 48}},
        {"abcd", 100, 20, TextAlign::Center, 1, {72, 20, 128, 48}},
        {"←/→", 0, 0, TextAlign::Start, 2, {0, 0, 84, 56}},  // characters, not bytes
        {"", 50, 5, TextAlign::Center, 3, {50, 5, 50, 89}},
    };
    for (const auto& c : cases) {
        const Box b = textBox(face, c.text, c.x, c.y, c.align, c.scale);
        EXPECT_DOUBLE_EQ(b.left, c.box.left) << c.text;
        EXPECT_DOUBLE_EQ(b.top, c.box.top) << c.text;
        EXPECT_DOUBLE_EQ(b.right, c.box.right) << c.text;
        EXPECT_DOUBLE_EQ(b.bottom, c.box.bottom) << c.text;
    }
    // Boxes that only touch do not meet.
    EXPECT_FALSE((Box{0, 0, 10, 10}).overlaps({10, 0, 20, 10}));
    EXPECT_FALSE((Box{0, 0, 10, 10}).overlaps({0, 10, 10, 20}));
    EXPECT_TRUE((Box{0, 0, 10, 10}).overlaps({9.5, 9.5, 20, 20}));
    EXPECT_TRUE((Box{0, 0, 10, 10}).inside(10, 10));
    EXPECT_FALSE((Box{-0.5, 0, 10, 10}).inside(10, 10));
    EXPECT_FALSE((Box{0, 0, 10, 10.5}).inside(10, 10));
}

TEST(ScreenLayout, LegibleScaleAndWideShapes) {
    struct Case {
        double pixelsPerUnit, scale;
    } cases[] = {
        {2, 1}, {1, 1}, {1280.0 / 1920, 1}, {1279.0 / 1920, 1280.0 / 1279}, {0.5, 4.0 / 3}, {0, 1}, {-1, 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(legibleScale(c.pixelsPerUnit), c.scale, 1e-12) << c.pixelsPerUnit;

    struct Shape {
        int64_t w, h;
        bool wider;
    } shapes[] = {
        {1920, 1080, false}, {1920, 1079, true}, {1920, 1200, false}, {1920, 810, true},
        {1920, 540, true},   {1920, 3413, false},
    };
    for (const auto& s : shapes) EXPECT_EQ(widerThan16by9(s.w, s.h), s.wider) << s.h;
}

TEST(ScreenLayout, HintsPackedIntoLines) {
    struct Case {
        size_t maxChars;
        std::vector<std::string> lines;
    } cases[] = {
        {100, {"[←/→] turn   [↑] thrust   [Space] fire   [F11] full screen"}},
        {30, {"[←/→] turn   [↑] thrust", "[Space] fire   [F11] full screen"}},
        {19, {"[←/→] turn   [↑] thrust", "[Space] fire", "[F11] full screen"}},
        {5, {"[←/→] turn", "[↑] thrust", "[Space] fire", "[F11] full screen"}},  // each on a line of its own
    };
    for (const auto& c : cases) EXPECT_EQ(shown(flowHints(kHints, c.maxChars)), c.lines) << c.maxChars;
    EXPECT_TRUE(flowHints({}, 48).empty());
    EXPECT_EQ(shown(columnHints(kHints)), (std::vector<std::string>{"[←/→]   turn", "[↑]     thrust",
                                                                    "[Space] fire", "[F11]   full screen"}));
}

TEST(ScreenLayout, BlocksOfLines) {
    const FakeFace face;
    const std::vector<RichLine> first = flowHints({{"A", "bc"}, {"D", "ef"}}, 48);  // "A bc   D ef": 11
    const std::vector<RichLine> second = flowHints({{"G", "h"}}, 48);              // "G h": 3
    struct Case {
        double scale;
        bool centred;
        double left, right;  // of the block
    } cases[] = {
        {1, true, 1000 - 77, 1000 + 77},  // the longer line, 11 characters, about x
        {2, false, 1000, 1000 + 308},     // from x
    };
    for (const auto& c : cases) {
        const TextBlock b = stackLines(face, {first, {}, second}, c.scale, 1000, c.centred, 100);
        ASSERT_EQ(b.lines.size(), 2u);
        EXPECT_EQ(b.lines[0].text, "A bc   D ef");
        EXPECT_EQ(b.lines[1].text, "G h");
        // One line in the first group: the second starts a pitch and a gap lower.
        EXPECT_DOUBLE_EQ(b.lines[0].y, 100);
        EXPECT_DOUBLE_EQ(b.lines[1].y, 100 + (34 + 12) * c.scale);
        EXPECT_DOUBLE_EQ(b.lines[1].x, c.centred ? 1000 - 21 : 1000);
        EXPECT_DOUBLE_EQ(b.box.left, c.left);
        EXPECT_DOUBLE_EQ(b.box.top, 100);
        EXPECT_DOUBLE_EQ(b.box.right, c.right);
        EXPECT_DOUBLE_EQ(b.box.bottom, b.lines[1].y + 28 * c.scale);
        // Each piece follows the one before it: "A", " bc", "   ", "D", " ef".
        const auto& pieces = b.lines[0].pieces;
        ASSERT_EQ(pieces.size(), 5u);
        EXPECT_DOUBLE_EQ(pieces[3].x - pieces[0].x, 7 * 14 * c.scale);
        EXPECT_TRUE(pieces[0].key);
        EXPECT_FALSE(pieces[1].key);
    }
    // Placed: on the screen and clear of what is taken.
    TextBlock b = stackLines(face, {first}, 1, 960, true, 100);
    EXPECT_TRUE(b.fits(1920, 1080, {{0, 0, 1920, 100}}));
    EXPECT_FALSE(b.fits(1920, 1080, {{0, 0, 1920, 101}}));
    EXPECT_FALSE(b.fits(1920, 127, {}));
    b.move(-1000, 0);  // its left end off the screen
    EXPECT_FALSE(b.fits(1920, 1080, {}));
    EXPECT_FALSE(TextBlock{}.fits(1920, 1080, {}));
}

TEST(ScreenLayout, OutlineOffset) {
    struct Case {
        double pixelsPerUnit, scale, offset;
    } cases[] = {{1, 1, 1.5}, {2, 1, 0.75}, {0.5, 1, 2.8}, {0.5, 2, 3}, {0, 1, 2.8}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(outlineOffset(c.pixelsPerUnit, c.scale), c.offset) << c.pixelsPerUnit << " " << c.scale;
}
