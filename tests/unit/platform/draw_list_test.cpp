// A frame's drawing recorded: replayed call for call, and told apart from
// the frame shown last only where something would look different.
#include <gtest/gtest.h>

#include "fakes.h"
#include "platform/app/draw_list.h"

using namespace shardfall;
using namespace fakes;

namespace {

// Where the scene's pictures and text stand; a case changes one of them.
struct Place {
    // The cases below that write the scene out by hand repeat these numbers (20, 960, 3), so a
    // default changed here has to be changed there too.
    double imageY = 20, textX = 960, textScale = 3;
};

// Draws through the Screen interface, so the same three calls can go into a DrawList or straight
// to a RecordingScreen. They cover a picture without a colour, one with a colour, and a text.
void drawScene(Screen& s, const Image& a, const Image& b, const TextFace& face, Place at = {}) {
    Affine t;
    t.translate(10, at.imageY);
    s.drawImage(a, t);
    s.drawImage(b, t, ColorScale::fade(0.5f));
    s.drawText(face, "tea break!", at.textX, 540, TextAlign::Center, at.textScale, ColorScale{});
}

}  // namespace

TEST(DrawList, ReplaysEveryCallInOrder) {
    auto a = image("a", 4, 4), b = image("b", 8, 8);
    FakeFace face;
    DrawList list;
    list.begin(1920, 1080, 1.5);
    drawScene(list, *a, *b, face);
    // One screen gets the scene directly and serves as the reference; the other gets it by way of
    // the list.
    RecordingScreen direct, replayed;
    drawScene(direct, *a, *b, face);
    list.replay(replayed);
    // Stops the test here on a wrong count, since the checks below index calls 0 to 2.
    ASSERT_EQ(replayed.calls.size(), 3u);
    EXPECT_EQ(replayed.names(), direct.names());
    // A picture drawn without a colour must come back as that same kind of call, not as one with a
    // neutral colour filled in.
    EXPECT_FALSE(replayed.calls[0].hasColor);
    EXPECT_TRUE(replayed.calls[1].hasColor);
    EXPECT_EQ(replayed.calls[1].color.a, 0.5f);
    EXPECT_EQ(replayed.calls[2].x, 960);
    EXPECT_EQ(replayed.calls[2].scale, 3);
    EXPECT_EQ(list.pixelsPerUnit(), 1.5);
}

TEST(DrawList, AFrameIsTheSameOnlyWhenNothingWouldLookDifferent) {
    // The twin shares name and size with the first picture but is another object, so comparing
    // names or sizes would not tell them apart.
    auto a = image("a", 4, 4), b = image("b", 8, 8), twin = image("a", 4, 4);
    FakeFace face, otherFace;
    DrawList shown;
    shown.begin(1920, 1080, 1);
    drawScene(shown, *a, *b, face);

    struct Case {
        const char* what;
        int64_t w, h;
        double ppu;
        std::function<void(Screen&)> draw;
        bool same;
    } cases[] = {
        {"the same calls", 1920, 1080, 1, [&](Screen& s) { drawScene(s, *a, *b, face); }, true},
        {"another screen height", 1920, 1200, 1, [&](Screen& s) { drawScene(s, *a, *b, face); }, false},
        {"another pixel size", 1920, 1080, 2, [&](Screen& s) { drawScene(s, *a, *b, face); }, false},
        {"a text moved", 1920, 1080, 1, [&](Screen& s) { drawScene(s, *a, *b, face, {.textX = 961}); }, false},
        {"a text larger", 1920, 1080, 1, [&](Screen& s) { drawScene(s, *a, *b, face, {.textScale = 3.5}); },
         false},
        {"the pictures a unit lower", 1920, 1080, 1, [&](Screen& s) { drawScene(s, *a, *b, face, {.imageY = 21}); },
         false},
        {"another picture of the same name", 1920, 1080, 1, [&](Screen& s) { drawScene(s, *twin, *b, face); },
         false},
        {"another face", 1920, 1080, 1, [&](Screen& s) { drawScene(s, *a, *b, otherFace); }, false},
        {"one call more", 1920, 1080, 1,
         [&](Screen& s) {
             drawScene(s, *a, *b, face);
             // The first three calls equal the shown frame's, so only the number of calls gives
             // the difference away.
             s.drawImage(*a, Affine{});
         },
         false},
        {"the blink's off phase", 1920, 1080, 1,
         [&](Screen& s) {
             // The reverse of the case above: the two pictures match and the text is left out, so
             // this frame is a mere beginning of the shown one.
             Affine t;
             t.translate(10, 20);
             s.drawImage(*a, t);
             s.drawImage(*b, t, ColorScale::fade(0.5f));
         },
         false},
        {"another fade", 1920, 1080, 1,
         [&](Screen& s) {
             // Written out because Place has no field for the fade; all but the 0.6 must equal
             // drawScene's defaults.
             Affine t;
             t.translate(10, 20);
             s.drawImage(*a, t);
             s.drawImage(*b, t, ColorScale::fade(0.6f));
             s.drawText(face, "tea break!", 960, 540, TextAlign::Center, 3, ColorScale{});
         },
         false},
        {"another text", 1920, 1080, 1,
         [&](Screen& s) {
             Affine t;
             t.translate(10, 20);
             s.drawImage(*a, t);
             s.drawImage(*b, t, ColorScale::fade(0.5f));
             // As long as the scene's text and different only in its last character, so the
             // characters themselves must be compared.
             s.drawText(face, "tea break?", 960, 540, TextAlign::Center, 3, ColorScale{});
         },
         false},
    };
    for (const Case& c : cases) {
        // A new list for each case, so no calls carry over from the case before.
        DrawList next;
        next.begin(c.w, c.h, c.ppu);
        c.draw(next);
        EXPECT_EQ(next.sameAs(shown), c.same) << c.what;
    }
}

