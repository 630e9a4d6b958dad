// Compositing: blit, resizeSurface and warpSurface.
#include <cmath>

#include "tio/video.h"

namespace tio {

namespace {

inline uint32_t* words(SDL_Surface* s)
{
    return static_cast<uint32_t*>(s->pixels);
}

}  // namespace

void Video::blit(SDL_Surface* source, SDL_Surface* destination, int x, int y, int w, int h,
                 float fade, bool centre)
{
    const bool fading = fade != -1.0f;
    SDL_Surface* picture = source;
    int pw = source->w;
    int ph = source->h;
    if (w > 0 || h > 0) {
        if (w <= 0 || h <= 0) return;  // a size with a 0 in it draws nothing
        picture = resizeSurface(source, w, h);
        pw = w;
        ph = h;
    }
    if (centre) {
        x -= pw / 2;
        y -= ph / 2;
    }
    const int c0 = x < 0 ? -x : 0;
    const int c1 = pw < destination->w - x ? pw : destination->w - x;
    const int r0 = y < 0 ? -y : 0;
    const int r1 = ph < destination->h - y ? ph : destination->h - y;
    if (c0 < c1 && r0 < r1) {
        const double keep = 1.0 - double(fade);
        for (int r = r0; r < r1; ++r) {
            const uint32_t* s = words(picture) + r * picture->w;
            uint32_t* d = words(destination) + (y + r) * destination->w + x;
            for (int c = c0; c < c1; ++c) {
                const uint32_t p = s[c] & 0x00FFFFFFu;
                if (p == kTransparent) continue;
                if (!fading) {
                    d[c] = p;
                    continue;
                }
                uint32_t out = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const double sv = (p >> shift) & 0xFF;
                    const double dv = (d[c] >> shift) & 0xFF;
                    const long v = static_cast<long>(sv * keep + dv * double(fade));
                    out |= (uint32_t(v) & 0xFFu) << shift;
                }
                d[c] = out;
            }
        }
    }
    if (picture != source) SDL_FreeSurface(picture);
}

SDL_Surface* Video::resizeSurface(SDL_Surface* source, int w, int h)
{
    const float stepX = float(source->w) / float(w);
    const float stepY = float(source->h) / float(h);
    SDL_Surface* out = createSurface(w, h);
    if (!out) return out;
    for (int i = 0; i < h; ++i) {
        const int sy = static_cast<int>(double(i) * double(stepY));
        const uint32_t* s = words(source) + sy * source->w;
        uint32_t* d = words(out) + i * w;
        for (int j = 0; j < w; ++j) d[j] = s[static_cast<int>(double(j) * double(stepX))] & 0x00FFFFFFu;
    }
    return out;
}

void Video::warpSurface(SDL_Surface* source, SDL_Surface* destination, int x, int y)
{
    for (int i = 0; i < source->h; ++i) {
        const uint32_t* s = words(source) + i * source->w;
        uint32_t* d = words(destination) + (y + i) * destination->w;
        for (int j = 0; j < source->w; ++j) {
            int column = x + j;
            if (column < 0) column += destination->w;
            d[column] = s[j] & 0x00FFFFFFu;
        }
    }
}

}  // namespace tio
