// A cairo drawing surface and the small vocabulary every painter uses: colours,
// outlined shapes, gradients and deterministic noise. Everything is drawn on a
// transparent ARGB32 surface and keyed to magenta at the end (image.h).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "image.h"

namespace texgen {

class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return context; }
    cairo_surface_t* surface() const { return target; }
    int width() const { return w; }
    int height() const { return h; }
    // The picture as the demo reads it (hard edges, magenta where empty).
    Image keyed() const { return keyImage(target); }

private:
    int w, h;
    cairo_surface_t* target;
    cairo_t* context;
};

// Colour arithmetic.
Rgb mix(Rgb a, Rgb b, double t);             // a at t = 0, b at t = 1
inline Rgb shade(Rgb c, double t) { return mix(c, Rgb{0, 0, 0}, t); }
inline Rgb tint(Rgb c, double t) { return mix(c, Rgb{255, 255, 255}, t); }

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);
// Fills the current path with fill and strokes it with an outline of the
// given width; the path is consumed.
void fillOutlined(cairo_t* cr, Rgb fill, Rgb line, double width);
void fill(cairo_t* cr, Rgb c);
void stroke(cairo_t* cr, Rgb c, double width);

// Paths (added to the current path).
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void polygonPath(cairo_t* cr, std::initializer_list<std::pair<double, double>> points);

// A linear gradient source through the listed (offset, colour) stops.
void linearSource(cairo_t* cr, double x0, double y0, double x1, double y1,
                  std::initializer_list<std::pair<double, Rgb>> stops);

// Deterministic noise: hash01 is white noise in [0, 1); valueNoise is smooth
// noise of the given cell size, repeating every periodX pixels horizontally
// when periodX > 0 (periodX must then be a multiple of the cell size).
double hash01(int x, int y, uint32_t seed);
double valueNoise(double x, double y, double cell, uint32_t seed, int periodX = 0);

}  // namespace texgen
