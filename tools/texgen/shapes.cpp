/*
 * Draws the shared motifs into the caller's cairo context, mostly by laying a path and then
 * filling and outlining it. leafyStem is built from leaf, and bunting takes its line from sagY and
 * its colours from festiveColour. Variation comes from hash01, fed with the loop indices and the
 * caller's seed, so no random state is kept here. Later shapes cover earlier ones, which makes the
 * order of drawing part of each motif.
 */
#include "shapes.h"

#include <cmath>

#include "canvas.h"
#include "palette.h"

namespace texgen {

Rgb festiveColour(int i)
{
    static const Rgb colours[] = {pal::red, pal::yellow, pal::blue, pal::white, pal::green, pal::orange};
    // The remainder of a negative number is negative in C++, so 6 is added and the remainder taken
    // again: -1 gives 5, orange.
    return colours[((i % 6) + 6) % 6];
}

void leaf(cairo_t* cr, double x, double y, double len, double a, Rgb colour, double outline)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, a);
    // This is the reach of the control points; the curve itself bulges about two thirds as far. A
    // leaf of length 10 has w = 4.2 and is about 2.8 wide on each side.
    const double w = len * 0.42;
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, len * 0.25, -w, len * 0.7, -w * 0.8, len, 0);
    cairo_curve_to(cr, len * 0.7, w * 0.8, len * 0.25, w, 0, 0);
    cairo_close_path(cr);
    // The path is no part of what cairo saves, so it survives the restore, and the leaf is painted
    // under the caller's own transform.
    cairo_restore(cr);
    fillOutlined(cr, colour, pal::ink, outline);
}

void leafyStem(cairo_t* cr, double x0, double y0, double x1, double y1, double leafLen, int count, uint32_t seed)
{
    const double a = std::atan2(y1 - y0, x1 - x0);
    const Rgb greens[] = {pal::leaf, pal::leafLight, pal::leafDark, pal::green};
    for (int i = 0; i < count; ++i) {
        // The middle of each of count equal parts: four leaves sit at 0.125, 0.375, 0.625 and
        // 0.875 of the way.
        const double t = (i + 0.5) / count;
        const double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
        const double side = (i % 2) ? 1 : -1;
        const double spread = 0.6 + hash01(i, 1, seed) * 0.7;
        // The angle from the stem varies by seed, and every fourth leaf is turned half round to
        // point backwards. The last % 4 keeps the colour index in range should hash01 give 1.
        leaf(cr, x, y, leafLen * (0.8 + 0.4 * hash01(i, 2, seed)), a + side * spread + M_PI * (i % 4 == 3),
             greens[int(hash01(i, 3, seed) * 4) % 4]);
    }
}

void bloom(cairo_t* cr, double x, double y, double r, Rgb petals, Rgb centre, double outline)
{
    for (int p = 0; p < 5; ++p) {
        // Starts at a quarter turn back, which is straight up as y grows downwards; the others
        // follow 72 degrees apart.
        const double a = p * 2 * M_PI / 5 - M_PI / 2;
        ellipsePath(cr, x + r * 0.55 * std::cos(a), y + r * 0.55 * std::sin(a), r * 0.5, r * 0.5);
    }
    fillOutlined(cr, petals, pal::ink, outline);
    ellipsePath(cr, x, y, r * 0.32, r * 0.32);
    fill(cr, centre);
}

