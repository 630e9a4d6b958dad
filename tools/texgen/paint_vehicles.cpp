// The truck that carries the maypole and the six greeting floats it pulls.
// Both come in two frames that alternate every half second: the driver
// waves, the flags and pennants flap and the banner cloth ripples the other
// way. The wheels look the same at every angle, so they never seem to turn
// backwards or jerk against the scrolling road.
#include <cmath>

#include "canvas.h"
#include "lettering.h"
#include "painters.h"
#include "palette.h"
#include "shapes.h"
#include "scene/geometry.h"

namespace texgen {

namespace {

// Screen rows the pictures are built around (they stand on kRoadRow).
constexpr double kHitchRow = 398;  // height of the tow bars on the screen

// A wheel that looks the same at every angle, so it never seems to jerk
// while the road slides past: a tyre, a pale rim and a solid red hubcap, lit
// from the upper left.
void wheel(cairo_t* cr, double x, double y, double r)
{
    ellipsePath(cr, x, y, r, r);
    fillOutlined(cr, pal::black, pal::ink, 1.5);
    ellipsePath(cr, x, y, r * 0.62, r * 0.62);
    fillOutlined(cr, pal::stone, pal::ink, 1.3);
    ellipsePath(cr, x, y, r * 0.44, r * 0.44);
    fillOutlined(cr, pal::red, pal::ink, 1.2);
    // Highlights: a crescent on the rim and a spot on the hubcap.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r * 0.53, M_PI * 1.05, M_PI * 1.6);
    stroke(cr, pal::linen, std::max(1.5, r * 0.12));
    ellipsePath(cr, x - r * 0.15, y - r * 0.15, r * 0.12, r * 0.1);
    fill(cr, tint(pal::red, 0.55));
}

// The driver in the cab window: body, head and cap, drawn inside the
// window's clip.
void driver(cairo_t* cr, double x, double y)
{
    roundRectPath(cr, x - 7, y + 4, 14, 12, 4);
    fillOutlined(cr, pal::blue, pal::ink, 1.3);
    ellipsePath(cr, x, y - 2, 6, 6.5);
    fillOutlined(cr, pal::skin, pal::ink, 1.3);
    cairo_move_to(cr, x - 6.5, y - 4);
    cairo_curve_to(cr, x - 6, y - 11, x + 6, y - 11, x + 6.5, y - 4);
    cairo_line_to(cr, x + 10, y - 4);
    cairo_close_path(cr);
    fillOutlined(cr, pal::yellow, pal::ink, 1.2);
    ellipsePath(cr, x + 3, y - 1, 1, 1.2);
    fill(cr, pal::ink);
}

// The driver's arm waving out of the window: up in frame 1, out towards the
// back of the truck in frame 2, so the wave reads at two frames a second.
void waveArm(cairo_t* cr, double x, double y, int frame)
{
    const double sx = x - 5, sy = y + 7;
    const double ex = frame == 1 ? x - 12 : x - 18, ey = frame == 1 ? y - 6 : y + 2;   // elbow at the sill
    const double hx = frame == 1 ? x - 14 : x - 32, hy = frame == 1 ? y - 24 : y - 6;  // hand
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, sx, sy);
        cairo_line_to(cr, ex, ey);
        cairo_line_to(cr, hx, hy);
        stroke(cr, pass ? pal::blue : pal::ink, pass ? 3.6 : 6.4);
    }
    ellipsePath(cr, hx, hy, 3.8, 3.8);
    fillOutlined(cr, pal::skin, pal::ink, 1.3);
}

