/*
 * Makes the back buffer and provides the pixel access and solid fills on surfaces. The fill
 * variants all end in fillSurface, which checks the rectangle and then either leaves it to SDL or
 * writes the rows itself through forRows.
 */
#include "tio/video.h"

#include <algorithm>

#include "services/errormanager.h"
#include "tio/fatal.h"
#include "tio/rows.h"

namespace tio {

namespace {

inline uint32_t* words(SDL_Surface* s)
{
    return static_cast<uint32_t*>(s->pixels);
}

}  // namespace

void fatal(const char* text)
{
    // SDL_GetError holds the latest message, so call this right after the SDL call that failed.
    ts::error.add(std::string(text) + SDL_GetError());
}

Video::Video(int width, int height, int depth, bool fullscreen, bool altMode, const char* caption)
    : width(width), height(height), depth(depth), fullscreen(fullscreen), altMode(altMode),
      caption(caption), rect{0, 0, 0, 0}, screen(nullptr), backbuffer(nullptr)
{
    // createSurface reads the depth member, which the initialiser list has already set.
    backbuffer = createSurface(width, height);
    if (!backbuffer) fatal("Video backbuffer not created: ");
}

SDL_Surface* Video::createSurface(int w, int h)
{
    return SDL_CreateRGBSurface(0, w, h, depth, 0, 0, 0, 0);
}

void Video::freeSurface(SDL_Surface* s)
{
    SDL_FreeSurface(s);
}

void Video::getPixel(SDL_Surface* s, rgb* out, int x, int y)
{
    // On a surface 640 wide, pixel (3, 2) is word 3 + 2 * 640 = 1283. The casts below keep the low
    // 8 bits, so 0x00FF8040 gives 255, 128, 64.
    const uint32_t p = words(s)[x + y * s->w];
    out->r = static_cast<unsigned char>(p >> 16);
    out->g = static_cast<unsigned char>(p >> 8);
    out->b = static_cast<unsigned char>(p);
}

void Video::setPixel(SDL_Surface* s, int x, int y, unsigned char r, unsigned char g, unsigned char b)
{
    words(s)[x + y * s->w] = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

void Video::fillSurface(SDL_Surface* s, unsigned int colour, int x1, int y1, int x2, int y2)
{
    // The far edges are exclusive, so x2 == s->w passes. The row loop below does no clipping and
    // relies on these checks.
    if (x1 < 0) ts::error.add("tio::Video::fillSurface - x is less than zero.");
    if (y1 < 0) ts::error.add("tio::Video::fillSurface - y is less than zero.");
    if (x2 > s->w) ts::error.add("tio::Video::fillSurface - x is more than screen width.");
    if (y2 > s->h) ts::error.add("tio::Video::fillSurface - y is more than screen height.");
    // An inverted rectangle fills nothing (SDL_Rect's sizes are unsigned).
    if (x2 <= x1 || y2 <= y1) return;
    rect.x = static_cast<Sint16>(x1);
    rect.y = static_cast<Sint16>(y1);
    rect.w = static_cast<Uint16>(x2 - x1);
    rect.h = static_cast<Uint16>(y2 - y1);
    // The loop below writes 32-bit words straight to s->pixels, so surfaces that need locking or
    // have another pixel size go to SDL.
    if (SDL_MUSTLOCK(s) || s->format->BytesPerPixel != 4) {
        SDL_FillRect(s, &rect, colour);
        return;
    }
    // Our surfaces are plain memory that the next blit reads at once: plain
    // stores keep the rows in the cache, where SDL 2's fill streams them
    // past it to memory (for video memory), which made a fifth of a
    // frame's time.
    struct Fill {
        SDL_Surface* s;
        uint32_t colour;
        // This lives on the stack, which works because forRows returns only when all rows are
        // done.
        int x1, x2, y1;
    } fill{s, static_cast<uint32_t>(colour), x1, x2, y1};
    // Row numbers are relative to y1: with y1 = 100, the part [25, 50) writes rows 125 to 149.
    // Parts share no row, so they may run at once.
    forRows(y2 - y1, long(y2 - y1) * (x2 - x1), [](void* context, int from, int to) {
        const Fill& f = *static_cast<const Fill*>(context);
        uint8_t* const pixels = static_cast<uint8_t*>(f.s->pixels);
        for (int y = f.y1 + from; y < f.y1 + to; ++y) {
            // The pitch is in bytes, so the row is found on a byte pointer before the cast to
            // words.
            uint32_t* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * f.s->pitch);
            std::fill(row + f.x1, row + f.x2, f.colour);
        }
    }, &fill);
}

void Video::fillSurfaceAll(SDL_Surface* s, unsigned int colour)
{
    fillSurface(s, colour, 0, 0, s->w, s->h);
}

void Video::fillScreenAll(unsigned int colour)
{
    fillSurfaceAll(backbuffer, colour);
}

void Video::fillScreen(unsigned int colour, int x1, int y1, int x2, int y2)
{
    fillSurface(backbuffer, colour, x1, y1, x2, y2);
}

void Video::blitToScreen(SDL_Surface* source, int x, int y, int w, int h, float fade, bool centre)
{
    blit(source, backbuffer, x, y, w, h, fade, centre);
}

}  // namespace tio
