// Pick-ups: two counter-rotating rings and one icon per kind of pick-up.
// All are 400x400 with the centre at (200, 200).
#include "pictures.hpp"

#include <cmath>

namespace artgen {

namespace {

// Paints two rings and five icons, each onto a fresh square canvas that its function returns. The
// functions do not call one another and share only the constants and helpers at the top. Each icon
// is built back to front, so moving a block changes what covers what. Glowing strokes go through
// neon, whose callback has to give the same result each time it runs. Several shapes start without
// clearing the path, so the drawing before them must end in a fill or stroke that empties it.
constexpr int kSize = 400;
constexpr double kC = kSize / 2.0;

const Rgb kRingCyan{0.20, 0.95, 0.88};
const Rgb kRingBlue{0.30, 0.80, 1.00};

// Cairo measures angles from +x towards +y, and y grows downwards here, so positive degrees run
// clockwise: 0 is right, 90 is the bottom and -90 the top.
double deg(double d) { return d * kPi / 180.0; }

// Clears the path first, because cairo_arc would otherwise draw a line from the current point to
// the start of the arc. Colour and line cap are taken from the context, so the caller sets both
// beforehand.
void arcStroke(cairo_t* cr, double r, double from, double to, double width) {
    cairo_new_path(cr);
    cairo_arc(cr, kC, kC, r, deg(from), deg(to));
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Strokes a radial line from radius r0 to r1 at `ang` degrees. Either radius may be the larger
// one.
void tick(cairo_t* cr, double ang, double r0, double r1, double width) {
    const double a = deg(ang);
    cairo_new_path(cr);
    cairo_move_to(cr, kC + std::cos(a) * r0, kC + std::sin(a) * r0);
    cairo_line_to(cr, kC + std::cos(a) * r1, kC + std::sin(a) * r1);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Draws `paint` twice: blurred for the glow, then sharp on top.
void neon(Canvas& c, double radius, double strength, const std::function<void(cairo_t*)>& paint) {
    // The callback must draw through the context it is handed, since the blurred pass and the
    // sharp pass each supply one.
    glow(c, radius, strength, CAIRO_OPERATOR_ADD, paint);
    // Keeps the callback's colour, width, cap and join from leaking into later drawing. Cairo does
    // not save the path with this state, so the callback must also use up its own path.
    cairo_save(c.cr());
    paint(c.cr());
    cairo_restore(c.cr());
}

// Emblem backdrop shared by the icons: a dark disc so the symbol reads
// over any background, edged in the icon's colour.
void iconDisc(Canvas& c, const Rgb& col, double radius) {
    cairo_t* cr = c.cr();
    // The gradient starts from a point above the centre, 36 pixels up for a radius of 120, which
    // makes the disc look domed and lit from above.
    PatternPtr p(cairo_pattern_create_radial(kC, kC - radius * 0.3, 0, kC, kC, radius));
    addStop(p.get(), 0.0, mix(col, {0, 0, 0}, 0.55), 0.85);
    addStop(p.get(), 0.8, mix(col, {0, 0, 0}, 0.8), 0.85);
    addStop(p.get(), 1.0, mix(col, {0, 0, 0}, 0.6), 0.9);
    // Adds to the current path without clearing it, so the context must have no open path when
    // this is called. The icons call it first, on a new canvas.
    cairo_arc(cr, kC, kC, radius, 0, kTau);
    cairo_set_source(cr, p.get());
    cairo_fill(cr);
    neon(c, 6, 0.8, [&](cairo_t* g) {
        // A 4 pixel line centred 2 pixels inside the edge ends flush with the disc: for radius 120
        // it covers 116 to 120.
        cairo_arc(g, kC, kC, radius - 2, 0, kTau);
        setColor(g, col, 0.9);
        cairo_set_line_width(g, 4);
        cairo_stroke(g);
    });
}

}  // namespace

Canvas makeOuterRing() {
    Canvas c(kSize, kSize);
    neon(c, 5, 1.0, [](cairo_t* g) {
        // Butt caps stop the arcs exactly at their angles, which leaves gaps of 12, 16 and 18
        // degrees. Round caps would eat 3.5 pixels into a gap from each side.
        cairo_set_line_cap(g, CAIRO_LINE_CAP_BUTT);
        setColor(g, kRingCyan, 0.95);
        // Three arcs of different lengths; the gaps differ too.
        arcStroke(g, 184, -80, 40, 7);
        arcStroke(g, 184, 52, 150, 7);
        arcStroke(g, 184, 166, 262, 7);
        // Ticks along the longest arc.
        setColor(g, kRingCyan, 0.8);
        // Gives 13 ticks, the last exactly at 34. They end at radius 177, leaving 3.5 pixels to
        // the arc, whose inner edge is at 180.5.
        for (int a = -74; a <= 34; a += 9) tick(g, a, 170, 177, 2.5);
        // A bold marker block and a pointer in the widest gap.
        setColor(g, {0.85, 1.0, 1.0}, 1.0);
        // Lies on the second arc (52 to 150) and is drawn after it. At width 13 it spans radius
        // 177.5 to 190.5, so it stands out 3 pixels on both sides.
        arcStroke(g, 184, 108, 128, 13);
        // -88 is the same as 272, which falls in the 18 degree gap between 262 and 280. The
        // triangle has its tip at radius 190 and a base about 17 pixels wide at 172.
        const double a = deg(-88);
        cairo_new_path(g);
        cairo_move_to(g, kC + std::cos(a) * 190, kC + std::sin(a) * 190);
        cairo_line_to(g, kC + std::cos(a - 0.05) * 172, kC + std::sin(a - 0.05) * 172);
        cairo_line_to(g, kC + std::cos(a + 0.05) * 172, kC + std::sin(a + 0.05) * 172);
        cairo_close_path(g);
        cairo_fill(g);
        // Faint full guide ring.
        setColor(g, kRingCyan, 0.3);
        arcStroke(g, 163, 0, 360, 1.5);
    });
    return c;
}

Canvas makeInnerRing() {
    Canvas c(kSize, kSize);
    neon(c, 5, 1.2, [](cairo_t* g) {
        // The round caps add 4 pixels to both ends of a dash, about 1.5 degrees at radius 150. A
        // 14 degree dash therefore looks 17 degrees long, with about 5.5 degrees between
        // neighbours.
        cairo_set_line_cap(g, CAIRO_LINE_CAP_ROUND);
        setColor(g, kRingBlue, 1.0);
        // Dashes, with some left out so the turning shows.
        for (int i = 0; i < 16; ++i) {
            // Leaving out 3 opens a gap from 62 to 93 degrees, and leaving out 11 and 12 opens one
            // from 242 to 295.5. The brackets below use angles inside these two gaps, so change
            // them together.
            if (i == 3 || i == 11 || i == 12) continue;
            const double a = i * 22.5;
            arcStroke(g, 150, a + 3, a + 17, 8);
        }
        setColor(g, kRingBlue, 0.35);
        arcStroke(g, 158, 0, 360, 1.5);
        // Bright brackets.
        setColor(g, {0.9, 1.0, 1.0}, 1.0);
        cairo_set_line_cap(g, CAIRO_LINE_CAP_BUTT);
        arcStroke(g, 139, 64, 90, 4);
        // The two ticks run inwards from the ends of the first bracket and form its legs. The
        // second bracket is a plain arc.
        tick(g, 64, 140, 130, 4);
        tick(g, 90, 140, 130, 4);
        arcStroke(g, 139, 250, 270, 4);
        // Small triangles pointing outwards.
        for (double ad : {22.5 * 3 + 11.0, 22.5 * 11.5 + 11.0}) {
            // The triangles land at 278.5 and 469.75 degrees, the latter being 109.75 after a full
            // turn. The first sits in the wide gap, the second between two dashes.
            const double a = deg(ad + 200);
            cairo_new_path(g);
            cairo_move_to(g, kC + std::cos(a) * 162, kC + std::sin(a) * 162);
            cairo_line_to(g, kC + std::cos(a - 0.06) * 152, kC + std::sin(a - 0.06) * 152);
            cairo_line_to(g, kC + std::cos(a + 0.06) * 152, kC + std::sin(a + 0.06) * 152);
            cairo_close_path(g);
            cairo_fill(g);
        }
    });
    return c;
}

Canvas makeShieldExtra() {
    Canvas c(kSize, kSize);
    cairo_t* cr = c.cr();
    const Rgb azure{0.35, 0.70, 1.0};

    // Bubble: nearly clear inside, thickening towards the rim.
    {
        PatternPtr p(cairo_pattern_create_radial(kC, kC, 0, kC, kC, 190));
        addStop(p.get(), 0.0, azure, 0.04);
        addStop(p.get(), 0.6, azure, 0.08);
        addStop(p.get(), 0.88, azure, 0.22);
        addStop(p.get(), 0.97, {0.6, 0.85, 1.0}, 0.5);
        // Fading to nothing at the last stop gives the bubble a soft edge. The brightest stop,
        // 0.97 of 190, is at about 184 pixels, just under the rim stroke at 186.
        addStop(p.get(), 1.0, azure, 0.0);
        cairo_arc(cr, kC, kC, 190, 0, kTau);
        cairo_set_source(cr, p.get());
        cairo_fill(cr);
    }
    // Hexagon cells, visible mostly near the rim.
    {
        // The cells get a canvas of their own so that the fade below thins only their lines and
        // not the bubble already painted on `c`.
        Canvas cells(kSize, kSize);
        cairo_t* g = cells.cr();
        const double s = 20.0;  // cell radius
        // Distance between cell centres within a column, about 34.6 pixels. Columns are 1.5 * s =
        // 30 pixels apart, which makes neighbouring hexagons share edges.
        const double h = std::sqrt(3.0) * s;
        cairo_set_line_width(g, 1.5);
        setColor(g, {0.6, 0.9, 1.0}, 1.0);
        for (int row = -1; row < 14; ++row) {
            for (int col = -1; col < 16; ++col) {
                const double cx = col * 1.5 * s + 5;
                // Odd columns drop by half a cell so that the hexagons interlock. Column -1 counts
                // as odd too, because -1 & 1 is 1. Starting at -1 and running past the far edge
                // fills the borders.
                const double cy = row * h + ((col & 1) ? h / 2 : 0) + 2;
                cairo_new_path(g);
                for (int k = 0; k < 6; ++k) {
                    const double a = kTau * k / 6.0;
                    // The first call after cairo_new_path has no current point and acts as a move,
                    // so no separate cairo_move_to is needed.
                    cairo_line_to(g, cx + std::cos(a) * s, cy + std::sin(a) * s);
                }
                cairo_close_path(g);
                cairo_stroke(g);
            }
        }
        cells.fade([](double x, double y) {
            const double d = std::hypot(x - kC, y - kC);
            // Hides the cells within 120 pixels of the centre, raises them to 0.35 at 186 and
            // drops them to zero by 190, so no line sticks out of the bubble. Halfway up, at 153,
            // the factor is 0.175.
            return smoothstep(120, 186, d) * (1.0 - smoothstep(186, 190, d)) * 0.35;
        });
        c.composite(cells, CAIRO_OPERATOR_OVER, 1.0);
    }
    // Rim.
    neon(c, 6, 1.0, [&](cairo_t* g) {
        cairo_arc(g, kC, kC, 186, 0, kTau);
        cairo_set_line_width(g, 4);
        setColor(g, {0.65, 0.9, 1.0}, 0.95);
        cairo_stroke(g);
    });
    // Sheen on the upper left.
    glow(c, 5, 0.8, CAIRO_OPERATOR_ADD, [](cairo_t* g) {
        // 192 to 250 degrees lies between left (180) and top (270). It uses glow alone, so the
        // sheen has no sharp copy.
        cairo_arc(g, kC, kC, 168, deg(192), deg(250));
        cairo_set_line_width(g, 8);
        cairo_set_line_cap(g, CAIRO_LINE_CAP_ROUND);
        cairo_set_source_rgba(g, 1, 1, 1, 0.7);
        cairo_stroke(g);
    });
    // Emblem: a heater shield, mostly outline so whatever sits inside
    // the bubble stays visible.
    auto shieldPath = [](cairo_t* g, double s) {
        // Only builds the path, scaled by `s` about the canvas centre; the caller fills or strokes
        // it. The last two curves mirror the first two, so a change on one side needs its
        // counterpart on the other.
        cairo_new_path(g);
        cairo_move_to(g, kC, kC - 100 * s);
        cairo_curve_to(g, kC + 40 * s, kC - 78 * s, kC + 70 * s, kC - 80 * s, kC + 80 * s, kC - 82 * s);
        cairo_curve_to(g, kC + 84 * s, kC - 10 * s, kC + 60 * s, kC + 60 * s, kC, kC + 100 * s);
        cairo_curve_to(g, kC - 60 * s, kC + 60 * s, kC - 84 * s, kC - 10 * s, kC - 80 * s, kC - 82 * s);
        cairo_curve_to(g, kC - 70 * s, kC - 80 * s, kC - 40 * s, kC - 78 * s, kC, kC - 100 * s);
        cairo_close_path(g);
    };
    // The fill below uses up this path, which is why the outline pass builds the same shape again
    // at 0.92.
    shieldPath(cr, 0.92);
    {
        PatternPtr p(cairo_pattern_create_linear(kC - 80, kC - 90, kC + 80, kC + 90));
        addStop(p.get(), 0.0, {0.55, 0.85, 1.0}, 0.22);
        addStop(p.get(), 1.0, {0.1, 0.3, 0.8}, 0.06);
        cairo_set_source(cr, p.get());
        cairo_fill(cr);
    }
    neon(c, 6, 1.0, [&](cairo_t* g) {
        shieldPath(g, 0.92);
        cairo_set_line_join(g, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(g, 6);
        setColor(g, {0.75, 0.93, 1.0}, 0.85);
        cairo_stroke(g);
        // A thinner inner line, 18 pixels inside the outer one at the top point: 100 * (0.92 -
        // 0.74).
        shieldPath(g, 0.74);
        cairo_set_line_width(g, 2.5);
        setColor(g, {0.75, 0.93, 1.0}, 0.45);
        cairo_stroke(g);
        // A small four-pointed spark in the middle of the emblem.
        cairo_new_path(g);
        cairo_move_to(g, kC, kC - 34);
        cairo_line_to(g, kC + 9, kC - 9);
        cairo_line_to(g, kC + 34, kC);
        cairo_line_to(g, kC + 9, kC + 9);
        cairo_line_to(g, kC, kC + 34);
        cairo_line_to(g, kC - 9, kC + 9);
        cairo_line_to(g, kC - 34, kC);
        cairo_line_to(g, kC - 9, kC - 9);
        cairo_close_path(g);
        setColor(g, {0.85, 0.97, 1.0}, 0.5);
        cairo_fill(g);
    });
    return c;
}

Canvas makePointExtra() {
    Canvas c(kSize, kSize);
    cairo_t* cr = c.cr();
    const Rgb gold{1.0, 0.78, 0.2};
    const double outer = 118;
    const double inner = 50;
    std::vector<Point> star;
    // Ten corners, 36 degrees apart, alternate between the outer and inner radius, starting with a
    // tip at the top.
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + kPi * i / 5.0;
        const double r = (i % 2 == 0) ? outer : inner;
        // Five-pointed stars reach further up than down, here 118 against about 95 pixels, so the
        // centre moves down by 8 to balance the picture. The facets' `centre` must use the same
        // shift.
        star.push_back({kC + std::cos(a) * r, kC + 8 + std::sin(a) * r});
    }
    glow(c, 16, 0.9, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
        polygon(g, star);
        setColor(g, {1.0, 0.6, 0.1}, 0.9);
        cairo_fill(g);
    });
    // Bevelled facets: each half-arm is lit by how much it faces the upper left.
    const Point centre{kC, kC + 8};
    for (int i = 0; i < 10; ++i) {
        const Point& a = star[i];
        // The modulo joins the last corner back to the first and closes the ring of facets.
        const Point& b = star[(i + 1) % 10];
        const double mx = (a.x + b.x) / 2 - centre.x;
        const double my = (a.y + b.y) / 2 - centre.y;
        const double len = std::hypot(mx, my);
        // Dot product of the facet's outward direction with the unit vector (-0.6, -0.8) towards
        // the light. The facet left of the top tip gets about 0.90 and the one right of it 0.68,
        // and this difference makes the ridge visible.
        const double facing = (-(mx / len) * 0.6 - (my / len) * 0.8);  // -1..1
        const double lit = 0.5 + 0.5 * facing;
        const Rgb col = mix(Rgb{0.75, 0.38, 0.02}, Rgb{1.0, 0.95, 0.55}, lit);
        polygon(cr, {centre, a, b});
        setColor(cr, col);
        // The path is kept for a 1 pixel stroke in the same colour, which covers the thin
        // antialiased seams between neighbouring facets.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    neon(c, 4, 0.8, [&](cairo_t* g) {
        polygon(g, star);
        cairo_set_line_join(g, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(g, 5);
        setColor(g, {1.0, 0.92, 0.5}, 1.0);
        cairo_stroke(g);
    });
    glint(cr, kC - 38, kC - 40, 34, gold, 1.0);
    glint(cr, kC + 58, kC + 44, 18, gold, 0.8);
    return c;
}

Canvas makeLifeExtra() {
    Canvas c(kSize, kSize);
    cairo_t* cr = c.cr();
    const Rgb green{0.3, 1.0, 0.45};
    iconDisc(c, green, 120);

    // The player's ship, nose up, from the same outline as the big picture.
    const double scale = 0.36;
    std::vector<Point> ship;
    for (const Point& p : shipSilhouette()) {
        // Offsets from the middle of the ship picture, scaled to the icon. A point at (0, 220)
        // gives dx = -108 and dy = 0, and so ends up at (200, 86), straight above the centre.
        const double dx = (p.x - 300.0) * scale;
        const double dy = (p.y - kShipHeight / 2.0) * scale;
        // Swapping the axes turns the nose (left) to point up; the ship is
        // symmetric, so the mirroring that comes with it does not show.
        ship.push_back({kC + dy, kC - 6 + dx});
    }
    glow(c, 10, 0.9, CAIRO_OPERATOR_ADD, [&](cairo_t* g) {
        polygon(g, ship);
        setColor(g, green, 0.9);
        cairo_fill(g);
    });
    polygon(cr, ship);
    {
        // Both ends have y = 0, so the colour changes only with x: light on the left, dark on the
        // right.
        PatternPtr p(cairo_pattern_create_linear(kC - 60, 0, kC + 60, 0));
        addStop(p.get(), 0.0, {0.75, 1.0, 0.8});
        addStop(p.get(), 0.5, {0.25, 0.8, 0.35});
        addStop(p.get(), 1.0, {0.05, 0.35, 0.12});
        cairo_set_source(cr, p.get());
    }
    cairo_fill_preserve(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3);
    setColor(cr, {0.85, 1.0, 0.85});
    cairo_stroke(cr);
    // Canopy.
    cairo_save(cr);
    // Puts the canopy at x = 205 of the ship picture, using the same turn, scale and 6 pixel lift
    // as the outline. That is 34.2 pixels above the ship's middle.
    cairo_translate(cr, kC, kC - 6 + (205 - 300) * scale);
    cairo_scale(cr, 17 * scale, 64 * scale);
    cairo_arc(cr, 0, 0, 1, 0, kTau);
    // The ellipse is already fixed in the path, so the scaling can be undone before the fill
    // without changing its shape.
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0.05, 0.2, 0.1, 0.9);
    cairo_fill(cr);

