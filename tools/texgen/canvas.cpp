/*
 * Sets up a cairo surface with its context and offers colour, path and noise helpers on top of
 * cairo. The path helpers only add outlines, and nothing shows until fill, stroke or fillOutlined
 * paints and consumes them with a colour. The noise keeps no state: valueNoise blends hash01
 * values taken at the corners of a grid, so equal arguments give equal results.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace texgen {

Canvas::Canvas(int w, int h) : w(w), h(h)
{
    target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    context = cairo_create(target);
    // A context made on a failed surface carries that surface's error, so one test covers both
    // calls.
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) fail("cairo could not make a canvas");
    cairo_set_antialias(context, CAIRO_ANTIALIAS_GOOD);
    cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas()
{
    cairo_destroy(context);
    cairo_surface_destroy(target);
}

Rgb mix(Rgb a, Rgb b, double t)
{
    auto m = [t](uint8_t x, uint8_t y) {
        // The clamp lets t lie outside 0..1 without wrapping the byte. From 200 to 100 at t = 0.25
        // gives 175, at t = 3 it gives 0.
        return uint8_t(std::lround(std::clamp(x + (double(y) - x) * t, 0.0, 255.0)));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

void setColour(cairo_t* cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void fillOutlined(cairo_t* cr, Rgb fillColour, Rgb line, double width)
{
    setColour(cr, fillColour);
    cairo_fill_preserve(cr);
    stroke(cr, line, width);
}

void fill(cairo_t* cr, Rgb c)
{
    setColour(cr, c);
    cairo_fill(cr);
}

void stroke(cairo_t* cr, Rgb c, double width)
{
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // Restoring before anyone strokes keeps the outline evenly thick, since the path stays while
    // the stretched scale goes. rx and ry must not be 0, which cairo rejects as a scale.
    cairo_restore(cr);
}

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Larger radii would make the corner arcs overlap: a 40 x 10 box with r = 8 gets r = 5.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void polygonPath(cairo_t* cr, std::initializer_list<std::pair<double, double>> points)
{
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
}

void linearSource(cairo_t* cr, double x0, double y0, double x1, double y1,
                  std::initializer_list<std::pair<double, Rgb>> stops)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    for (const auto& [offset, c] : stops)
        cairo_pattern_add_color_stop_rgb(p, offset, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

double hash01(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    h *= 0x27d4eb2du;
    h ^= h >> 16;
    // The low 24 bits over 2^24 keep the result below 1.
    return (h & 0xffffff) / double(0x1000000);
}

double valueNoise(double x, double y, double cell, uint32_t seed, int periodX)
{
    const double fx = x / cell, fy = y / cell;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    const int cells = periodX > 0 ? int(std::lround(periodX / cell)) : 0;
    // The double remainder also brings negative columns into range. With periodX 64 and cell 16
    // there are 4 cells, so column 4 becomes 0 and column -1 becomes 3.
    auto wrap = [cells](int v) { return cells > 0 ? ((v % cells) + cells) % cells : v; };
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double a = hash01(wrap(x0), y0, seed), b = hash01(wrap(x0 + 1), y0, seed);
    const double c = hash01(wrap(x0), y0 + 1, seed), d = hash01(wrap(x0 + 1), y0 + 1, seed);
    const double sx = smooth(tx), sy = smooth(ty);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

}  // namespace texgen
