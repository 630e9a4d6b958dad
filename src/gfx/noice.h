// Grey snow, like an untuned television. The levels come from a 31-bit
// linear-feedback shift register shared by the whole process: it starts at
// 0x12345 and runs on from call to call and across objects, never reset.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>

#include "tio/manager.h"

namespace gfx {

class Noice {
public:
    static constexpr uint32_t kNoiseStart = 0x12345;
    // The shared register; bit 31 is always 0.
    static uint32_t noiseState;

    // Keeps manager (draw does not need it).
    void init(tio::Manager* manager);

    // Writes noise into columns x..x+w-1, rows y..y+h-1 of s, row by row.
    // w <= 0 or h <= 0 writes nothing and leaves the register as it is.
    // Not clipped: the rectangle must lie inside s.
    void draw(SDL_Surface* s, int x, int y, int w, int h);

    // One step of the register: returns the grey level (0..255) and advances
    // noiseState.
    static uint8_t next();

    tio::Manager* manager = nullptr;
};

}  // namespace gfx
