// The rolling cube scene, second scene, 25.5 s. It opens by sliding the
// intro's last frame ("introscreen") out to the left while its own background
// and a welcome line slide in behind a column of separator tiles. On the left
// eighteen copies of one spinning wireframe cube turn in a twisted cross that
// later cross-fades into a wider, swinging cross; on the right a white-framed
// box grows open, fills with noise and cross-fades into a plasma. Half a
// second before the end it writes "Let's dance!" under the box.
//
// Draws on: tio::Video (blit, setPixel, createSurface), tio::Texture ("font"
// at construction; "introscreen", "seperator" and "bg0" in the frames),
// gfx::Font, gfx::Cube, gfx::Noice and gfx::Plasma.
#pragma once

#include <SDL/SDL.h>

#include <map>

#include "gfx/cube.h"
#include "gfx/font.h"
#include "gfx/noice.h"
#include "gfx/plasma.h"
#include "scene/show.h"
#include "tdm/scenebase.h"
#include "tio/manager.h"

namespace scene {

class RollingCube : public tdm::Scenebase {
public:
    // Needs "font" in the texture store (a missing key is fatal there); makes
    // the cube (side 10) and the two 160 x 120 pictures, never freed.
    explicit RollingCube(tio::Manager* manager);
    ~RollingCube() override;

    // Its row in show::kScenes, and its length there (ms): the first scene
    // time at which draw reports the scene finished.
    static constexpr const char* kName = "Rolling cube";
    static constexpr long kLength = show::lengthOf(kName);

    // One frame into the back buffer; t in ms since the scene began, f the
    // speed factor. Returns 1 on the first call with t >= kLength, which draws
    // nothing; 0 before. "introscreen" must be in the texture store by the
    // first frame with 1 <= t <= 999.
    int draw(long t, float f) override;

    // A one-pixel white outline with corners (x, y) and (x + w, y + h) in the
    // back buffer, through setPixel. Not clipped: callers stay on the screen.
    void drawBorder(int x, int y, int w, int h);

    // The scene's animation state. It lives as long as the program, starts
    // from these values and is never reset. The fades are blit fades (0.0
    // fully drawn, 1.0 invisible).
    struct Persistent {
        float slide = 0.0f;      // offset of the opening slide, down to -650
        float spin = 0.0f;       // angle of the cube pattern in radians
        float crossFade = 0.0f;  // 0..1: first pattern and welcome line out, second in
        float noiseFade = 0.0f;  // 0..1: noise out, plasma in
        float boxGrow = 0.0f;    // 0..1: opened fraction of the box
    };
    static Persistent persistent;

    tio::Manager* manager;
    gfx::Plasma plasma;
    std::map<int, gfx::Cube> cubes;  // key 0: the one cube
    gfx::Font font;
    gfx::Noice noise;
    SDL_Surface* noisePicture;   // 160 x 120
    SDL_Surface* plasmaPicture;  // 160 x 120

private:
    void drawSlide(float f);
    void drawBackground();
    void drawWelcome();
    void drawCubes(long t, float f);
    void drawBox(long t, float f);
    void drawLetsDance();
};

}  // namespace scene
