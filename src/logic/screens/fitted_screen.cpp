#include "logic/screens/fitted_screen.h"

#include <algorithm>

namespace shardfall {

namespace {

// The black over a bar reaches this much further than the bar, beyond the
// target's edges, so that no rounding leaves a sliver of it uncovered.
constexpr double kCoverBeyond = 1;

}  // namespace

FittedScreen::FittedScreen(Screen& target, int64_t width, int64_t height)
    : target_(target), width_(width), height_(height) {
    const double tw = static_cast<double>(target.width()), th = static_cast<double>(target.height());
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    if (w > 0 && h > 0 && tw > 0 && th > 0) factor_ = std::min(tw / w, th / h);
    const double left = (tw - w * factor_) / 2, top = (th - h * factor_) / 2;
    picture_ = {left, top, left + w * factor_, top + h * factor_};
}

Affine FittedScreen::fitted(const Affine& transform) const {
    Affine t = transform;
    t.scale(factor_).translate(picture_.left, picture_.top);
    return t;
}

void FittedScreen::drawImage(const Image& image, const Affine& transform) {
    if (factor_ > 0) target_.drawImage(image, fitted(transform));
}

void FittedScreen::drawImage(const Image& image, const Affine& transform, const ColorScale& color) {
    if (factor_ > 0) target_.drawImage(image, fitted(transform), color);
}

void FittedScreen::drawText(const TextFace& face, const std::string& utf8, double x, double y, TextAlign align,
                            double scale, const ColorScale& color) {
    if (factor_ > 0)
        target_.drawText(face, utf8, picture_.left + x * factor_, picture_.top + y * factor_, align,
                         scale * factor_, color);
}

void FittedScreen::coverOutside(const Image& opaque) {
    const double iw = static_cast<double>(opaque.width()), ih = static_cast<double>(opaque.height());
    if (!(iw > 0 && ih > 0)) return;
    const double tw = static_cast<double>(target_.width()), th = static_cast<double>(target_.height());
    const ColorScale black{0, 0, 0, 1};
    // Over each bar the picture grown to at least the bar's width and the
    // target's length, with one edge on the picture's: it covers the bar
    // whole and reaches out only beyond the target's edges, never into the
    // picture. (x, y) is the corner nearest the picture's edge: `leftwards`
    // or `upwards` puts the grown picture before it.
    const auto cover = [&](double across, double along, double x, double y, bool leftwards, bool upwards) {
        const double k = (std::max(across, along) + kCoverBeyond) / std::min(iw, ih);
        Affine t;
        t.scale(k).translate(leftwards ? x - iw * k : x, upwards ? y - ih * k : y);
        target_.drawImage(opaque, t, black);
    };
    const Box& p = picture_;
    if (p.left > 0) cover(p.left, th, p.left, 0, true, false);
    if (p.right < tw) cover(tw - p.right, th, p.right, 0, false, false);
    if (p.top > 0) cover(p.top, tw, 0, p.top, false, true);
    if (p.bottom < th) cover(th - p.bottom, tw, 0, p.bottom, false, false);
}

}  // namespace shardfall
