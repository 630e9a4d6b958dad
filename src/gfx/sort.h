// Depth-sorted sprites: pictures registered once, moved and shown or hidden by
// index, and drawn back to front, ordered by the row just below each sprite's
// bottom edge, so that sprites standing lower on the screen cover those above.
#pragma once

#include <SDL/SDL.h>

#include <vector>

#include "tio/manager.h"

namespace gfx {

class Sort {
public:
    struct obdata {
        int x = 0;                      // destination column of the left edge
        int y = 0;                      // destination row of the top edge
        int key = 0;                    // y + surface->h; set in blitObjects' sorted copy only
        bool draw = true;               // drawn only when true
        SDL_Surface* surface = nullptr; // belongs to the texture store
    };

    void init(tio::Manager* manager);
    // Appends a sprite at (0, 0), shown. Its index is the number of sprites
    // registered before it.
    void addObject(SDL_Surface* surface);
    // Moves sprite index to (x, y). An index never registered is ignored.
    void changeObject(int index, int x, int y);
    // Shows or hides sprite index. An index never registered is ignored.
    void setDraw(int index, bool draw);
    // Draws every shown sprite into destination at natural size, clipped,
    // magenta left out, in ascending key order; equal keys keep index order.
    void blitObjects(SDL_Surface* destination);
    // a.key < b.key: the order of blitObjects.
    static bool compare(obdata const& a, obdata const& b);

    tio::Manager* manager = nullptr;
    std::vector<obdata> objects;  // registration order; never reordered
};

}  // namespace gfx
