// The player's ship, its engine flames and its bolt. All point left in the
// unturned picture. The ship is painted without flames: the game draws the
// flame picture behind it only while the player thrusts.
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

// The two engines: the rows their nozzles sit on and where the nozzles end.
constexpr std::array<double, 2> kEngineRows{198.0, 242.0};
constexpr double kNozzleEnd = 540.0;

const Rgb kNeon{0.35, 0.92, 1.0};
const Rgb kAccent{1.0, 0.25, 0.72};
const Rgb kFlame{1.0, 0.62, 0.18};
const Rgb kBolt{0.20, 0.85, 1.0};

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

// The short exhaust the icons show on the ship itself.
void drawPlume(cairo_t* cr, double y) {
    cairo_save(cr);
    cairo_translate(cr, kNozzleEnd, y);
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

namespace {

Canvas paintShip(bool exhaust) {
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
    if (exhaust) {
        glow(c, 10, 0.9, CAIRO_OPERATOR_ADD, [&](cairo_t* g) {
            for (const double y : kEngineRows) drawPlume(g, y);
        });
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        for (const double y : kEngineRows) drawPlume(cr, y);
        cairo_restore(cr);
    }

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
    for (const double y : kEngineRows) {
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

// One engine's flame in the flame picture: it leaves the nozzle at x0 on row
// y and burns out `length` pixels further right.
void flameShape(cairo_t* cr, double x0, double y, double length, double half) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0 - 6.0, y - half * 0.85);
    cairo_curve_to(cr, x0 + length * 0.12, y - half * 1.15, x0 + length * 0.45, y - half * 0.7,
                   x0 + length, y);
    cairo_curve_to(cr, x0 + length * 0.45, y + half * 0.7, x0 + length * 0.12, y + half * 1.15,
                   x0 - 6.0, y + half * 0.85);
    cairo_close_path(cr);
}

// Fills the path with a colour that fades along the flame from `from` at
// the nozzle to nothing at x0 + length.
void fillAlong(cairo_t* cr, double x0, double length, const Rgb& from, const Rgb& to, double alpha) {
    PatternPtr p(cairo_pattern_create_linear(x0, 0, x0 + length, 0));
    addStop(p.get(), 0.0, from, alpha);
    addStop(p.get(), 0.5, mix(from, to, 0.6), alpha * 0.9);
    addStop(p.get(), 0.8, to, alpha * 0.55);
    addStop(p.get(), 1.0, to, 0.0);
    cairo_set_source(cr, p.get());
    cairo_fill(cr);
}

}  // namespace

Canvas makeShip() { return paintShip(false); }

Canvas makeShipUnderThrust() { return paintShip(true); }

Canvas makeFlame() {
    Canvas c(kFlameWidth, kFlameHeight);
    cairo_t* cr = c.cr();
    // The flame picture's centre lies on the middle of the ship picture's
    // right edge; these move ship picture pixels into the flame picture.
    const double dx = kFlameWidth / 2.0 - kShipWidth;
    const double dy = kFlameHeight / 2.0 - kMidY;
    const double x0 = kNozzleEnd + dx;
    const double reach = kFlameWidth - 8.0 - x0;  // to just inside the faded edge

    // Heat haze around both flames.
    glow(c, 7, 0.85, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
        for (const double row : kEngineRows) {
            flameShape(g, x0, row + dy, reach * 0.9, 17);
            fillAlong(g, x0, reach * 0.9, {1.0, 0.5, 0.12}, {0.95, 0.18, 0.22}, 0.9);
        }
    });
    for (const double row : kEngineRows) {
        const double y = row + dy;
        // Orange body, reddening towards the tip.
        glow(c, 2, 1.0, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
            flameShape(g, x0, y, reach, 14);
            fillAlong(g, x0, reach, kFlame, {1.0, 0.25, 0.12}, 1.0);
        });
        // Yellow heart.
        glow(c, 1.5, 1.0, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
            flameShape(g, x0, y, reach * 0.65, 10.5);
            fillAlong(g, x0, reach * 0.65, {1.0, 0.93, 0.6}, {1.0, 0.72, 0.25}, 1.0);
        });
        // White-hot core leaving the nozzle.
        flameShape(cr, x0, y, reach * 0.35, 8);
        fillAlong(cr, x0, reach * 0.35, {1.0, 1.0, 0.96}, {1.0, 0.95, 0.7}, 1.0);
    }
    return c;
}

Canvas makeBullet() {
    // A hot bolt: a near-white head a little ahead of the centre, wrapped in
    // the ship's neon, with a short tail streaming back to the right. The
    // head is several pixels across so that it is still hit by the game's
    // nearest-neighbour sampling when it is drawn at a quarter of its size.
    constexpr int kW = 72;
    constexpr int kH = 28;
    constexpr double kHeadX = 26.0;
    constexpr double kMid = kH / 2.0;
    constexpr double kTailX = 66.0;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    auto streak = [&](cairo_t* g, double halfHead, double tailX) {
        cairo_new_path(g);
        cairo_move_to(g, kHeadX, kMid - halfHead);
        cairo_curve_to(g, kHeadX + 14, kMid - halfHead, tailX - 12, kMid - 1.0, tailX, kMid);
        cairo_curve_to(g, tailX - 12, kMid + 1.0, kHeadX + 14, kMid + halfHead, kHeadX, kMid + halfHead);
        cairo_close_path(g);
    };
    auto head = [&](cairo_t* g, double rx, double ry) {
        cairo_save(g);
        cairo_translate(g, kHeadX, kMid);
        cairo_scale(g, rx, ry);
        cairo_arc(g, 0, 0, 1, 0, kTau);
        cairo_restore(g);
    };
    // Wide soft glow around head and tail.
    glow(c, 4, 1.0, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
        head(g, 11, 7.5);
        setColor(g, kBolt, 0.75);
        cairo_fill(g);
        streak(g, 6.5, kTailX);
        setColor(g, kBolt, 0.5);
        cairo_fill(g);
    });
    // Saturated body of the bolt.
    glow(c, 1.5, 1.0, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
        streak(g, 5.5, kTailX - 4);
        PatternPtr p(cairo_pattern_create_linear(kHeadX, 0, kTailX - 4, 0));
        addStop(p.get(), 0.0, kBolt, 1.0);
        addStop(p.get(), 1.0, kBolt, 0.0);
        cairo_set_source(g, p.get());
        cairo_fill(g);
        head(g, 8.5, 6.0);
        setColor(g, kBolt, 1.0);
        cairo_fill(g);
    });
    // White-hot core, drawn out a little into the tail.
    glow(c, 1.0, 1.0, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
        streak(g, 3.5, kHeadX + 32);
        PatternPtr p(cairo_pattern_create_linear(kHeadX, 0, kHeadX + 32, 0));
        addStop(p.get(), 0.0, {1.0, 1.0, 1.0}, 1.0);
        addStop(p.get(), 1.0, {0.8, 1.0, 1.0}, 0.0);
        cairo_set_source(g, p.get());
        cairo_fill(g);
    });
    head(cr, 6.5, 4.2);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
    cairo_fill(cr);
    return c;
}

}  // namespace artgen
