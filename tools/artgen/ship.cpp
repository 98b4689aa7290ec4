// The player's ship and its bolt. Both point left in the unturned picture.
#include "pictures.hpp"

#include <cmath>

namespace artgen {

namespace {

constexpr double kMidY = kShipHeight / 2.0;  // the ship is mirror-symmetric about this row

// Upper half of the outline, nose first, tail last. The lower half mirrors it.
constexpr std::array<Point, 7> kUpperOutline{{
    {60, 220},   // nose tip
    {150, 199},  // fuselage flank
    {285, 178},  // wing root, leading edge
    {448, 80},   // wing tip, front corner
    {506, 74},   // wing tip, rear corner
    {482, 164},  // wing trailing edge meets the engine pod
    {540, 172},  // engine pod, rear top corner
}};

Point mirror(Point p) { return {p.x, 2.0 * kMidY - p.y}; }

const Rgb kNeon{0.35, 0.92, 1.0};
const Rgb kAccent{1.0, 0.25, 0.72};
const Rgb kFlame{1.0, 0.62, 0.18};

void fuselagePath(cairo_t* cr) {
    const std::vector<Point> top{{60, 220}, {150, 199}, {285, 178}, {420, 174}, {540, 176}};
    cairo_new_path(cr);
    for (const Point& p : top) cairo_line_to(cr, p.x, p.y);
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        const Point m = mirror(*it);
        cairo_line_to(cr, m.x, m.y);
    }
    cairo_close_path(cr);
}

void panelLine(cairo_t* cr, Point a, Point b, double alpha) {
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 0.02, 0.03, 0.08, 0.55 * alpha);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0.85, 0.92, 1.0, 0.28 * alpha);
    cairo_move_to(cr, a.x, a.y + 1.6);
    cairo_line_to(cr, b.x, b.y + 1.6);
    cairo_stroke(cr);
}

