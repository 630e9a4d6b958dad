// The tool's overlay: lines of text over a darkened band at the bottom of
// the frame, in the demo's own bitmap font (gfx::Font and the "font"
// picture), scaled down. It draws into the window process's copy of the
// frame only: screenshots and the renderers never see it.
#pragma once

#include <SDL/SDL.h>

#include <string>
#include <vector>

#include "gfx/font.h"
#include "tio/manager.h"

namespace tool {

class Overlay {
public:
    // The font sheet comes from the devices' texture store.
    void init(tio::Manager* devices);
    // Draws lines (the first at the top of the band) at the bottom of
    // target, which is the back buffer's size.
    void draw(SDL_Surface* target, const std::vector<std::string>& lines);

private:
    gfx::Font font;
};

}  // namespace tool
