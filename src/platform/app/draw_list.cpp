/*
 * Records a frame's drawing calls as plain values, so that two frames can be compared and one
 * replayed. After begin() resets the count, each draw call fills one slot obtained from next(),
 * and sameAs() and replay() read only the slots below count_. Images and faces are kept as
 * pointers and must outlive the recording, while texts are copied.
 */
#include "platform/app/draw_list.h"

namespace shardfall {

namespace {

// Exact comparison: the smallest change in a coordinate makes the frames differ.
bool sameAffine(const Affine& a, const Affine& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool sameColor(const ColorScale& a, const ColorScale& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

// Compares only the fields that this kind sets. Slots are reused, so a slot that held a text last
// frame and an image now still carries the old text, which must not count.
bool DrawList::Call::operator==(const Call& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case Kind::Image: return image == o.image && sameAffine(transform, o.transform);
        case Kind::FadedImage:
            return image == o.image && sameAffine(transform, o.transform) && sameColor(color, o.color);
        case Kind::Text:
            return face == o.face && x == o.x && y == o.y && scale == o.scale && align == o.align &&
                   sameColor(color, o.color) && text == o.text;
    }
    return false;
}

void DrawList::begin(int64_t width, int64_t height, double pixelsPerUnit) {
    width_ = width;
    height_ = height;
    pixelsPerUnit_ = pixelsPerUnit;
    count_ = 0;
}

DrawList::Call& DrawList::next() {
    // With 5 slots and count_ at 3, slot 3 is overwritten; at 5, a sixth is appended. Appending
    // may move the slots, so the returned reference is good only until the next call.
    if (count_ == calls_.size()) calls_.emplace_back();
    return calls_[count_++];
}

void DrawList::drawImage(const Image& image, const Affine& transform) {
    Call& c = next();
    c.kind = Call::Kind::Image;
    c.image = &image;
    c.transform = transform;
}

void DrawList::drawImage(const Image& image, const Affine& transform, const ColorScale& color) {
    Call& c = next();
    c.kind = Call::Kind::FadedImage;
    c.image = &image;
    c.transform = transform;
    c.color = color;
}

void DrawList::drawText(const TextFace& face, const std::string& utf8, double x, double y, TextAlign align,
                        double scale, const ColorScale& color) {
    Call& c = next();
    c.kind = Call::Kind::Text;
    c.face = &face;
    c.text.assign(utf8);  // keeps the string's storage from frame to frame
    c.x = x;
    c.y = y;
    c.align = align;
    c.scale = scale;
    c.color = color;
}

void DrawList::replay(Screen& screen) const {
    for (size_t i = 0; i < count_; i++) {
        const Call& c = calls_[i];
        switch (c.kind) {
            case Call::Kind::Image: screen.drawImage(*c.image, c.transform); break;
            case Call::Kind::FadedImage: screen.drawImage(*c.image, c.transform, c.color); break;
            case Call::Kind::Text: screen.drawText(*c.face, c.text, c.x, c.y, c.align, c.scale, c.color); break;
        }
    }
}

bool DrawList::sameAs(const DrawList& other) const {
    // Equal counts also keep the index below within both lists.
    if (width_ != other.width_ || height_ != other.height_ || pixelsPerUnit_ != other.pixelsPerUnit_ ||
        count_ != other.count_)
        return false;
    for (size_t i = 0; i < count_; i++)
        if (!(calls_[i] == other.calls_[i])) return false;
    return true;
}

}  // namespace shardfall
