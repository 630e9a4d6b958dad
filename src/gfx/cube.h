// Spinning wireframe cube drawn into a small picture of its own (3a x 3a for
// side a), which the caller composites wherever it wants. The corners are
// turned by three Euler angles, projected with a fixed perspective (distance
// 300, focal length 500) and joined by one-pixel white lines from a
// floating-point DDA, which also records a trail of line starting points.
#pragma once

#include <SDL/SDL.h>

#include "tio/manager.h"

namespace gfx {

class Cube {
public:
    struct point {
        float x;
        float y;
    };
    static constexpr int kTrailLength = 100;

    // angle 0, trail all (0, 0), no picture yet.
    Cube();
    // Frees the picture. A cube can be moved (the picture goes with it) but
    // not copied.
    ~Cube();
    Cube(const Cube&) = delete;
    Cube& operator=(const Cube&) = delete;
    Cube(Cube&& other) noexcept;
    Cube& operator=(Cube&& other) noexcept;

    // Keeps manager, sets the corners for side a and makes the 3a x 3a
    // picture. Call once. Nothing is clipped: a must keep the projected cube
    // inside the picture (a = 10 stays within 0.5..29.5 of a 30 x 30 picture).
    void init(tio::Manager* manager, int a);

    // Clears the picture to magenta, renders the cube at the current angle,
    // then advances angle by speed * f (reaching 360 sets it to exactly 0).
    // Returns the picture; the cube keeps owning it.
    SDL_Surface* draw(float f, int speed, bool lines, bool trail, bool first);

    // Rotates by the angles a, b, c (degrees), projects the corners into
    // sx, sy and draws the twelve edges.
    void render(float a, float b, float c);

    // One line into the picture, starting one step after (x1, y1); records its
    // first pixel as trail[0] after shifting the trail. No clipping.
    void drawLine(float x1, float y1, float x2, float y2);

    SDL_Surface* surface = nullptr;
    tio::Manager* manager = nullptr;
    float angle = 0.0f;  // degrees
    float vx[8] = {}, vy[8] = {}, vz[8] = {};  // model corners
    float rx[8] = {}, ry[8] = {}, rz[8] = {};  // rotated; rz includes the distance 300
    float sx[8] = {}, sy[8] = {};              // projected, in pixels of surface
    point trail[kTrailLength] = {};            // line starting points, newest first
    bool drawLines = false;
    bool drawTrail = false;
    bool drawFirst = false;
    int width = 0;
    int height = 0;
};

}  // namespace gfx
