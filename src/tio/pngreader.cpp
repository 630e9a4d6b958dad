// Texture::loadPNG: one PNG file into a 32-bit surface of the drawing layout
// (0x00RRGGBB, magenta where the picture is transparent).
//
// libpng's sequential reader converts every kind of PNG to 8 bits per channel,
// red, green, blue and alpha: palettes, grey and low bit depths are expanded,
// 16-bit channels scaled, tRNS turned into alpha, and pictures without alpha
// get an opaque one. The channel order is chosen so that each pixel is the
// word 0xAARRGGBB in memory, and the rows are decoded straight into the
// surface. A last pass makes every pixel that is less than half opaque the
// transparent colour and clears the top byte of the others. 8-bit RGB files,
// what the data set holds, come out unchanged.
//
// Pictures wider than SDL 1.2 surfaces can be (a 16-bit pitch) or larger than
// kMaxPixels are refused while the header is read, before anything is
// allocated for them.
//
// libpng reports its errors by longjmp back to decode(). That frame holds
// plain data only, what changes after setjmp is volatile, and everything is
// released before the fatal message ends the process.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>

#include "services/errormanager.h"
#include "tio/texture.h"
#include "tio/video.h"

namespace tio {

namespace {

constexpr png_uint_32 kMaxWidth = 16383;
constexpr png_uint_32 kMaxHeight = 65535;
constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 26;  // a 256 MiB surface

[[noreturn]] void fileError(const char* path, const char* what)
{
    ts::error.add(std::string("[tio::texture::load_png] File ") + path + what);
}

// The transformations that give 8-bit RGBA in the byte order of a 0xAARRGGBB
// word.
void requestWords(png_structp png)
{
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
#else
    png_set_swap_alpha(png);
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
#endif
}

// Decodes the picture after its signature. On a libpng error everything is
// released and the fatal message of the step is reported: the header and the
// set-up (init_io) or the image itself (read_image).
SDL_Surface* decode(FILE* file, png_structp png, png_infop info)
{
    volatile bool readingImage = false;
    SDL_Surface* volatile surface = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        if (surface) SDL_FreeSurface(surface);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        if (readingImage) ts::error.add("[tio::texture::loadPNG] Error during read_image.");
        ts::error.add("[tio::texture::load_png] Error during init_io.");
    }

    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    // A malformed chunk is an error, not a warning, so a damaged file is
    // refused rather than shown half right. The colour-space chunks are skipped
    // unread: no colour management is done, and a common exported profile
    // that libpng knows to be wrong must not make a good picture fail.
    png_set_benign_errors(png, 0);
    static const png_byte kColourSpaceChunks[] = "cHRM\0gAMA\0iCCP\0sRGB";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kColourSpaceChunks, 4);
    png_set_user_limits(png, kMaxWidth, kMaxHeight);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (std::uint64_t(width) * height > kMaxPixels) png_error(png, "Image is too large");
    requestWords(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
        png_get_rowbytes(png, info) != std::size_t(width) * 4)
        png_error(png, "Unexpected row layout after conversion");

    readingImage = true;
    surface = SDL_CreateRGBSurface(0, int(width), int(height), 32, 0, 0, 0, 0);
    if (!surface) png_error(png, "Not enough memory for the picture");
    png_bytep pixels = static_cast<png_bytep>(surface->pixels);
    const std::size_t pitch = surface->pitch;
    // Interlaced pictures take several passes over the same rows.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels + y * pitch, nullptr);

    SDL_Surface* const result = surface;
    for (png_uint_32 y = 0; y < height; ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(pixels + y * pitch);
        for (png_uint_32 x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            row[x] = p < 0x80000000u ? kTransparent : (p & 0x00FFFFFFu);
        }
    }
    return result;
}

}  // namespace

SDL_Surface* Texture::loadPNG(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file) fileError(path, " could not be opened for reading.");

    png_byte header[8] = {};
    if (std::fread(header, 1, sizeof header, file) != sizeof header || png_sig_cmp(header, 0, sizeof header) != 0) {
        std::fclose(file);
        fileError(path, " is not recognized as a PNG file.");
    }

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        std::fclose(file);
        ts::error.add("[tio::texture::load_png] png_create_read_struct failed.");
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(file);
        ts::error.add("[tio::texture::load_png] png_create_info_struct failed.");
    }

    SDL_Surface* surface = decode(file, png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return surface;
}

}  // namespace tio
