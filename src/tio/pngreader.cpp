// Texture::loadPNG: one PNG file into a 32-bit surface (0x00RRGGBB).
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "services/errormanager.h"
#include "tio/texture.h"

namespace tio {

SDL_Surface* Texture::loadPNG(const char* path)
{
    const std::string prefix = "[tio::texture::load_png] File ";
    FILE* file = std::fopen(path, "rb");
    if (!file) ts::error.add(prefix + path + " could not be opened for reading.");

    png_byte header[8] = {};
    if (std::fread(header, 1, 8, file) != 8 || png_sig_cmp(header, 0, 8) != 0) {
        std::fclose(file);
        ts::error.add(prefix + path + " is not recognized as a PNG file.");
    }

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) ts::error.add("[tio::texture::load_png] png_create_read_struct failed.");
    png_infop info = png_create_info_struct(png);
    if (!info) ts::error.add("[tio::texture::load_png] png_create_info_struct failed.");

    if (setjmp(png_jmpbuf(png))) ts::error.add("[tio::texture::load_png] Error during init_io.");
    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (setjmp(png_jmpbuf(png))) ts::error.add("[tio::texture::loadPNG] Error during read_image.");
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_byte> pixels(rowBytes * height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
    png_read_image(png, rows.data());

    SDL_Surface* surface = SDL_CreateRGBSurface(0, int(width), int(height), 32, 0, 0, 0, 0);
    uint32_t* out = static_cast<uint32_t*>(surface->pixels);
    for (png_uint_32 y = 0; y < height; ++y) {
        const png_byte* row = rows[y];
        for (png_uint_32 x = 0; x < width; ++x)
            out[x + y * width] = (uint32_t(row[3 * x]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x + 2];
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return surface;
}

}  // namespace tio
