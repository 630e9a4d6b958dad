// Lettering: the bitmap font sheet, the group's logo, the demo's title, the
// separator tile and the loading picture.
#include <cmath>
#include <string>
#include <vector>

#include "canvas.h"
#include "lettering.h"
#include "painters.h"
#include "palette.h"
#include "scene/geometry.h"

namespace texgen {

namespace {

constexpr int kGlyphW = show::kGlyphWidth;
constexpr int kGlyphH = show::kGlyphHeight;
constexpr int kFirstCode = 33;
constexpr int kLastCode = 122;
constexpr double kGlyphPx = 24;       // em size of the glyph face
constexpr double kGlyphBaseline = 22;  // row of the baseline: descenders end above the cell's last row
constexpr double kGlyphInk = 14.5;     // widest letter body; the outline adds 3

void sunnyLetterSource(cairo_t* cr, double top, double bottom)
{
    linearSource(cr, 0, top, 0, bottom,
                 {{0, pal::sun}, {0.45, pal::yellow}, {1, pal::orange}});
}

}  // namespace

// 1710 x 32: the glyphs of codes 33..122, 19 x 32 each, baseline on row 22,
// every glyph clear of the cell's first and last rows, so nothing is cut
// where lines of text meet or where the credits end on the screen's last row.
// Strokes are at least four pixels wide and outlined in ink, so the credits,
// drawn at half size by taking every second column and row, keep them.
Image paintFont()
{
    const int count = kLastCode - kFirstCode + 1;
    Canvas c(count * kGlyphW, kGlyphH);
    cairo_t* cr = c.cr();
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        const std::string ch(1, char(code));
        const TextBox box = measureText(cr, kGlyphFace, kGlyphPx, ch);
        const double sx = box.w > kGlyphInk ? kGlyphInk / box.w : 1.0;
        // The apostrophe and the comma are drawn half as large again: alone in
        // a 19-pixel cell the face's small ticks would read as gaps ("Let ' s").
        const double k = (code == '\'' || code == ',') ? 1.5 : 1.0;
        const double cellX = (code - kFirstCode) * kGlyphW;
        const double top = kGlyphBaseline - box.baseline;  // layout top in the cell
        const double inkMiddle = top + box.y + box.h / 2;
        cairo_save(cr);
        cairo_rectangle(cr, cellX, 0, kGlyphW, kGlyphH);
        cairo_clip(cr);
        cairo_save(cr);
        // Each glyph's ink is centred in its cell, scaled about its middle.
        cairo_translate(cr, cellX + kGlyphW / 2.0, inkMiddle);
        cairo_scale(cr, sx * k, k);
        textPath(cr, kGlyphFace, kGlyphPx, ch, -(box.x + box.w / 2), top - inkMiddle);
        cairo_restore(cr);
        setColour(cr, pal::ink);
        cairo_set_line_width(cr, 3.4);
        cairo_stroke_preserve(cr);
        sunnyLetterSource(cr, 6, 30);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    return c.keyed();
}

// torvane3d, drawn at y = 100 centred on the black intro screen, above the
// line "Proudly Presents" at row 230: solid extruded capitals, sunlit faces.
Image paintLogo()
{
    const int w = 560, h = 126;
    const double px = 104, depth = 14;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const std::string text = "TORVANE";
    const double spacing = 4;
    // Letters are set one by one with our own kerning: evenly spaced by eye,
    // the open sides of R and V would leave a word space ("TOR VANE").
    auto kern = [](char a, char b) {
        if (a == 'R' && b == 'V') return -13.0;
        if (a == 'V' && b == 'A') return -7.0;
        if (a == 'T' && b == 'O') return -4.0;
        return 0.0;
    };
    std::vector<double> at(text.size());
    for (size_t i = 1; i < text.size(); ++i)
        at[i] = at[i - 1] + measureText(cr, kLogoFace, px, text.substr(i - 1, 1)).advance + spacing +
                kern(text[i - 1], text[i]);
    const TextBox first = measureText(cr, kLogoFace, px, text.substr(0, 1));
    const TextBox last = measureText(cr, kLogoFace, px, text.substr(text.size() - 1, 1));
    const TextBox box = measureText(cr, kLogoFace, px, text);  // for the height
    const double textW = at.back() + last.x + last.w - first.x;
    const double ox = (w - depth * 0.7 - textW) / 2 - first.x;
    const double oy = (h - depth - box.h) / 2 - box.y;
    auto path = [&](double k) {
        for (size_t i = 0; i < text.size(); ++i)
            textPath(cr, kLogoFace, px, text.substr(i, 1), ox + at[i] + k * 0.7, oy + k);
    };

    for (int k = 0; k <= depth; ++k) {
        path(k);
        stroke(cr, pal::ink, 7);
    }
    for (int k = int(depth); k >= 1; --k) {
        path(k);
        fill(cr, mix(pal::red, pal::purpleDark, double(k) / depth));
    }
    path(0);
    cairo_path_t* face = cairo_copy_path(cr);
    linearSource(cr, 0, oy + box.y, 0, oy + box.y + box.h,
                 {{0, pal::white}, {0.18, pal::sun}, {0.5, pal::yellow}, {0.52, pal::yellowDark}, {1, pal::orange}});
    cairo_fill(cr);
    cairo_append_path(cr, face);
    stroke(cr, pal::ink, 2.5);
    cairo_path_destroy(face);
    return c.keyed();
}

// lindoria, drawn at y = kTitleRow centred under "tr-003:". The nine small flowers
// of the intro sit in a zig-zag on rows 317..346 from column 152 to 488, so
// the word is set large and wide with its lower-case letters below them: the
// flowers fall between the tall strokes, on top of the small letters.
Image paintTitle()
{
    const int w = 400, h = 104;
    const double px = 92, spacing = 5, baseline = 88;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const std::string text = "Lindoria";
    const TextBox box = measureText(cr, kTitleFace, px, text);
    const double inkW = box.w + spacing * (text.size() - 1);
    const double ox = (w - inkW) / 2 - box.x;
    textPath(cr, kTitleFace, px, text, ox, baseline - box.baseline, spacing);
    cairo_path_t* path = cairo_copy_path(cr);
    stroke(cr, pal::linen, 9);
    cairo_append_path(cr, path);
    linearSource(cr, 0, baseline - px * 0.75, 0, baseline + 4,
                 {{0, pal::leafLight}, {0.55, pal::leaf}, {1, pal::leafDark}});
    cairo_fill_preserve(cr);
    stroke(cr, pal::ink, 2.2);
    cairo_path_destroy(path);
    return c.keyed();
}

// 10 x 32, stacked fifteen times into a 480-row column between two panels:
// a maypole stem wound with blue and yellow ribbons, repeating every 32 rows.
Image paintSeparator()
{
    Canvas c(show::kSeparatorWidth, show::kSeparatorHeight);
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 0, 0, 10, 32);
    fill(cr, pal::birch);
    for (int k = -2; k <= 3; ++k) {
        const double y = k * 16.0;
        polygonPath(cr, {{0, y}, {10, y + 8}, {10, y + 16}, {0, y + 8}});
        fill(cr, (k & 1) ? pal::blue : pal::yellow);
    }
    // Round the stem: light in the middle, darker to the sides.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 10, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.45);
    cairo_pattern_add_color_stop_rgba(p, 0.35, 1, 1, 1, 0.25);
    cairo_pattern_add_color_stop_rgba(p, 0.55, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.5);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_rectangle(cr, 0, 0, 1, 32);
    cairo_rectangle(cr, 9, 0, 1, 32);
    fill(cr, pal::ink);
    return c.keyed();
}

