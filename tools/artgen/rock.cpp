// The rock and the explosion: both are shaded pixel by pixel from height
// and heat fields, then finished with vector strokes.
#include "pictures.hpp"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

struct Crater {
    double x;       // centre, pixels
    double y;
    double radius;  // pixels
    double depth;   // relative to the radius
};

// Radius of the rock's outline at angle `ang`, in pixels.
class RockOutline {
public:
    RockOutline(Rng& rng, double maxRadius) : maxRadius_(maxRadius) {
        // A lumpy polygon for the facets, softened by a few harmonics.
        const int corners = 15;
        for (int i = 0; i < corners; ++i) corner_.push_back(rng.range(0.80, 1.0));
        for (int k = 2; k <= 9; ++k) {
            harmonics_.push_back({static_cast<double>(k), rng.range(0.0, kTau),
                                  rng.range(0.3, 1.0) * 0.03 / std::sqrt(k * 0.5)});
        }
        double top = 0.0;
        for (int i = 0; i < 3600; ++i) top = std::max(top, raw(kTau * i / 3600.0));
        scale_ = maxRadius_ / top;
    }

    double at(double ang) const { return raw(ang) * scale_; }

private:
    struct Harmonic {
        double k;
        double phase;
        double amp;
    };
    double raw(double ang) const {
        double a = std::fmod(ang, kTau);
        if (a < 0) a += kTau;
        const double pos = a / kTau * static_cast<double>(corner_.size());
        const auto i = static_cast<std::size_t>(pos) % corner_.size();
        const double t = pos - std::floor(pos);
        double r = mix(corner_[i], corner_[(i + 1) % corner_.size()], t);
        for (const Harmonic& h : harmonics_) r += h.amp * std::sin(h.k * a + h.phase);
        return r;
    }

    double maxRadius_;
    double scale_ = 1.0;
    std::vector<double> corner_;
    std::vector<Harmonic> harmonics_;
};

}  // namespace

