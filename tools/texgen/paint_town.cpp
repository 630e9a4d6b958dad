// The town of Lindoria in parallax rows behind the street: far landmarks
// (houselayer1, houselayer1_1), two rows of town houses that are laid side by
// side (houselayer2_0, houselayer2_1), the front row of shops that wraps onto
// itself (houselayer3) and the decorated town square of the finale
// (houselayer4). Farther rows are paler, taken towards the evening sky;
// the near ones take a little of the low sun's warm light.
#include <cmath>
#include <functional>

#include "canvas.h"
#include "painters.h"
#include "palette.h"
#include "shapes.h"

namespace texgen {

namespace {

enum class Roof { Gable, Side, Stepped, Tower };

struct HouseStyle {
    Rgb wall, trim, roof;
    Roof kind;
    int floors;
    int columns;   // windows per floor
    bool shopFront;
};

// A colour taken towards the far haze.
struct Haze {
    Rgb towards;
    double amount;
    Rgb operator()(Rgb c) const { return mix(c, towards, amount); }
};

void window(cairo_t* cr, double x, double y, double w, double h, Rgb trim, const Haze& hz, bool flowers, uint32_t seed)
{
    roundRectPath(cr, x - 1.5, y - 1.5, w + 3, h + 3, 1.5);
    fillOutlined(cr, hz(trim), hz(pal::ink), 1.2);
    cairo_rectangle(cr, x, y, w, h);
    linearSource(cr, x, y, x + w, y + h, {{0, hz(pal::paleBlue)}, {0.45, hz(pal::window)}, {1, hz(pal::window)}});
    cairo_fill(cr);
    cairo_move_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w / 2, y + h);
    cairo_move_to(cr, x, y + h * 0.45);
    cairo_line_to(cr, x + w, y + h * 0.45);
    stroke(cr, hz(trim), 1.3);
    if (flowers) {
        cairo_rectangle(cr, x - 1, y + h + 1, w + 2, 3);
        fill(cr, hz(pal::woodDark));
        for (int i = 0; i < 4; ++i) {
            ellipsePath(cr, x + 1 + i * (w - 2) / 3.0, y + h, 2, 2);
            fill(cr, hz(festiveColour(int(seed) + i)));
        }
    }
}

void house(cairo_t* cr, double x, double ground, double w, double wallH, const HouseStyle& s, const Haze& hz, uint32_t seed)
{
    const double top = ground - wallH;
    // Roof first, so the wall's outline sits on it.
    switch (s.kind) {
    case Roof::Gable:
        polygonPath(cr, {{x - 4, top + 2}, {x + w / 2, top - w * 0.5}, {x + w + 4, top + 2}});
        fillOutlined(cr, hz(s.roof), hz(pal::ink), 1.6);
        break;
    case Roof::Side:
        polygonPath(cr, {{x - 5, top + 2}, {x + 8, top - 30}, {x + w - 8, top - 30}, {x + w + 5, top + 2}});
        fillOutlined(cr, hz(s.roof), hz(pal::ink), 1.6);
        for (int i = 1; i < 4; ++i) {
            cairo_move_to(cr, x - 5 + i * 3.2, top + 2 - i * 8);
            cairo_line_to(cr, x + w + 5 - i * 3.2, top + 2 - i * 8);
        }
        stroke(cr, hz(shade(s.roof, 0.25)), 1.2);
        // Chimney.
        cairo_rectangle(cr, x + w * 0.7, top - 40, 9, 14);
        fillOutlined(cr, hz(pal::faluDark), hz(pal::ink), 1.3);
        break;
    case Roof::Stepped: {
        const double step = w / 7;
        cairo_move_to(cr, x, top + 2);
        for (int i = 0; i < 3; ++i) {
            cairo_line_to(cr, x + i * step, top - i * 12 - 12);
            cairo_line_to(cr, x + (i + 1) * step, top - i * 12 - 12);
        }
        cairo_line_to(cr, x + 3 * step, top - 48);
        cairo_line_to(cr, x + 4 * step, top - 48);
        for (int i = 2; i >= 0; --i) {
            cairo_line_to(cr, x + (6 - i) * step, top - i * 12 - 12);
            cairo_line_to(cr, x + (7 - i) * step, top - i * 12 - 12);
        }
        cairo_line_to(cr, x + w, top + 2);
        cairo_close_path(cr);
        fillOutlined(cr, hz(s.wall), hz(pal::ink), 1.6);
        ellipsePath(cr, x + w / 2, top - 28, 6, 6);
        fillOutlined(cr, hz(s.trim), hz(pal::ink), 1.2);
        break;
    }
    case Roof::Tower:
        polygonPath(cr, {{x - 4, top + 2}, {x + w / 2, top - w * 1.6}, {x + w + 4, top + 2}});
        fillOutlined(cr, hz(s.roof), hz(pal::ink), 1.6);
        break;
    }
    cairo_rectangle(cr, x, top, w, wallH);
    fillOutlined(cr, hz(s.wall), hz(pal::ink), 1.6);
    // Corner boards and eaves in the trim colour.
    cairo_rectangle(cr, x + 1, top + 1, 3, wallH - 2);
    cairo_rectangle(cr, x + w - 4, top + 1, 3, wallH - 2);
    cairo_rectangle(cr, x + 1, top + 1, w - 2, 3);
    fill(cr, hz(s.trim));
    // Windows.
    const double floorH = (wallH - 8) / s.floors;
    const double ww = std::min(14.0, (w - 12) / s.columns - 8);
    for (int f = 0; f < s.floors; ++f) {
        const bool ground0 = (f == s.floors - 1);
        for (int col = 0; col < s.columns; ++col) {
            const double cx = x + (col + 0.5) * w / s.columns;
            const double wy = top + 8 + f * floorH + floorH * 0.18;
            if (ground0 && col == s.columns / 2) {
                // Door.
                roundRectPath(cr, cx - 7, ground - floorH * 0.78, 14, floorH * 0.78, 5);
                fillOutlined(cr, hz(shade(s.trim, 0.2)), hz(pal::ink), 1.3);
                cairo_rectangle(cr, cx - 7, ground - 1, 14, 1);
                fill(cr, hz(pal::ink));
                continue;
            }
            if (ground0 && s.shopFront) {
                window(cr, cx - ww * 0.75, wy + floorH * 0.05, ww * 1.5, floorH * 0.6, s.trim, hz, false, seed);
                continue;
            }
            window(cr, cx - ww / 2, wy, ww, floorH * 0.55, s.trim, hz, hash01(f, col, seed) < 0.4, seed + col);
        }
    }
}

// Calls paint three times, shifted by -period, 0 and +period, so whatever
// crosses an edge comes back at the other one.
void wrapped(cairo_t* cr, double period, const std::function<void()>& paint)
{
    for (int k = -1; k <= 1; ++k) {
        cairo_save(cr);
        cairo_translate(cr, k * period, 0);
        paint();
        cairo_restore(cr);
    }
}

const HouseStyle kStyles[] = {
    {pal::faluRed, pal::linen, pal::roofSlate, Roof::Side, 2, 3, false},
    {pal::ochre, pal::linen, pal::roofTile, Roof::Gable, 3, 2, false},
    {pal::paleBlue, pal::linen, pal::roofSlate, Roof::Gable, 3, 2, false},
    {pal::linen, pal::faluRed, pal::roofTile, Roof::Stepped, 3, 3, false},
    {pal::mint, pal::linen, pal::roofTileDark, Roof::Side, 3, 3, false},
    {pal::rose, pal::linen, pal::roofSlate, Roof::Gable, 3, 2, false},
    {pal::ochre, pal::faluDark, pal::roofSlate, Roof::Stepped, 3, 3, false},
    {pal::faluRed, pal::linen, pal::roofTileDark, Roof::Gable, 2, 2, false},
};

}  // namespace

