// Deep space behind the play field, and the planet horizon under the
// intro and outro screens.
#include "pictures.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace artgen {

namespace {

// Light gathered for the backdrop before it is shaded: one colour per pixel,
// added up, and wrapped at the tile edges so that the tile stays seamless.
class WrappedLight {
public:
    explicit WrappedLight(int size) : size_(size), px_(static_cast<std::size_t>(size) * size) {}

    // A round star centred at (x, y): a Gaussian of `sigma` pixels whose
    // centre has `peak` brightness. Small stars are rounded up to about two
    // pixels across so that they survive the game's nearest-neighbour
    // sampling on screens showing fewer than one pixel per unit.
    void star(double x, double y, double sigma, double peak, const Rgb& tint) {
        const int reach = static_cast<int>(std::ceil(sigma * 3.0));
        const int cx = static_cast<int>(std::floor(x));
        const int cy = static_cast<int>(std::floor(y));
        for (int py = cy - reach; py <= cy + reach; ++py) {
            for (int px = cx - reach; px <= cx + reach; ++px) {
                const double dx = px + 0.5 - x;
                const double dy = py + 0.5 - y;
                const double k = peak * std::exp(-(dx * dx + dy * dy) / (2.0 * sigma * sigma));
                if (k < 0.002) continue;
                Rgb& p = at(px, py);
                p.r += tint.r * k;
                p.g += tint.g * k;
                p.b += tint.b * k;
            }
        }
    }

    const Rgb& operator()(int x, int y) const {
        return px_[static_cast<std::size_t>(wrap(y)) * size_ + wrap(x)];
    }

private:
    int wrap(int v) const { return ((v % size_) + size_) % size_; }
    Rgb& at(int x, int y) { return px_[static_cast<std::size_t>(wrap(y)) * size_ + wrap(x)]; }

    int size_;
    std::vector<Rgb> px_;
};

// A star drawn at (x, y), wrapped at the tile edges so the tile stays seamless.
void wrappedStar(cairo_t* cr, int tile, double x, double y, double reach,
                 const std::function<void(cairo_t*, double, double)>& draw) {
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            const double px = x + ox * tile;
            const double py = y + oy * tile;
            if (px + reach < 0 || py + reach < 0 || px - reach > tile || py - reach > tile) continue;
            draw(cr, px, py);
        }
    }
}

}  // namespace

// The backdrop is repeated every 512 units over the whole screen, so it
// holds nothing the eye could pick out and find again one tile further on:
// no bright or large stars, no nebula shapes. It is an even field of many
// small stars of much the same weight, spread on jittered grids (no clumps,
// no holes), over a very faint wash of violet and teal that varies only a
// little and on scales well below the tile.
Canvas makeBackground() {
    constexpr int kSize = 512;
    Canvas c(kSize, kSize);
    const Noise gas(0xBAC60001);
    const Noise veil(0xBAC60002);
    Rng rng(0xBAC60003);
    WrappedLight light(kSize);

    auto tintFor = [](Rng& r) {
        const double t = r.uniform();
        if (t < 0.50) return Rgb{0.82, 0.88, 1.0};
        if (t < 0.72) return Rgb{1.0, 0.92, 0.80};
        if (t < 0.86) return Rgb{0.62, 0.78, 1.0};
        return Rgb{0.92, 0.72, 1.0};
    };
    // One star in every cell of an n x n grid over the tile, anywhere in it.
    auto scatter = [&](int n, double sigmaLo, double sigmaHi, double peakLo, double peakHi) {
        const double cell = static_cast<double>(kSize) / n;
        for (int gy = 0; gy < n; ++gy) {
            for (int gx = 0; gx < n; ++gx) {
                const double x = (gx + rng.range(0.1, 0.9)) * cell;
                const double y = (gy + rng.range(0.1, 0.9)) * cell;
                const double sigma = rng.range(sigmaLo, sigmaHi);
                const double peak = rng.range(peakLo, peakHi);
                light.star(x, y, sigma, peak, tintFor(rng));
            }
        }
    };
    scatter(48, 0.35, 0.45, 0.10, 0.20);  // dust, barely there
    scatter(26, 0.55, 0.70, 0.40, 0.56);  // the field
    scatter(12, 0.70, 0.80, 0.60, 0.72);  // a little clearer, still small

    // The wash: violet drifting into teal at much the same brightness, so
    // the colour moves but no shape stands out.
    const Rgb base{0.011, 0.012, 0.032};
    const Rgb violet{0.070, 0.019, 0.120};
    const Rgb teal{0.005, 0.060, 0.094};
    const double cells = 6.0;  // lattice cells across the tile for the coarsest octave
    c.shade([&](double x, double y) {
        const double u = x / kSize * cells;
        const double v = y / kSize * cells;
        const double hue = clamp01(0.5 + 2.4 * (gas.fbm(u, v, 4, 6) - 0.5));
        const double glow = 0.85 + 0.6 * (veil.fbm(u + 0.37, v + 0.71, 4, 6) - 0.5);
        const Rgb tint = mix(teal, violet, hue);
        const Rgb& s = light(static_cast<int>(x), static_cast<int>(y));
        return Rgba{base.r + tint.r * glow + s.r, base.g + tint.g * glow + s.g,
                    base.b + tint.b * glow + s.b, 1.0};
    });
    return c;
}