Canvas makeAsteroid() {
    constexpr int kSize = 480;
    constexpr double kCentre = kSize / 2.0;
    Canvas c(kSize, kSize);
    Rng rng(0x5A4D0001);
    const Noise bumps(0x5A4D0002);
    const Noise tint(0x5A4D0003);
    const RockOutline outline(rng, 0.9 * kCentre);

    std::vector<Crater> craters;
    for (int i = 0; i < 60 && craters.size() < 13; ++i) {
        const double radius = i < 3 ? rng.range(40, 62) : rng.range(12, 34);
        const double ang = rng.range(0, kTau);
        const double dist = std::sqrt(rng.uniform()) * (outline.at(ang) - radius * 0.6);
        const Crater cand{kCentre + std::cos(ang) * dist, kCentre + std::sin(ang) * dist,
                          radius, rng.range(0.22, 0.36)};
        bool overlaps = false;
        for (const Crater& o : craters) {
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
        const double r = outline.at(std::atan2(dy, dx));
        const double q = std::min(d / r, 0.995);
        double h = r * 0.85 * std::sqrt(1.0 - q * q);
        h += (bumps.fbm(x / 70.0, y / 70.0, 5, 256) - 0.5) * 40.0;
        h += (bumps.fbm(x / 14.0 + 40.0, y / 14.0, 2, 256) - 0.5) * 6.0;
        for (const Crater& cr : craters) {
            const double cq = std::hypot(x - cr.x, y - cr.y) / cr.radius;
            if (cq < 1.0) h -= cr.depth * cr.radius * (1.0 - cq * cq);
            h += cr.depth * cr.radius * 0.35 * std::exp(-std::pow((cq - 1.0) / 0.22, 2.0));
        }
        return h;
    };
    std::vector<double> field(static_cast<std::size_t>(kSize + 2) * (kSize + 2));
    auto idx = [](int x, int y) { return static_cast<std::size_t>(y + 1) * (kSize + 2) + (x + 1); };
    for (int y = -1; y <= kSize; ++y) {
        for (int x = -1; x <= kSize; ++x) field[idx(x, y)] = height(x + 0.5, y + 0.5);
    }

    const double lx = -0.55, ly = -0.62, lz = 0.56;  // towards the light: upper left, in front
    const Rgb rockLight{0.62, 0.56, 0.50};
    const Rgb rockDark{0.38, 0.36, 0.37};
    const Rgb dust{0.55, 0.44, 0.34};
    c.shade([&](double x, double y) {
        const double dx = x - kCentre;
        const double dy = y - kCentre;
        const double d = std::hypot(dx, dy);
        const double r = outline.at(std::atan2(dy, dx));
        const double cover = clamp01(r - d + 0.5);
        if (cover <= 0.0) return Rgba{};
        const int ix = static_cast<int>(x);
        const int iy = static_cast<int>(y);
        const double gx = (field[idx(ix + 1, iy)] - field[idx(ix - 1, iy)]) * 0.5;
        const double gy = (field[idx(ix, iy + 1)] - field[idx(ix, iy - 1)]) * 0.5;
        double nx = -gx, ny = -gy, nz = 1.0;
        const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= nl;
        ny /= nl;
        nz /= nl;
        const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
        // Albedo: blotchy mix of grey and brown, darker in the crater bowls.
        const double t = tint.fbm(x / 90.0, y / 90.0, 4, 256);
        Rgb albedo = mix(rockDark, rockLight, smoothstep(0.35, 0.65, t));
        albedo = mix(albedo, dust, 0.35 * smoothstep(0.5, 0.75, tint.fbm(x / 40.0 + 9, y / 40.0, 3, 256)));
        double bowl = 0.0;
        for (const Crater& cr : craters) {
            const double cq = std::hypot(x - cr.x, y - cr.y) / cr.radius;
            bowl = std::max(bowl, 1.0 - smoothstep(0.6, 1.0, cq));
        }
        const double shade = 0.10 + 0.95 * std::pow(diffuse, 1.1);
        const double darkBowl = 1.0 - 0.22 * bowl;
        // Cool rim light on the shadowed edge so the rock separates from space.
        const double edge = smoothstep(0.80, 1.0, d / r);
        const double back = clamp01(-(dx * lx + dy * ly) / std::max(d, 1.0));
        const double rim = edge * back * 0.35;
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
    std::vector<Puff> puffs{{kCentre, kCentre, 120, 1.15}};
    for (int i = 0; i < 22; ++i) {
        const double ang = rng.range(0, kTau);
        const double dist = rng.range(30, 125);
        puffs.push_back({kCentre + std::cos(ang) * dist, kCentre + std::sin(ang) * dist,
                         rng.range(45, 85) * (1.2 - dist / 250.0), rng.range(0.65, 0.95)});
    }

    // Heat 0 (nothing) .. 1 (white hot) mapped to colour and alpha.
    auto ramp = [](double h) {
        struct Stop {
            double at;
            Rgba c;
        };
        static constexpr std::array<Stop, 7> stops{{
            {0.00, {0.35, 0.05, 0.05, 0.0}},
            {0.12, {0.55, 0.08, 0.06, 0.55}},
            {0.28, {0.90, 0.22, 0.06, 0.90}},
            {0.45, {1.00, 0.50, 0.10, 1.0}},
            {0.62, {1.00, 0.78, 0.25, 1.0}},
            {0.80, {1.00, 0.95, 0.65, 1.0}},
            {1.00, {1.00, 1.00, 0.95, 1.0}},
        }};
        h = clamp01(h);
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
        const double n = turb.fbm(x / 55.0, y / 55.0, 5, 256);
        const double wx = x + (turb.fbm(x / 90.0 + 17, y / 90.0, 3, 256) - 0.5) * 70.0;
        const double wy = y + (turb.fbm(x / 90.0, y / 90.0 + 31, 3, 256) - 0.5) * 70.0;
        double heat = 0.0;
        for (const Puff& p : puffs) {
            const double q = std::hypot(wx - p.x, wy - p.y) / p.radius;
            heat += p.heat * std::max(0.0, 1.0 - q * q) * 0.8;
        }
        heat = heat * (0.55 + 0.9 * n) - 0.05;
        const double d = std::hypot(x - kCentre, y - kCentre);
        heat *= 1.0 - smoothstep(170, 250, d);
        Rgba col = ramp(heat);
        col.a *= 1.0 - smoothstep(200, 252, d);
        return col;
    });

    cairo_t* cr = c.cr();
    // Shock ring.
    glow(c, 6, 0.5, CAIRO_OPERATOR_ADD, [&](cairo_t* g) {
        cairo_arc(g, kCentre, kCentre, 200, 0, kTau);
        cairo_set_line_width(g, 6);
        cairo_set_source_rgba(g, 1.0, 0.7, 0.4, 0.7);
        cairo_stroke(g);
    });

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
        Rng sharpSparks(0xE4B10003);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        sparks(cr, sharpSparks, 2.5);
        cairo_restore(cr);
    }

    // Debris: dark chips lit orange on the side facing the blast.
    for (int i = 0; i < 14; ++i) {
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
        cairo_set_source_rgba(cr, 0.16, 0.09, 0.07, 0.95);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_set_source_rgba(cr, 1.0, 0.6, 0.2, 0.8);
        cairo_stroke(cr);
    }

    // White flash at the very centre.
    glow(c, 10, 1.0, CAIRO_OPERATOR_ADD, [&](cairo_t* g) {
        PatternPtr p(cairo_pattern_create_radial(kCentre, kCentre, 0, kCentre, kCentre, 70));
        addStop(p.get(), 0.0, {1, 1, 1}, 0.9);
        addStop(p.get(), 1.0, {1, 0.9, 0.6}, 0.0);
        cairo_set_source(g, p.get());
        cairo_paint(g);
    });
    return c;
}

}  // namespace artgen
