// The title logo, the big score/level digits and the word "LEVEL".
// Letters come from DejaVu Sans Bold as outlines; every effect on them is
// drawn here.
#include "pictures.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace artgen {

namespace {

struct Box {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

struct TextStyle {
    double shear = 0;     // how far the tops lean right, as a fraction of the height
    double tracking = 0;  // extra space between letters, in units of the font size
};

void selectFont(cairo_t* cr, const TextStyle& style, double size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_matrix_t m;
    cairo_matrix_init(&m, size, 0, -style.shear * size, size, 0, 0);
    cairo_set_font_matrix(cr, &m);
}

// Adds the outline of `text` to the current path with its baseline start at
// (x, y); returns the ink box of what was added.
Box addText(cairo_t* cr, const std::string& text, const TextStyle& style, double size, double x,
            double y) {
    selectFont(cr, style, size);
    Box ink{1e9, 1e9, -1e9, -1e9};
    double pen = x;
    for (char ch : text) {
        const char glyph[2] = {ch, 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, glyph, &e);
        cairo_move_to(cr, pen, y);
        cairo_text_path(cr, glyph);
        ink.x0 = std::min(ink.x0, pen + e.x_bearing);
        ink.y0 = std::min(ink.y0, y + e.y_bearing);
        ink.x1 = std::max(ink.x1, pen + e.x_bearing + e.width);
        ink.y1 = std::max(ink.y1, y + e.y_bearing + e.height);
        pen += e.x_advance + style.tracking * size;
    }
    return ink;
}

// Measures `text` at size 1 (scaled by 1000 for precision).
Box measure(cairo_t* cr, const std::string& text, const TextStyle& style) {
    cairo_save(cr);
    cairo_new_path(cr);
    const Box b = addText(cr, text, style, 1000, 0, 0);
    cairo_new_path(cr);
    cairo_restore(cr);
    return {b.x0 / 1000, b.y0 / 1000, b.x1 / 1000, b.y1 / 1000};
}

// Outline of `text` fitted into `area` (centred), as a reusable path.
struct Fitted {
    PathPtr path;
    Box ink;
};

Fitted fitText(cairo_t* cr, const std::string& text, const TextStyle& style, const Box& area) {
    const Box unit = measure(cr, text, style);
    const double size = std::min(area.width() / unit.width(), area.height() / unit.height());
    const double x = (area.x0 + area.x1) / 2 - (unit.x0 + unit.x1) / 2 * size;
    const double y = (area.y0 + area.y1) / 2 - (unit.y0 + unit.y1) / 2 * size;
    cairo_new_path(cr);
    const Box ink = addText(cr, text, style, size, x, y);
    Fitted f{PathPtr(cairo_copy_path(cr)), ink};
    cairo_new_path(cr);
    return f;
}

void addPath(cairo_t* cr, const cairo_path_t* path) {
    cairo_new_path(cr);
    cairo_append_path(cr, path);
}

// White-to-ice lettering with a cyan neon edge, for the digits and "LEVEL".
void drawNeonText(Canvas& c, const cairo_path_t* path, const Box& ink, double glowRadius) {
    cairo_t* cr = c.cr();
    const Rgb cyan{0.2, 0.85, 1.0};
    glow(c, glowRadius, 1.0, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
        addPath(g, path);
        setColor(g, cyan, 0.9);
        cairo_set_line_width(g, glowRadius * 0.8);
        cairo_set_line_join(g, CAIRO_LINE_JOIN_ROUND);
        cairo_fill_preserve(g);
        cairo_stroke(g);
    });
    addPath(cr, path);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 5);
    setColor(cr, {0.35, 0.9, 1.0});
    cairo_stroke_preserve(cr);
    PatternPtr fill(cairo_pattern_create_linear(0, ink.y0, 0, ink.y1));
    addStop(fill.get(), 0.0, {1, 1, 1});
    addStop(fill.get(), 0.5, {0.9, 0.98, 1.0});
    addStop(fill.get(), 0.52, {0.72, 0.92, 1.0});
    addStop(fill.get(), 1.0, {0.55, 0.85, 1.0});
    cairo_set_source(cr, fill.get());
    cairo_fill(cr);
}

}  // namespace

