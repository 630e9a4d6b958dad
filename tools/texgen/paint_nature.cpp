// Nature and open air: the nine flowers, the three full-screen backdrops and
// the maypole.
#include <cmath>

#include "canvas.h"
#include "painters.h"
#include "palette.h"
#include "shapes.h"
#include "scene/geometry.h"

namespace texgen {

namespace {

constexpr int kFlower = 192;  // flowers are square; the intro scales them from 19 to ~300 pixels

// A petal from the centre outwards along +x: length len, widest (w) at bulge.
void petalPath(cairo_t* cr, double inner, double len, double w, double bulge = 0.6, double tip = 0.0)
{
    cairo_move_to(cr, inner, 0);
    cairo_curve_to(cr, inner + len * bulge * 0.5, -w, inner + len * (bulge + 0.25), -w, inner + len, -tip);
    if (tip > 0) cairo_line_to(cr, inner + len, tip);
    cairo_curve_to(cr, inner + len * (bulge + 0.25), w, inner + len * bulge * 0.5, w, inner, 0);
    cairo_close_path(cr);
}

// n petals around (cx, cy), each drawn by shape in petal space.
template <typename Shape>
void ring(cairo_t* cr, double cx, double cy, int n, double rot, Shape shape)
{
    for (int i = 0; i < n; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, rot + i * 2 * M_PI / n);
        shape(i);
        cairo_restore(cr);
    }
}

void flowerLeaves(cairo_t* cr, double c, double a)
{
    leaf(cr, c, c, 92, a, pal::leaf, 5);
    leaf(cr, c, c, 80, a + 2.4, pal::leafDark, 5);
    cairo_move_to(cr, c, c);
    cairo_line_to(cr, c + 70 * std::cos(a), c + 70 * std::sin(a));
    stroke(cr, pal::leafLight, 2.5);
}

void dotsRing(cairo_t* cr, double c, int n, double r, double dot, Rgb colour)
{
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        ellipsePath(cr, c + r * std::cos(a), c + r * std::sin(a), dot, dot);
    }
    fill(cr, colour);
}

void disc(cairo_t* cr, double c, double r, Rgb light, Rgb dark, double outline = 4)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(c - r * 0.3, c - r * 0.3, r * 0.1, c, c, r);
    cairo_pattern_add_color_stop_rgb(p, 0, light.r / 255.0, light.g / 255.0, light.b / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, dark.r / 255.0, dark.g / 255.0, dark.b / 255.0);
    ellipsePath(cr, c, c, r, r);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    stroke(cr, pal::ink, outline);
}

// Fills the current path with a radial gradient from the flower's centre.
void radialFill(cairo_t* cr, double c, double r0, double r1, Rgb inner, Rgb outer)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(c, c, r0, c, c, r1);
    cairo_pattern_add_color_stop_rgb(p, 0, inner.r / 255.0, inner.g / 255.0, inner.b / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, outer.r / 255.0, outer.g / 255.0, outer.b / 255.0);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void petalRing(cairo_t* cr, double c, int n, double rot, double inner, double len, double w, Rgb in, Rgb out,
               double bulge = 0.6, double tip = 0)
{
    ring(cr, c, c, n, rot, [&](int) {
        petalPath(cr, inner, len, w, bulge, tip);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        radialFill(cr, c, inner, inner + len, in, out);
        cairo_fill_preserve(cr);
        stroke(cr, pal::ink, 4.5);
        cairo_restore(cr);
    });
}

// A birch as one dark shape against a bright sky.
void silhouetteBirch(cairo_t* cr, double x, double groundY, double height, double r, uint32_t seed, Rgb colour)
{
    const double top = groundY - height;
    for (int i = 0; i < 40; ++i) {
        const double a = hash01(i, 0, seed) * 2 * M_PI;
        const double d = std::sqrt(hash01(i, 1, seed)) * r;
        ellipsePath(cr, x + std::cos(a) * d * 1.1, top + r + std::sin(a) * d, r * 0.3, r * 0.26);
    }
    polygonPath(cr, {{x - 7, groundY}, {x - 3, top + r}, {x + 3, top + r}, {x + 7, groundY}});
    fill(cr, colour);
    for (int i = 0; i < 7; ++i) {
        const double y = top + r + 20 + i * 22;
        const double dir = (i % 2) ? 1 : -1;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + dir * 16, y - 6, x + dir * 24, y + 6, x + dir * (30 + hash01(i, 3, seed) * 14), y + 16);
        stroke(cr, colour, 2.2);
        for (int l = 0; l < 5; ++l) {
            const double t = 0.35 + l * 0.15;
            leaf(cr, x + dir * (30 * t + 4), y + 14 * t * t - 1, 8, M_PI / 2 + dir * 0.3, colour, 0);
        }
    }
}