// 640 x 480, shown centred before the pictures are read: the title in a
// midsummer wreath on an evening sky.
Image paintLoading()
{
    Canvas c(show::kScreenWidth, show::kScreenHeight);
    cairo_t* cr = c.cr();
    linearSource(cr, 0, 0, 0, 480, {{0, pal::duskBlue}, {0.6, pal::duskViolet}, {1, pal::duskRose}});
    cairo_paint(cr);
    // Wreath: leaves and flowers around a ring.
    const double cx = 320, cy = 236, r = 150;
    for (int i = 0; i < 120; ++i) {
        const double a = i * 2 * M_PI / 120 + hash01(i, 1, 5) * 0.05;
        const double rr = r + ((i % 3) - 1) * 7 + (hash01(i, 2, 5) - 0.5) * 4;
        cairo_save(cr);
        cairo_translate(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        cairo_rotate(cr, a + M_PI / 2 + (i % 2 ? 0.5 : -0.5));
        ellipsePath(cr, 0, 0, 16, 7);
        fillOutlined(cr, (i % 3 == 0) ? pal::leafLight : (i % 3 == 1 ? pal::leaf : pal::leafDark), pal::ink, 2);
        cairo_restore(cr);
    }
    const Rgb blooms[] = {pal::poppy, pal::daisy, pal::cornflower, pal::buttercup, pal::peony, pal::violet};
    for (int i = 0; i < 18; ++i) {
        const double a = i * 2 * M_PI / 18 + 0.1;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        for (int p = 0; p < 5; ++p) {
            const double pa = a + p * 2 * M_PI / 5;
            ellipsePath(cr, x + 7 * std::cos(pa), y + 7 * std::sin(pa), 6.5, 6.5);
            fillOutlined(cr, blooms[i % 6], pal::ink, 1.8);
        }
        ellipsePath(cr, x, y, 4.5, 4.5);
        fillOutlined(cr, i % 6 == 3 ? pal::orange : pal::yellow, pal::ink, 1.5);
    }
    auto centred = [&](const Face& face, double px, const std::string& text, double y, Rgb colour, double outline) {
        const TextBox b = measureText(cr, face, px, text);
        textPath(cr, face, px, text, cx - b.x - b.w / 2, y - b.y);
        cairo_path_t* path = cairo_copy_path(cr);
        stroke(cr, pal::ink, outline);
        cairo_append_path(cr, path);
        setColour(cr, colour);
        cairo_fill(cr);
        cairo_path_destroy(path);
    };
    centred(kGlyphFace, 18, "TORVANE  PRESENTS", 160, pal::skyPale, 3);
    centred(kTitleFace, 72, "Lindoria", 186, pal::sun, 6);
    centred(kGlyphFace, 16, "loading the party...", 290, pal::linen, 3);
    return c.keyed();
}

}  // namespace texgen
