/*
 * Streams 8-bit RGB rows through libpng into a file it opens itself and hands back failures as
 * text. writeRgb owns the file and the libpng structs, encode makes the drawing calls, and one
 * WriteState shared with the callbacks carries the file in and the error text out. An error inside
 * libpng or a callback jumps back into encode, which returns false so that writeRgb can release
 * everything. writeXrgb converts its rows and then takes the same path.
 */
#include "pngfile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pngfile {

namespace {

struct WriteState {
    FILE* file;
    std::string error;
};

// The empty test lets a system reason stored by onPngWrite or onPngFlush win over libpng's text,
// since their png_error calls end up here. libpng does not allow this handler to return, hence the
// jump to the setjmp in encode.
void onPngError(png_structp png, png_const_charp message)
{
    WriteState* state = static_cast<WriteState*>(png_get_error_ptr(png));
    if (state->error.empty()) state->error = message;
    png_longjmp(png, 1);
}

// libpng's own writer says only "Write Error": keep the system's reason (a
// full disk, say).
void onPngWrite(png_structp png, png_bytep bytes, png_size_t size)
{
    WriteState* state = static_cast<WriteState*>(png_get_io_ptr(png));
    if (std::fwrite(bytes, 1, size, state->file) != size) {
        state->error = std::strerror(errno);
        png_error(png, state->error.c_str());
    }
}

void onPngFlush(png_structp png)
{
    WriteState* state = static_cast<WriteState*>(png_get_io_ptr(png));
    if (std::fflush(state->file) != 0) {
        state->error = std::strerror(errno);
        png_error(png, state->error.c_str());
    }
}

void onPngWarning(png_structp, png_const_charp) {}

// Everything between setjmp and its longjmp: no object with a destructor
// lives here, so that an error jumping out of libpng leaks nothing.
bool encode(png_structp png, png_infop info, WriteState* state, int width, int height, int level,
            const RgbRows& rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, state, onPngWrite, onPngFlush);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rows(y)));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool writeRgb(const std::string& path, int width, int height, int level, const RgbRows& rows, std::string* error)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = std::strerror(errno);
        return false;
    }
    WriteState state{file, ""};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        *error = "out of memory";
        return false;
    }
    const bool encoded = encode(png, info, &state, width, height, level, rows);
    png_destroy_write_struct(&png, &info);
    if (!encoded) {
        std::fclose(file);
        *error = state.error;
        return false;
    }
    bool written = std::fflush(file) == 0;
    const int flushErrno = written ? 0 : errno;
    // fclose stands first so that it runs even after a failed flush. The flush's errno was saved
    // above because fclose may overwrite it.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        *error = std::strerror(flushErrno ? flushErrno : errno);
        return false;
    }
    return true;
}

bool writeXrgb(const std::string& path, const uint32_t* pixels, int width, int height, size_t pitch, int level,
               std::string* error)
{
    std::vector<uint8_t> row(size_t(width) * 3);
    // The one row buffer is overwritten on each call, which is enough because writeRgb writes a
    // row before it asks for the next. The word 0x00FF8000 becomes the bytes 255, 128, 0.
    const RgbRows rows = [&](int y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * pitch);
        uint8_t* d = row.data();
        for (int x = 0; x < width; ++x) {
            const uint32_t p = s[x];
            *d++ = uint8_t(p >> 16);
            *d++ = uint8_t(p >> 8);
            *d++ = uint8_t(p);
        }
        return row.data();
    };
    return writeRgb(path, width, height, level, rows, error);
}

}  // namespace pngfile