// The evening sky shared by the meadow and the street, by screen row, so the
// two meet without a seam when the street slides in beside the meadow.
void eveningSky(cairo_t* cr, double w)
{
    linearSource(cr, 0, 0, 0, show::kGroundRow,
                 {{0, pal::eveningTop}, {0.26, pal::eveningHigh}, {0.5, pal::eveningRose},
                  {0.72, pal::eveningPeach}, {1, pal::eveningGold}});
    cairo_rectangle(cr, 0, 0, w, 480);
    cairo_fill(cr);
}

// A long evening cloud, lit from below by the low sun.
void eveningCloud(cairo_t* cr, double x, double y, double w, uint32_t seed)
{
    cloud(cr, x, y, w * 0.62, pal::cloudLit, pal::cloudShade, seed, 1.6);
}

}  // namespace

// The screen's width by kGroundRow rows, behind the street's house rows down
// to the pavement: the evening sky with a few clouds high up, where the roofs
// leave it free.
Image paintStreetSky()
{
    Canvas c(show::kScreenWidth, show::kGroundRow);
    cairo_t* cr = c.cr();
    eveningSky(cr, show::kScreenWidth);
    eveningCloud(cr, 30, 64, 120, 61);
    eveningCloud(cr, 250, 40, 150, 62);
    eveningCloud(cr, 470, 78, 110, 63);
    eveningCloud(cr, 560, 30, 60, 64);
    eveningCloud(cr, 150, 118, 70, 65);
    return c.keyed();
}

