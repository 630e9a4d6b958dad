// The end scene, last of the four (27.8 s). A band of panels slides 650
// pixels to the left during the first two seconds: the greets scene's last
// frame ("greetscreen") leaves the screen, a small stage with nine dancers
// around a decorated pole comes in, and beside it a column of credits rises
// from below the screen until its 30 lines fill it.
//
// Draws on tio::Video (fills, blit), the texture store, gfx::Font (the
// credits are rendered once, at construction, into `scroller`) and gfx::Sort.
#pragma once

#include <SDL/SDL.h>

#include "gfx/font.h"
#include "gfx/sort.h"
#include "scene/rates.h"
#include "scene/show.h"
#include "tdm/scenebase.h"
#include "tio/manager.h"

namespace scene {

class End : public tdm::Scenebase {
public:
    // Renders the credits into `scroller` and registers the pole (foot point
    // (320, 440)) and the nine dancers. The texture store must hold "font",
    // "festpole", "boy1".."boy5" and "girl1".."girl4"; "greetscreen",
    // "seperator" and "enddance" are needed from the first frame on.
    explicit End(tio::Manager* manager);

    // Its row in show::kScenes, and its length there (ms): the first scene
    // time at which draw reports the scene finished.
    static constexpr const char* kName = "End";
    static constexpr long kLength = show::lengthOf(kName);

    // One frame at t ms since the scene began, f the speed factor; every call
    // draws the whole frame. Returns 1 from t = kLength on, else 0.
    int draw(long t, float f) override;

    // Releases the sprite list; `scroller` and `stage` are never freed.
    ~End() override;

    // One line of text, 9 x 16 pixels a character, at x = 5 in the next free
    // 16-row band of `scroller`. Lines past the 30th fall below the picture
    // and are clipped away.
    void addText(const char* text);

    // The scene's animation state. It lives as long as the program, starts
    // from these values and is never reset.
    struct Persistent {
        float slide = 0.0f;     // offset of the panel band, 0 to -650
        float scrollY = rates::end::kCreditsFrom;  // top row of the credits on the screen, down to 0
        float phase = 0.0f;     // angle of the dance in radians, decreasing
    };
    static Persistent persistent;

    tio::Manager* manager;
    int lines;              // text lines drawn into scroller so far
    gfx::Sort dancers;      // 0 the pole, 1..9 the dancers
    SDL_Surface* scroller;  // 210 x 480, the credits on black
    SDL_Surface* stage;     // 640 x 480, the dance is composed here each frame
    gfx::Font font;

private:
    // The layers of one frame, in the order draw runs them.
    void greetsPanel(float f);
    void dance(float f);
    void band();
};

}  // namespace scene