void birchTree(cairo_t* cr, double x, double groundY, double height, double r, uint32_t seed, double stretch)
{
    const double top = groundY - height;
    const double tw = 7 * stretch;
    // Crown behind the trunk: clusters of leaves.
    const Rgb greens[] = {pal::leafDark, pal::leaf, pal::leafLight};
    // Dark leaves first, then lighter ones over them, each layer tighter and 4 higher. With r = 50
    // the reach shrinks from 50 to 32 and the clusters from 19 to 14.
    for (int layer = 0; layer < 3; ++layer) {
        for (int i = 0; i < 14; ++i) {
            const double a = hash01(i, layer, seed) * 2 * M_PI;
            // The square root spreads the clusters evenly over the disc; a plain factor would
            // crowd them at the middle.
            const double d = std::sqrt(hash01(i, layer + 7, seed)) * r * (1.0 - layer * 0.18);
            const double cx = x + std::cos(a) * d * stretch;
            const double cy = top + r * 0.9 + std::sin(a) * d * 0.9 - layer * 4;
            const double rr = r * (0.38 - layer * 0.05);
            ellipsePath(cr, cx, cy, rr * stretch, rr);
            fillOutlined(cr, greens[layer], pal::ink, 1.5);
        }
    }
    // Trunk, white with dark marks.
    polygonPath(cr, {{x - tw, groundY}, {x - tw * 0.45, top + r * 0.5}, {x + tw * 0.45, top + r * 0.5}, {x + tw, groundY}});
    fillOutlined(cr, pal::birch, pal::ink, 1.5);
    // One mark per 9 of height. half follows the taper of the trunk, and a mark starts left of the
    // middle and is at most half long, so it stays on the bark.
    for (int i = 0; i < int(height / 9); ++i) {
        const double t = hash01(i, 1, seed + 3);
        const double y = groundY - (height - r * 0.5) * t;
        const double half = tw * (1 - t * 0.55);
        const double from = -half + hash01(i, 2, seed + 3) * half;
        cairo_rectangle(cr, x + from, y, half * (0.4 + 0.6 * hash01(i, 4, seed + 3)), 1.6);
        fill(cr, pal::birchMark);
    }
}

void cloud(cairo_t* cr, double x, double y, double w, Rgb light, Rgb shadow, uint32_t seed, double stretch)
{
    const int n = 5 + int(w / 40);
    // The same circles twice: first 3 lower in the shadow colour, then in the light one, which
    // leaves a shaded rim below.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            const double t = (i + 0.5) / n;
            const double r = w * (0.12 + 0.1 * std::sin(t * M_PI)) * (0.8 + 0.4 * hash01(i, 0, seed));
            const double cx = x + w * t, cy = y - r * 0.6 + (pass ? 0 : 3);
            ellipsePath(cr, cx, cy, r * stretch, r);
        }
        if (!pass) fill(cr, shadow);
        else fill(cr, light);
    }
}

double sagY(double x, double x0, double y0, double x1, double y1, double sag)
{
    // A parabola that is 0 at both ends and sag at the middle: with both ends at y 10 and a sag of
    // 20, the middle is at 30. x0 and x1 must differ.
    const double t = (x - x0) / (x1 - x0);
    return y0 + (y1 - y0) * t + sag * 4 * t * (1 - t);
}

void bunting(cairo_t* cr, double x0, double y0, double x1, double y1, double sag, double flagW, int phase)
{
    cairo_move_to(cr, x0, y0);
    for (int i = 1; i <= 40; ++i) {
        const double x = x0 + (x1 - x0) * i / 40.0;
        cairo_line_to(cr, x, sagY(x, x0, y0, x1, y1, sag));
    }
    stroke(cr, pal::ink, 1.5);
    // Each flag takes 1.3 of its width: a span of 130 with flags of 10 gets 10. A span too short
    // for one gives 0, and the loop with its division by n is skipped.
    const int n = int(std::fabs(x1 - x0) / (flagW * 1.3));
    for (int i = 0; i < n; ++i) {
        const double xa = x0 + (x1 - x0) * (i + 0.2) / n;
        const double xb = xa + flagW * (x1 > x0 ? 1 : -1);
        const double ya = sagY(xa, x0, y0, x1, y1, sag), yb = sagY(xb, x0, y0, x1, y1, sag);
        polygonPath(cr, {{xa, ya}, {xb, yb}, {(xa + xb) / 2, (ya + yb) / 2 + flagW * 1.1}});
        fillOutlined(cr, festiveColour(i + phase), pal::ink, 1.2);
    }
}

}  // namespace texgen