Image paintFlower(int n)
{
    Canvas canvas(kFlower, kFlower);
    cairo_t* cr = canvas.cr();
    const double c = kFlower / 2.0;
    flowerLeaves(cr, c, 0.75 + n * 0.7);
    switch (n) {
    case 0:  // marguerite
        petalRing(cr, c, 16, 0.1, 14, 76, 11, tint(pal::daisy, 0), shade(pal::daisy, 0.12), 0.55);
        disc(cr, c, 28, pal::sun, pal::marigold);
        dotsRing(cr, c, 12, 17, 2.5, pal::yellowDark);
        break;
    case 1:  // poppy
        petalRing(cr, c, 5, -M_PI / 2, 8, 82, 27, pal::redDark, pal::poppy, 0.6);
        disc(cr, c, 17, pal::inkSoft, pal::ink);
        dotsRing(cr, c, 14, 24, 3.2, pal::ink);
        break;
    case 2:  // cornflower: funnel florets with toothed rims
        ring(cr, c, c, 8, 0.2, [&](int) {
            cairo_move_to(cr, 8, -4);
            cairo_line_to(cr, 70, -17);
            cairo_line_to(cr, 90, -22);
            cairo_line_to(cr, 82, -9);
            cairo_line_to(cr, 94, -2);
            cairo_line_to(cr, 82, 5);
            cairo_line_to(cr, 90, 18);
            cairo_line_to(cr, 70, 15);
            cairo_line_to(cr, 8, 4);
            cairo_close_path(cr);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            radialFill(cr, c, 10, 92, pal::blueDark, tint(pal::cornflower, 0.1));
            cairo_fill_preserve(cr);
            stroke(cr, pal::ink, 4.5);
            cairo_restore(cr);
        });
        disc(cr, c, 18, pal::violet, pal::purpleDark);
        break;
    case 3:  // buttercup
        petalRing(cr, c, 5, -M_PI / 2, 6, 80, 26, pal::orange, pal::buttercup, 0.55);
        ring(cr, c, c, 5, -M_PI / 2, [&](int) {
            ellipsePath(cr, 52, -5, 12, 4.5);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            fill(cr, pal::sun);
            cairo_restore(cr);
        });
        disc(cr, c, 20, pal::leafLight, pal::leaf);
        dotsRing(cr, c, 12, 26, 4, pal::orange);
        break;
    case 4:  // wild rose: heart-shaped petals
        ring(cr, c, c, 5, -M_PI / 2, [&](int) {
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, 34, -40, 90, -38, 84, -6);
            cairo_line_to(cr, 76, 0);
            cairo_line_to(cr, 84, 6);
            cairo_curve_to(cr, 90, 38, 34, 40, 0, 0);
            cairo_close_path(cr);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            radialFill(cr, c, 0, 86, pal::white, pal::peony);
            cairo_fill_preserve(cr);
            stroke(cr, pal::ink, 4.5);
            cairo_restore(cr);
        });
        disc(cr, c, 16, pal::sun, pal::yellowDark);
        dotsRing(cr, c, 16, 25, 3.5, pal::buttercup);
        break;
    case 5:  // pansy
        ring(cr, c, c, 5, -M_PI / 2, [&](int i) {
            const double len = (i == 0) ? 80 : (i == 2 || i == 3) ? 88 : 78;
            petalPath(cr, 0, len, 42, 0.55);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            radialFill(cr, c, 10, 90, i == 0 ? pal::buttercup : pal::purple, i == 0 ? pal::orange : pal::purpleDark);
            cairo_fill_preserve(cr);
            stroke(cr, pal::ink, 4.5);
            cairo_restore(cr);
        });
        ring(cr, c, c, 5, -M_PI / 2, [&](int) {
            for (int l = -1; l <= 1; ++l) {
                cairo_move_to(cr, 14, 0);
                cairo_line_to(cr, 40, l * 10);
            }
            cairo_save(cr);
            cairo_identity_matrix(cr);
            stroke(cr, pal::ink, 3);
            cairo_restore(cr);
        });
        disc(cr, c, 12, pal::white, pal::buttercup, 3);
        break;
    case 6:  // marigold: two layered rings
        petalRing(cr, c, 14, 0, 12, 80, 14, pal::redDark, pal::marigold, 0.6);
        petalRing(cr, c, 12, 0.26, 8, 58, 13, pal::orange, pal::buttercup, 0.6);
        disc(cr, c, 18, pal::orange, pal::redDark);
        break;
    case 7:  // star flower
        petalRing(cr, c, 6, -M_PI / 2, 0, 86, 30, pal::white, pal::bluebell, 0.45);
        ring(cr, c, c, 6, -M_PI / 2, [&](int) {
            petalPath(cr, 6, 40, 9, 0.5);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            fill(cr, pal::white);
            cairo_restore(cr);
        });
        disc(cr, c, 13, pal::sun, pal::buttercup, 3.5);
        break;
    default:  // cosmos: notched tips
        petalRing(cr, c, 8, 0.2, 0, 84, 22, pal::white, pal::clover, 0.65, 9);
        ring(cr, c, c, 8, 0.2, [&](int) {
            polygonPath(cr, {{86, -7}, {76, 0}, {86, 7}});
            cairo_save(cr);
            cairo_identity_matrix(cr);
            fill(cr, pal::clover);
            cairo_restore(cr);
        });
        disc(cr, c, 19, pal::sun, pal::yellowDark);
        dotsRing(cr, c, 10, 12, 3, pal::orange);
        break;
    }
    return canvas.keyed();
}

