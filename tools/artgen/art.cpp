/*
 * Paints and filters ARGB32 pictures and supplies the seeded random numbers and noise for
 * textures. Drawing reaches a Canvas either through its cairo context or through direct passes
 * over its pixels in shade, fade and blur, which flush first and mark the surface dirty afterwards
 * so both ways can be mixed. glow chains them: it paints a scratch Canvas, blurs it and composites
 * it onto the target. Noise fills its tables from an Rng once and sampling changes nothing, so
 * equal seeds give equal textures. Cairo errors stay in the surface or context until writePng
 * reports them.
 */
#include "art.hpp"

#include <algorithm>
#include <cmath>

namespace artgen {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// t is not clamped, so values outside 0..1 extrapolate beyond a and b.
double mix(double a, double b, double t) { return a + (b - a) * t; }

Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)};
}

// The edges must differ, because their distance is the divisor. With edges 0 and 4, v = 1 gives t
// = 0.25 and a result of 0.15625.
double smoothstep(double edge0, double edge1, double v) {
    const double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

// ---------------------------------------------------------------- Canvas

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_.get())) {
    cairo_set_antialias(cr_.get(), CAIRO_ANTIALIAS_BEST);
}

namespace {

std::uint8_t toByte(double v) {
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0));
}

}  // namespace

// Writes pixel memory directly, so the context's transform, clip and operator have no effect here.
void Canvas::shade(const std::function<Rgba(double, double)>& fn) {
    cairo_surface_flush(surface_.get());
    unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    for (int y = 0; y < height_; ++y) {
        // The stride is in bytes and may include padding, so the row is found on the byte pointer
        // before the cast.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) {
            const Rgba c = fn(x + 0.5, y + 0.5);
            const double a = clamp01(c.a);
            const std::uint32_t A = toByte(a);
            // Premultiplied colour may not exceed alpha. With r = 1.5 and a = 0.5 the product
            // gives 191, which is cut to A = 128.
            const std::uint32_t R = std::min<std::uint32_t>(A, toByte(c.r * a));
            const std::uint32_t G = std::min<std::uint32_t>(A, toByte(c.g * a));
            const std::uint32_t B = std::min<std::uint32_t>(A, toByte(c.b * a));
            row[x] = (A << 24) | (R << 16) | (G << 8) | B;
        }
    }
    cairo_surface_mark_dirty(surface_.get());
}

void Canvas::composite(const Canvas& layer, cairo_operator_t op, double opacity) {
    cairo_save(cr());
    // The caller's transform and clip are dropped so layer pixels land exactly on the same pixels
    // here; the restore brings both back.
    cairo_identity_matrix(cr());
    cairo_reset_clip(cr());
    cairo_set_operator(cr(), op);
    cairo_set_source_surface(cr(), layer.surface(), 0, 0);
    cairo_paint_with_alpha(cr(), opacity);
    cairo_restore(cr());
}

void Canvas::fade(const std::function<double(double, double)>& fn) {
    cairo_surface_flush(surface_.get());
    unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) {
            const double f = clamp01(fn(x + 0.5, y + 0.5));
            const std::uint32_t p = row[x];
            std::uint32_t out = 0;
            // All four bytes take the same factor, so colour stays at or below alpha. As f is at
            // most 1, no byte can spill into its neighbour.
            for (int shift = 0; shift < 32; shift += 8) {
                const double ch = static_cast<double>((p >> shift) & 0xffu);
                out |= static_cast<std::uint32_t>(std::lround(ch * f)) << shift;
            }
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(surface_.get());
}

namespace {

// One box pass of radius r along a line of n samples spaced `step` apart.
void boxLine(const float* src, float* dst, int n, int step, int r) {
    const float norm = 1.0f / static_cast<float>(2 * r + 1);
    double sum = 0.0;
    for (int i = -r; i <= r; ++i) {
        if (i >= 0 && i < n) sum += src[i * step];
    }
    for (int i = 0; i < n; ++i) {
        dst[i * step] = static_cast<float>(sum) * norm;
        const int add = i + r + 1;
        const int sub = i - r;
        if (add < n) sum += src[add * step];
        if (sub >= 0) sum -= src[sub * step];
    }
}

}  // namespace

