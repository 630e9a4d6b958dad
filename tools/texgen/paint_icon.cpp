// The application icon (icon.h): the "L" of the title, lettered as on the
// title picture, inside the flower wreath of the loading picture, on a disc of
// the same evening sky. Drawn in a 256-unit square scaled to the icon's size;
// outlines never get thinner than one pixel, so the small sizes keep the
// demo's ink lines.
#include <algorithm>
#include <cmath>
#include <string>

#include "canvas.h"
#include "icon.h"
#include "lettering.h"
#include "palette.h"

namespace texgen {

cairo_surface_t* paintIcon(int size)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) fail("cairo could not make the icon");
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double scale = size / 256.0;
    cairo_scale(cr, scale, scale);
    // A line width in units, at least minPixels wide on the icon.
    auto line = [scale](double units, double minPixels = 1.0) { return std::max(units, minPixels / scale); };
    const bool small = size < 96;

    // The sky disc.
    const double cx = 128, cy = 128, disc = 122 - line(3) / 2;
    ellipsePath(cr, cx, cy, disc, disc);
    linearSource(cr, 0, cy - disc, 0, cy + disc,
                 {{0, pal::duskBlue}, {0.55, pal::duskViolet}, {0.85, pal::duskRose}, {1, pal::duskGold}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, line(3));

    // The wreath: leaves around a ring, then the blooms on top.
    const double r = 96;
    const int leaves = small ? 22 : 44;
    const double leafLength = small ? 24 : 17, leafWidth = small ? 10 : 7.5;
    for (int i = 0; i < leaves; ++i) {
        const double a = i * 2 * M_PI / leaves + hash01(i, 1, 7) * 0.05;
        const double rr = r + ((i % 3) - 1) * (small ? 5 : 8);
        cairo_save(cr);
        cairo_translate(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        cairo_rotate(cr, a + M_PI / 2 + (i % 2 ? 0.5 : -0.5));
        ellipsePath(cr, 0, 0, leafLength, leafWidth);
        fillOutlined(cr, (i % 3 == 0) ? pal::leafLight : (i % 3 == 1 ? pal::leaf : pal::leafDark), pal::ink,
                     line(2.5));
        cairo_restore(cr);
    }
    const Rgb blooms[] = {pal::poppy, pal::daisy, pal::cornflower, pal::buttercup, pal::peony, pal::violet};
    const int count = small ? 6 : 12;
    const double petal = small ? 13 : 9, petalOffset = small ? 12 : 9;
    for (int i = 0; i < count; ++i) {
        const double a = i * 2 * M_PI / count - M_PI / 2 + M_PI / count;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        for (int p = 0; p < 5; ++p) {
            const double pa = a + p * 2 * M_PI / 5;
            ellipsePath(cr, x + petalOffset * std::cos(pa), y + petalOffset * std::sin(pa), petal, petal);
            fillOutlined(cr, blooms[i % 6], pal::ink, line(2.2));
        }
        ellipsePath(cr, x, y, petal * 0.7, petal * 0.7);
        fillOutlined(cr, i % 6 == 3 ? pal::orange : pal::yellow, pal::ink, line(2));
    }

    // The letter, as on the title: a linen rim, green from light to dark, ink.
    const std::string letter = "L";
    const double px = small ? 175 : 150;  // larger when small, to stay legible
    const TextBox box = measureText(cr, kTitleFace, px, letter);
    const double x = cx - box.x - box.w / 2, y = cy + 4 - box.y - box.h / 2;
    textPath(cr, kTitleFace, px, letter, x, y);
    cairo_path_t* path = cairo_copy_path(cr);
    stroke(cr, pal::linen, line(14, 2.5));
    cairo_append_path(cr, path);
    const double top = y + box.y, bottom = top + box.h;
    linearSource(cr, 0, top, 0, bottom, {{0, pal::leafLight}, {0.55, pal::leaf}, {1, pal::leafDark}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, line(3.5));
    cairo_path_destroy(path);

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

}  // namespace texgen