// 640 x 480 behind the rolling cubes: a dusk sky over dark hills, the sun
// going down between the cube cross (left) and the plasma box (right). The
// cube lines are white, so the sky stays deep where they turn.
Image paintBg0()
{
    Canvas c(show::kScreenWidth, show::kScreenHeight);
    cairo_t* cr = c.cr();
    linearSource(cr, 0, 0, 0, 370,
                 {{0, pal::duskBlue}, {0.42, pal::duskViolet}, {0.75, pal::duskRose}, {1, pal::duskGold}});
    cairo_paint(cr);
    // Sun with soft rings.
    for (int i = 4; i >= 1; --i) {
        ellipsePath(cr, 330, 352, 70 + i * 22, 70 + i * 22);
        setColour(cr, pal::duskGold, 0.10);
        cairo_fill(cr);
    }
    ellipsePath(cr, 330, 352, 70, 70);
    linearSource(cr, 0, 282, 0, 400, {{0, pal::sun}, {1, pal::duskGold}});
    cairo_fill(cr);
    // Long lit cloud streaks.
    const double streaks[][3] = {{40, 262, 230}, {380, 240, 200}, {150, 292, 160}, {460, 300, 150}, {520, 120, 110}};
    for (const auto& s : streaks) {
        roundRectPath(cr, s[0], s[1], s[2], 7, 3.5);
        setColour(cr, mix(pal::duskRose, pal::sun, 0.5));
        cairo_fill(cr);
        roundRectPath(cr, s[0] + 16, s[1] + 5, s[2] * 0.7, 5, 2.5);
        setColour(cr, pal::duskViolet);
        cairo_fill(cr);
    }
    // Hills in three rows, darker towards the viewer.
    const Rgb hills[] = {mix(pal::duskViolet, pal::duskRose, 0.35), shade(pal::duskViolet, 0.3),
                         shade(pal::forest, 0.45)};
    const double base[] = {352, 372, 396};
    for (int layer = 0; layer < 3; ++layer) {
        cairo_move_to(cr, 0, 480);
        for (int x = 0; x <= 640; x += 4) {
            const double y = base[layer] - 18 * valueNoise(x, layer * 50, 90 - layer * 20, 40 + layer) -
                             8 * valueNoise(x, layer * 50, 23, 60 + layer);
            cairo_line_to(cr, x, y);
        }
        cairo_line_to(cr, 640, 480);
        cairo_close_path(cr);
        fill(cr, hills[layer]);
    }
    // Birches against the sunset, as dark shapes, so the white cube lines
    // stay clear wherever they pass.
    const Rgb dark = shade(pal::duskViolet, 0.55);
    silhouetteBirch(cr, 14, 430, 330, 58, 70, dark);
    silhouetteBirch(cr, 622, 430, 310, 62, 71, dark);
    // Flowers in the dark grass.
    for (int i = 0; i < 90; ++i) {
        const double x = hash01(i, 0, 9) * 640, y = 404 + hash01(i, 1, 9) * 74;
        ellipsePath(cr, x, y, 1.6 + (y - 404) / 40, 1.6 + (y - 404) / 40);
        setColour(cr, mix(festiveColour(i), pal::duskViolet, 0.35));
        cairo_fill(cr);
    }
    // Birds.
    const double birds[][2] = {{120, 90}, {142, 104}, {98, 112}, {470, 70}, {492, 62}};
    for (const auto& b : birds) {
        cairo_move_to(cr, b[0] - 7, b[1] - 3);
        cairo_curve_to(cr, b[0] - 4, b[1] - 5, b[0] - 1, b[1] - 3, b[0], b[1]);
        cairo_curve_to(cr, b[0] + 1, b[1] - 3, b[0] + 4, b[1] - 5, b[0] + 7, b[1] - 3);
        stroke(cr, pal::ink, 1.6);
    }
    return c.keyed();
}

