// The compositing operations written out plainly, one pixel and one channel at
// a time, exactly as their formulas read: the reference that the fast kernels
// of tio::Video must match bit for bit. Scaling makes a temporary resized copy
// first, as the formula describes.
#pragma once

#include <SDL/SDL.h>

namespace reference {

SDL_Surface* resizeSurface(SDL_Surface* source, int w, int h);
void blit(SDL_Surface* source, SDL_Surface* destination, int x, int y, int w, int h, float fade, bool centre);
void warpSurface(SDL_Surface* source, SDL_Surface* destination, int x, int y);

}  // namespace reference