void drawPlume(cairo_t* cr, double y) {
    cairo_save(cr);
    cairo_translate(cr, 540, y);
    cairo_scale(cr, 1.0, 0.3);
    PatternPtr outer(cairo_pattern_create_radial(0, 0, 0, 0, 0, 56));
    addStop(outer.get(), 0.0, {1, 1, 0.9}, 1.0);
    addStop(outer.get(), 0.25, {1.0, 0.85, 0.45}, 0.95);
    addStop(outer.get(), 0.55, kFlame, 0.55);
    addStop(outer.get(), 1.0, {0.9, 0.2, 0.1}, 0.0);
    cairo_set_source(cr, outer.get());
    cairo_arc(cr, 0, 0, 56, -kPi / 2, kPi / 2);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

std::vector<Point> shipSilhouette() {
    std::vector<Point> pts(kUpperOutline.begin(), kUpperOutline.end());
    for (std::size_t i = kUpperOutline.size() - 1; i >= 1; --i) {
        pts.push_back(mirror(kUpperOutline[i]));
    }
    return pts;
}

Canvas makeShip() {
    Canvas c(kShipWidth, kShipHeight);
    cairo_t* cr = c.cr();
    const std::vector<Point> outline = shipSilhouette();

    // Halo so the hull reads against the darkest space.
    glow(c, 12, 0.55, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
        polygon(g, outline);
        setColor(g, kNeon, 0.8);
        cairo_fill_preserve(g);
        cairo_set_line_width(g, 10);
        cairo_stroke(g);
    });

    // Exhaust behind the pod, partly hidden by the hull.
    glow(c, 10, 0.9, CAIRO_OPERATOR_ADD, [&](cairo_t* g) {
        drawPlume(g, 198);
        drawPlume(g, 242);
    });
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    drawPlume(cr, 198);
    drawPlume(cr, 242);
    cairo_restore(cr);

    // Wings: the whole outline, lit from above, so the upper wing is brighter.
    cairo_save(cr);
    polygon(cr, outline);
    cairo_clip(cr);
    {
        PatternPtr upper(cairo_pattern_create_linear(300, 180, 470, 80));
        addStop(upper.get(), 0.0, {0.50, 0.56, 0.70});
        addStop(upper.get(), 1.0, {0.30, 0.34, 0.47});
        cairo_set_source(cr, upper.get());
        cairo_rectangle(cr, 0, 0, kShipWidth, kMidY);
        cairo_fill(cr);
        PatternPtr lower(cairo_pattern_create_linear(300, 260, 470, 360));
        addStop(lower.get(), 0.0, {0.24, 0.27, 0.37});
        addStop(lower.get(), 1.0, {0.12, 0.13, 0.21});
        cairo_set_source(cr, lower.get());
        cairo_rectangle(cr, 0, kMidY, kShipWidth, kMidY);
        cairo_fill(cr);
    }

    // Leading-edge stripes and tip caps.
    for (int side = 0; side < 2; ++side) {
        auto m = [side](Point p) { return side == 0 ? p : mirror(p); };
        const std::vector<Point> stripe{m({298, 172}), m({444, 84}), m({462, 86}), m({312, 176})};
        polygon(cr, stripe);
        setColor(cr, kAccent, side == 0 ? 0.95 : 0.7);
        cairo_fill(cr);
        const std::vector<Point> cap{m({448, 80}), m({506, 74}), m({502, 92}), m({454, 96})};
        polygon(cr, cap);
        setColor(cr, side == 0 ? Rgb{0.75, 0.8, 0.9} : Rgb{0.35, 0.38, 0.48});
        cairo_fill(cr);
        const double lit = side == 0 ? 1.0 : 0.6;
        panelLine(cr, m({340, 170}), m({470, 100}), lit);
        panelLine(cr, m({400, 172}), m({488, 122}), lit);
        panelLine(cr, m({360, 130}), m({430, 140}), lit * 0.7);
    }

    // Engine pod between the wings.
    {
        PatternPtr pod(cairo_pattern_create_linear(0, 170, 0, 270));
        addStop(pod.get(), 0.0, {0.45, 0.48, 0.58});
        addStop(pod.get(), 0.5, {0.22, 0.24, 0.31});
        addStop(pod.get(), 1.0, {0.10, 0.11, 0.17});
        cairo_set_source(cr, pod.get());
        cairo_rectangle(cr, 470, 168, 70, 104);
        cairo_fill(cr);
    }
    cairo_restore(cr);

    // Fuselage, rounded by a top-lit vertical gradient.
    {
        fuselagePath(cr);
        PatternPtr body(cairo_pattern_create_linear(0, 176, 0, 264));
        addStop(body.get(), 0.0, {0.86, 0.90, 0.96});
        addStop(body.get(), 0.22, {0.66, 0.71, 0.80});
        addStop(body.get(), 0.55, {0.36, 0.40, 0.50});
        addStop(body.get(), 1.0, {0.12, 0.13, 0.20});
        cairo_set_source(cr, body.get());
        cairo_fill_preserve(cr);
        PatternPtr shade(cairo_pattern_create_linear(60, 0, 540, 0));
        addStop(shade.get(), 0.0, {0.05, 0.05, 0.12}, 0.35);
        addStop(shade.get(), 0.25, {0.05, 0.05, 0.12}, 0.0);
        addStop(shade.get(), 0.8, {0.05, 0.05, 0.12}, 0.0);
        addStop(shade.get(), 1.0, {0.05, 0.05, 0.12}, 0.35);
        cairo_set_source(cr, shade.get());
        cairo_fill(cr);
    }
    // Specular streak along the spine.
    glow(c, 2, 0.55, CAIRO_OPERATOR_OVER, [](cairo_t* g) {
        const std::vector<Point> streak{{110, 204}, {285, 184}, {500, 181}, {500, 186}, {285, 190}, {120, 207}};
        polygon(g, streak);
        cairo_set_source_rgba(g, 1, 1, 1, 1);
        cairo_fill(g);
    });
    // Hull seams and the nose band.
    panelLine(cr, {330, 180}, {330, 260}, 0.8);
    panelLine(cr, {430, 178}, {430, 262}, 0.8);
    panelLine(cr, {290, 220}, {470, 220}, 0.5);
    {
        const std::vector<Point> band{{104, 210}, {118, 206}, {118, 234}, {104, 230}};
        polygon(cr, band);
        setColor(cr, kAccent, 0.9);
        cairo_fill(cr);
    }

    // Engine nozzles.
    for (double y : {198.0, 242.0}) {
        cairo_rectangle(cr, 506, y - 15, 36, 30);
        PatternPtr ring(cairo_pattern_create_linear(0, y - 15, 0, y + 15));
        addStop(ring.get(), 0.0, {0.65, 0.68, 0.76});
        addStop(ring.get(), 0.5, {0.28, 0.30, 0.37});
        addStop(ring.get(), 1.0, {0.10, 0.10, 0.15});
        cairo_set_source(cr, ring.get());
        cairo_fill(cr);
        cairo_rectangle(cr, 530, y - 11, 10, 22);
        PatternPtr hot(cairo_pattern_create_linear(530, 0, 541, 0));
        addStop(hot.get(), 0.0, {0.9, 0.35, 0.1});
        addStop(hot.get(), 1.0, {1.0, 0.95, 0.7});
        cairo_set_source(cr, hot.get());
        cairo_fill(cr);
    }

    // Cockpit canopy.
    {
        cairo_save(cr);
        cairo_translate(cr, 205, kMidY);
        cairo_scale(cr, 64, 17);
        cairo_arc(cr, 0, 0, 1, 0, kTau);
        cairo_restore(cr);
        PatternPtr glass(cairo_pattern_create_linear(0, kMidY - 17, 0, kMidY + 17));
        addStop(glass.get(), 0.0, {0.70, 0.97, 1.0});
        addStop(glass.get(), 0.35, {0.15, 0.55, 0.80});
        addStop(glass.get(), 1.0, {0.02, 0.08, 0.20});
        cairo_set_source(cr, glass.get());
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 3.5);
        cairo_set_source_rgba(cr, 0.06, 0.07, 0.12, 1);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, 196, kMidY - 8);
        cairo_scale(cr, 36, 4);
        cairo_arc(cr, 0, 0, 1, 0, kTau);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
        cairo_fill(cr);
    }

    // Neon outline.
    glow(c, 4, 0.9, CAIRO_OPERATOR_ADD, [&](cairo_t* g) {
        polygon(g, outline);
        cairo_set_line_join(g, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(g, 5);
        setColor(g, kNeon, 1.0);
        cairo_stroke(g);
    });
    polygon(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 2.5);
    setColor(cr, {0.75, 0.98, 1.0}, 1.0);
    cairo_stroke(cr);

    // Wing-tip lights.
    glint(cr, 504, 80, 16, {1.0, 0.3, 0.35}, 1.0);
    glint(cr, 504, 360, 16, {0.3, 1.0, 0.45}, 1.0);
    return c;
}

