// The application icon: the ship climbing away from a rock under thrust, on a
// rounded tile of nebula with a neon rim. Every size is drawn
// afresh from the full-size game pictures, not scaled down from one big
// icon, so that small sizes get their own clean filtering and rim width.
#include "pictures.hpp"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

const Rgb kRim{0.35, 0.92, 1.0};  // the ship's neon

// A rounded rectangle path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Paints `picture` centred at (cx, cy), `length` pixels across its width,
// turned clockwise by `angle`.
void placePicture(cairo_t* cr, const Canvas& picture, double cx, double cy, double length,
                  double angle) {
    const double scale = length / picture.width();
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture.surface(), -picture.width() / 2.0,
                             -picture.height() / 2.0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

Canvas makeIcon(int size, const Canvas& ship, const Canvas& rock, const Canvas& backdrop) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    const double s = size;
    // The tile leaves a small margin, as desktop icons do, and its rim is at
    // least one pixel wide at every size.
    const double margin = std::max(1.0, s / 32.0);
    const double tile = s - 2 * margin;
    const double radius = tile * 0.2;
    const double rim = std::max(1.0, s / 64.0);

    // The backdrop, scaled so that one tile of it fills the icon.
    cairo_save(cr);
    roundedRect(cr, margin, margin, tile, tile, radius);
    cairo_clip(cr);
    cairo_save(cr);
    cairo_translate(cr, margin, margin);
    cairo_scale(cr, tile / backdrop.width(), tile / backdrop.height());
    cairo_set_source_surface(cr, backdrop.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_restore(cr);

    // The rock, large in the lower left and cut by the tile's edge.
    placePicture(c.cr(), rock, margin + tile * 0.22, margin + tile * 0.80, tile * 0.70,
                 0.4);
    cairo_restore(cr);

    // The rim, drawn before the ship so that the ship's glow lies over it.
    roundedRect(cr, margin + rim / 2, margin + rim / 2, tile - rim, tile - rim,
                radius - rim / 2);
    setColor(cr, kRim, 0.85);
    cairo_set_line_width(cr, rim);
    cairo_stroke(cr);

    // The ship in the upper right, nose towards the top-right corner (the
    // picture's nose points left, so it turns by three quarters of pi).
    placePicture(c.cr(), ship, margin + tile * 0.62, margin + tile * 0.38, tile * 0.78,
                 3 * kPi / 4);
    return c;
}

}  // namespace artgen