// houselayer1 (not drawn by the scenes, but its height places the far row)
// and houselayer1_1, which drifts once across the sky: the old town on its
// hill, pale in the evening haze, rising above the roofs of the rows in front.
// Both are 480 x 300, bottom at row 348.
Image paintHouseLayer1(int variant)
{
    const int w = 480, h = 300;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const Haze hz{mix(pal::eveningHigh, pal::eveningRose, 0.6), 0.45};
    auto ridge = [&](double x) {
        const double t = x / w;
        return h - 70 - 120 * std::pow(std::sin(t * M_PI), 1.5) - 10 * valueNoise(x, 0, 30, 80 + variant);
    };
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; x += 4) cairo_line_to(cr, x, ridge(x));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    fill(cr, hz(pal::hill));
    // Trees along the ridge and down the slopes.
    for (int i = 0; i < 16; ++i) {
        const double x = 10 + i * 30 + hash01(i, 0, 81) * 10;
        if (x > 150 && x < 330) continue;  // the buildings stand on the top
        const double y = ridge(x) + 4;
        ellipsePath(cr, x, y, 13, 12);
        fillOutlined(cr, hz(i % 2 ? pal::forest : pal::leafDark), hz(pal::ink), 1.2);
    }
    const double top = ridge(w / 2.0);
    if (variant == 1) {
        // Church with its spire on the hilltop, a windmill on the slope.
        const HouseStyle church{pal::linen, pal::paleBlue, pal::roofSlate, Roof::Side, 1, 3, false};
        house(cr, 200, top + 16, 110, 54, church, hz, 82);
        const HouseStyle spire{pal::linen, pal::paleBlue, pal::roofSlate, Roof::Tower, 2, 1, false};
        house(cr, 168, top + 16, 36, 100, spire, hz, 83);
        const double mx = 392, my = ridge(mx) + 10;
        polygonPath(cr, {{mx - 18, my}, {mx - 10, my - 62}, {mx + 10, my - 62}, {mx + 18, my}});
        fillOutlined(cr, hz(pal::faluRed), hz(pal::ink), 1.4);
        polygonPath(cr, {{mx - 13, my - 60}, {mx, my - 74}, {mx + 13, my - 60}});
        fillOutlined(cr, hz(pal::roofSlate), hz(pal::ink), 1.4);
        for (int i = 0; i < 4; ++i) {
            cairo_save(cr);
            cairo_translate(cr, mx, my - 62);
            cairo_rotate(cr, 0.4 + i * M_PI / 2);
            cairo_rectangle(cr, 3, -5, 50, 10);
            fillOutlined(cr, hz(pal::linen), hz(pal::ink), 1.2);
            cairo_move_to(cr, 3, 0);
            cairo_line_to(cr, 53, 0);
            stroke(cr, hz(pal::woodDark), 1.2);
            cairo_restore(cr);
        }
        ellipsePath(cr, mx, my - 62, 3.5, 3.5);
        fill(cr, hz(pal::ink));
        for (int i = 0; i < 4; ++i) {
            const HouseStyle s = kStyles[(i * 3) % 8];
            const double x = 40 + i * 30;
            house(cr, x, ridge(x + 13) + 14, 26, 22, {s.wall, s.trim, s.roof, Roof::Gable, 1, 1, false}, hz, 84 + i);
        }
    } else {
        // Town hall with a clock tower.
        const HouseStyle hall{pal::ochre, pal::linen, pal::roofTileDark, Roof::Side, 2, 5, false};
        house(cr, 166, top + 16, 150, 64, hall, hz, 90);
        const HouseStyle tower{pal::ochre, pal::linen, pal::roofSlate, Roof::Tower, 3, 1, false};
        house(cr, 222, top - 40, 36, 62, tower, hz, 91);
        for (int i = 0; i < 3; ++i) {
            const HouseStyle s = kStyles[(i * 5) % 8];
            const double x = 340 + i * 36;
            house(cr, x, ridge(x + 14) + 14, 28, 24, {s.wall, s.trim, s.roof, Roof::Gable, 1, 1, false}, hz, 92 + i);
        }
    }
    return c.keyed();
}