// 640 x 480 under the first dance: a meadow at the edge of Lindoria under a
// light evening sky. The pole stands at (320, 368); the dancers' feet run on
// the trodden ring of radius 200 x 30 around it.
Image paintMidsky()
{
    Canvas c(show::kScreenWidth, show::kScreenHeight);
    cairo_t* cr = c.cr();
    eveningSky(cr, 640);
    eveningCloud(cr, 40, 90, 150, 3);
    eveningCloud(cr, 420, 60, 170, 4);
    eveningCloud(cr, 260, 150, 100, 5);
    // Far shore: wooded hills and the red cottages of the town.
    cairo_move_to(cr, 0, 300);
    for (int x = 0; x <= 640; x += 4)
        cairo_line_to(cr, x, 252 - 22 * valueNoise(x, 0, 60, 11) - 6 * valueNoise(x, 5, 14, 12));
    cairo_line_to(cr, 640, 300);
    cairo_close_path(cr);
    fill(cr, mix(pal::forest, pal::eveningRose, 0.45));
    // Far away, so outlined in the softer ink, but outlined like every figure.
    for (int i = 0; i < 9; ++i) {
        const double x = 380 + i * 26 + hash01(i, 0, 13) * 8, y = 258 - hash01(i, 1, 13) * 4;
        cairo_rectangle(cr, x, y - 9, 14, 9);
        fillOutlined(cr, mix(pal::faluRed, pal::eveningRose, 0.25), pal::inkSoft, 1.2);
        polygonPath(cr, {{x - 2, y - 8}, {x + 7, y - 15}, {x + 16, y - 8}});
        fillOutlined(cr, mix(pal::roofSlate, pal::eveningRose, 0.3), pal::inkSoft, 1.2);
    }
    // Church far away: nave, tower and spire, with a window and a door.
    cairo_rectangle(cr, 121, 236, 26, 22);
    fillOutlined(cr, mix(pal::linen, pal::eveningRose, 0.3), pal::inkSoft, 1.4);
    polygonPath(cr, {{119, 237}, {125, 228}, {147, 228}, {150, 237}});
    fillOutlined(cr, mix(pal::roofSlate, pal::eveningRose, 0.3), pal::inkSoft, 1.4);
    cairo_rectangle(cr, 108, 222, 14, 36);
    fillOutlined(cr, mix(pal::linen, pal::eveningRose, 0.3), pal::inkSoft, 1.5);
    polygonPath(cr, {{106, 223}, {115, 194}, {124, 223}});
    fillOutlined(cr, mix(pal::roofSlate, pal::eveningRose, 0.3), pal::inkSoft, 1.5);
    roundRectPath(cr, 112.5, 229, 5, 7, 2.5);
    fill(cr, mix(pal::window, pal::eveningRose, 0.3));
    roundRectPath(cr, 112, 249, 6, 9, 3);
    fill(cr, mix(pal::woodDark, pal::eveningRose, 0.2));
    // Meadow.
    linearSource(cr, 0, 256, 0, 480, {{0, mix(pal::grassLight, pal::eveningPeach, 0.35)}, {0.35, mix(pal::grass, pal::eveningGold, 0.12)}, {1, pal::grassDark}});
    cairo_move_to(cr, 0, 268);
    for (int x = 0; x <= 640; x += 8) cairo_line_to(cr, x, 262 + 5 * valueNoise(x, 9, 80, 14));
    cairo_line_to(cr, 640, 480);
    cairo_line_to(cr, 0, 480);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The trodden dance ring.
    ellipsePath(cr, show::kScreenCentreX, show::kGroundRow, 222, 42);
    ellipsePath(cr, show::kScreenCentreX, show::kGroundRow, 180, 20);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColour(cr, mix(pal::grass, pal::woodLight, 0.35));
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    ellipsePath(cr, show::kScreenCentreX, show::kGroundRow, 26, 7);
    fill(cr, pal::grassDark);
    // Grass tufts and flowers, larger towards the viewer.
    for (int i = 0; i < 260; ++i) {
        const double x = hash01(i, 0, 17) * 640, y = 272 + std::pow(hash01(i, 1, 17), 0.7) * 208;
        const double s = 0.6 + (y - 272) / 90;
        const double dx = (x - show::kScreenCentreX) / 222, dy = (y - show::kGroundRow) / 42;
        if (dx * dx + dy * dy < 1.1 && dx * dx * 1.5 + dy * dy * 1.5 > 0.5) continue;  // keep the ring clear
        if (i % 3 == 0) {
            bloom(cr, x, y, 2.5 * s, festiveColour(i / 3), pal::yellow, 0.8);
        } else {
            cairo_move_to(cr, x - 2 * s, y);
            cairo_line_to(cr, x - 3 * s, y - 4 * s);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x, y - 5 * s);
            cairo_move_to(cr, x + 2 * s, y);
            cairo_line_to(cr, x + 3 * s, y - 4 * s);
            stroke(cr, i % 2 ? pal::grassDark : pal::leafLight, 1.2);
        }
    }
    // Birches framing the meadow, with bunting strung between them.
    birchTree(cr, 36, 300, 250, 60, 21);
    birchTree(cr, 604, 306, 262, 64, 22);
    bunting(cr, 44, 112, 596, 106, 58, 11);
    return c.keyed();
}

