/*
 * Holds pictures as packed RGB bytes and moves them between cairo surfaces, PNG files and each
 * other. Transparency has no channel of its own: a pixel is empty when it equals kMagenta, so
 * keyImage must keep opaque pixels off that colour and draw skips it. Errors in the PNG functions
 * end the program through fail, so their callers have no result to check.
 */
#include "image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "pngfile.h"

namespace texgen {

// std::exit does not unwind the stack, so destructors of the callers' local objects do not run.
void fail(const std::string& message)
{
    std::fprintf(stderr, "texgen: %s\n", message.c_str());
    std::exit(1);
}

Image::Image(int w, int h, Rgb fill) : w(w), h(h), rgb(size_t(w) * h * 3)
{
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = fill.r;
        rgb[i + 1] = fill.g;
        rgb[i + 2] = fill.b;
    }
}

// Neither at nor set checks its coordinates. Callers keep x in 0..w - 1 and y in 0..h - 1, as draw
// does by its clipping tests.
Rgb Image::at(int x, int y) const
{
    const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
    return {p[0], p[1], p[2]};
}

void Image::set(int x, int y, Rgb c)
{
    uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void Image::draw(const Image& src, int x, int y)
{
    for (int r = 0; r < src.h; ++r) {
        if (y + r < 0 || y + r >= h) continue;
        for (int c = 0; c < src.w; ++c) {
            if (x + c < 0 || x + c >= w) continue;
            const Rgb p = src.at(c, r);
            if (p != kMagenta) set(x + c, y + r, p);
        }
    }
}

Image Image::scaled(int nw, int nh) const
{
    Image out(nw, nh);
    const float sx = float(w) / float(nw);
    const float sy = float(h) / float(nh);
    // Truncation picks the source pixel: from 100 to 40 columns the step is 2.5, so column 39
    // reads column 97.
    for (int r = 0; r < nh; ++r)
        for (int c = 0; c < nw; ++c) out.set(c, r, at(int(double(c) * sx), int(double(r) * sy)));
    return out;
}

// The rectangle must lie wholly inside the picture, as at does not clip.
Image Image::crop(int x0, int y0, int cw, int ch) const
{
    Image out(cw, ch);
    for (int r = 0; r < ch; ++r)
        for (int c = 0; c < cw; ++c) out.set(c, r, at(x0 + c, y0 + r));
    return out;
}

Image keyImage(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    Image out(w, h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (a < 128) continue;  // under half covered: transparent
            // Undoes cairo's premultiplication with rounding: at a = 128 a stored 64 gives (64 *
            // 255 + 64) / 128 = 128. The test above rules out division by zero, and skipped pixels
            // keep the magenta that out was filled with.
            auto channel = [a](uint32_t v) { return uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a)); };
            Rgb c{channel((p >> 16) & 255), channel((p >> 8) & 255), channel(p & 255)};
            if (c == kMagenta) c = kNearMagenta;
            out.set(x, y, c);
        }
    }
    return out;
}

void writePng(const Image& image, const std::string& path)
{
    const size_t rowBytes = size_t(image.width()) * 3;
    // Hands out pointers straight into the picture's own bytes, which stay put for the whole call.
    const pngfile::RgbRows rows = [&](int y) { return image.bytes().data() + rowBytes * y; };
    std::string why;
    if (!pngfile::writeRgb(path, image.width(), image.height(), pngfile::kSmallest, rows, &why))
        fail("cannot write " + path + ": " + why);
}

Image readPng(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) fail("cannot read " + path);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) fail("libpng could not start for " + path);
    if (setjmp(png_jmpbuf(png))) fail("libpng failed reading " + path);
    png_init_io(png, file);
    png_read_info(png, info);
    // The row buffer below has 3 bytes per pixel, so a format with more, such as RGBA, would
    // overrun it.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8)
        fail(path + " is not 8-bit RGB");
    Image out(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
    std::vector<uint8_t> row(size_t(out.width()) * 3);
    for (int y = 0; y < out.height(); ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < out.width(); ++x) out.set(x, y, {row[3 * x], row[3 * x + 1], row[3 * x + 2]});
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return out;
}

}  // namespace texgen