void Canvas::blur(double radius) {
    // The radius is at least 1, so even a request for 0 blurs slightly. Three boxes of radius r
    // have a combined sigma of sqrt(r * (r + 1)), about 4.5 for r = 4.
    const int r = std::max(1, static_cast<int>(std::lround(radius)));
    cairo_surface_flush(surface_.get());
    unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    const std::size_t count = static_cast<std::size_t>(width_) * height_;
    // Each channel gets its own plane of floats, which avoids rounding to bytes between passes.
    // Colours stay premultiplied, so transparent pixels add no tint.
    std::vector<float> a(count * 4);
    std::vector<float> b(count * 4);
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) {
            for (int ch = 0; ch < 4; ++ch) {
                a[ch * count + static_cast<std::size_t>(y) * width_ + x] =
                    static_cast<float>((row[x] >> (8 * ch)) & 0xffu);
            }
        }
    }
    // Rows go from a to b and columns from b back to a, so the result is in a after every pass.
    for (int pass = 0; pass < 3; ++pass) {
        for (int ch = 0; ch < 4; ++ch) {
            float* pa = a.data() + ch * count;
            float* pb = b.data() + ch * count;
            for (int y = 0; y < height_; ++y) {
                boxLine(pa + static_cast<std::size_t>(y) * width_,
                        pb + static_cast<std::size_t>(y) * width_, width_, 1, r);
            }
            for (int x = 0; x < width_; ++x) {
                boxLine(pb + x, pa + x, height_, width_, r);
            }
        }
    }
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
            // Alpha, plane 3, is rounded first because it is the upper limit for the three colours
            // below.
            const auto alpha = static_cast<std::uint32_t>(
                std::clamp<long>(std::lround(a[3 * count + i]), 0, 255));
            std::uint32_t px = alpha << 24;
            for (int ch = 0; ch < 3; ++ch) {
                const auto v = static_cast<std::uint32_t>(
                    std::clamp<long>(std::lround(a[ch * count + i]), 0, alpha));
                px |= v << (8 * ch);
            }
            row[x] = px;
        }
    }
    cairo_surface_mark_dirty(surface_.get());
}

Status Canvas::writePng(const std::string& path) const {
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
        return Status::failure(path + ": " +
                               cairo_status_to_string(cairo_surface_status(surface_.get())));
    }
    // Drawing calls return no error; a failed one leaves its status in the context, so this check
    // catches it before a file is written.
    if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) {
        return Status::failure(path + ": " + cairo_status_to_string(cairo_status(cr_.get())));
    }
    cairo_surface_flush(surface_.get());
    const cairo_status_t st = cairo_surface_write_to_png(surface_.get(), path.c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
        return Status::failure(path + ": " + cairo_status_to_string(st));
    }
    return Status::success();
}

void glow(Canvas& dst, double radius, double opacity, cairo_operator_t op,
          const std::function<void(cairo_t*)>& paint) {
    // The layer matches dst in size because composite aligns the two at their origins. Its context
    // is new, so paint does not inherit the transform or clip of dst.
    Canvas layer(dst.width(), dst.height());
    cairo_save(layer.cr());
    paint(layer.cr());
    cairo_restore(layer.cr());
    layer.blur(radius);
    dst.composite(layer, op, opacity);
}

// ---------------------------------------------------------------- Rng