// 640 x 480 under the closing dance. The stage is shown squeezed to 420 x 480,
// so round things are drawn 640/420 times wider than high here. The wooden
// dance floor is centred on the pole's foot at (320, 440).
Image paintEnddance()
{
    const double k = double(show::kScreenWidth) / show::kEndStageWidth;
    Canvas c(show::kScreenWidth, show::kScreenHeight);
    cairo_t* cr = c.cr();
    linearSource(cr, 0, 0, 0, 350,
                 {{0, mix(pal::duskBlue, pal::duskViolet, 0.4)}, {0.5, pal::duskViolet}, {0.8, pal::duskRose}, {1, pal::duskGold}});
    cairo_paint(cr);
    cloud(cr, 60, 120, 220, mix(pal::duskRose, pal::sun, 0.4), pal::duskViolet, 31, k);
    cloud(cr, 380, 80, 240, mix(pal::duskRose, pal::sun, 0.3), pal::duskViolet, 32, k);
    // Hills and forest line.
    cairo_move_to(cr, 0, 480);
    for (int x = 0; x <= 640; x += 4)
        cairo_line_to(cr, x, 346 - 26 * valueNoise(x, 0, 120, 33) - 8 * valueNoise(x, 3, 20, 34));
    cairo_line_to(cr, 640, 480);
    cairo_close_path(cr);
    fill(cr, shade(pal::forest, 0.25));
    linearSource(cr, 0, 360, 0, 480, {{0, mix(pal::grassDark, pal::duskViolet, 0.3)}, {1, pal::grassDark}});
    cairo_rectangle(cr, 0, 364, 640, 116);
    cairo_fill(cr);
    // Birches with a string of lanterns between them.
    birchTree(cr, 40, 372, 300, 56, 41, k);
    birchTree(cr, 600, 374, 310, 60, 42, k);
    for (int s = 0; s < 2; ++s) {
        const double x0 = s ? 320 : 40, x1 = s ? 600 : 320;
        const double y0 = s ? 84 : 130, y1 = s ? 130 : 84;
        cairo_move_to(cr, x0, y0);
        for (int i = 1; i <= 40; ++i) {
            const double x = x0 + (x1 - x0) * i / 40.0;
            cairo_line_to(cr, x, sagY(x, x0, y0, x1, y1, 40));
        }
        stroke(cr, pal::ink, 1.5);
        for (int i = 1; i < 6; ++i) {
            const double x = x0 + (x1 - x0) * i / 6.0, y = sagY(x, x0, y0, x1, y1, 40);
            const Rgb col = festiveColour(i + s * 5);
            ellipsePath(cr, x, y + 13, 10 * k, 12);
            fillOutlined(cr, col == pal::white ? pal::sun : col, pal::ink, 1.5);
            ellipsePath(cr, x - 3 * k, y + 9, 3 * k, 3);
            fill(cr, tint(col, 0.6));
            cairo_rectangle(cr, x - 4 * k, y, 8 * k, 3);
            fill(cr, pal::ink);
        }
    }
    // The wooden dance floor.
    ellipsePath(cr, 320, 446, 300, 52);
    fillOutlined(cr, pal::woodDark, pal::ink, 2);
    cairo_save(cr);
    ellipsePath(cr, show::kScreenCentreX, show::kEndFloorRow, 296, 46);
    cairo_clip_preserve(cr);
    linearSource(cr, 0, 394, 0, 486, {{0, pal::woodLight}, {1, pal::wood}});
    cairo_fill(cr);
    for (int i = 0; i < 14; ++i) {
        const double y = 398 + i * 6.5 + i * i * 0.12;
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, 640, y);
        stroke(cr, pal::woodDark, 1.2);
    }
    cairo_restore(cr);
    ellipsePath(cr, show::kScreenCentreX, show::kEndFloorRow, 296, 46);
    stroke(cr, pal::ink, 2);
    // Flowers in the grass on either side of the floor.
    for (int i = 0; i < 70; ++i) {
        const double x = hash01(i, 0, 43) * 640, y = 372 + hash01(i, 1, 43) * 100;
        const double dx = (x - 320) / 310, dy = (y - 446) / 58;
        if (dx * dx + dy * dy < 1) continue;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, k, 1);
        bloom(cr, 0, 0, 3.2, festiveColour(i), pal::yellow, 0.8);
        cairo_restore(cr);
    }
    return c.keyed();
}

