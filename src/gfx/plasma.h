// Palette-cycling plasma over a picture of fixed size. init computes three
// per-pixel index tables once (all position-dependent trigonometry); each
// draw only rebuilds three 256-entry colour ramps from the time and writes
// every pixel from table look-ups.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <vector>

#include "tio/manager.h"

namespace gfx {

class Plasma {
public:
    // Keeps both pointers (surface is borrowed and must keep its size), fills
    // the three w x h index tables and allocates the ramps. Call once, before
    // the first draw.
    void init(tio::Manager* manager, SDL_Surface* surface);

    // Rebuilds the ramps for time t (ms) and writes every pixel of `surface`
    // except the last column and the last row, which keep their colour. The
    // picture depends on t alone. The int and float arguments are unused.
    void draw(long t, int, int, float);

    tio::Manager* manager = nullptr;
    SDL_Surface* surface = nullptr;
    std::vector<uint8_t> redIndex;    // w x h, index of pixel (x, y) at x + y * w; 1..157
    std::vector<uint8_t> greenIndex;  // 1..107
    std::vector<uint8_t> blueIndex;   // 1..39
    std::vector<uint8_t> redRamp;     // 256 entries each, rebuilt by every draw
    std::vector<uint8_t> greenRamp;
    std::vector<uint8_t> blueRamp;
};

}  // namespace gfx
