// A screen of another shape shown on this one: a logical screen of a given
// size (a recorded game's) scaled uniformly to the largest that fits the
// real screen and centred on it, with bars left and right or above and
// below. Every draw is mapped into that picture; what a frame draws beyond
// its edges (rocks coming in) lands on the bars until coverOutside blacks
// them out again.
//
// Screen units: the fitted screen's own (width() × height()) on the way in,
// the target's on the way out.
#pragma once

#include <cstdint>

#include "logic/core/platform.h"
#include "logic/screens/screen_layout.h"

namespace shardfall {

class FittedScreen : public Screen {
public:
    // A `width` × `height` screen shown on `target`. A size of 0 either way
    // shows nothing.
    FittedScreen(Screen& target, int64_t width, int64_t height);

    int64_t width() const override { return width_; }
    int64_t height() const override { return height_; }
    double pixelsPerUnit() const override { return target_.pixelsPerUnit() * factor_; }
    void drawImage(const Image& image, const Affine& transform) override;
    void drawImage(const Image& image, const Affine& transform, const ColorScale& color) override;
    void drawText(const TextFace& face, const std::string& utf8, double x, double y, TextAlign align, double scale,
                  const ColorScale& color) override;

    // Target units per unit of this screen.
    double factor() const { return factor_; }
    // Where the picture lies on the target.
    const Box& picture() const { return picture_; }
    // Covers the target outside the picture with black: `opaque`, a picture
    // without a transparent pixel, drawn black over each bar, as a square
    // reaching from the picture's edge out beyond the target's.
    void coverOutside(const Image& opaque);

private:
    Affine fitted(const Affine& transform) const;

    Screen& target_;
    int64_t width_, height_;
    double factor_ = 0;
    Box picture_;
};

}  // namespace shardfall
