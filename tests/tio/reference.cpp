/*
 * Composites 32-bit pictures one pixel at a time, in words laid out as 0x00RRGGBB. When a size is
 * given, blit has resizeSurface make a scaled copy first, then clips that picture to the
 * destination and copies or mixes it. warpSurface copies a whole picture, wrapping columns left of
 * zero. Pixels are indexed by width rather than pitch, so the surfaces must have 32-bit pixels and
 * no padding between rows.
 */
#include "reference.h"

#include <cstdint>

namespace reference {

namespace {

uint32_t* words(SDL_Surface* s)
{
    return static_cast<uint32_t*>(s->pixels);
}

}  // namespace

SDL_Surface* resizeSurface(SDL_Surface* source, int w, int h)
{
    const float stepX = float(source->w) / float(w);
    const float stepY = float(source->h) / float(h);
    SDL_Surface* out = SDL_CreateRGBSurface(0, w, h, 32, 0, 0, 0, 0);
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            // Nearest sample, rounded down: 3 columns scaled to 2 give a step of 1.5, so columns 0
            // and 1 read source columns 0 and 1.
            const int sx = static_cast<int>(double(j) * double(stepX));
            const int sy = static_cast<int>(double(i) * double(stepY));
            words(out)[j + i * w] = words(source)[sx + sy * source->w] & 0x00FFFFFFu;
        }
    }
    return out;
}

void blit(SDL_Surface* source, SDL_Surface* destination, int x, int y, int w, int h, float fade, bool centre)
{
    // Exactly -1 means a plain copy; other values are the destination's share of the mix.
    const bool fading = fade != -1.0f;
    SDL_Surface* picture = source;
    int pw = source->w;
    int ph = source->h;
    if (w > 0 || h > 0) {
        if (w <= 0 || h <= 0) return;
        picture = resizeSurface(source, w, h);
        pw = w;
        ph = h;
    }
    if (centre) {
        x -= pw / 2;
        y -= ph / 2;
    }
    // With x = -3, a picture 8 wide and a destination 4 wide, c runs from 3 to 6 and lands on
    // columns 0 to 3.
    const int c0 = x < 0 ? -x : 0;
    const int c1 = pw < destination->w - x ? pw : destination->w - x;
    const int r0 = y < 0 ? -y : 0;
    const int r1 = ph < destination->h - y ? ph : destination->h - y;
    for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
            const uint32_t p = words(picture)[c + r * picture->w];
            const unsigned R = (p >> 16) & 0xFF, G = (p >> 8) & 0xFF, B = p & 0xFF;
            if (R == 255 && G == 0 && B == 255) continue;
            uint32_t& d = words(destination)[(x + c) + (y + r) * destination->w];
            if (!fading) {
                d = R * 65536 + G * 256 + B;
                continue;
            }
            const unsigned S[3] = {R, G, B};
            const unsigned D[3] = {(d >> 16) & 0xFF, (d >> 8) & 0xFF, d & 0xFF};
            unsigned v[3];
            for (int k = 0; k < 3; ++k) {
                // With fade 0.25, 200 over 100 gives 175; the fraction is cut off, not rounded.
                const double mixed = double(S[k]) * (1.0 - double(fade)) + double(D[k]) * double(fade);
                v[k] = static_cast<unsigned>(static_cast<long long>(mixed)) & 0xFF;
            }
            d = v[0] * 65536 + v[1] * 256 + v[2];
        }
    }
    if (picture != source) SDL_FreeSurface(picture);
}

void warpSurface(SDL_Surface* source, SDL_Surface* destination, int x, int y)
{
    for (int i = 0; i < source->h; ++i) {
        for (int j = 0; j < source->w; ++j) {
            int column = x + j;
            if (column < 0) column = x + j + destination->w;
            words(destination)[column + (y + i) * destination->w] = words(source)[j + i * source->w] & 0x00FFFFFFu;
        }
    }
}

}  // namespace reference
