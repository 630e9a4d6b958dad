// The nine folk dancers, seen from the front as they circle the maypole. Boys
// wear shirt, waistcoat, knee breeches and stockings; girls blouse, bodice,
// a wide skirt and an apron, with a flower crown for midsummer. Every dancer
// has their own colours and pose; all stand with their shoes on the bottom
// row, centred, because the scenes place them by the middle of that row.
#include <cmath>

#include "canvas.h"
#include "painters.h"
#include "palette.h"
#include "shapes.h"

namespace texgen {

namespace {

enum class Pose { ArmsUp, RingHands, WaveLeft, HandsOnHips, ArmsLow };
enum class Headwear { None, FeltHat, StrawHat, Wreath };

// The tables at the end of the namespace fill this struct by position, and several neighbouring
// fields share the type Rgb. Swapping two of them here would still compile but silently recolour
// the dancers.
struct Dancer {
    bool girl;
    Rgb main;      // waistcoat or bodice
    Rgb second;    // breeches or skirt
    Rgb apron;     // girls: apron; boys: stockings
    Rgb trim;      // stripes, bands, buttons
    Rgb hair;
    Pose pose;
    Headwear head;
};

// The canvas width has to hold the widest pose. In RingHands a hand sits 31 from the centre with a
// radius of 3.6, so it reaches 34.6 of the 36 available on each side.
constexpr int kW = 72;

// Draws one sleeve from shoulder (sx, sy) to hand (hx, hy). Both control points of the curve are
// the elbow (ex, ey), which pulls the line towards it without touching it, so the arm bends
// softly. The same curve is stroked twice, ink at 10.5 and then sleeve at 7.5, leaving an ink edge
// of 1.5 on either side.
void arm(cairo_t* cr, double sx, double sy, double hx, double hy, double ex, double ey, Rgb sleeve)
{
    cairo_move_to(cr, sx, sy);
    cairo_curve_to(cr, ex, ey, ex, ey, hx, hy);
    stroke(cr, pal::ink, 10.5);
    cairo_move_to(cr, sx, sy);
    cairo_curve_to(cr, ex, ey, ex, ey, hx, hy);
    stroke(cr, sleeve, 7.5);
    // The hand comes last so that it covers the end of the sleeve.
    ellipsePath(cr, hx, hy, 3.6, 3.6);
    fillOutlined(cr, pal::skin, pal::ink, 1.4);
}

// Arms for a pose: shoulders at (cx +- 12, sy).
void arms(cairo_t* cr, double cx, double sy, Pose pose, Rgb sleeve)
{
    // Hand and elbow as offsets from (cx, sy). Y grows downwards, so a negative hy lifts the hand
    // above the shoulder.
    struct A { double hx, hy, ex, ey; };
    A l{}, r{};
    switch (pose) {
    case Pose::ArmsUp: l = {-24, -34, -22, -8}; r = {24, -34, 22, -8}; break;
    case Pose::RingHands: l = {-31, 10, -24, 6}; r = {31, 10, 24, 6}; break;
    // The one lopsided pose: the arm on the viewer's left is raised while the other rests near the
    // waist.
    case Pose::WaveLeft: l = {-26, -36, -24, -10}; r = {15, 24, 24, 14}; break;
    case Pose::HandsOnHips: l = {-11, 24, -26, 12}; r = {11, 24, 26, 12}; break;
    case Pose::ArmsLow: l = {-27, 30, -20, 16}; r = {27, 30, 20, 16}; break;
    }
    arm(cr, cx - 11, sy + 2, cx + l.hx, sy + l.hy, cx + l.ex, sy + l.ey, sleeve);
    arm(cr, cx + 11, sy + 2, cx + r.hx, sy + r.hy, cx + r.ex, sy + r.ey, sleeve);
}

// Paints from back to front around the face centre (cx, cy): braids, face, hair, features,
// headwear. The seed only shifts the flower colours of a wreath.
void head(cairo_t* cr, double cx, double cy, const Dancer& d, uint32_t seed)
{
    // Braids or hair behind the face.
    if (d.girl) {
        for (int s = -1; s <= 1; s += 2) {
            roundRectPath(cr, cx + s * 9 - 3, cy - 2, 6, 22, 3);
            fillOutlined(cr, d.hair, pal::ink, 1.4);
            ellipsePath(cr, cx + s * 9, cy + 21, 3, 2);
            fill(cr, d.trim);
        }
    }
    ellipsePath(cr, cx, cy + 1, 10, 11);
    fillOutlined(cr, pal::skin, pal::ink, 1.6);
    // Hair on top.
    cairo_move_to(cr, cx - 10.5, cy + 1);
    // The first curve goes over the crown and the second comes back as the fringe, with uneven
    // control points so that the hair falls to one side.
    cairo_curve_to(cr, cx - 11, cy - 13, cx + 11, cy - 13, cx + 10.5, cy + 1);
    cairo_curve_to(cr, cx + 6, cy - 5, cx - 2, cy - 7, cx - 10.5, cy + 1);
    cairo_close_path(cr);
    fillOutlined(cr, d.hair, pal::ink, 1.4);
    // Face.
    ellipsePath(cr, cx - 3.8, cy + 2, 1.3, 1.7);
    ellipsePath(cr, cx + 3.8, cy + 2, 1.3, 1.7);
    fill(cr, pal::ink);
    ellipsePath(cr, cx - 6, cy + 6, 2, 1.4);
    ellipsePath(cr, cx + 6, cy + 6, 2, 1.4);
    fill(cr, pal::cheek);
    // Cairo angles run clockwise on screen because y points down, so the arc from 0.35 to pi -
    // 0.35 is the lower part of the circle, a smile.
    cairo_arc(cr, cx, cy + 4.5, 3.6, 0.35, M_PI - 0.35);
    stroke(cr, pal::ink, 1.3);
    switch (d.head) {
    case Headwear::FeltHat:
        ellipsePath(cr, cx, cy - 7, 15, 3.5);
        fillOutlined(cr, pal::black, pal::ink, 1.2);
        // The crown stands on the brim, and the band then hides its lower edge. With a boy's face
        // centre at 18, the crown starts at row 1, just inside the canvas.
        roundRectPath(cr, cx - 8, cy - 17, 16, 10, 3);
        fillOutlined(cr, pal::black, pal::ink, 1.2);
        cairo_rectangle(cr, cx - 8, cy - 10, 16, 3);
        fill(cr, d.trim);
        bloom(cr, cx + 6, cy - 10, 4, pal::white, pal::yellow, 1);
        break;
    case Headwear::StrawHat:
        ellipsePath(cr, cx, cy - 7, 16, 4);
        fillOutlined(cr, pal::ochre, pal::ink, 1.2);
        roundRectPath(cr, cx - 8, cy - 16, 16, 9, 4);
        fillOutlined(cr, pal::ochre, pal::ink, 1.2);
        cairo_rectangle(cr, cx - 8, cy - 10, 16, 3);
        fill(cr, d.trim);
        break;
    case Headwear::Wreath:
        // Nine leaves span the upper half of a flat ellipse, from pi to 2 pi in steps of pi / 8.
        // Leaf 0 is at the left temple, leaf 4 at the top and leaf 8 at the right.
        for (int i = 0; i < 9; ++i) {
            const double a = M_PI + i * M_PI / 8;
            leaf(cr, cx + 11 * std::cos(a), cy - 3 + 5 * std::sin(a), 7, a + M_PI / 2, pal::leaf, 1);
        }
        for (int i = 0; i < 5; ++i) {
            // The half step centres each flower in its fifth of the arc, so flower 2 lands exactly
            // at the top and none sits at the very ends.
            const double a = M_PI + (i + 0.5) * M_PI / 5;
            bloom(cr, cx + 11 * std::cos(a), cy - 3 + 6 * std::sin(a), 4.2, festiveColour(i + int(seed)), pal::yellow, 1);
        }
        break;
    case Headwear::None: break;
    }
}

// Paints one dancer from the legs upwards, each later part hiding the raw edges of the one before.
// The vertical measures hang from top: a girl has shoulder 34 and waist 62, a boy 38 and 66. The
// feet are measured from h instead, which keeps them on the bottom edge.
Image paintDancer(const Dancer& d, uint32_t seed)
{
    const int h = d.girl ? 118 : 124;
    Canvas c(kW, h);
    cairo_t* cr = c.cr();
    const double cx = kW / 2.0;
    const double top = d.girl ? 14 : 18;   // face centre offset
    const double shoulder = top + 20;
    const double waist = shoulder + 28;

    // Shoes and stockings.
    for (int s = -1; s <= 1; s += 2) {
        const double lx = cx + s * 6;
        // The legs start well above the hem or the knee, so their upper ends are hidden. For a boy
        // they run from 82 to 118, and the breeches cover them down to 94.
        roundRectPath(cr, lx - 4, waist + 16, 8, h - 6 - waist - 16, 3);
        // For girls the apron field really is the apron, so their stockings are plain white.
        fillOutlined(cr, d.girl ? pal::white : d.apron, pal::ink, 1.4);
        ellipsePath(cr, lx + s * 2, h - 4, 6, 3.6);
        fillOutlined(cr, pal::black, pal::ink, 1.2);
    }
    if (d.girl) {
        // Skirt: a bell from the waist to above the ankles.
        const double hem = h - 20;
        cairo_move_to(cr, cx - 12, waist);
        cairo_curve_to(cr, cx - 20, waist + 14, cx - 28, hem - 8, cx - 27, hem);
        cairo_curve_to(cr, cx - 9, hem + 4, cx + 9, hem + 4, cx + 27, hem);
        cairo_curve_to(cr, cx + 28, hem - 8, cx + 20, waist + 14, cx + 12, waist);
        cairo_close_path(cr);
        // Filling and clipping use up the current path, and the bell is needed three times: for
        // fill, clip and outline.
        cairo_path_t* skirt = cairo_copy_path(cr);
        fill(cr, d.second);
        // The clip trims bands and pleats to the bell. It must be lifted before the outline is
        // stroked, or the outer half of that line would be cut away.
        cairo_save(cr);
        cairo_append_path(cr, skirt);
        cairo_clip(cr);
        for (int i = 0; i < 2; ++i) {
            cairo_rectangle(cr, 0, hem - 9 + i * 5, kW, 2.2);
            fill(cr, d.trim);
        }
        // Seven pleats fan out from a spacing of 4 at the waist to 9 at the hem.
        for (int i = -3; i <= 3; ++i) {
            cairo_move_to(cr, cx + i * 4, waist + 4);
            cairo_line_to(cr, cx + i * 9, hem);
            stroke(cr, shade(d.second, 0.22), 1.2);
        }
        cairo_restore(cr);
        cairo_append_path(cr, skirt);
        stroke(cr, pal::ink, 1.6);
        // The copied path belongs to this function and can be freed only after its last use above.
        cairo_path_destroy(skirt);
        // Apron with stripes.
        cairo_move_to(cr, cx - 8, waist + 1);
        cairo_line_to(cr, cx + 8, waist + 1);
        cairo_line_to(cr, cx + 11, hem - 6);
        cairo_line_to(cr, cx - 11, hem - 6);
        cairo_close_path(cr);
        fillOutlined(cr, d.apron, pal::ink, 1.3);
        // Each stripe is 0.8 wider per side than the one above, following the apron's slanting
        // edges.
        for (int i = 0; i < 3; ++i) {
            const double y = waist + 8 + i * 8;
            cairo_move_to(cr, cx - 8.5 - i * 0.8, y);
            cairo_line_to(cr, cx + 8.5 + i * 0.8, y);
            stroke(cr, d.trim, 1.6);
        }
    } else {
        // Knee breeches with buttons at the knee.
        cairo_move_to(cr, cx - 12, waist - 2);
        cairo_line_to(cr, cx + 12, waist - 2);
        cairo_line_to(cr, cx + 13.5, waist + 28);
        cairo_line_to(cr, cx + 1.5, waist + 28);
        // This point at the centre line cuts the notch that parts the two legs.
        cairo_line_to(cr, cx, waist + 12);
        cairo_line_to(cr, cx - 1.5, waist + 28);
        cairo_line_to(cr, cx - 13.5, waist + 28);
        cairo_close_path(cr);
        fillOutlined(cr, d.second, pal::ink, 1.5);
        for (int s = -1; s <= 1; s += 2) {
            ellipsePath(cr, cx + s * 10, waist + 25, 1.5, 1.5);
            fill(cr, d.trim);
        }
    }

    // Arms behind the body for poses that hold hands low.
    const Rgb sleeve = pal::white;
    // Body: blouse or shirt, then bodice or waistcoat.
    roundRectPath(cr, cx - 12, shoulder - 1, 24, waist - shoulder + 3, 5);
    fillOutlined(cr, pal::white, pal::ink, 1.5);
    if (d.girl) {
        cairo_move_to(cr, cx - 11, shoulder + 8);
        cairo_line_to(cr, cx - 5, shoulder + 4);
        cairo_line_to(cr, cx, shoulder + 10);
        cairo_line_to(cr, cx + 5, shoulder + 4);
        cairo_line_to(cr, cx + 11, shoulder + 8);
        cairo_line_to(cr, cx + 10, waist + 2);
        cairo_line_to(cr, cx - 10, waist + 2);
        cairo_close_path(cr);
        fillOutlined(cr, d.main, pal::ink, 1.4);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, cx - 4, shoulder + 13 + i * 5);
            cairo_line_to(cr, cx + 4, shoulder + 15 + i * 5);
            stroke(cr, d.trim, 1.3);
        }
    } else {
        // Two mirrored panels stop 1 short of the centre line, so a strip of shirt shows between
        // them, widening towards the neck.
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, cx + s * 12, shoulder + 1);
            cairo_line_to(cr, cx + s * 5, shoulder);
            cairo_line_to(cr, cx + s * 1, waist - 8);
            cairo_line_to(cr, cx + s * 1, waist + 1);
            cairo_line_to(cr, cx + s * 12.5, waist + 1);
            cairo_close_path(cr);
            fillOutlined(cr, d.main, pal::ink, 1.4);
        }
        for (int i = 0; i < 3; ++i) {
            ellipsePath(cr, cx - 2.8, waist - 18 + i * 6, 1.3, 1.3);
            ellipsePath(cr, cx + 2.8, waist - 18 + i * 6, 1.3, 1.3);
        }
        fill(cr, d.trim);
        // Neckerchief.
        polygonPath(cr, {{cx - 5, shoulder}, {cx + 5, shoulder}, {cx, shoulder + 7}});
        fillOutlined(cr, d.trim, pal::ink, 1.2);
    }
    // Belt or waistband.
    cairo_rectangle(cr, cx - 12, waist - 1, 24, 3.5);
    fillOutlined(cr, d.girl ? d.trim : pal::black, pal::ink, 1);
    // Arms go on after the body, so hands on the hips lie over the waistcoat.
    arms(cr, cx, shoulder, d.pose, sleeve);
    // Neck and head.
    cairo_rectangle(cr, cx - 3, top + 8, 6, 7);
    fill(cr, pal::skinShade);
    head(cr, cx, top, d, seed);
    return c.keyed();
}