TEST(DrawList, ReusesItsStorageFromFrameToFrame) {
    auto a = image("a", 4, 4), b = image("b", 8, 8);
    FakeFace face;
    DrawList list;
    list.begin(1920, 1080, 1);
    drawScene(list, *a, *b, face);
    // The same size as before: begin must drop the three recorded calls even when the screen has
    // not changed.
    list.begin(1920, 1080, 1);
    EXPECT_EQ(list.size(), 0u);
    RecordingScreen none;
    list.replay(none);
    EXPECT_TRUE(none.calls.empty()) << "a new frame starts empty";
}

TEST(DrawList, VisitsThisFramesTextsInOrder) {
    auto a = image("a", 4, 4);
    FakeFace face;
    DrawList list;
    // Holds the list by reference, so each call describes the frame recorded at that moment.
    auto texts = [&list, &face] {
        std::vector<std::string> seen;
        list.forEachText([&](const TextFace& f, const std::string& text, double x, double y, TextAlign align,
                             double scale, const ColorScale& color) {
            EXPECT_EQ(&f, &face);
            // The casts keep the decimals out of the string: x 3, y 4, centred, scale 2 and alpha
            // 0.5 give "two at 3,4 centred x2 faded".
            seen.push_back(text + " at " + std::to_string(static_cast<int>(x)) + "," +
                           std::to_string(static_cast<int>(y)) + (align == TextAlign::Center ? " centred" : "") +
                           " x" + std::to_string(static_cast<int>(scale)) + (color.a < 1 ? " faded" : ""));
        });
        return seen;
    };
    list.begin(1920, 1080, 1);
    list.drawText(face, "one", 1, 2, TextAlign::Start, 1, ColorScale{});
    // A picture between the two texts, which the visit must pass over without losing their order.
    list.drawImage(*a, Affine{});
    list.drawText(face, "two", 3, 4, TextAlign::Center, 2, ColorScale::fade(0.5f));
    EXPECT_EQ(texts(), (std::vector<std::string>{"one at 1,2 x1", "two at 3,4 centred x2 faded"}));
    // A smaller frame after it: the texts of the frame before are gone.
    list.begin(1920, 1080, 1);
    // One text now where there were two: if the earlier frame's entries were still visited, "two"
    // would turn up beside "three".
    list.drawImage(*a, Affine{});
    list.drawText(face, "three", 5, 6, TextAlign::Start, 3, ColorScale{});
    EXPECT_EQ(texts(), (std::vector<std::string>{"three at 5,6 x3"}));
}
