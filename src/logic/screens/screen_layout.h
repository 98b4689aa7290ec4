// Room for texts on a logical screen of any shape: the box a text takes, the
// least size at which it stays legible on the display, and lines of key hints
// ("←/→ turn   ↑ thrust") stacked into blocks and tried in the room the
// pictures and the fixed texts leave.
//
// Screen units throughout (the logical screen, kLogicalWidth wide);
// characters are code points of UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "logic/core/platform.h"
#include "logic/rules/game_rules.h"

namespace shardfall {

// The line box of the game's face at scale 1: DejaVu Sans Mono at 24 units
// has an ascent of about 22.3 and a descent of about 5.7.
inline constexpr double kLineHeight = 28;
// Lines of a hint block lie this far apart at scale 1, and the blocks of the
// keyboard and of the controller this much further.
inline constexpr double kHintPitch = 34;
inline constexpr double kHintGroupGap = 12;
// No new text comes nearer the screen's edges than this.
inline constexpr double kScreenMargin = 12;
// Hint lines are packed to at most this many characters.
inline constexpr size_t kHintLineChars = 48;

// The least window pixels per screen unit at which a text keeps its size:
// that of a 1280 × 720 window, where the face's glyphs are 16 pixels tall.
inline constexpr double kLeastPixelsPerUnit = 1280.0 / static_cast<double>(kLogicalWidth);

// A rectangle; right and bottom are exclusive.
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const Box& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    // Within a screen of the given size.
    bool inside(double width, double height) const {
        return left >= 0 && top >= 0 && right <= width && bottom <= height;
    }
};

// The line box of a text as Screen::drawText places it.
Box textBox(const TextFace& face, const std::string& utf8, double x, double y, TextAlign align, double scale);

// Whether that line box lies whole on `screen`.
bool textOnScreen(const Screen& screen, const TextFace& face, const std::string& utf8, double x, double y,
                  TextAlign align, double scale);

// The size factor that keeps a text drawn at scale 1 no smaller on the
// display than at kLeastPixelsPerUnit: 1 there and on larger screens.
double legibleScale(double pixelsPerUnit);

// Wider than 16:9: the shapes on which the backdrop's top, which a few texts
// hang from, climbs into the logo and the highscore table.
bool widerThan16by9(int64_t width, int64_t height);

// The y of the backdrop's top when it is drawn across the screen's full
// width with its bottom edge on the screen's bottom edge (the screen's
// height without a backdrop).
double backdropTop(const Screen& screen, const ImageRef& backdrop);
// Draws the backdrop so, and returns the y of its top.
double renderBackdrop(Screen& screen, const ImageRef& backdrop);

// A stored name as a screen shows it: at most `maxChars` characters, those
// that would break the line (the C0 and C1 controls, DEL, the line and
// paragraph separators) and bytes that are not UTF-8 as U+FFFD. Only the
// start of a long name is read.
std::string shownName(const std::string& name, size_t maxChars);

// Whether a box lies on a screen of the given size and meets none of `taken`.
bool fitsBetween(const Box& box, double width, double height, const std::vector<Box>& taken);

// ------------------------------------------------------------- key hints ----

// A part of a line: a key's name (drawn in the key colour) or plain words.
struct Piece {
    std::string text;
    bool key = false;
};
using RichLine = std::vector<Piece>;

// A key and what it does.
struct KeyHint {
    std::string key;
    std::string what;
};

// "key what   key what": the hints packed in their order into lines of at
// most `maxChars` characters; a hint longer than that has a line of its own.
std::vector<RichLine> flowHints(const std::vector<KeyHint>& hints, size_t maxChars);
// Plain words packed in their order into lines of at most `maxChars`
// characters, one blank apart; a longer word has a line of its own.
std::vector<RichLine> flowWords(const std::string& text, size_t maxChars);
// One hint a line, the keys padded with blanks to the longest of them.
std::vector<RichLine> columnHints(const std::vector<KeyHint>& hints);

// ----------------------------------------------------------- text blocks ----

// A line as placed: its whole text (for the outline drawn behind it) and its
// pieces, each with its own left end; every one drawn with TextAlign::Start.
struct PlacedPiece {
    std::string text;
    bool key = false;
    double x = 0;
};
struct PlacedLine {
    std::string text;
    double x = 0, y = 0;
    std::vector<PlacedPiece> pieces;
};

// Lines laid out one under another at one scale.
struct TextBlock {
    double scale = 1;
    std::vector<PlacedLine> lines;
    Box box;  // around all lines
    // Moves every line by (dx, dy).
    void move(double dx, double dy);
    // Every line on the screen and none meeting anything in `taken`.
    bool fits(double width, double height, const std::vector<Box>& taken) const;
};

// Groups of lines stacked from `top` down, kHintPitch × scale apart within a
// group and kHintGroupGap × scale more between groups (empty groups are
// skipped). Each line is centred on x, or starts at x when `centred` is false.
TextBlock stackLines(const TextFace& face, const std::vector<std::vector<RichLine>>& groups, double scale, double x,
                     bool centred, double top);

// The colours of the hints: key names warm, words white. (The warm one marks
// the new highscore's row and its caret, too.)
inline constexpr ColorScale kKeyColor{1.0f, 0.8f, 0.35f, 1.0f};
inline constexpr ColorScale kWordColor{1.0f, 1.0f, 1.0f, 1.0f};
// The marker of the outro's choice of a game to watch, in the key colour:
// it stands this many characters (of its line's size) left of the line it
// marks, which is drawn in the key colour too.
inline constexpr const char* kWatchMarker = "\u25B6";  // a right-pointing triangle
inline constexpr double kWatchMarkerChars = 2;
// The outline behind a text that may lie over the playfield: black copies
// this many window pixels off in the four diagonal directions.
inline constexpr double kOutlinePixels = 1.5;
inline constexpr float kOutlineAlpha = 0.8f;

// How far, in screen units, the outline's copies lie off a text drawn at
// `scale` on a screen of `pixelsPerUnit` (at most a tenth of the line box, so
// that on a tiny window it does not wander off).
double outlineOffset(double pixelsPerUnit, double scale);

// Draws a block: each line's outline (when `offset` > 0), then its pieces.
void drawBlock(Screen& screen, const TextFace& face, const TextBlock& block, double offset);

}  // namespace shardfall