// A small flag on a stick from (x, y) upwards; the cloth waves with frame.
void flag(cairo_t* cr, double x, double y, double len, Rgb a, Rgb b, int frame, double dir = 1)
{
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y - len);
    stroke(cr, pal::ink, 2);
    const double top = y - len + 1, fw = 24 * dir, fh = 15;
    const double wv = frame == 1 ? 4.5 : -4.5;
    cairo_move_to(cr, x, top);
    cairo_curve_to(cr, x + fw * 0.35, top - wv, x + fw * 0.65, top + wv, x + fw, top);
    cairo_line_to(cr, x + fw, top + fh);
    cairo_curve_to(cr, x + fw * 0.65, top + fh + wv, x + fw * 0.35, top + fh - wv, x, top + fh);
    cairo_close_path(cr);
    cairo_path_t* cloth = cairo_copy_path(cr);
    fill(cr, a);
    // A Nordic cross in the second colour.
    cairo_save(cr);
    cairo_append_path(cr, cloth);
    cairo_clip(cr);
    cairo_rectangle(cr, x + fw * 0.3 - 2.5, top - 6, 5, fh + 14);
    cairo_rectangle(cr, std::min(x, x + fw) - 2, top + fh / 2 - 2.5, std::fabs(fw) + 4, 5);
    fill(cr, b);
    cairo_restore(cr);
    cairo_append_path(cr, cloth);
    stroke(cr, pal::ink, 1.4);
    cairo_path_destroy(cloth);
}

// A pennant on a pole at (x, y), flying towards dir (+1 right, -1 left); the
// cloth flaps between two shapes with frame.
void pennant(cairo_t* cr, double x, double y, double dir, Rgb colour, int frame)
{
    const double wv = frame == 1 ? 3.5 : -3.5, tip = frame == 1 ? -3 : 3;
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + dir * 9, y - wv, x + dir * 17, y + wv, x + dir * 28, y + 6 + tip);
    cairo_curve_to(cr, x + dir * 17, y + 12 + wv * 0.6, x + dir * 9, y + 12 - wv * 0.6, x, y + 12);
    cairo_close_path(cr);
    fillOutlined(cr, colour, pal::ink, 1.3);
}

}  // namespace

