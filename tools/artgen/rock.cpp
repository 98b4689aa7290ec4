// The rock and the explosion: both are shaded pixel by pixel from height
// and heat fields, then finished with vector strokes.
#include "pictures.hpp"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

// Builds a rock and an explosion as per-pixel shaded canvases, with all randomness drawn from
// fixed seeds. For the rock, a lumpy outline limits where craters may go, outline and craters
// shape a height grid, and the slopes of that grid give the light at each pixel. For the
// explosion, puffs and warped noise add up to a heat value that a colour ramp turns into fire, and
// ring, sparks, debris and flash are then layered on top. Draws from a shared generator depend on
// their order, so adding or moving one changes what is drawn from it afterwards.
struct Crater {
    double x;       // centre, pixels
    double y;
    double radius;  // pixels
    double depth;   // relative to the radius
};

// Radius of the rock's outline at angle `ang`, in pixels: a lumpy loop
// through random corner radii (smooth, so the shading shows no creases),
// plus fine chipping from noise sampled around a circle.
class RockOutline {
public:
    // Draws the corner radii first, then measures the loop at 3600 angles and scales it so that
    // the largest sample equals maxRadius. If the peak were 1.05, a maxRadius of 216 would give a
    // scale of 205.7. The noise is kept by reference and must outlive this object.
    RockOutline(Rng& rng, const Noise& chips, double maxRadius) : chips_(chips) {
        const int corners = 9;
        for (int i = 0; i < corners; ++i) corner_.push_back(rng.range(0.70, 1.0));
        double top = 0.0;
        for (int i = 0; i < 3600; ++i) top = std::max(top, raw(kTau * i / 3600.0));
        scale_ = maxRadius / top;
    }

    double at(double ang) const { return raw(ang) * scale_; }
    // The same loop without the chipping, for the rock's overall bulge.
    double smooth(double ang) const { return body(ang) * scale_; }

private:
    double raw(double ang) const {
        double r = body(ang);
        // Sampling the noise along a circle makes the value at a full turn equal the value at 0,
        // so the outline closes without a step.
        r += chips_.at(std::cos(ang) * 7.0 + 50.0, std::sin(ang) * 7.0 + 50.0, 256) * 0.025;
        r += chips_.at(std::cos(ang) * 22.0 + 90.0, std::sin(ang) * 22.0 + 90.0, 256) * 0.008;
        return r;
    }
    double body(double ang) const {
        double a = std::fmod(ang, kTau);
        // std::fmod keeps the sign of its argument, and std::atan2 returns negative angles for
        // half of the circle.
        if (a < 0) a += kTau;
        const auto n = static_cast<int>(corner_.size());
        const double pos = a / kTau * n;
        // The modulo covers a tiny negative angle that rounds up to a full turn, where pos would
        // equal n. For a quarter turn, pos = 2.25 gives i = 2 and t = 0.25, a quarter of the way
        // from corner 2 to corner 3.
        const int i = static_cast<int>(pos) % n;
        const double t = pos - std::floor(pos);
        // Wraps the index both ways, because the curve also needs corner i - 1, which is -1 at the
        // start, and i + 2, which runs past the end.
        auto c = [&](int k) { return corner_[static_cast<std::size_t>(((k % n) + n) % n)]; };
        // Catmull-Rom through the corner radii.
        const double p0 = c(i - 1), p1 = c(i), p2 = c(i + 1), p3 = c(i + 2);
        const double t2 = t * t, t3 = t2 * t;
        // Passes through p1 at t = 0 and p2 at t = 1, with matching slopes where segments meet.
        // Between corners it can rise above both radii, so the scale has to come from the measured
        // peak.
        return 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                      (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
    }

    const Noise& chips_;
    double scale_ = 1.0;
    std::vector<double> corner_;
};

}  // namespace

