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
// The whole file is read, up to and with its IEND chunk, and every chunk's
// checksum is checked, ancillary ones included, so a file cut anywhere or
// damaged in any chunk is refused. Pictures wider than SDL 1.2 surfaces can be
// (a 16-bit pitch) or larger than png::kMaxPixels are refused while the header
// is read, and so is a file too small to hold the pixels its header declares
// or one that would take the store past its budget (pngcheck.h), before
// anything is allocated for them.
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
#include "tio/pngcheck.h"
#include "tio/texture.h"

namespace tio {

namespace {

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

// Decodes the picture after its signature; fileSize is the size of the whole
// file in bytes. On a libpng error everything is released and the fatal
// message of the step is reported: the header and the set-up (init_io) or the
// image itself (read_image).
SDL_Surface* decode(const char* path, FILE* file, long long fileSize, std::uint64_t held, png_structp png,
                    png_infop info)
{
    volatile bool readingImage = false;
    SDL_Surface* volatile surface = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        if (surface) SDL_FreeSurface(surface);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        ts::error.add(readingImage ? png::kReadImageError : png::kInitIoError);
    }

    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    // A malformed chunk is an error, not a warning, so a damaged file is
    // refused rather than shown half right. The colour-space chunks are skipped
    // unread: no colour management is done, and a common exported profile
    // that libpng knows to be wrong must not make a good picture fail.
    png_set_benign_errors(png, 0);
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_ERROR_QUIT);
    static const png_byte kColourSpaceChunks[] = "cHRM\0gAMA\0iCCP\0sRGB";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kColourSpaceChunks, 4);
    png_set_user_limits(png, png::kMaxWidth, png::kMaxHeight);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!png::fitsSurface(width, height)) png_error(png, "Image is too large");
    // Refused as the image data would be once read, but before the surface.
    if (!png::holdsItsPixels(fileSize, width, height, png_get_bit_depth(png, info), png_get_channels(png, info))) {
        readingImage = true;
        png_error(png, "File too small for the image its header declares");
    }
    if (!png::withinBudget(held, width, height)) {
        const std::string message = png::overBudget(path, width, height, held);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        ts::error.add(message);
    }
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
    // The rest of the file: the end of the image data, the chunks after it and
    // IEND, with their checksums. Given the info structure, libpng also checks
    // where the chunks after the image stand (a PLTE or tRNS there is an
    // error); given none, it would skip them unread.
    png_read_end(png, info);

    SDL_Surface* const result = surface;
    for (png_uint_32 y = 0; y < height; ++y)
        png::toDrawingWords(reinterpret_cast<std::uint32_t*>(pixels + y * pitch), width);
    return result;
}

}  // namespace

SDL_Surface* Texture::loadPNG(const char* path)
{
    long long fileSize = 0;
    FILE* file = png::openPicture(path, &fileSize);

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

    SDL_Surface* surface = decode(path, file, fileSize, pixels, png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return surface;
}

}  // namespace tio
