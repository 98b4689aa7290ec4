// A screen of another shape, letterboxed: its pictures and texts land in the
// centred picture, uniformly scaled, and the bars around it are covered
// black whole without a pixel of the picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "affine_check.h"
#include "fakes.h"
#include "logic/screens/fitted_screen.h"

using namespace shardfall;
using namespace fakes;

namespace {

struct Case {
    const char* what;
    int64_t targetW, targetH, w, h;
    Box picture;  // expected, in the target's units
};

// The box a picture's (unturned) transform gives it.
Box boxOf(const DrawCall& c, double w, double h) {
    double x0, y0, x1, y1;
    c.transform.apply(0, 0, x0, y0);
    c.transform.apply(w, h, x1, y1);
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

bool within(const Box& inner, const Box& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

TEST(FittedScreen, DrawsIntoTheCentredPictureAndCoversTheBars) {
    const Case cases[] = {
        {"upright in 16:9", 1920, 1080, 1920, 3413, {960 - 1920 * (1080 / 3413.0) / 2, 0, 960 + 1920 * (1080 / 3413.0) / 2, 1080}},
        {"16:9 upright", 1920, 3413, 1920, 1080, {0, (3413 - 1080) / 2.0, 1920, (3413 + 1080) / 2.0}},
        {"21:9 in 5:4", 1920, 1536, 1920, 823, {0, (1536 - 823) / 2.0, 1920, (1536 + 823) / 2.0}},
        {"the same shape", 1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
        {"half the size", 1920, 1080, 960, 540, {0, 0, 1920, 1080}},
    };
    const auto tile = image("background", 512, 300);  // no square: its longer side must not reach in
    const auto rock = image("asteroid", 480, 480);
    FakeFace face;
    for (const Case& c : cases) {
        RecordingScreen target(c.targetW, c.targetH, 0.5);
        FittedScreen fitted(target, c.w, c.h);
        EXPECT_EQ(fitted.width(), c.w) << c.what;
        EXPECT_EQ(fitted.height(), c.h) << c.what;
        const Box& p = fitted.picture();
        EXPECT_NEAR(p.left, c.picture.left, 1e-9) << c.what;
        EXPECT_NEAR(p.top, c.picture.top, 1e-9) << c.what;
        EXPECT_NEAR(p.right, c.picture.right, 1e-9) << c.what;
        EXPECT_NEAR(p.bottom, c.picture.bottom, 1e-9) << c.what;
        const double k = (p.right - p.left) / static_cast<double>(c.w);
        EXPECT_NEAR((p.bottom - p.top) / static_cast<double>(c.h), k, 1e-9) << c.what << ": uniform";
        EXPECT_DOUBLE_EQ(fitted.pixelsPerUnit(), 0.5 * k) << c.what;

        // A rock over the fitted screen's bottom right corner, and a text.
        Affine t;
        t.translate(static_cast<double>(c.w) - 240, static_cast<double>(c.h) - 240);
        fitted.drawImage(*rock, t);
        fitted.drawText(face, "12", 100, 50, TextAlign::Center, 2, ColorScale{});
        ASSERT_EQ(target.calls.size(), 2u);
        EXPECT_TRUE(mapsTo(target.calls[0].transform, 240, 240, p.right, p.bottom)) << c.what;
        EXPECT_TRUE(mapsTo(target.calls[0].transform, 0, 0, p.right - 240 * k, p.bottom - 240 * k)) << c.what;
        const DrawCall& text = target.calls[1];
        EXPECT_NEAR(text.x, p.left + 100 * k, 1e-9) << c.what;
        EXPECT_NEAR(text.y, p.top + 50 * k, 1e-9) << c.what;
        EXPECT_NEAR(text.scale, 2 * k, 1e-9) << c.what;
        EXPECT_EQ(text.align, TextAlign::Center) << c.what;

        // Every bar is covered whole by one black copy, none of which
        // touches the picture.
        target.calls.clear();
        fitted.coverOutside(*tile);
        const double tw = static_cast<double>(c.targetW), th = static_cast<double>(c.targetH);
        std::vector<Box> bars;
        if (p.left > 1e-9) bars.push_back({0, 0, p.left, th});
        if (p.right < tw - 1e-9) bars.push_back({p.right, 0, tw, th});
        if (p.top > 1e-9) bars.push_back({0, 0, tw, p.top});
        if (p.bottom < th - 1e-9) bars.push_back({0, p.bottom, tw, th});
        EXPECT_EQ(target.calls.size(), bars.size()) << c.what;
        std::vector<Box> covers;
        for (const DrawCall& call : target.calls) {
            EXPECT_TRUE(call.hasColor && call.color.r == 0 && call.color.g == 0 && call.color.b == 0 &&
                        call.color.a == 1)
                << c.what;
            const Box b = boxOf(call, 512, 300);
            // (Within rounding: a copy's edge lands on the picture's edge.)
            EXPECT_FALSE(b.overlaps({p.left + 1e-9, p.top + 1e-9, p.right - 1e-9, p.bottom - 1e-9})) << c.what;
            covers.push_back(b);
        }
        for (const Box& bar : bars)
            EXPECT_TRUE(std::any_of(covers.begin(), covers.end(), [&](const Box& b) { return within(bar, b); }))
                << c.what;
    }
}

TEST(FittedScreen, AScreenOfNoSizeShowsNothingAndIsAllBlack) {
    RecordingScreen target(1920, 1080);
    FittedScreen fitted(target, 0, 1080);
    fitted.drawImage(*image("asteroid", 480, 480), Affine{});
    fitted.drawText(FakeFace{}, "x", 0, 0, TextAlign::Start, 1, ColorScale{});
    EXPECT_TRUE(target.calls.empty());
    fitted.coverOutside(*image("background", 512, 512));
    std::vector<Box> covers;
    for (const DrawCall& call : target.calls) covers.push_back(boxOf(call, 512, 512));
    // Everything: left of the centre line and right of it.
    for (const Box& half : {Box{0, 0, 960, 1080}, Box{960, 0, 1920, 1080}})
        EXPECT_TRUE(std::any_of(covers.begin(), covers.end(), [&](const Box& b) { return within(half, b); }));
}