// houselayer2_0 and houselayer2_1: 640 x 210, bottom at row 358, laid side by
// side in any order. The house cut by the edges is the same in both, so every
// pairing joins.
Image paintHouseRow(int variant)
{
    const int w = 640, h = 210;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const Haze hz{pal::eveningRose, 0.16};
    const double ground = h;
    // The shared edge house, half at each side.
    wrapped(cr, w, [&] { house(cr, -44, ground, 88, 132, kStyles[3], hz, 200); });
    struct Slot { double x, w, wallH; int style; };
    const Slot rows[2][6] = {
        {{50, 78, 150, 1}, {134, 96, 118, 0}, {236, 70, 160, 2}, {312, 92, 128, 4}, {410, 74, 146, 5}, {490, 96, 120, 7}},
        {{50, 84, 126, 4}, {140, 72, 158, 5}, {218, 100, 116, 6}, {324, 74, 150, 1}, {404, 90, 124, 0}, {500, 86, 146, 2}},
    };
    for (int i = 0; i < 6; ++i) {
        const Slot& s = rows[variant][i];
        house(cr, s.x, ground, s.w, s.wallH, kStyles[s.style], hz, uint32_t(210 + variant * 10 + i));
    }
    // Bunting between the gables.
    for (int i = 0; i < 5; ++i) {
        const Slot& a = rows[variant][i];
        const Slot& b = rows[variant][i + 1];
        bunting(cr, a.x + a.w - 6, ground - a.wallH + 14, b.x + 6, ground - b.wallH + 14, 14, 7, i + variant);
    }
    return c.keyed();
}

