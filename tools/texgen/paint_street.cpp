// The three scrolling strips of the street: the far pavement (sidewalk1), the
// road with its zebra crossing, and the near pavement (sidewalk2_0).
//
// The strips are built from tiles and rotated through 640 columns, so every
// tile must join its own copy and the strip must join itself at the wrap. The
// road and the near pavement are seven 92-column tiles in 640 columns: the
// last tile is cut after 88 columns, so nothing in the last four columns of a
// tile may matter. Both therefore keep their features away from the tile
// edges, vary vertically (rows) but not horizontally near the edges, and use
// per-pixel grain that looks the same whichever column follows which.
#include <cmath>

#include "canvas.h"
#include "painters.h"
#include "palette.h"
#include "scene/geometry.h"

namespace texgen {

namespace {

// Per-pixel grain in -amount .. +amount, the same for every copy of a tile.
Rgb grain(Rgb c, int x, int y, uint32_t seed, double amount)
{
    const double g = (hash01(x, y, seed) - 0.5) * 2 * amount;
    return g > 0 ? tint(c, g / 255.0 * 2) : shade(c, -g / 255.0 * 2);
}

void grainRows(Image& img, int y0, int y1, uint32_t seed, double amount)
{
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!img.transparent(x, y)) img.set(x, y, grain(img.at(x, y), x, y, seed, amount));
}

}  // namespace

// 80 x 19 at rows 368..386: the far pavement under the house fronts, its kerb
// facing the road. Eight tiles make exactly 640 columns; slab joints every 40,
// kept off the tile edges like every other feature of the strips.
Image paintSidewalk1()
{
    Canvas c(show::kSidewalk1Width, show::kSidewalk1Height);
    cairo_t* cr = c.cr();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    linearSource(cr, 0, 0, 0, 13, {{0, shade(pal::paving, 0.18)}, {0.3, pal::paving}, {1, tint(pal::paving, 0.2)}});
    cairo_rectangle(cr, 0, 0, 80, 13);
    cairo_fill(cr);
    for (int x : {20, 60}) {
        cairo_rectangle(cr, x, 1, 1, 12);
        fill(cr, pal::pavingDark);
    }
    cairo_rectangle(cr, 0, 0, 80, 1);
    fill(cr, shade(pal::paving, 0.45));
    cairo_rectangle(cr, 0, 13, 80, 2);
    fill(cr, pal::kerb);
    linearSource(cr, 0, 15, 0, 19, {{0, pal::stone}, {1, pal::stoneDark}});
    cairo_rectangle(cr, 0, 15, 80, 3);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 18, 80, 1);
    fill(cr, pal::asphaltDark);
    Image img = c.keyed();
    grainRows(img, 0, 18, 11, 7);
    return img;
}

// 92 x 72 at rows 387..458: asphalt with a dashed centre line; the crossing
// tile has zebra bars instead. Rows from 67 down lie under the near kerb.
Image paintRoad(bool crossing)
{
    Canvas c(show::kRoadTileWidth, show::kRoadHeight);
    cairo_t* cr = c.cr();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    linearSource(cr, 0, 0, 0, 72,
                 {{0, pal::asphaltDark}, {0.06, shade(pal::asphalt, 0.1)}, {1, tint(pal::asphalt, 0.12)}});
    cairo_paint(cr);
    cairo_rectangle(cr, 0, 0, 92, 2);
    fill(cr, shade(pal::asphaltDark, 0.35));
    if (crossing) {
        // Bars widen towards the viewer.
        const int rows[][2] = {{6, 4}, {14, 5}, {23, 6}, {33, 7}, {44, 8}, {56, 9}};
        for (const auto& r : rows) {
            cairo_rectangle(cr, 10, r[0], 72, r[1]);
            fill(cr, pal::kerb);
        }
    } else {
        cairo_rectangle(cr, 23, 33, 46, 4);
        fill(cr, pal::linen);
    }
    Image img = c.keyed();
    grainRows(img, 2, 72, crossing ? 21 : 22, 9);
    return img;
}

// 92 x 100 at rows 380..479, drawn over the road: the near kerb and pavement
// in the lower rows, and in front of the road a row of painted posts with a
// birch-leaf garland. The rest is magenta so the road shows through. The
// garland hangs lowest at the tile edge, where it is level.
Image paintSidewalk2()
{
    Canvas c(show::kSidewalk2Width, show::kSidewalk2Height);
    cairo_t* cr = c.cr();
    // Pavement and kerb.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, 0, 74, 92, 2);
    fill(cr, pal::stoneDark);
    cairo_rectangle(cr, 0, 76, 92, 4);
    fill(cr, pal::kerb);
    linearSource(cr, 0, 80, 0, 100, {{0, pal::paving}, {1, tint(pal::paving, 0.15)}});
    cairo_rectangle(cr, 0, 80, 92, 20);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 80, 92, 1);
    fill(cr, pal::pavingDark);
    for (int x : {23, 69}) {
        cairo_rectangle(cr, x, 80, 1, 20);
        fill(cr, pal::pavingDark);
    }
    cairo_rectangle(cr, 0, 91, 92, 1);
    fill(cr, pal::pavingDark);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);

    // Garland: a parabola through the post tops at x = 46 and x = 138 (the
    // next tile's post), drawn for this tile's spans on both sides.
    auto sag = [](double x) {
        double d = std::fmod(x + 92 * 4 - 46, 92.0);  // 0 at a post, 46 mid-span
        d = std::fabs(d - 46);                        // 46 at a post, 0 mid-span
        return 73 - 7 * (d * d) / (46.0 * 46.0);      // 66 at a post, 73 mid-span
    };
    cairo_move_to(cr, -2, sag(-2));
    for (int x = -1; x <= 94; ++x) cairo_line_to(cr, x, sag(x));
    stroke(cr, pal::leafDark, 3);
    for (int i = 0; i < 12; ++i) {
        const double x = 4 + i * 7.5 + (i % 2) * 1.5;
        const double y = sag(x);
        ellipsePath(cr, x, y + ((i % 2) ? 1.5 : -1.2), 3.2, 2.2);
        fill(cr, (i % 3 == 0) ? pal::leafLight : pal::leaf);
    }
    for (double x : {14.0, 32.0, 60.0, 78.0}) {
        ellipsePath(cr, x, sag(x) + 1, 2.2, 2.2);
        fill(cr, (int(x) % 4 == 0) ? pal::yellow : pal::white);
    }
    // The post: white with a red band, on the kerb.
    roundRectPath(cr, 42.5, 62, 8, 18, 2);
    fillOutlined(cr, pal::white, pal::ink, 1.5);
    cairo_rectangle(cr, 43.5, 66, 6, 4);
    fill(cr, pal::red);
    ellipsePath(cr, 46.5, 62.5, 4.5, 2.2);
    fillOutlined(cr, pal::red, pal::ink, 1.2);

    Image img = c.keyed();
    grainRows(img, 81, 100, 31, 7);
    return img;
}

}  // namespace texgen