Canvas makeBullet() {
    Canvas c(48, 24);
    cairo_t* cr = c.cr();
    // Soft tail trailing to the right.
    glow(c, 2, 1.0, CAIRO_OPERATOR_OVER, [](cairo_t* g) {
        cairo_save(g);
        cairo_translate(g, 19, 12);
        cairo_scale(g, 1.0, 0.3);
        PatternPtr p(cairo_pattern_create_radial(0, 0, 0, 0, 0, 24));
        addStop(p.get(), 0.0, {0.6, 1.0, 1.0}, 1.0);
        addStop(p.get(), 0.5, {0.2, 0.75, 1.0}, 0.7);
        addStop(p.get(), 1.0, {0.1, 0.4, 1.0}, 0.0);
        cairo_set_source(g, p.get());
        cairo_arc(g, 0, 0, 24, 0, kTau);
        cairo_fill(g);
        cairo_restore(g);
    });
    // Bright head near the left end, tapering backwards.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 6, 12);
    cairo_curve_to(cr, 6, 8.5, 12, 8.6, 16, 9.6);
    cairo_line_to(cr, 36, 11.6);
    cairo_line_to(cr, 36, 12.4);
    cairo_line_to(cr, 16, 14.4);
    cairo_curve_to(cr, 12, 15.4, 6, 15.5, 6, 12);
    cairo_close_path(cr);
    PatternPtr core(cairo_pattern_create_linear(6, 0, 36, 0));
    addStop(core.get(), 0.0, {1, 1, 1}, 1.0);
    addStop(core.get(), 0.35, {0.85, 1.0, 1.0}, 1.0);
    addStop(core.get(), 1.0, {0.3, 0.8, 1.0}, 0.0);
    cairo_set_source(cr, core.get());
    cairo_fill(cr);
    cairo_restore(cr);
    return c;
}

}  // namespace artgen