// houselayer3: 640 x 150, standing on kGroundRow, the row nearest the street:
// shops with awnings, a kiosk, birches and a fence, with gaps that show the
// rows behind. Drawn wrapped, so its last column joins its first.
Image paintHouseLayer3()
{
    const int w = 640, h = 150;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const Haze sunlit{pal::eveningGold, 0.07};  // the warm light of the low sun
    wrapped(cr, w, [&] {
        // Picket fence along the whole row, behind everything else.
        for (int x = 0; x < w; x += 10) {
            polygonPath(cr, {{x + 1.0, h - 2.0}, {x + 1.0, h - 26.0}, {x + 4.0, h - 30.0}, {x + 7.0, h - 26.0}, {x + 7.0, h - 2.0}});
            fillOutlined(cr, pal::linen, pal::ink, 1.2);
        }
        cairo_rectangle(cr, 0, h - 20, w, 3);
        cairo_rectangle(cr, 0, h - 10, w, 3);
        fill(cr, pal::linenDark);
        birchTree(cr, 26, h, 140, 34, 301);
        birchTree(cr, 330, h, 130, 32, 302);
        // Shops.
        const HouseStyle bakery{pal::ochre, pal::linen, pal::roofTile, Roof::Gable, 2, 3, true};
        house(cr, 70, h, 110, 84, bakery, sunlit, 310);
        const HouseStyle grocer{pal::mint, pal::linen, pal::roofSlate, Roof::Side, 2, 3, true};
        house(cr, 400, h, 120, 80, grocer, sunlit, 311);
        const HouseStyle kiosk{pal::faluRed, pal::linen, pal::roofSlate, Roof::Gable, 1, 1, true};
        house(cr, 220, h, 48, 44, kiosk, sunlit, 312);
        // Striped awnings over the shop windows.
        auto awning = [&](double x, double y, double aw, Rgb a, Rgb b) {
            for (int i = 0; i < int(aw / 8); ++i) {
                polygonPath(cr, {{x + i * 8.0, y}, {x + i * 8.0 + 8, y}, {x + i * 8.0 + 10, y + 14}, {x + i * 8.0 - 2, y + 14}});
                fill(cr, (i % 2) ? a : b);
            }
            cairo_rectangle(cr, x - 2, y, aw + 4, 14);
            stroke(cr, pal::ink, 1.5);
            for (int i = 0; i <= int(aw / 8); ++i) {
                cairo_arc(cr, x + i * 8.0, y + 14, 4, 0, M_PI);
                fill(cr, (i % 2) ? a : b);
            }
        };
        awning(76, h - 44, 96, pal::red, pal::white);
        awning(406, h - 42, 104, pal::blue, pal::white);
        awning(222, h - 30, 40, pal::yellow, pal::white);
        // Flag poles with pennants.
        for (double x : {196.0, 292.0, 560.0}) {
            cairo_move_to(cr, x, h);
            cairo_line_to(cr, x, h - 120);
            stroke(cr, pal::ink, 3);
            cairo_move_to(cr, x, h);
            cairo_line_to(cr, x, h - 120);
            stroke(cr, pal::white, 1.6);
            polygonPath(cr, {{x + 1, h - 118}, {x + 30, h - 111}, {x + 1, h - 104}});
            fillOutlined(cr, festiveColour(int(x) / 10), pal::ink, 1.3);
        }
        // Lilac bushes.
        for (double x : {300.0, 540.0, 608.0}) {
            for (int i = 0; i < 6; ++i) {
                ellipsePath(cr, x + (i % 3) * 10 - 10, h - 14 - (i / 3) * 12, 11, 10);
                fillOutlined(cr, i % 2 ? pal::leaf : pal::leafDark, pal::ink, 1.3);
            }
            for (int i = 0; i < 4; ++i) {
                ellipsePath(cr, x - 8 + i * 6, h - 30 + (i % 2) * 6, 3.5, 5);
                fillOutlined(cr, pal::violet, pal::ink, 1);
            }
        }
    });
    return c.keyed();
}

