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
        int c = 0;
        // Sixteen steps at once. Step i only shifts the register right by i,
        // so its feedback word is b >> i with b = state ^ (state >> 3) taken
        // once: the bits that level i reads (up to bit 26 of the register)
        // have not been replaced yet. The sixteen feedback bits then enter
        // at the top together. Gives exactly the levels of sixteen next().
        for (; c + 16 <= w; c += 16) {
            const uint32_t b = state ^ (state >> 3);
            for (int i = 0; i < 16; ++i) d[c + i] = ((b >> (i + 1)) & 0xFFu) * 0x010101u;
            state = (state >> 16) | ((b & 0xFFFFu) << 15);
        }
        for (; c < w; ++c) {
            const uint32_t b = state ^ (state >> 3);
            state = (state >> 1) | ((b & 1u) << 30);
            d[c] = ((b >> 1) & 0xFFu) * 0x010101u;
        }
    }
    noiseState = state;
}

}  // namespace gfx