const Dancer kBoys[] = {
    {false, pal::red, pal::blueDark, pal::white, pal::yellow, pal::hairBlond, Pose::RingHands, Headwear::FeltHat},
    {false, pal::green, pal::ochreDark, pal::white, pal::red, pal::hairBrown, Pose::ArmsUp, Headwear::Wreath},
    {false, pal::blue, pal::black, pal::yellow, pal::yellow, pal::hairRed, Pose::HandsOnHips, Headwear::StrawHat},
    {false, pal::yellow, pal::greenDark, pal::white, pal::blue, pal::hairDark, Pose::WaveLeft, Headwear::Wreath},
    {false, pal::purple, pal::woodDark, pal::red, pal::sun, pal::hairBlond, Pose::ArmsLow, Headwear::FeltHat},
};

const Dancer kGirls[] = {
    {true, pal::blueDark, pal::red, pal::white, pal::yellow, pal::hairBlond, Pose::RingHands, Headwear::Wreath},
    {true, pal::red, pal::blue, pal::sun, pal::red, pal::hairBrown, Pose::ArmsUp, Headwear::Wreath},
    {true, pal::yellow, pal::green, pal::white, pal::red, pal::hairRed, Pose::WaveLeft, Headwear::Wreath},
    {true, pal::green, pal::yellowDark, pal::linen, pal::blue, pal::hairDark, Pose::ArmsLow, Headwear::Wreath},
};

}  // namespace

// Here n counts from 1 and must be 1 to 5, as nothing checks it before the table is read.
Image paintBoy(int n) { return paintDancer(kBoys[n - 1], uint32_t(n)); }
// Here n must be 1 to 4. Adding 5 carries the seeds on from the boys, giving 6 to 9, so no two
// dancers share one.
Image paintGirl(int n) { return paintDancer(kGirls[n - 1], uint32_t(n + 5)); }

}  // namespace texgen