// tr-mobile-1 and -2: 240 x 150, bottom row on screen row 439. The flatbed's
// floor is on screen row kGroundRow and its side boards hide the foot of the
// pole, which the scene stands kPoleOnTruckX columns in from the truck's left
// edge. The tow
// hitch on the left is on screen row 398, where the floats' bars end.
Image paintTruck(int frame)
{
    const int w = 240, h = 150;
    const double top = show::kRoadRow - h;  // screen row of the picture's top
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const double hitch = kHitchRow - top;
    // Exhaust puff behind the truck, further out in frame 2.
    const double puff = frame == 1 ? 0 : 5;
    for (int i = 0; i < 2; ++i) {
        ellipsePath(cr, 10 - puff - i * 5, hitch + 8 - i * 5 - puff * 0.6, 3 + i * 1.5, 2.5 + i);
        fillOutlined(cr, mix(pal::stone, pal::skyPale, 0.4), pal::inkSoft, 1);
    }
    // Tow hitch.
    roundRectPath(cr, 0, hitch - 2, 16, 5, 2);
    fillOutlined(cr, pal::stoneDark, pal::ink, 1.2);
    // Chassis.
    roundRectPath(cr, 8, 104, 226, 12, 3);
    fillOutlined(cr, pal::black, pal::ink, 1.5);
    // Cab and bonnet.
    cairo_move_to(cr, 150, 108);
    cairo_line_to(cr, 150, 40);
    cairo_curve_to(cr, 150, 28, 156, 24, 170, 24);
    cairo_line_to(cr, 196, 24);
    cairo_curve_to(cr, 206, 24, 210, 30, 212, 40);
    cairo_line_to(cr, 216, 64);
    cairo_line_to(cr, 232, 66);
    cairo_curve_to(cr, 238, 68, 239, 72, 239, 80);
    cairo_line_to(cr, 239, 108);
    cairo_close_path(cr);
    cairo_path_t* cab = cairo_copy_path(cr);
    linearSource(cr, 0, 24, 0, 108, {{0, tint(pal::red, 0.15)}, {1, pal::redDark}});
    cairo_fill(cr);
    cairo_save(cr);
    cairo_append_path(cr, cab);
    cairo_clip(cr);
    cairo_rectangle(cr, 150, 24, 66, 12);
    fill(cr, pal::linen);
    cairo_rectangle(cr, 150, 86, 90, 5);
    fill(cr, pal::linen);
    cairo_restore(cr);
    cairo_append_path(cr, cab);
    stroke(cr, pal::ink, 2);
    cairo_path_destroy(cab);
    // Window with the driver, door and grille.
    roundRectPath(cr, 166, 40, 40, 24, 4);
    fillOutlined(cr, pal::paleBlue, pal::ink, 1.6);
    cairo_save(cr);
    roundRectPath(cr, 167, 41, 38, 22, 3.5);
    cairo_clip(cr);
    driver(cr, 190, 52);
    polygonPath(cr, {{196, 62}, {204, 44}, {206, 44}, {200, 62}});
    fill(cr, tint(pal::paleBlue, 0.6));
    cairo_restore(cr);
    roundRectPath(cr, 166, 40, 40, 24, 4);
    stroke(cr, pal::ink, 1.6);
    roundRectPath(cr, 160, 68, 50, 36, 3);
    stroke(cr, pal::redDark, 1.5);
    cairo_rectangle(cr, 196, 74, 9, 3);
    fill(cr, pal::ink);
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, 226 + i * 3.5, 72);
        cairo_line_to(cr, 226 + i * 3.5, 96);
    }
    stroke(cr, pal::ink, 1.3);
    ellipsePath(cr, 236, 76, 4, 5);
    fillOutlined(cr, pal::sun, pal::ink, 1.3);
    roundRectPath(cr, 214, 104, 26, 6, 2);
    fillOutlined(cr, pal::stone, pal::ink, 1.3);
    // The flatbed: side boards of planks.
    roundRectPath(cr, 8, 60, 140, 46, 2);
    fillOutlined(cr, pal::wood, pal::ink, 2);
    for (int i = 1; i < 3; ++i) {
        cairo_move_to(cr, 9, 60 + i * 15);
        cairo_line_to(cr, 147, 60 + i * 15);
    }
    stroke(cr, pal::woodDark, 1.5);
    for (double x : {12.0, 78.0, 142.0}) {
        cairo_rectangle(cr, x - 3, 60, 6, 46);
        fillOutlined(cr, pal::woodDark, pal::ink, 1.2);
    }
    cairo_rectangle(cr, 8, 57, 140, 5);
    fillOutlined(cr, pal::woodLight, pal::ink, 1.5);
    // Birch branches tied to the boards, as for every midsummer outing.
    leafyStem(cr, 20, 70, 64, 62, 10, 9, 601);
    leafyStem(cr, 92, 62, 136, 70, 10, 9, 602);
    bloom(cr, 45, 66, 6, pal::white, pal::yellow);
    bloom(cr, 113, 66, 6, pal::peony, pal::yellow);
    // The driver's waving arm, out of the window.
    waveArm(cr, 190, 52, frame);
    // Wheels under arched mudguards.
    for (double x : {54.0, 196.0}) {
        wheel(cr, x, 129, 20);
        cairo_arc(cr, x, 129, 24, M_PI * 1.02, M_PI * 1.98);
        stroke(cr, pal::ink, 9);
        cairo_arc(cr, x, 129, 24, M_PI * 1.02, M_PI * 1.98);
        stroke(cr, x > 100 ? pal::redDark : pal::woodDark, 5.5);
    }
    // Flags on the cab roof.
    // Flags on the cab roof: Lindoria's green and gold.
    flag(cr, 156, 26, 21, pal::green, pal::yellow, frame);
    flag(cr, 206, 26, 18, pal::yellow, pal::green, 3 - frame);
    return c.keyed();
}

