// Pictures as the demo reads them: 8-bit RGB rows, magenta (255, 0, 255)
// marking the transparent pixels. A cairo drawing becomes an Image through
// keyImage, which gives every pixel a hard edge: less than half covered
// means transparent, otherwise the pixel takes the colour of what covers it.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace texgen {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline bool operator!=(Rgb a, Rgb b) { return !(a == b); }

constexpr Rgb kMagenta{255, 0, 255};
// What an opaque pixel that comes out exactly magenta is changed to.
constexpr Rgb kNearMagenta{255, 1, 255};

class Image {
public:
    Image() = default;
    Image(int w, int h, Rgb fill = kMagenta);

    int width() const { return w; }
    int height() const { return h; }
    Rgb at(int x, int y) const;
    void set(int x, int y, Rgb c);
    bool transparent(int x, int y) const { return at(x, y) == kMagenta; }
    const std::vector<uint8_t>& bytes() const { return rgb; }

    // Copies src with its top-left corner at (x, y), leaving out its magenta
    // pixels and whatever falls outside.
    void draw(const Image& src, int x, int y);
    // Nearest-neighbour copy at w x h, sampled from the top-left corner.
    Image scaled(int w, int h) const;
    // Columns x0 .. x0 + w - 1 and rows y0 .. y0 + h - 1.
    Image crop(int x0, int y0, int w, int h) const;

private:
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
};

// The keyed picture of an ARGB32 cairo surface: pixels under half coverage
// become magenta, the others the un-premultiplied colour at full strength;
// an opaque pixel that would be exactly magenta becomes kNearMagenta.
Image keyImage(cairo_surface_t* surface);

// Writes an 8-bit RGB PNG through pngfile (tools/pngfile) at its smallest
// level, so that equal pictures give equal files. Fatal on failure.
void writePng(const Image& image, const std::string& path);

// Reads an 8-bit RGB PNG written by writePng (used by the contact sheet).
Image readPng(const std::string& path);

[[noreturn]] void fail(const std::string& message);

}  // namespace texgen