Canvas makeLogo() {
    constexpr int kW = 1100;
    constexpr int kH = 260;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    const TextStyle style{0.18, 0.02};
    const Fitted text = fitText(cr, "SHARDFALL", style, {50, 50, kW - 50.0, kH - 62.0});
    const cairo_path_t* path = text.path.get();
    const Box& ink = text.ink;

    // Wide magenta haze, then a tighter cyan one.
    glow(c, 22, 0.9, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
        addPath(g, path);
        cairo_set_source_rgba(g, 0.9, 0.15, 0.75, 0.9);
        cairo_set_line_width(g, 18);
        cairo_fill_preserve(g);
        cairo_stroke(g);
    });
    // Extruded depth towards the lower right.
    constexpr int kDepth = 10;
    for (int i = kDepth; i >= 1; --i) {
        cairo_save(cr);
        cairo_translate(cr, i * 0.7, i * 1.0);
        addPath(cr, path);
        const double t = static_cast<double>(i) / kDepth;
        setColor(cr, mix(Rgb{0.45, 0.2, 0.75}, Rgb{0.08, 0.03, 0.2}, t));
        cairo_set_line_width(cr, 3);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // Chrome face: sky above the horizon line, glowing sunset below it.
    addPath(cr, path);
    {
        PatternPtr chrome(cairo_pattern_create_linear(0, ink.y0, 0, ink.y1));
        addStop(chrome.get(), 0.00, {1.00, 1.00, 1.00});
        addStop(chrome.get(), 0.18, {0.78, 0.92, 1.00});
        addStop(chrome.get(), 0.48, {0.22, 0.45, 0.85});
        addStop(chrome.get(), 0.50, {0.06, 0.05, 0.22});
        addStop(chrome.get(), 0.54, {0.55, 0.18, 0.60});
        addStop(chrome.get(), 0.78, {1.00, 0.45, 0.70});
        addStop(chrome.get(), 1.00, {1.00, 0.88, 0.80});
        cairo_set_source(cr, chrome.get());
    }
    cairo_fill(cr);
    // Neon edge.
    glow(c, 4, 1.0, CAIRO_OPERATOR_ADD, [&](cairo_t* g) {
        addPath(g, path);
        cairo_set_source_rgba(g, 0.3, 0.9, 1.0, 1.0);
        cairo_set_line_width(g, 4);
        cairo_stroke(g);
    });
    addPath(cr, path);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 0.92, 1.0, 1.0, 1.0);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);

    // A crack of light across the word: the name is a shard, after all.
    cairo_save(cr);
    addPath(cr, path);
    cairo_clip(cr);
    cairo_new_path(cr);
    const double midY = (ink.y0 + ink.y1) / 2;
    cairo_move_to(cr, ink.x0 - 10, midY + 34);
    cairo_line_to(cr, ink.x0 + ink.width() * 0.36, midY + 6);
    cairo_line_to(cr, ink.x0 + ink.width() * 0.44, midY + 14);
    cairo_line_to(cr, ink.x1 + 10, midY - 30);
    cairo_set_line_width(cr, 2.0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_stroke(cr);
    cairo_restore(cr);

    glint(cr, ink.x0 + 26, ink.y0 + 8, 30, {0.7, 0.95, 1.0}, 1.0);
    glint(cr, ink.x0 + ink.width() * 0.61, ink.y0 + 4, 22, {1.0, 0.7, 0.95}, 0.9);
    glint(cr, ink.x1 - 40, ink.y1 - 6, 18, {0.7, 0.95, 1.0}, 0.8);
    return c;
}

Canvas makeDigit(int digit) {
    constexpr int kW = 120;
    constexpr int kH = 160;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    const TextStyle style{0.0, 0.0};
    // One size for all digits, from the largest ink box among them, and one
    // baseline, so a row of digits lines up.
    Box all{1e9, 1e9, -1e9, -1e9};
    for (int d = 0; d <= 9; ++d) {
        const Box b = measure(cr, std::to_string(d), style);
        all.x0 = std::min(all.x0, b.x0);
        all.y0 = std::min(all.y0, b.y0);
        all.x1 = std::max(all.x1, b.x1);
        all.y1 = std::max(all.y1, b.y1);
    }
    const double maxW = 84;
    const double maxH = 114;
    double widest = 0;
    for (int d = 0; d <= 9; ++d) widest = std::max(widest, measure(cr, std::to_string(d), style).width());
    const double size = std::min(maxW / widest, maxH / all.height());
    const Box mine = measure(cr, std::to_string(digit), style);
    const double x = kW / 2.0 - (mine.x0 + mine.x1) / 2 * size;
    const double y = kH / 2.0 - (all.y0 + all.y1) / 2 * size;
    cairo_new_path(cr);
    const Box ink = addText(cr, std::to_string(digit), style, size, x, y);
    PathPtr path(cairo_copy_path(cr));
    cairo_new_path(cr);
    // Shade every digit over the same band so their gradients match.
    const Box band{ink.x0, y + all.y0 * size, ink.x1, y + all.y1 * size};
    drawNeonText(c, path.get(), band, 7);
    return c;
}

Canvas makeLevelWord() {
    constexpr int kW = 360;
    constexpr int kH = 120;
    Canvas c(kW, kH);
    const TextStyle style{0.0, 0.06};
    const Fitted text = fitText(c.cr(), "LEVEL", style, {22, 22, kW - 22.0, kH - 22.0});
    drawNeonText(c, text.path.get(), text.ink, 8);
    return c;
}

}  // namespace artgen