// greets_<name>1 and 2: 640 x 160 floats, bottom row on screen row 439. Each
// carries a cloth banner between two birch poles; the tow bar on the right
// reaches the next float (or the truck) at column 640, the hitch on the left
// takes the bar of the float behind.
Image paintBanner(const std::string& name, int index, int frame)
{
    const int w = 640, h = 160;
    const double top = show::kRoadRow - h;
    const double hitch = kHitchRow - top;
    struct Colours { Rgb cloth, text, band; };
    const Colours colours[] = {
        {pal::linen, pal::red, pal::red},       {pal::blue, pal::yellow, pal::yellow},
        {pal::red, pal::white, pal::yellow},    {pal::green, pal::sun, pal::white},
        {pal::purple, pal::white, pal::sun},    {pal::orange, pal::blueDark, pal::blueDark},
    };
    const Colours& col = colours[index % 6];

    // The cloth with its lettering, flat; then set into waves column by column.
    Canvas flat(w, h);
    {
        cairo_t* cr = flat.cr();
        roundRectPath(cr, 60, 22, 520, 80, 6);
        fillOutlined(cr, col.cloth, pal::ink, 2.5);
        cairo_rectangle(cr, 62, 28, 516, 4);
        cairo_rectangle(cr, 62, 92, 516, 4);
        fill(cr, col.band);
        const double px = 64;
        const TextBox box = measureText(cr, kTitleFace, px, name);
        const double scale = std::min(1.0, 470 / box.w);
        cairo_save(cr);
        cairo_translate(cr, 320, 62);
        cairo_scale(cr, scale, scale);
        textPath(cr, kTitleFace, px, name, -box.x - box.w / 2, -box.y - box.h / 2);
        cairo_restore(cr);
        cairo_path_t* letters = cairo_copy_path(cr);
        stroke(cr, pal::ink, 6);
        cairo_append_path(cr, letters);
        setColour(cr, col.text);
        cairo_fill_preserve(cr);
        stroke(cr, pal::ink, 1.5);
        cairo_path_destroy(letters);
    }

    Canvas c(w, h);
    cairo_t* cr = c.cr();
    // Tow bar to the right edge, hitch on the left.
    cairo_rectangle(cr, 590, hitch - 2.5, 50, 5);
    fillOutlined(cr, pal::stoneDark, pal::ink, 1.2);
    ellipsePath(cr, 8, hitch, 7, 5);
    cairo_rectangle(cr, 8, hitch - 2.5, 24, 5);
    fillOutlined(cr, pal::stoneDark, pal::ink, 1.2);
    // The float's bed with a skirt of leaves.
    roundRectPath(cr, 24, 112, 592, 16, 4);
    fillOutlined(cr, pal::wood, pal::ink, 2);
    leafyStem(cr, 30, 126, 610, 126, 11, 60, uint32_t(700 + index));
    // Poles with pennants.
    for (double x : {52.0, 588.0}) {
        roundRectPath(cr, x - 4, 8, 8, 108, 3);
        fillOutlined(cr, pal::birch, pal::ink, 1.5);
        for (int i = 0; i < 8; ++i) {
            cairo_rectangle(cr, x - 3 + (i % 2) * 2, 20 + i * 12, 3, 1.6);
            fill(cr, pal::birchMark);
        }
        pennant(cr, x + (x < 320 ? -3 : 3), 10, x < 320 ? -1 : 1, festiveColour(index + (x < 320 ? 0 : 3)), frame);
        ellipsePath(cr, x, 8, 5, 5);
        fillOutlined(cr, pal::yellow, pal::ink, 1.3);
    }
    // The cloth, rippled: each column shifted by a travelling wave.
    const double phase = (frame == 1 ? 0 : M_PI) + index * 0.7;
    for (int x = 56; x < 584; ++x) {
        const double dy = 5 * std::sin(x * 2 * M_PI / 130 + phase);
        cairo_save(cr);
        cairo_rectangle(cr, x, 0, 1, h);
        cairo_clip(cr);
        cairo_set_source_surface(cr, flat.surface(), 0, std::round(dy));
        cairo_paint(cr);
        cairo_restore(cr);
    }
    // Ties from the poles to the cloth corners.
    for (int s = 0; s < 2; ++s) {
        const double x = s ? 588 : 52, cx = s ? 580 : 60;
        for (double y : {26.0, 98.0}) {
            const double dy = 4 * std::sin(cx * 2 * M_PI / 130 + phase);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, cx, y + std::round(dy));
        }
        stroke(cr, pal::ink, 1.5);
    }
    // Garland along the top of the cloth.
    for (int i = 0; i < 26; ++i) {
        const double x = 66 + i * 20;
        const double dy = std::round(5 * std::sin(x * 2 * M_PI / 130 + phase));
        leaf(cr, x - 8, 22 + dy, 12, -0.3, i % 2 ? pal::leaf : pal::leafLight, 1.2);
        if (i % 2 == 0) bloom(cr, x + 4, 21 + dy, 5, festiveColour(i / 2 + index), pal::yellow);
    }
    // Wheels.
    wheel(cr, 96, 146, 13);
    wheel(cr, 544, 146, 13);
    return c.keyed();
}

}  // namespace texgen