Canvas makeAsteroid() {
    constexpr int kSize = 480;
    constexpr double kCentre = kSize / 2.0;
    Canvas c(kSize, kSize);
    Rng rng(0x5A4D0001);
    const Noise bumps(0x5A4D0002);
    const Noise tint(0x5A4D0003);
    const Noise chips(0x5A4D0004);
    // Takes nine draws from `rng` before the craters do. The radius of 216 leaves a margin of 24
    // pixels around the rock.
    const RockOutline outline(rng, chips, 0.9 * kCentre);

    std::vector<Crater> craters;
    // Stops at nine craters or after 60 tries. Only the first three tries can be large, and a
    // rejected one is not repeated at that size.
    for (int i = 0; i < 60 && craters.size() < 9; ++i) {
        const double radius = i < 3 ? rng.range(40, 62) : rng.range(12, 34);
        const double ang = rng.range(0, kTau);
        // The square root spreads the centres evenly over the area instead of crowding them in the
        // middle. Where the outline is 200 and the crater 50, the distance stays below 170 - 55 =
        // 115.
        const double dist = std::sqrt(rng.uniform()) * (outline.at(ang) * 0.85 - radius * 1.1);
        const Crater cand{kCentre + std::cos(ang) * dist, kCentre + std::sin(ang) * dist,
                          radius, rng.range(0.30, 0.45)};
        bool overlaps = false;
        for (const Crater& o : craters) {
            // Allows a slight overlap: craters of 50 and 30 are accepted once their centres are at
            // least 68 pixels apart.
            if (std::hypot(o.x - cand.x, o.y - cand.y) < (o.radius + cand.radius) * 0.85) {
                overlaps = true;
            }
        }
        if (!overlaps) craters.push_back(cand);
    }

    // Height field in pixels above the picture plane.
    auto height = [&](double x, double y) {
        const double dx = x - kCentre;
        const double dy = y - kCentre;
        const double d = std::hypot(dx, dy);
        // Uses the smooth loop, since the chipping would run across the surface as radial creases.
        // The cap keeps the square root below real for points beyond the outline, which the grid
        // also covers.
        const double q = std::min(d / outline.smooth(std::atan2(dy, dx)), 0.995);
        double h = 0.8 * kCentre * 0.85 * std::sqrt(1.0 - q * q);
        h += (bumps.fbm(x / 130.0, y / 130.0, 3, 256) - 0.5) * 90.0;
        h += (bumps.fbm(x / 45.0 + 20.0, y / 45.0, 4, 256) - 0.5) * 24.0;
        h += (bumps.fbm(x / 12.0 + 40.0, y / 12.0, 2, 256) - 0.5) * 4.0;
        for (const Crater& cr : craters) {
            const double cq = std::hypot(x - cr.x, y - cr.y) / cr.radius;
            // A parabolic bowl, deepest at the centre and level at the rim. Radius 50 and depth
            // 0.4 make it 20 pixels deep, and the next line adds a raised lip peaking at 9 pixels
            // on the rim.
            if (cq < 1.0) h -= cr.depth * cr.radius * (1.0 - cq * cq);
            h += cr.depth * cr.radius * 0.45 * std::exp(-std::pow((cq - 1.0) / 0.22, 2.0));
        }
        return h;
    };
    // One extra cell on each side lets the slope of a border pixel read both neighbours. Indices
    // run from -1 to kSize, and idx maps (-1, -1) to 0.
    std::vector<double> field(static_cast<std::size_t>(kSize + 2) * (kSize + 2));
    auto idx = [](int x, int y) { return static_cast<std::size_t>(y + 1) * (kSize + 2) + (x + 1); };
    for (int y = -1; y <= kSize; ++y) {
        for (int x = -1; x <= kSize; ++x) field[idx(x, y)] = height(x + 0.5, y + 0.5);
    }

    // The length is already very close to 1, so the vector is used without normalising. Keep it
    // that way when changing the direction.
    const double lx = -0.60, ly = -0.66, lz = 0.45;  // towards the light: upper left, in front
    const Rgb rockLight{0.74, 0.67, 0.58};
    const Rgb rockDark{0.46, 0.44, 0.44};
    const Rgb dust{0.55, 0.44, 0.34};
    c.shade([&](double x, double y) {
        const double dx = x - kCentre;
        const double dy = y - kCentre;
        const double d = std::hypot(dx, dy);
        const double r = outline.at(std::atan2(dy, dx));
        // Fades over one pixel across the edge: 0.5 exactly on the outline, 0 from half a pixel
        // outside.
        const double cover = clamp01(r - d + 0.5);
        if (cover <= 0.0) return Rgba{};
        const int ix = static_cast<int>(x);
        const int iy = static_cast<int>(y);
        // Central difference over two pixels, hence the factor 0.5.
        const double gx = (field[idx(ix + 1, iy)] - field[idx(ix - 1, iy)]) * 0.5;
        const double gy = (field[idx(ix, iy + 1)] - field[idx(ix, iy - 1)]) * 0.5;
        // The normal leans against the slope. Where the height rises to the right, nx is negative
        // and the surface faces left, towards the light.
        double nx = -gx, ny = -gy, nz = 1.0;
        const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= nl;
        ny /= nl;
        nz /= nl;
        // The lower limit of 0 is also needed by std::pow below, which returns NaN for a negative
        // base with the exponent 1.2.
        const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
        // Albedo: blotchy mix of grey and brown, darker in the crater bowls.
        const double t = tint.fbm(x / 90.0, y / 90.0, 4, 256);
        Rgb albedo = mix(rockDark, rockLight, smoothstep(0.35, 0.65, t));
        albedo = mix(albedo, dust, 0.35 * smoothstep(0.5, 0.75, tint.fbm(x / 40.0 + 9, y / 40.0, 3, 256)));
        double bowl = 0.0;
        for (const Crater& cr : craters) {
            const double cq = std::hypot(x - cr.x, y - cr.y) / cr.radius;
            // Takes the strongest crater instead of a sum, so overlapping bowls do not darken
            // twice.
            bowl = std::max(bowl, 1.0 - smoothstep(0.6, 1.0, cq));
        }
        const double shade = 0.15 + 0.95 * std::pow(diffuse, 1.2);
        const double darkBowl = 1.0 - 0.22 * bowl;
        // Cool rim light on the shadowed edge so the rock separates from space.
        const double edge = smoothstep(0.80, 1.0, d / r);
        // 1 on the side turned away from the light and 0 on the lit side. The lower limit on d
        // prevents a division by zero at the centre.
        const double back = clamp01(-(dx * lx + dy * ly) / std::max(d, 1.0));
        const double rim = edge * back * 0.3;
        Rgb col{albedo.r * shade * darkBowl + rim * 0.35, albedo.g * shade * darkBowl + rim * 0.55,
                albedo.b * shade * darkBowl + rim * 0.75};
        // Thin dark line just inside the silhouette.
        const double outlineDark = 1.0 - 0.45 * smoothstep(r - 5.0, r - 1.0, d);
        return Rgba{col.r * outlineDark, col.g * outlineDark, col.b * outlineDark, cover};
    });
    return c;
}

