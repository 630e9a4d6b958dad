// Shared motifs, drawn the same way wherever they appear: leaves, birches,
// clouds, blooms, bunting and lanterns.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "image.h"

namespace texgen {

// A pointed leaf of length len along angle a, its base at (x, y).
void leaf(cairo_t* cr, double x, double y, double len, double a, Rgb colour, double outline = 1.5);
// Leaves scattered along a segment, each side alternately; seed varies them.
void leafyStem(cairo_t* cr, double x0, double y0, double x1, double y1, double leafLen, int count, uint32_t seed);
// A small five-petal bloom of radius r.
void bloom(cairo_t* cr, double x, double y, double r, Rgb petals, Rgb centre, double outline = 1.2);
// A birch: trunk from (x, groundY) up to the crown, crown of radius r.
void birchTree(cairo_t* cr, double x, double groundY, double height, double r, uint32_t seed, double stretch = 1.0);
// A puffy cloud made of circles along a base line, width w.
void cloud(cairo_t* cr, double x, double y, double w, Rgb light, Rgb shadow, uint32_t seed, double stretch = 1.0);
// Triangular flags hanging from a line (x0, y0) - (x1, y1) with sag.
void bunting(cairo_t* cr, double x0, double y0, double x1, double y1, double sag, double flagW, int phase = 0);
// The y of a sagging line at x.
double sagY(double x, double x0, double y0, double x1, double y1, double sag);

// The colours flags and bunting take in turn.
Rgb festiveColour(int i);

}  // namespace texgen