// The backdrop of the application icon: one tile of violet and teal nebula
// with a few bright stars. The icon shows it once, never tiled, so it may
// have the shapes the game's backdrop must not.
Canvas makeIconBackdrop() {
    constexpr int kSize = 512;
    Canvas c(kSize, kSize);
    const Noise gas(0xBAC60001);
    const Noise veil(0xBAC60002);
    Rng rng(0xBAC60003);

    // Nebula: two wrapped noise fields tinted violet and teal over near-black.
    const Rgb base{0.010, 0.014, 0.034};
    const Rgb violet{0.22, 0.08, 0.34};
    const Rgb teal{0.03, 0.20, 0.28};
    const double cells = 3.0;  // lattice cells across the tile for the coarsest octave
    c.shade([&](double x, double y) {
        const double u = x / kSize * cells;
        const double v = y / kSize * cells;
        const double a = gas.fbm(u, v, 6, 3);
        const double b = veil.fbm(u + 0.37, v + 0.71, 6, 3);
        const double wisp = std::pow(smoothstep(0.42, 0.85, a), 1.5) * 0.85;
        const double cloud = std::pow(smoothstep(0.45, 0.85, b), 1.6) * 0.75;
        Rgb col = base;
        col.r += violet.r * wisp + teal.r * cloud;
        col.g += violet.g * wisp + teal.g * cloud;
        col.b += violet.b * wisp + teal.b * cloud;
        return Rgba{col.r, col.g, col.b, 1.0};
    });

    cairo_t* cr = c.cr();
    auto tintFor = [&](Rng& r) {
        const double t = r.uniform();
        if (t < 0.55) return Rgb{0.85, 0.9, 1.0};
        if (t < 0.8) return Rgb{1.0, 0.93, 0.82};
        if (t < 0.92) return Rgb{0.7, 0.82, 1.0};
        return Rgb{1.0, 0.78, 0.7};
    };
    // Dust of faint stars.
    for (int i = 0; i < 900; ++i) {
        const double x = rng.range(0, kSize);
        const double y = rng.range(0, kSize);
        const double radius = rng.range(0.35, 0.75);
        const double bright = std::pow(rng.uniform(), 2.0) * 0.55 + 0.12;
        const Rgb tint = tintFor(rng);
        wrappedStar(cr, kSize, x, y, 2, [&](cairo_t* g, double px, double py) {
            cairo_arc(g, px, py, radius, 0, kTau);
            setColor(g, tint, bright);
            cairo_fill(g);
        });
    }
    // Clearer stars.
    for (int i = 0; i < 110; ++i) {
        const double x = rng.range(0, kSize);
        const double y = rng.range(0, kSize);
        const double radius = rng.range(0.8, 1.4);
        const double bright = rng.range(0.55, 0.95);
        const Rgb tint = tintFor(rng);
        wrappedStar(cr, kSize, x, y, 6, [&](cairo_t* g, double px, double py) {
            PatternPtr halo(cairo_pattern_create_radial(px, py, 0, px, py, radius * 3.5));
            addStop(halo.get(), 0.0, tint, bright * 0.35);
            addStop(halo.get(), 1.0, tint, 0.0);
            cairo_set_source(g, halo.get());
            cairo_arc(g, px, py, radius * 3.5, 0, kTau);
            cairo_fill(g);
            cairo_arc(g, px, py, radius, 0, kTau);
            setColor(g, mix(tint, {1, 1, 1}, 0.5), bright);
            cairo_fill(g);
        });
    }
    // A handful of bright ones with a small glow and spikes.
    for (int i = 0; i < 9; ++i) {
        const double x = rng.range(0, kSize);
        const double y = rng.range(0, kSize);
        const double size = rng.range(7, 13);
        const Rgb tint = tintFor(rng);
        wrappedStar(cr, kSize, x, y, size + 2, [&](cairo_t* g, double px, double py) {
            glint(g, px, py, size, tint, 0.85);
            cairo_arc(g, px, py, 1.4, 0, kTau);
            cairo_set_source_rgba(g, 1, 1, 1, 1);
            cairo_fill(g);
        });
    }
    return c;
}