Canvas makeExplosion() {
    constexpr int kSize = 512;
    constexpr double kCentre = kSize / 2.0;
    Canvas c(kSize, kSize);
    Rng rng(0xE4B10001);
    const Noise turb(0xE4B10002);

    struct Puff {
        double x;
        double y;
        double radius;
        double heat;
    };
    std::vector<Puff> puffs;
    for (int i = 0; i < 22; ++i) {
        const double ang = rng.range(0, kTau);
        const double dist = rng.range(40, 140);
        // Puffs further out are cooler: the factor is 1.04 at distance 40 and 0.64 at 140. Braces
        // evaluate left to right, so the radius is drawn before the heat.
        puffs.push_back({kCentre + std::cos(ang) * dist, kCentre + std::sin(ang) * dist,
                         rng.range(40, 75), rng.range(0.45, 0.75) * (1.2 - dist / 250.0)});
    }

    // Heat 0 (nothing) .. 1 (white hot) mapped to colour and alpha.
    auto ramp = [](double h) {
        struct Stop {
            double at;
            Rgba c;
        };
        static constexpr std::array<Stop, 7> stops{{
            {0.00, {0.25, 0.04, 0.05, 0.0}},
            {0.10, {0.45, 0.07, 0.06, 0.5}},
            {0.25, {0.85, 0.18, 0.05, 0.9}},
            {0.42, {1.00, 0.42, 0.08, 1.0}},
            {0.60, {1.00, 0.68, 0.18, 1.0}},
            {0.78, {1.00, 0.90, 0.50, 1.0}},
            {1.00, {1.00, 1.00, 0.92, 1.0}},
        }};
        h = clamp01(h);
        // Finds the first stop at or above h and blends from the one before it, so stops must stay
        // in ascending order. Heat 0.5 lies between 0.42 and 0.60, giving t = 0.44 and a green of
        // about 0.54.
        for (std::size_t i = 1; i < stops.size(); ++i) {
            if (h <= stops[i].at) {
                const double t = (h - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
                const Rgba& a = stops[i - 1].c;
                const Rgba& b = stops[i].c;
                return Rgba{mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)};
            }
        }
        return stops.back().c;
    };

    c.shade([&](double x, double y) {
        // Warp the coordinates so the fireball boils instead of being round.
        const double wx = x + (turb.fbm(x / 80.0 + 17, y / 80.0, 4, 256) - 0.5) * 90.0;
        const double wy = y + (turb.fbm(x / 80.0, y / 80.0 + 31, 4, 256) - 0.5) * 90.0;
        const double rho = std::hypot(wx - kCentre, wy - kCentre);
        double lumps = 0.0;
        for (const Puff& p : puffs) {
            const double q = std::hypot(wx - p.x, wy - p.y) / p.radius;
            // Starting from 0 means that a pixel outside all puffs gets no lump rather than a
            // negative one.
            lumps = std::max(lumps, p.heat * (1.0 - q * q));
        }
        const double n = turb.fbm(x / 38.0, y / 38.0, 5, 256);
        double heat = 0.55 * (1.0 - rho / 175.0) + 0.45 * lumps;
        heat = heat * (0.55 + 0.9 * n);
        const double d = std::hypot(x - kCentre, y - kCentre);
        // Uses the unwarped distance, so the fire dies out in a clean circle. With the alpha fade
        // below, which ends at 252, nothing reaches the canvas edge at 256.
        heat *= 1.0 - smoothstep(160, 245, d);
        Rgba col = ramp(heat);
        col.a *= 1.0 - smoothstep(200, 252, d);
        return col;
    });

    cairo_t* cr = c.cr();
    // Shock ring.
    auto shockRing = [&](cairo_t* g, double width, double alpha) {
        // Seeded anew on each call, so the blurred ring and the sharp ring have the same arcs and
        // gaps.
        Rng ring(0xE4B10004);
        double a = 0.0;
        while (a < kTau - 0.3) {
            const double len = ring.range(0.3, 0.9);
            cairo_new_path(g);
            cairo_arc(g, kCentre, kCentre, 205, a, a + len);
            cairo_set_line_width(g, width * ring.range(0.5, 1.0));
            cairo_set_source_rgba(g, 1.0, 0.62, 0.2, alpha * ring.range(0.6, 1.0));
            cairo_stroke(g);
            a += len + ring.range(0.08, 0.3);
        }
    };
    glow(c, 6, 1.0, CAIRO_OPERATOR_ADD, [&](cairo_t* g) { shockRing(g, 10, 0.9); });
    cairo_save(cr);
    // The restore after the sharp ring puts the operator back, so additive blending does not carry
    // over to the debris.
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    shockRing(cr, 2.5, 0.55);
    cairo_restore(cr);

    // Sparks: streaks flying outwards, bright at the head.
    auto sparks = [&](cairo_t* g, Rng& r, double width) {
        for (int i = 0; i < 46; ++i) {
            const double ang = r.range(0, kTau);
            const double head = r.range(130, 238);
            const double len = r.range(30, 80);
            const double x1 = kCentre + std::cos(ang) * head;
            const double y1 = kCentre + std::sin(ang) * head;
            const double x0 = kCentre + std::cos(ang) * (head - len);
            const double y0 = kCentre + std::sin(ang) * (head - len);
            // Runs from tail to head, so each streak needs its own gradient: transparent at the
            // inner end and nearly white at the outer.
            PatternPtr p(cairo_pattern_create_linear(x0, y0, x1, y1));
            addStop(p.get(), 0.0, {1.0, 0.5, 0.1}, 0.0);
            addStop(p.get(), 0.7, {1.0, 0.75, 0.3}, 0.8);
            addStop(p.get(), 1.0, {1.0, 1.0, 0.85}, 1.0);
            cairo_set_source(g, p.get());
            cairo_set_line_width(g, width * r.range(0.6, 1.3));
            cairo_set_line_cap(g, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(g, x0, y0);
            cairo_line_to(g, x1, y1);
            cairo_stroke(g);
        }
    };
    {
        Rng glowSparks(0xE4B10003);
        glow(c, 4, 0.9, CAIRO_OPERATOR_ADD, [&](cairo_t* g) { sparks(g, glowSparks, 7); });
        // The same seed as the glow pass, so every sharp streak lies on its own glow. Carrying on
        // with one generator would place them elsewhere.
        Rng sharpSparks(0xE4B10003);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        sparks(cr, sharpSparks, 2.5);
        cairo_restore(cr);
    }

    // Debris: dark chips lit orange on the side facing the blast.
    for (int i = 0; i < 14; ++i) {
        // Continues the generator that placed the puffs, so changing their number also rearranges
        // the debris.
        const double ang = rng.range(0, kTau);
        const double dist = rng.range(150, 225);
        const double size = rng.range(4, 10);
        const double cx = kCentre + std::cos(ang) * dist;
        const double cy = kCentre + std::sin(ang) * dist;
        std::vector<Point> chip;
        const double spin = rng.range(0, kTau);
        for (int k = 0; k < 5; ++k) {
            const double a = spin + kTau * k / 5.0;
            const double rr = size * rng.range(0.6, 1.2);
            chip.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
        }
        polygon(cr, chip);
        // Points from the side nearest the blast outwards, so the orange end faces the centre
        // whatever the chip's spin.
        PatternPtr lit(cairo_pattern_create_linear(cx - std::cos(ang) * size, cy - std::sin(ang) * size,
                                                   cx + std::cos(ang) * size, cy + std::sin(ang) * size));
        addStop(lit.get(), 0.0, {0.95, 0.55, 0.2}, 1.0);
        addStop(lit.get(), 0.5, {0.35, 0.18, 0.1}, 1.0);
        addStop(lit.get(), 1.0, {0.12, 0.07, 0.06}, 1.0);
        cairo_set_source(cr, lit.get());
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgba(cr, 1.0, 0.7, 0.3, 0.6);
        cairo_stroke(cr);
    }

    // White flash at the very centre.
    glow(c, 10, 1.0, CAIRO_OPERATOR_ADD, [&](cairo_t* g) {
        PatternPtr p(cairo_pattern_create_radial(kCentre, kCentre, 0, kCentre, kCentre, 70));
        addStop(p.get(), 0.0, {1, 1, 1}, 0.9);
        addStop(p.get(), 1.0, {1, 0.9, 0.6}, 0.0);
        cairo_set_source(g, p.get());
        // Painting everything is enough, because beyond radius 70 the gradient continues its last
        // stop, which is fully transparent.
        cairo_paint(g);
    });
    return c;
}

}  // namespace artgen
