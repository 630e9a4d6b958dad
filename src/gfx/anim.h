// Looping key-frame animation of pictures: each key frame names a picture of
// the texture store, a scale and a position; draw shows the current key
// frame's picture at a position and scale interpolated towards the next key
// frame, advancing with the scene's speed factor. The last key frame
// interpolates towards key frame 0, so the animation loops smoothly.
#pragma once

#include <SDL/SDL.h>

#include <map>

#include "tio/manager.h"

namespace gfx {

class Anim {
public:
    struct frame {
        SDL_Surface* surface = nullptr;  // from the texture store
        float scale = 0.0f;              // applied to the picture's width and height
        int x = 0;                       // left edge (or centre, see draw)
        int y = 0;                       // top edge (or centre)
    };

    // duration: seconds each key frame lasts.
    void init(tio::Manager* manager, float duration);
    // Adds key frame number `count` with the picture of texture key (a missing
    // key is fatal in the texture store).
    void addFrame(char const* key, float scale, int x, int y);
    // Advances position by 0.04 * speed / duration, draws key frame k =
    // trunc(position) moved and scaled towards key frame k + 1 (key frame 0
    // after the last), with fade and centre passed on to blit; after drawing
    // the last key frame position starts again at 0. With no key frame added
    // it does nothing.
    void draw(SDL_Surface* destination, float speed, float fade, bool centre);

    std::map<int, frame> frames;  // by number, 0 upwards
    int count = 0;                // key frames added
    float position = 0.0f;        // in key frames: integer part = current one
    float duration = 1.0f;        // seconds per key frame
    float scale = 0.0f;           // interpolated scale of the last draw
    float fraction = 0.0f;        // fractional part of position at the last draw
    tio::Manager* manager = nullptr;
};

}  // namespace gfx