// The maypole: a birch stem wound with leaves and ribbons, a crossbar with two
// wreaths, a pennant on top. Its foot is the middle of the bottom row; the
// scenes stand it on the screen's middle column at kGroundRow and kEndFloorRow
// (scene/geometry.h), and on the truck's bed.
Image paintFestpole()
{
    const int w = 128, h = 288;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const double cx = w / 2.0;
    // Pennant on top.
    cairo_move_to(cr, cx, 26);
    cairo_line_to(cr, cx, 2);
    stroke(cr, pal::ink, 2);
    cairo_move_to(cr, cx, 3);
    cairo_curve_to(cr, cx + 12, 2, cx + 20, 10, cx + 30, 8);
    cairo_line_to(cr, cx + 22, 13);
    cairo_curve_to(cr, cx + 14, 15, cx + 8, 16, cx, 16);
    cairo_close_path(cr);
    fillOutlined(cr, pal::green, pal::ink, 1.5);
    cairo_move_to(cr, cx, 7.5);
    cairo_curve_to(cr, cx + 12, 7, cx + 18, 12, cx + 26, 10.5);
    stroke(cr, pal::yellow, 2.5);
    // Stem.
    roundRectPath(cr, cx - 5, 20, 10, h - 30, 4);
    fillOutlined(cr, pal::birch, pal::ink, 1.5);
    // Ribbons from the crossbar.
    const Rgb ribbons[] = {pal::blue, pal::yellow, pal::red, pal::white};
    for (int i = 0; i < 4; ++i) {
        const double x = cx + (i - 1.5) * 10;
        cairo_move_to(cr, x, 62);
        cairo_curve_to(cr, x + (i - 1.5) * 10, 100, x - 6, 130, x + (i - 1.5) * 14, 170 + i * 8);
        stroke(cr, pal::ink, 4.5);
        cairo_move_to(cr, x, 62);
        cairo_curve_to(cr, x + (i - 1.5) * 10, 100, x - 6, 130, x + (i - 1.5) * 14, 170 + i * 8);
        stroke(cr, ribbons[i], 2.5);
    }
    // Leaves along the stem and the crossbar.
    leafyStem(cr, cx, h - 16, cx, 30, 13, 44, 51);
    roundRectPath(cr, 10, 52, w - 20, 8, 3);
    fillOutlined(cr, pal::birch, pal::ink, 1.5);
    leafyStem(cr, 12, 56, w - 12, 56, 11, 22, 52);
    // Wreaths hanging from the ends of the crossbar.
    for (int side = 0; side < 2; ++side) {
        const double wx = side ? w - 22 : 22, wy = 104, r = 19;
        cairo_move_to(cr, wx, 58);
        cairo_line_to(cr, wx, wy - r);
        stroke(cr, pal::ink, 2);
        for (int i = 0; i < 16; ++i) {
            const double a = i * 2 * M_PI / 16;
            leaf(cr, wx + r * std::cos(a), wy + r * std::sin(a), 12, a + M_PI / 2 + 0.4,
                 (i % 2) ? pal::leaf : pal::leafLight, 1.3);
        }
        for (int i = 0; i < 5; ++i) {
            const double a = i * 2 * M_PI / 5 + side;
            bloom(cr, wx + r * std::cos(a), wy + r * std::sin(a), 5.5, festiveColour(i + side * 2), pal::yellow);
        }
        // Ribbon tails under the wreath.
        for (int t = 0; t < 2; ++t) {
            cairo_move_to(cr, wx - 3 + t * 6, wy + r + 4);
            cairo_curve_to(cr, wx - 8 + t * 16, wy + r + 20, wx + 4 - t * 8, wy + r + 28, wx - 4 + t * 10, wy + r + 40);
            stroke(cr, pal::ink, 4.5);
            cairo_move_to(cr, wx - 3 + t * 6, wy + r + 4);
            cairo_curve_to(cr, wx - 8 + t * 16, wy + r + 20, wx + 4 - t * 8, wy + r + 28, wx - 4 + t * 10, wy + r + 40);
            stroke(cr, t ? pal::yellow : pal::blue, 2.5);
        }
    }
    // Flowers along the stem.
    for (int i = 0; i < 10; ++i) bloom(cr, cx + ((i % 2) ? 7 : -7), 76 + i * 19, 5, festiveColour(i + 1), pal::yellow);
    // Crown of leaves at the top of the stem.
    for (int i = 0; i < 9; ++i) leaf(cr, cx, 26, 15, -M_PI / 2 + (i - 4) * 0.38, (i % 2) ? pal::leafLight : pal::leaf);
    // Foot: a tuft of grass and stones on the bottom row.
    ellipsePath(cr, cx, h - 6, 20, 6);
    fillOutlined(cr, pal::stoneDark, pal::ink, 1.5);
    for (int i = 0; i < 7; ++i) leaf(cr, cx - 18 + i * 6, h - 2, 12, -M_PI / 2 + (i - 3) * 0.25, pal::grassDark, 1.2);
    cairo_rectangle(cr, cx - 18, h - 2, 36, 2);
    fill(cr, pal::grassDark);
    return c.keyed();
}

}  // namespace texgen