// houselayer4: 640 x 260, bottom at row 368, the town square where the
// second truck stops: the town hall with its clock tower in the middle,
// decorated houses on both sides and bunting across.
Image paintHouseLayer4()
{
    const int w = 640, h = 260;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const Haze sunlit{pal::eveningGold, 0.07};  // the warm light of the low sun
    const double ground = h;
    house(cr, 0, ground, 92, 150, kStyles[4], sunlit, 400);
    house(cr, 96, ground, 100, 126, kStyles[1], sunlit, 401);
    house(cr, 444, ground, 96, 128, kStyles[2], sunlit, 402);
    house(cr, 544, ground, 96, 152, kStyles[0], sunlit, 403);
    // Town hall.
    const HouseStyle hall{pal::linen, pal::faluRed, pal::roofTileDark, Roof::Side, 3, 5, false};
    house(cr, 210, ground, 220, 160, hall, sunlit, 410);
    // The clock tower stands off-centre, clear of the maypole on the truck.
    const double tx = 398;
    const HouseStyle tower{pal::ochre, pal::linen, pal::roofSlate, Roof::Tower, 1, 1, false};
    house(cr, tx - 24, ground - 156, 48, 60, tower, sunlit, 411);
    ellipsePath(cr, tx, ground - 190, 13, 13);
    fillOutlined(cr, pal::white, pal::ink, 2);
    cairo_move_to(cr, tx, ground - 190);
    cairo_line_to(cr, tx, ground - 199);
    cairo_move_to(cr, tx, ground - 190);
    cairo_line_to(cr, tx + 7, ground - 187);
    stroke(cr, pal::ink, 2);
    // Flags on the hall.
    for (int i = 0; i < 2; ++i) {
        const double x = i ? 418 : 222;
        cairo_move_to(cr, x, ground - 160);
        cairo_line_to(cr, x, ground - 212);
        stroke(cr, pal::ink, 2.5);
        polygonPath(cr, {{x, ground - 211}, {x + (i ? -26 : 26), ground - 205}, {x, ground - 196}});
        fillOutlined(cr, i ? pal::blue : pal::yellow, pal::ink, 1.3);
    }
    // Bunting across the square.
    bunting(cr, 46, ground - 140, 226, ground - 150, 26, 9, 0);
    bunting(cr, 414, ground - 150, 594, ground - 140, 26, 9, 2);
    bunting(cr, 150, ground - 118, 490, ground - 118, 40, 9, 4);
    return c.keyed();
}

}  // namespace texgen
