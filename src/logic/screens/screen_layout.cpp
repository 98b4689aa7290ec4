/*
 * Turns texts and key hints into placed, measured lines in screen units and draws them. Hints or
 * words are first packed into rich lines by counting characters; stackLines then measures those
 * lines with the face and fixes the position of every piece and the box around them. A block can
 * afterwards be moved and tried against the boxes already taken, and drawBlock paints it from the
 * stored positions without measuring again. Nothing is remembered between calls, and a block's
 * positions hold only for the scale it was stacked at, so another scale needs a new stackLines.
 */
#include "logic/screens/screen_layout.h"

#include <algorithm>
#include <string_view>

#include "logic/core/utf8.h"

namespace shardfall {

// For Center, x is the middle of the text, for any other alignment its left end; y is the top. An
// advance of 100 at scale 2, centred on x = 500, gives a box from 400 to 600 that is 56 high.
Box textBox(const TextFace& face, const std::string& utf8, double x, double y, TextAlign align, double scale) {
    const double width = face.advance(utf8) * scale;
    const double left = align == TextAlign::Center ? x - width / 2 : x;
    return {left, y, left + width, y + kLineHeight * scale};
}

double legibleScale(double pixelsPerUnit) {
    // (A hair under the least counts as the least: 1280 / 1920 computed
    // elsewhere need not be the same double as here. A screen that does not
    // know its pixels keeps scale 1.)
    if (!(pixelsPerUnit > 0) || pixelsPerUnit >= kLeastPixelsPerUnit * (1 - 1e-9)) return 1;
    return kLeastPixelsPerUnit / pixelsPerUnit;
}

// Cross-multiplied in integers, so exactly 16:9 is not wider: 1920 × 1080 compares 17280 with
// 17280, while 2560 × 1080 compares 17280 with 23040.
bool widerThan16by9(int64_t width, int64_t height) { return height * 16 < width * 9; }

// The y of the backdrop's top (screen units) when it is drawn across the
// screen's full width with its bottom edge on the screen's bottom edge.
double backdropTop(const Screen& screen, const ImageRef& backdrop) {
    const double screenWidth = static_cast<double>(screen.width());
    const double screenHeight = static_cast<double>(screen.height());
    if (!backdrop || backdrop->width() <= 0) return screenHeight;
    const double introScale = screenWidth / static_cast<double>(backdrop->width());
    // Negative when the scaled picture is taller than the screen. A 1000 × 300 picture on a 2000 ×
    // 1000 screen is doubled, and its top lies at 1000 - 600 = 400.
    return screenHeight - static_cast<double>(backdrop->height()) * introScale;
}

// Draws the backdrop so, and returns the y of its top.
double renderBackdrop(Screen& screen, const ImageRef& backdrop) {
    const double top = backdropTop(screen, backdrop);
    if (!backdrop || backdrop->width() <= 0) return top;
    Affine t;
    t.scale(static_cast<double>(screen.width()) / static_cast<double>(backdrop->width())).translate(0, top);
    screen.drawImage(*backdrop, t);
    return top;
}


bool textOnScreen(const Screen& screen, const TextFace& face, const std::string& utf8, double x, double y,
                  TextAlign align, double scale) {
    return textBox(face, utf8, x, y, align, scale)
        .inside(static_cast<double>(screen.width()), static_cast<double>(screen.height()));
}

namespace {

bool breaksTheLine(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch == 0x2028 || ch == 0x2029;
}

}  // namespace

std::string shownName(const std::string& name, size_t maxChars) {
    std::u32string shown;
    // The loop relies on nextCodePoint to advance i. Counting code points rather than bytes means
    // that the cut never splits a character.
    for (size_t i = 0; i < name.size() && shown.size() < maxChars;) {
        const char32_t ch = nextCodePoint(name, i);
        shown += breaksTheLine(ch) ? U'\uFFFD' : ch;
    }
    return runesToUtf8(shown);
}

bool fitsBetween(const Box& box, double width, double height, const std::vector<Box>& taken) {
    if (!box.inside(width, height)) return false;
    // Boxes that merely share an edge do not overlap, so a text may touch a taken box. With
    // nothing taken, only the screen's bounds decide.
    return std::none_of(taken.begin(), taken.end(), [&](const Box& t) { return box.overlaps(t); });
}

// ------------------------------------------------------------- key hints ----

namespace {

constexpr std::string_view kHintGap = "   ";  // between two hints on a line

// The 1 is the blank that flowHints puts before the words; the two must agree or lines outgrow
// their limit.
size_t hintLength(const KeyHint& h) { return utf8Length(h.key) + 1 + utf8Length(h.what); }

}  // namespace

std::vector<RichLine> flowHints(const std::vector<KeyHint>& hints, size_t maxChars) {
    std::vector<RichLine> lines;
    size_t length = 0;  // of the line being filled
    for (const KeyHint& h : hints) {
        const size_t n = hintLength(h);
        // The gap counts only when a hint joins a line. With a limit of 20 and three hints of 8,
        // the second makes 8 + 3 + 8 = 19 and joins, the third would make 30 and opens a new line.
        if (lines.empty() || length + kHintGap.size() + n > maxChars) {
            lines.emplace_back();
            length = 0;
        } else {
            lines.back().push_back({std::string(kHintGap), false});
            length += kHintGap.size();
        }
        lines.back().push_back({h.key, true});
        lines.back().push_back({" " + h.what, false});
        length += n;
    }
    return lines;
}

std::vector<RichLine> flowWords(const std::string& text, size_t maxChars) {
    std::vector<std::string> lines;
    size_t length = 0;  // of the line being filled
    for (size_t at = 0; at < text.size();) {
        // After the last word find returns npos; the clamp to the text's size then makes `at` step
        // past the end and the loop stop.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        // Leading, trailing and doubled blanks yield empty words; dropping them leaves single
        // blanks between words.
        if (word.empty()) continue;
        const size_t n = utf8Length(word);
        if (lines.empty() || length + 1 + n > maxChars) {
            lines.push_back(word);
            length = n;
        } else {
            lines.back() += " " + word;
            length += 1 + n;
        }
    }
    std::vector<RichLine> rich;
    for (std::string& line : lines) rich.push_back({{std::move(line), false}});
    return rich;
}

std::vector<RichLine> columnHints(const std::vector<KeyHint>& hints) {
    size_t keyWidth = 0;
    for (const KeyHint& h : hints) keyWidth = std::max(keyWidth, utf8Length(h.key));
    std::vector<RichLine> lines;
    for (const KeyHint& h : hints) {
        // keyWidth is the longest key, so the subtraction cannot wrap below zero. Keys of 3 and 5
        // characters get 3 and 1 blanks, which line the words up in a face of equal advances.
        const std::string pad(keyWidth - utf8Length(h.key) + 1, ' ');
        lines.push_back({{h.key, true}, {pad + h.what, false}});
    }
    return lines;
}

// ----------------------------------------------------------- text blocks ----

void TextBlock::move(double dx, double dy) {
    for (PlacedLine& line : lines) {
        line.x += dx;
        line.y += dy;
        // Pieces hold their own absolute x but take y from their line, so only x moves here.
        // Lines, pieces and box must shift together, or fits would judge a place other than the
        // one drawn.
        for (PlacedPiece& p : line.pieces) p.x += dx;
    }
    box.left += dx;
    box.right += dx;
    box.top += dy;
    box.bottom += dy;
}

bool TextBlock::fits(double width, double height, const std::vector<Box>& taken) const {
    // An empty block has an all-zero box that would pass as lying on the screen, so it is refused
    // first.
    if (lines.empty()) return false;
    return fitsBetween(box, width, height, taken);
}

TextBlock stackLines(const TextFace& face, const std::vector<std::vector<RichLine>>& groups, double scale, double x,
                     bool centred, double top) {
    TextBlock block;
    block.scale = scale;
    // At scale 1 from top 100, a group of two lines and a group of one give y = 100, 134 and 134 +
    // 34 + 12 = 180, and the box ends at 180 + 28 = 208.
    double y = top;
    bool first = true;
    for (const auto& group : groups) {
        if (group.empty()) continue;
        // `first` stays true until a line is placed, so empty groups at the start add no gap.
        if (!first) y += kHintGroupGap * scale;
        for (const RichLine& line : group) {
            PlacedLine placed;
            for (const Piece& p : line) placed.text += p.text;
            const double width = face.advance(placed.text) * scale;
            placed.x = centred ? x - width / 2 : x;
            placed.y = y;
            double at = placed.x;
            for (const Piece& p : line) {
                placed.pieces.push_back({p.text, p.key, at});
                // Blank pieces advance the position too; that is what keeps the hints apart,
                // although drawBlock does not draw them.
                at += face.advance(p.text) * scale;
            }
            const Box lineBox{placed.x, y, placed.x + width, y + kLineHeight * scale};
            if (first) {
                block.box = lineBox;
            } else {
                block.box.left = std::min(block.box.left, lineBox.left);
                block.box.right = std::max(block.box.right, lineBox.right);
                // y only grows, so the first line fixes the top and the latest line the bottom.
                block.box.bottom = lineBox.bottom;
            }
            first = false;
            block.lines.push_back(std::move(placed));
            y += kHintPitch * scale;
        }
    }
    return block;
}

namespace {

// The outline's copies lie no further off than this share of the line box's
// height.
constexpr double kOutlineMostShare = 0.1;

}  // namespace

double outlineOffset(double pixelsPerUnit, double scale) {
    // At scale 1 the cap is 0.1 × 28 = 2.8 units. With 1 pixel per unit the offset is 1.5; with
    // 0.5 it would be 3 and is cut to 2.8.
    const double most = kOutlineMostShare * kLineHeight * scale;
    // Without a usable density (zero, negative or NaN) the cap itself is the offset, and nothing
    // is divided.
    if (!(pixelsPerUnit > 0)) return most;
    return std::min(kOutlinePixels / pixelsPerUnit, most);
}

void drawBlock(Screen& screen, const TextFace& face, const TextBlock& block, double offset) {
    for (const PlacedLine& line : block.lines) {
        // The outline goes down before the pieces so that they lie on top. A later line's outline
        // does not reach the line box above: at scale 1 lines are 34 apart, a box is 28 high, and
        // outlineOffset gives at most 2.8.
        if (offset > 0) {
            const ColorScale black{0, 0, 0, kOutlineAlpha};
            for (const double dx : {-offset, offset})
                for (const double dy : {-offset, offset})
                    screen.drawText(face, line.text, line.x + dx, line.y + dy, TextAlign::Start, block.scale, black);
        }
        for (const PlacedPiece& p : line.pieces) {
            if (p.text.find_first_not_of(' ') == std::string::npos) continue;  // a gap between hints
            screen.drawText(face, p.text, p.x, line.y, TextAlign::Start, block.scale,
                            p.key ? kKeyColor : kWordColor);
        }
    }
}

}  // namespace shardfall