Canvas makeIntroGround() {
    constexpr int kW = 1920;
    constexpr int kH = 360;
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    Rng rng(0x1A7D0001);
    const Noise bands(0x1A7D0002);

    // The planet: a huge disc whose limb crosses the strip.
    constexpr double kPlanetR = 3200.0;
    constexpr double kPlanetX = kW / 2.0;
    constexpr double kPlanetY = 120.0 + kPlanetR;  // top of the limb at y = 120

    // Atmosphere glow above the limb.
    glow(c, 26, 1.0, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
        cairo_arc(g, kPlanetX, kPlanetY, kPlanetR + 8, 0, kTau);
        cairo_set_line_width(g, 34);
        cairo_set_source_rgba(g, 0.25, 0.55, 1.0, 0.75);
        cairo_stroke(g);
    });
    glow(c, 8, 1.0, CAIRO_OPERATOR_ADD, [&](cairo_t* g) {
        cairo_arc(g, kPlanetX, kPlanetY, kPlanetR + 1, 0, kTau);
        cairo_set_line_width(g, 7);
        cairo_set_source_rgba(g, 0.55, 0.9, 1.0, 0.9);
        cairo_stroke(g);
    });

    // Planet surface with faint cloud bands.
    {
        Canvas disc(kW, kH);
        disc.shade([&](double x, double y) {
            const double d = std::hypot(x - kPlanetX, y - kPlanetY);
            const double cover = clamp01(kPlanetR - d + 0.5);
            if (cover <= 0) return Rgba{};
            const double depth = d - (kPlanetR - 260.0);  // 260 at the limb, 0 deep inside
            const double limb = smoothstep(120.0, 260.0, depth);
            const double band = bands.fbm(x / 700.0, (kPlanetR - d) / 26.0, 4, 256);
            Rgb col = mix(Rgb{0.07, 0.04, 0.16}, Rgb{0.15, 0.10, 0.30}, smoothstep(0.3, 0.7, band));
            col = mix(col, Rgb{0.25, 0.45, 0.85}, 0.55 * std::pow(limb, 3.0));
            return Rgba{col.r, col.g, col.b, cover};
        });
        c.composite(disc, CAIRO_OPERATOR_OVER, 1.0);
    }

    // Two mountain ranges, far one hazy violet, near one nearly black.
    const Noise land(0x1A7D0003);
    // Crest line between `top` (highest peak) and `bottom` (deepest valley).
    auto ridge = [&](double row, double top, double bottom, double scale) {
        std::vector<Point> pts;
        double lo = 1e9;
        double hi = -1e9;
        for (double x = -20; x <= kW + 20; x += 3) {
            // Ridged noise: sharp crests, rounded valleys.
            double h = 0.0;
            double w = 1.0;
            double f = 1.0 / scale;
            for (int o = 0; o < 4; ++o) {
                const double n = land.at(x * f, row + o * 7.3, 4096);
                h += w * (1.0 - std::abs(n));
                w *= 0.45;
                f *= 2.1;
            }
            pts.push_back({x, h});
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        for (Point& p : pts) p.y = mix(bottom, top, (p.y - lo) / (hi - lo));
        pts.insert(pts.begin(), Point{-20, kH + 10.0});
        pts.push_back({kW + 20.0, kH + 10.0});
        return pts;
    };
    const std::vector<Point> far = ridge(3.0, 185, 290, 300);
    const std::vector<Point> near = ridge(11.0, 250, 335, 220);

    glow(c, 10, 0.8, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
        polygon(g, far);
        cairo_set_line_width(g, 6);
        cairo_set_source_rgba(g, 0.85, 0.3, 1.0, 0.7);
        cairo_stroke(g);
    });
    polygon(cr, far);
    {
        PatternPtr p(cairo_pattern_create_linear(0, 170, 0, kH));
        addStop(p.get(), 0.0, {0.24, 0.12, 0.38});
        addStop(p.get(), 0.6, {0.09, 0.05, 0.17});
        addStop(p.get(), 1.0, {0.04, 0.02, 0.08});
        cairo_set_source(cr, p.get());
    }
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 1.0, 0.55, 1.0, 0.9);
    cairo_stroke(cr);

    glow(c, 8, 0.7, CAIRO_OPERATOR_OVER, [&](cairo_t* g) {
        polygon(g, near);
        cairo_set_line_width(g, 5);
        cairo_set_source_rgba(g, 0.2, 0.8, 1.0, 0.8);
        cairo_stroke(g);
    });
    polygon(cr, near);
    {
        PatternPtr p(cairo_pattern_create_linear(0, 250, 0, kH));
        addStop(p.get(), 0.0, {0.08, 0.05, 0.14});
        addStop(p.get(), 1.0, {0.01, 0.01, 0.03});
        cairo_set_source(cr, p.get());
    }
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.0);
    cairo_set_source_rgba(cr, 0.4, 0.9, 1.0, 0.9);
    cairo_stroke(cr);

    // Crystal shards jutting from the near ground.
    struct Shard {
        double x;
        double h;
        double w;
        double lean;
    };
    std::vector<Shard> shards;
    for (const double cx : {230.0, 690.0, 1330.0, 1760.0}) {
        const int count = 3 + rng.below(3);
        for (int k = 0; k < count; ++k) {
            const double big = k == 0 ? 1.0 : rng.range(0.4, 0.8);
            shards.push_back({cx + rng.range(-40, 40), 110 * big, 18 * big + 4, rng.range(-0.4, 0.4)});
        }
    }
    auto shardShape = [&](cairo_t* g, const Shard& s) {
        const double baseY = kH + 4.0;
        const double tipX = s.x + s.lean * s.h;
        cairo_new_path(g);
        cairo_move_to(g, s.x - s.w, baseY);
        cairo_line_to(g, tipX - s.w * 0.6, baseY - s.h * 0.82);
        cairo_line_to(g, tipX, baseY - s.h);
        cairo_line_to(g, tipX + s.w * 0.6, baseY - s.h * 0.82);
        cairo_line_to(g, s.x + s.w, baseY);
        cairo_close_path(g);
    };
    glow(c, 16, 0.9, CAIRO_OPERATOR_ADD, [&](cairo_t* g) {
        for (const Shard& s : shards) {
            shardShape(g, s);
            cairo_set_source_rgba(g, 0.2, 0.85, 1.0, 0.7);
            cairo_fill(g);
        }
    });
    for (const Shard& s : shards) {
        shardShape(cr, s);
        PatternPtr p(cairo_pattern_create_linear(s.x - s.w, 0, s.x + s.w, 0));
        addStop(p.get(), 0.0, {0.6, 0.97, 1.0}, 0.97);
        addStop(p.get(), 0.45, {0.2, 0.6, 0.9}, 0.95);
        addStop(p.get(), 0.5, {0.08, 0.3, 0.6}, 0.95);
        addStop(p.get(), 1.0, {0.03, 0.12, 0.35}, 0.97);
        cairo_set_source(cr, p.get());
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_source_rgba(cr, 0.8, 1.0, 1.0, 0.9);
        cairo_stroke(cr);
        // Central facet edge.
        const double tipX = s.x + s.lean * s.h;
        cairo_move_to(cr, tipX, kH + 4.0 - s.h);
        cairo_line_to(cr, s.x + s.w * 0.05, kH + 4.0);
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgba(cr, 0.9, 1.0, 1.0, 0.6);
        cairo_stroke(cr);
    }

    // Let the top fade out so titles written over it stay readable.
    c.fade([](double, double y) { return smoothstep(20.0, 170.0, y); });
    return c;
}

}  // namespace artgen
