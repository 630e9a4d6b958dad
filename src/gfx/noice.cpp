#include "gfx/noice.h"

namespace gfx {

uint32_t Noice::noiseState = Noice::kNoiseStart;

void Noice::init(tio::Manager* m)
{
    manager = m;
}

uint8_t Noice::next()
{
    const uint32_t b = noiseState ^ (noiseState >> 3);
    noiseState = (noiseState >> 1) | ((b & 1u) << 30);
    return static_cast<uint8_t>(b >> 1);
}

void Noice::draw(SDL_Surface* s, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0) return;
    uint32_t state = noiseState;  // kept in a register over the whole rectangle
    uint32_t* const pixels = static_cast<uint32_t*>(s->pixels);
    for (int r = y; r < y + h; ++r) {
        uint32_t* d = pixels + static_cast<size_t>(r) * static_cast<size_t>(s->w) + x;
        for (int c = 0; c < w; ++c) {
            const uint32_t b = state ^ (state >> 3);
            state = (state >> 1) | ((b & 1u) << 30);
            d[c] = ((b >> 1) & 0xFFu) * 0x010101u;
        }
    }
    noiseState = state;
}

}  // namespace gfx