    // "+" badge.
    neon(c, 5, 1.0, [&](cairo_t* g) {
        // The badge is centred at (260, 148). With its caps each arm reaches 26 pixels, which
        // keeps the whole sign inside the disc.
        const double bx = kC + 60;
        const double by = kC - 52;
        cairo_set_line_cap(g, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(g, 12);
        setColor(g, {0.9, 1.0, 0.9});
        cairo_move_to(g, bx - 20, by);
        cairo_line_to(g, bx + 20, by);
        cairo_move_to(g, bx, by - 20);
        cairo_line_to(g, bx, by + 20);
        cairo_stroke(g);
    });
    return c;
}

Canvas makeZoomExtra() {
    Canvas c(kSize, kSize);
    cairo_t* cr = c.cr();
    const Rgb purple{0.72, 0.38, 1.0};
    iconDisc(c, purple, 120);
    // The lens sits 16 pixels up and left of the centre to make room for the handle. The handle's
    // rounded end then reaches about 108 pixels from the canvas centre, still within the 120 pixel
    // disc.
    const double lx = kC - 16;
    const double ly = kC - 16;
    const double lr = 58;
    // Glass.
    {
        PatternPtr p(cairo_pattern_create_radial(lx - 20, ly - 20, 5, lx, ly, lr));
        addStop(p.get(), 0.0, {0.95, 0.85, 1.0}, 0.55);
        addStop(p.get(), 1.0, {0.4, 0.15, 0.7}, 0.25);
        cairo_arc(cr, lx, ly, lr, 0, kTau);
        cairo_set_source(cr, p.get());
        cairo_fill(cr);
    }
    neon(c, 6, 1.0, [&](cairo_t* g) {
        // Handle.
        const double a = deg(45);
        cairo_set_line_cap(g, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(g, 22);
        setColor(g, mix(purple, {1, 1, 1}, 0.3));
        // The handle starts 10 pixels outside the lens radius, but its round cap reaches back 11,
        // so the rim drawn next covers the joint.
        cairo_move_to(g, lx + std::cos(a) * (lr + 10), ly + std::sin(a) * (lr + 10));
        cairo_line_to(g, lx + std::cos(a) * (lr + 62), ly + std::sin(a) * (lr + 62));
        cairo_stroke(g);
        // Rim.
        cairo_arc(g, lx, ly, lr, 0, kTau);
        cairo_set_line_width(g, 12);
        setColor(g, mix(purple, {1, 1, 1}, 0.45));
        cairo_stroke(g);
        // Four arrows pointing out of the lens centre.
        setColor(g, {1, 1, 1}, 0.95);
        cairo_set_line_width(g, 6);
        cairo_set_line_join(g, CAIRO_LINE_JOIN_ROUND);
        for (int k = 0; k < 4; ++k) {
            const double ang = deg(45 + 90 * k);
            const double ux = std::cos(ang);
            const double uy = std::sin(ang);
            const double tipX = lx + ux * 38;
            const double tipY = ly + uy * 38;
            cairo_move_to(g, lx + ux * 10, ly + uy * 10);
            cairo_line_to(g, tipX, tipY);
            cairo_stroke(g);
            // (-uy, ux) is the direction at right angles to the arrow. Each barb starts 14 pixels
            // behind the tip and 10 to one side, and the line runs barb, tip, barb so that the
            // join at the tip is rounded.
            cairo_move_to(g, tipX - ux * 14 - uy * 10, tipY - uy * 14 + ux * 10);
            cairo_line_to(g, tipX, tipY);
            cairo_line_to(g, tipX - ux * 14 + uy * 10, tipY - uy * 14 - ux * 10);
            cairo_stroke(g);
        }
    });
    glint(cr, lx - 26, ly - 30, 16, {1, 0.9, 1}, 0.9);
    return c;
}

Canvas makeBulletExtra() {
    Canvas c(kSize, kSize);
    cairo_t* cr = c.cr();
    const Rgb hot{1.0, 0.42, 0.12};
    iconDisc(c, hot, 120);
    // Three bolts side by side, flying up and to the right.
    struct Bolt {
        double offset;  // sideways from the centre line, pixels
        double shift;   // along the flight line, pixels
    };
    // The middle bolt flies 36 pixels ahead of the outer two: 22 against -14.
    const std::array<Bolt, 3> bolts{{{-48, -14}, {0, 22}, {48, -14}}};
    const double length = 150;
    auto boltPath = [&](cairo_t* g, const Bolt& b, double width, double len) {
        // The rotation applies only while the path is built. The path survives the restore, so the
        // callers' gradients and colours work in plain canvas coordinates.
        cairo_save(g);
        cairo_translate(g, kC, kC);
        cairo_rotate(g, deg(-45));
        // Local frame: flight along +x, the head at x = len / 2.
        cairo_translate(g, b.shift, b.offset);
        const double head = len / 2;
        cairo_new_path(g);
        cairo_move_to(g, head, 0);
        cairo_curve_to(g, head, -width, head - width * 1.6, -width, head - width * 2.4, -width * 0.8);
        // The tail narrows to a single point. With width 17 and length 150 the bolt is 13.6 pixels
        // to each side at x = 34.2 and tapers from there to x = -75.
        cairo_line_to(g, -len / 2, 0);
        cairo_line_to(g, head - width * 2.4, width * 0.8);
        cairo_curve_to(g, head - width * 1.6, width, head, width, head, 0);
        cairo_close_path(g);
        cairo_restore(g);
    };
    glow(c, 10, 1.0, CAIRO_OPERATOR_ADD, [&](cairo_t* g) {
        for (const Bolt& b : bolts) {
            boltPath(g, b, 22, length);
            setColor(g, hot, 1.0);
            cairo_fill(g);
        }
    });
    for (const Bolt& b : bolts) {
        boltPath(cr, b, 17, length);
        {
            // Gradient along the flight line: dim tail, white-hot head.
            const double ux = std::cos(deg(-45));
            const double uy = std::sin(deg(-45));
            const double vx = -uy;
            const double vy = ux;
            // Repeats by hand the turn and shift that boltPath makes, so the gradient follows each
            // bolt. For the first bolt this gives about (156, 176). Change the angle in both
            // places.
            const double cx = kC + ux * b.shift + vx * b.offset;
            const double cy = kC + uy * b.shift + vy * b.offset;
            PatternPtr p(cairo_pattern_create_linear(cx - ux * length / 2, cy - uy * length / 2,
                                                     cx + ux * length / 2, cy + uy * length / 2));
            addStop(p.get(), 0.0, {0.9, 0.15, 0.05}, 0.0);
            addStop(p.get(), 0.45, {1.0, 0.35, 0.08}, 0.9);
            addStop(p.get(), 0.8, {1.0, 0.7, 0.3}, 1.0);
            addStop(p.get(), 1.0, {1.0, 0.98, 0.85}, 1.0);
            cairo_set_source(cr, p.get());
        }
        cairo_fill(cr);
        // The bright core shares the bolt's centre but is 40 pixels shorter, so it stops 20 pixels
        // short of both ends.
        boltPath(cr, b, 7, length - 40);
        cairo_set_source_rgba(cr, 1, 1, 0.92, 0.9);
        cairo_fill(cr);
    }
    return c;
}

}  // namespace artgen
