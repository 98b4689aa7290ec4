// A frame's drawing, recorded: what the game drew in one frame, to be held
// against the frame shown last and replayed onto the real screen only when
// it differs. A still screen (the intro, a pause, the table) then costs a
// few comparisons a frame instead of a full redraw.
//
// No SDL here. Units as on every Screen: screen units of the logical screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "logic/core/affine.h"
#include "logic/core/platform.h"

namespace shardfall {

class DrawList : public Screen {
public:
    // Starts recording a frame for a logical screen of `width` × `height`
    // units at `pixelsPerUnit` window pixels a unit. The storage of earlier
    // frames is reused: a frame no larger than the largest so far allocates
    // nothing.
    void begin(int64_t width, int64_t height, double pixelsPerUnit);

    int64_t width() const override { return width_; }
    int64_t height() const override { return height_; }
    double pixelsPerUnit() const override { return pixelsPerUnit_; }
    void drawImage(const Image& image, const Affine& transform) override;
    void drawImage(const Image& image, const Affine& transform, const ColorScale& color) override;
    void drawText(const TextFace& face, const std::string& utf8, double x, double y, TextAlign align,
                  double scale, const ColorScale& color) override;

    // Draws the recorded frame onto `screen`, call for call.
    void replay(Screen& screen) const;
    // Calls `f(face, text, x, y, align, scale, color)` for every text of the
    // frame, in the order drawn.
    template <class F>
    void forEachText(F&& f) const {
        for (size_t i = 0; i < count_; i++) {
            const Call& c = calls_[i];
            if (c.kind == Call::Kind::Text) f(*c.face, c.text, c.x, c.y, c.align, c.scale, c.color);
        }
    }
    // Whether two frames draw the same: the same screen and the same calls
    // with the same arguments, in the same order. The images and faces are
    // compared by identity (a picture never changes once loaded).
    bool sameAs(const DrawList& other) const;
    size_t size() const { return count_; }

private:
    struct Call {
        enum class Kind { Image, FadedImage, Text } kind = Kind::Image;
        const Image* image = nullptr;
        const TextFace* face = nullptr;
        Affine transform;
        ColorScale color;
        std::string text;
        double x = 0, y = 0, scale = 1;
        TextAlign align = TextAlign::Start;

        bool operator==(const Call& o) const;
    };
    Call& next();

    int64_t width_ = 0, height_ = 0;
    double pixelsPerUnit_ = 1;
    std::vector<Call> calls_;  // the first count_ are this frame's
    size_t count_ = 0;
};

}  // namespace shardfall
