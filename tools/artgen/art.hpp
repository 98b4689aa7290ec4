// Shared drawing helpers for Shardfall's art generator.
//
// Everything here works in the pixels of the picture being drawn: x grows to
// the right, y grows downwards, the origin is the top-left corner. Angles are
// radians, clockwise on screen (cairo's convention, because y points down).
// Colour channels are 0..1, alpha is straight (not premultiplied) unless a
// comment says otherwise.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace artgen {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTau = 2.0 * kPi;

// Outcome of a step that can fail; `message` says what went wrong.
struct Status {
    bool ok = true;
    std::string message;
    static Status success() { return {}; }
    static Status failure(std::string why) { return {false, std::move(why)}; }
};

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

struct Rgba {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 0.0;
};

struct CairoFree {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
    void operator()(cairo_path_t* p) const { cairo_path_destroy(p); }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, CairoFree>;
using PathPtr = std::unique_ptr<cairo_path_t, CairoFree>;

// An ARGB32 picture (premultiplied inside cairo) with its own drawing context.
// Starts fully transparent.
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* cr() const { return cr_.get(); }
    cairo_surface_t* surface() const { return surface_.get(); }

    // Fills every pixel from fn(x, y) sampled at the pixel centre, replacing
    // what was there.
    void shade(const std::function<Rgba(double, double)>& fn);

    // Lays another canvas of the same size over this one.
    void composite(const Canvas& layer, cairo_operator_t op, double opacity);

    // Multiplies every pixel's alpha (and premultiplied colour) by fn(x, y).
    void fade(const std::function<double(double, double)>& fn);

    // Gaussian-like blur (three box passes); `radius` is roughly the sigma in
    // pixels. Outside the picture counts as transparent.
    void blur(double radius);

    Status writePng(const std::string& path) const;

private:
    int width_;
    int height_;
    std::unique_ptr<cairo_surface_t, CairoFree> surface_;
    std::unique_ptr<cairo_t, CairoFree> cr_;
};

// Draws `paint` on a scratch layer, blurs it and lays it over `dst`.
void glow(Canvas& dst, double radius, double opacity, cairo_operator_t op,
          const std::function<void(cairo_t*)>& paint);

// Deterministic generator (splitmix64); every picture seeds its own.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform();                      // [0, 1)
    double range(double lo, double hi);    // [lo, hi)
    int below(int n);                      // 0 .. n-1

private:
    std::uint64_t state_;
};

// Gradient noise whose lattice can wrap, so a picture made from it tiles.
class Noise {
public:
    explicit Noise(std::uint64_t seed);
    // About -1..1. The lattice repeats every `period` cells in x and y.
    double at(double x, double y, int period) const;
    // Sum of `octaves` layers, each twice the frequency and half the weight
    // of the one before; the period doubles with the frequency. Result about
    // 0..1 (centred on 0.5).
    double fbm(double x, double y, int octaves, int period) const;

private:
    std::array<int, 512> perm_{};
    std::array<Point, 256> grad_{};
};

// Small maths helpers.
double clamp01(double v);
double mix(double a, double b, double t);
Rgb mix(const Rgb& a, const Rgb& b, double t);
double smoothstep(double edge0, double edge1, double v);

// Cairo shorthands.
void setColor(cairo_t* cr, const Rgb& c, double alpha = 1.0);
void addStop(cairo_pattern_t* p, double offset, const Rgb& c, double alpha = 1.0);
void polygon(cairo_t* cr, const std::vector<Point>& pts);
// Four-pointed glint centred at (x, y).
void glint(cairo_t* cr, double x, double y, double size, const Rgb& c, double alpha);

}  // namespace artgen