std::uint64_t Rng::next() {
    // The increment is odd and the sum wraps modulo 2^64, so the state takes every 64-bit value
    // before it repeats.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A double holds 53 bits exactly, so the top 53 are kept; the largest result is 1 - 2^-53, never
// 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

// n must be positive. The cast truncates, so a uniform value of 0.99 with n = 10 gives 9.
int Rng::below(int n) { return static_cast<int>(uniform() * n); }

// ---------------------------------------------------------------- Noise

Noise::Noise(std::uint64_t seed) {
    Rng rng(seed);
    std::array<int, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = i;
    // A Fisher-Yates shuffle; i + 1 lets an entry stay in place. It draws from rng before the
    // gradients do, and changing that order changes every texture for a given seed.
    for (int i = 255; i > 0; --i) std::swap(p[i], p[rng.below(i + 1)]);
    // The table is stored twice so that the nested lookup in at, whose index reaches 255 + 255 =
    // 510, needs no second wrap.
    for (int i = 0; i < 512; ++i) perm_[i] = p[i & 255];
    for (auto& g : grad_) {
        const double ang = rng.range(0.0, kTau);
        g = {std::cos(ang), std::sin(ang)};
    }
}

double Noise::at(double x, double y, int period) const {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const double tx = x - fx;
    const double ty = y - fy;
    // The remainder keeps the sign of v, so negatives are shifted up: with period 4, cell -1
    // becomes 3. The period must be positive.
    auto wrap = [period](long v) {
        long m = v % period;
        return static_cast<int>(m < 0 ? m + period : m);
    };
    const int x0 = wrap(static_cast<long>(fx));
    const int y0 = wrap(static_cast<long>(fy));
    const int x1 = wrap(static_cast<long>(fx) + 1);
    const int y1 = wrap(static_cast<long>(fy) + 1);
    auto dot = [this](int ix, int iy, double dx, double dy) {
        const Point& g = grad_[perm_[perm_[ix & 255] + (iy & 255)]];
        return g.x * dx + g.y * dy;
    };
    // Slope and curvature are zero at 0 and 1, so neighbouring cells join without visible creases.
    auto fade = [](double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); };
    const double u = fade(tx);
    const double v = fade(ty);
    const double a = mix(dot(x0, y0, tx, ty), dot(x1, y0, tx - 1.0, ty), u);
    const double b = mix(dot(x0, y1, tx, ty - 1.0), dot(x1, y1, tx - 1.0, ty - 1.0), u);
    // With unit gradients the blend peaks near 0.707, and the factor of about sqrt(2) stretches
    // that to 1.
    return mix(a, b, v) * 1.41421356;
}

double Noise::fbm(double x, double y, int octaves, int period) const {
    double sum = 0.0;
    double weight = 0.5;
    double total = 0.0;
    double f = 1.0;
    for (int o = 0; o < octaves; ++o) {
        // The period grows with the frequency so that every octave tiles over the same distance:
        // with period 4, the second octave samples at 2x and wraps at 8.
        sum += weight * at(x * f, y * f, period * static_cast<int>(f));
        total += weight;
        weight *= 0.5;
        f *= 2.0;
    }
    // Dividing by the summed weights keeps the range independent of the octave count, which must
    // be at least 1 or this is 0 / 0.
    return 0.5 + 0.5 * sum / total;
}

// ---------------------------------------------------------------- cairo

void setColor(cairo_t* cr, const Rgb& c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void addStop(cairo_pattern_t* p, double offset, const Rgb& c, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

// Replaces the current path and leaves the closed outline for the caller to fill or stroke. With
// no current point, the first line_to acts as a move_to.
void polygon(cairo_t* cr, const std::vector<Point>& pts) {
    cairo_new_path(cr);
    for (const Point& p : pts) cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
}

void glint(cairo_t* cr, double x, double y, double size, const Rgb& c, double alpha) {
    cairo_save(cr);
    // A soft round halo goes down first and the star over it; both fade to zero alpha at their
    // outer radius, so neither shows a hard edge.
    PatternPtr halo(cairo_pattern_create_radial(x, y, 0, x, y, size * 0.45));
    addStop(halo.get(), 0.0, {1, 1, 1}, alpha);
    addStop(halo.get(), 0.3, c, alpha * 0.6);
    addStop(halo.get(), 1.0, c, 0.0);
    cairo_set_source(cr, halo.get());
    cairo_arc(cr, x, y, size * 0.45, 0, kTau);
    cairo_fill(cr);
    const double w = size * 0.07;
    cairo_new_path(cr);
    cairo_move_to(cr, x - size, y);
    // Both control points sit at one spot near the centre, which bends each side inwards and
    // leaves thin tips. For size 30 that spot is 2.1 pixels from the centre on each axis.
    cairo_curve_to(cr, x - w, y - w, x - w, y - w, x, y - size);
    cairo_curve_to(cr, x + w, y - w, x + w, y - w, x + size, y);
    cairo_curve_to(cr, x + w, y + w, x + w, y + w, x, y + size);
    cairo_curve_to(cr, x - w, y + w, x - w, y + w, x - size, y);
    cairo_close_path(cr);
    PatternPtr star(cairo_pattern_create_radial(x, y, 0, x, y, size));
    addStop(star.get(), 0.0, {1, 1, 1}, alpha);
    addStop(star.get(), 0.5, c, alpha * 0.7);
    addStop(star.get(), 1.0, c, 0.0);
    cairo_set_source(cr, star.get());
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace artgen
