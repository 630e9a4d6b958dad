#include "pngwriter.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace capture {

namespace {

struct WriteState {
    FILE* file;
    std::string error;
};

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

}  // namespace

bool writePng(SDL_Surface* surface, const std::string& path, std::string* error)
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
    const int w = surface->w;
    const int h = surface->h;
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        *error = state.error;
        return false;
    }
    png_set_write_fn(png, &state, onPngWrite, onPngFlush);
    // Frames are written by the thousand: fast compression, small enough files.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                                static_cast<size_t>(y) * surface->pitch);
        unsigned char* d = row.data();
        for (int x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            *d++ = static_cast<unsigned char>(p >> 16);
            *d++ = static_cast<unsigned char>(p >> 8);
            *d++ = static_cast<unsigned char>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    bool written = std::fflush(file) == 0;
    const int flushErrno = written ? 0 : errno;
    written = std::fclose(file) == 0 && written;
    if (!written) {
        *error = std::strerror(flushErrno ? flushErrno : errno);
        return false;
    }
    return true;
}

bool writePngFile(SDL_Surface* surface, const std::string& path, PendingFiles* pending, std::string* error)
{
    const PendingFile* file = pending->create(path, error);
    if (!file) return false;
    if (!writePng(surface, file->path(), error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace capture
