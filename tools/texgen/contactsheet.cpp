/*
 * Arranges pictures with captions on shelves and renders them to one keyed page. contactSheet
 * works in two passes: the first assigns a Placed to each entry and so finds the page height, the
 * second draws each entry at the place with the same index. Both passes split strips wider than
 * kLongStrip by the same slice arithmetic, so a change to one needs the same change in the other.
 * Layout is done in unscaled units, and scale acts only through the cairo transformation.
 */
#include "contactsheet.h"

#include <algorithm>
#include <cmath>

#include "canvas.h"
#include "lettering.h"
#include "palette.h"

namespace texgen {

namespace {

constexpr int kMargin = 16;
constexpr int kGap = 14;
constexpr int kLabel = 18;
constexpr int kMaxShown = 320;  // wider pictures are shown reduced
constexpr int kLongStrip = 1000;
constexpr int kSlice = 570;

// The picture as an opaque cairo surface, magenta shown as a checkerboard.
cairo_surface_t* showable(const Image& image)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width(), image.height());
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height(); ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < image.width(); ++x) {
            Rgb c = image.at(x, y);
            // Squares of 8 x 8 pixels alternate by the parity of their column plus row.
            if (c == kMagenta) c = ((x / 8 + y / 8) & 1) ? Rgb{88, 84, 104} : Rgb{104, 100, 120};
            row[x] = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
        }
    }
    // cairo must be told that the pixels were written behind its back before it uses the surface
    // as a source.
    cairo_surface_mark_dirty(s);
    return s;
}

struct Placed {
    int x, y, w, h;
};

}  // namespace

Image contactSheet(const std::vector<SheetEntry>& entries, int width, double scale)
{
    // Shelf layout: left to right, a new shelf when the row is full.
    std::vector<Placed> places;
    int x = kMargin, y = kMargin + 40, shelf = 0;
    for (const SheetEntry& e : entries) {
        int w = e.image.width(), h = e.image.height();
        if (w > kLongStrip) {
            // Long strips (the font sheet) in slices at natural size.
            const int slices = (w + kSlice - 1) / kSlice;
            w = kSlice;
            h = slices * (h + 2);
        } else if (w > kMaxShown) {
            h = int(std::lround(h * double(kMaxShown) / w));
            w = kMaxShown;
        }
        // Narrow pictures still take 120 units, which leaves room for the caption. A picture 40
        // wide moves x on by 120 + 14 = 134.
        const int cellW = std::max(w, 120);
        if (x + cellW > width - kMargin) {
            x = kMargin;
            y += shelf + kGap + kLabel;
            shelf = 0;
        }
        places.push_back({x, y, w, h});
        x += cellW + kGap;
        shelf = std::max(shelf, h);
    }
    const int height = y + shelf + kGap + kLabel + kMargin;

    Canvas page(int(std::lround(width * scale)), int(std::lround(height * scale)));
    cairo_t* cr = page.cr();
    cairo_scale(cr, scale, scale);
    linearSource(cr, 0, 0, 0, height, {{0, pal::duskBlue}, {1, shade(pal::duskViolet, 0.45)}});
    cairo_paint(cr);
    setColour(cr, pal::sun);
    textPath(cr, kGlyphFace, 22, "tr-003: Lindoria - every picture of the demo", kMargin, 12);
    cairo_fill(cr);

    for (size_t i = 0; i < entries.size(); ++i) {
        const Placed& p = places[i];
        const Image& img = entries[i].image;
        cairo_surface_t* s = showable(img);
        if (img.width() > kLongStrip) {
            for (int k = 0; k * kSlice < img.width(); ++k) {
                cairo_save(cr);
                cairo_rectangle(cr, p.x, p.y + k * (img.height() + 2), std::min(kSlice, img.width() - k * kSlice), img.height());
                cairo_clip(cr);
                // Shifting the strip left by k slices puts column k * kSlice at p.x, and the clip
                // hides the rest. The restore below drops this clip, as the next one would
                // otherwise be intersected with it and come out empty.
                cairo_set_source_surface(cr, s, p.x - k * kSlice, p.y + k * (img.height() + 2));
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
                cairo_paint(cr);
                cairo_restore(cr);
            }
            cairo_surface_destroy(s);
            setColour(cr, pal::linen);
            textPath(cr, kGlyphFace, 11, entries[i].label + "  " + std::to_string(img.width()) + "x" +
                                             std::to_string(img.height()), p.x, p.y + p.h + 3);
            cairo_fill(cr);
            continue;
        }
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, double(p.w) / img.width(), double(p.h) / img.height());
        cairo_set_source_surface(cr, s, 0, 0);
        // The filter belongs to the current source pattern, so it is set after the source.
        // Pictures at natural size stay unsmoothed in page units, reduced ones are averaged.
        cairo_pattern_set_filter(cairo_get_source(cr), p.w == img.width() ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(s);
        setColour(cr, pal::linen);
        const std::string label =
            entries[i].label + "  " + std::to_string(img.width()) + "x" + std::to_string(img.height());
        textPath(cr, kGlyphFace, 11, label, p.x, p.y + p.h + 3);
        cairo_fill(cr);
    }
    cairo_surface_flush(page.surface());
    // The background paint made the whole page opaque, so keying leaves no transparent pixels
    // here.
    return keyImage(page.surface());
}

}  // namespace texgen
