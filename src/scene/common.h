// What the scenes draw alike: the screen they compose, the way a position
// becomes a pixel coordinate, the opening slide of a band of panels, the
// column of separator tiles between panels, the dance of the street and end
// scenes, and the snapshot a scene leaves for the next one.
//
// Draws on tio::Video (blitToScreen, blit, createSurface), the texture store
// and gfx::Sort. Like every drawing call of the scenes, nothing here clips
// more than the compositing call does: callers keep their positions sane.
#pragma once

#include <SDL/SDL.h>

#include "gfx/sort.h"
#include "scene/geometry.h"
#include "scene/show.h"
#include "tio/manager.h"

namespace scene {

// A place on the screen (or in a picture), in pixels.
struct Point {
    int x;
    int y;
};

// A position as a pixel coordinate: truncated toward zero, as the scenes take
// every coordinate (not rounded, and not floored for negative positions).
inline int px(double position)
{
    return static_cast<int>(position);
}

// The opening slides move a band of panels to the left: the picture the scene
// opens on at column 0, a separator column at kSeparatorX and the next panel
// from kNextPanelX on. The slide ends when the next panel has reached the
// screen's left edge. Positions in the band are offsets from the slide.
constexpr int kSeparatorX = show::kScreenWidth;
constexpr int kNextPanelX = kSeparatorX + show::kSeparatorWidth;
constexpr float kSlideEnd = -kNextPanelX;

// Moves a slide offset `pixels` further left, stopping at kSlideEnd; an
// offset already there stays.
inline void slideLeft(float& offset, float pixels)
{
    if (offset > kSlideEnd) {
        offset = offset - pixels;
        if (offset < kSlideEnd) offset = kSlideEnd;
    }
}

// The picture filed under key; a missing one is fatal (texture store).
inline SDL_Surface* picture(tio::Manager* manager, const char* key)
{
    return manager->texture->get(key);
}

// Draws a picture at natural size with its top-left corner at (x, y); fade
// as blitToScreen's (-1.0 plain, else 0.0 fully drawn to 1.0 invisible).
void put(tio::Manager* manager, SDL_Surface* picture, int x, int y, float fade = -1.0f);

// The separator between two panels: "seperator" tiles stacked from the top
// of the screen to its bottom, left edge at column x.
void separatorColumn(tio::Manager* manager, int x);

// Files a new black screen-sized picture under `key` and copies the back
// buffer into it: the frame as the last call left it. Magenta pixels of the
// back buffer are not copied and stay black.
void snapshot(tio::Manager* manager, const char* key);

// The dance of the street and end scenes: dancers circling a decorated pole,
// on a gfx::Sort. The pole stands centred on the screen's middle column; the dancers' foot
// points (the middle of each picture's bottom edge) run on an ellipse around
// the pole's foot, kDanceRadiusX to either side and kDanceRadiusY up and down.
constexpr int kDanceCentreX = show::kScreenCentreX;
constexpr float kDanceRadiusX = 200.0f;
constexpr float kDanceRadiusY = 30.0f;
// The dance angle falls by kDanceTurn radians per unit of f; neighbouring
// dancers stand one radian apart.
constexpr float kDanceTurn = 0.04f;
constexpr int kMostDancers = 9;

// Registers "festpole" as object 0, placed with its foot on footRow, then the
// first `dancers` (at most kMostDancers) of "boy1" to "boy4", "girl1" to
// "girl4" and "boy5" as objects 1 and on, at (0, 0) until placed.
void addDance(gfx::Sort& sprites, tio::Manager* manager, int dancers, int footRow);

// Places every dancer (objects 1 and on): dancer k at angle + (k - 1).
void placeDancers(gfx::Sort& sprites, float angle, int footRow);

}  // namespace scene
