// The intro, first scene, 13 s. On black: the group's logo fades in, then
// "Proudly Presents", the release name and the title picture. From 5.8 s a row
// of nine small flowers grows under the title; from 9 s a field of flowers
// swells over the whole screen, its largest flower dropping out at each step.
// The call that ends the scene files a copy of the last drawn frame in the
// texture store as "introscreen", which the rolling cube scene slides away.
//
// Draws on: tio::Video (fill, blit, resize), tio::Texture ("font", "flower0"
// to "flower8" at construction; "torvane3d", "lindoria" from the first frame)
// and gfx::Font for the two text pictures.
#pragma once

#include <SDL/SDL.h>

#include <map>

#include "gfx/font.h"
#include "scene/show.h"
#include "tdm/scenebase.h"
#include "tio/manager.h"

namespace scene {

class Intro : public tdm::Scenebase {
public:
    // One flower of the field: its centre on the screen and its picture
    // (borrowed from the texture store).
    struct bflower {
        int x;
        int y;
        SDL_Surface* pic;
    };

    // Needs "font" and "flower0" to "flower8" in the texture store (a missing
    // key is fatal there). Makes the two text pictures and the nine 19 x 19
    // small flowers, which are never freed.
    explicit Intro(tio::Manager* manager);
    ~Intro() override;

    // Its row in show::kScenes, and its length there (ms): the first scene
    // time at which draw reports the scene finished.
    static constexpr const char* kName = "Intro";
    static constexpr long kLength = show::lengthOf(kName);

    // One frame into the back buffer; t in ms since the scene began, f the
    // speed factor. Returns 1 on the first call with t >= kLength, which draws
    // nothing and stores the snapshot "introscreen"; 0 before.
    int draw(long t, float f) override;

    // The scene's animation state. It lives as long as the program, starts
    // from these values and is never reset. The fades are blit fades (1.0
    // invisible, 0.0 fully drawn) that fall to 0 with f inside their windows
    // and keep their value outside them.
    struct Persistent {
        float logoFade = 1.0f;
        float presentsFade = 1.0f;
        float releaseFade = 1.0f;
        float titleFade = 1.0f;
        float smallSize = 1.0f;  // edge of the small flowers, grows to 19
        float bloom = 1.0f;      // growth of the flower field, up to 684
        int flowerCount = -1;    // records in the field; -1 until it is first drawn
    };
    static Persistent persistent;

    tio::Manager* manager;
    gfx::Font font;
    SDL_Surface* releaseText;   // "tr-003:", 133 x 32 on magenta
    SDL_Surface* presentsText;  // "Proudly Presents", 304 x 32 on magenta
    std::map<int, SDL_Surface*> smallFlowers;  // 0..8: 19 x 19 copies of "flower<k>"
    std::map<int, bflower> flowers;            // 0..20: the field, drawn in key order

private:
    void clearScreen();
    void drawLogo(long t, float f);
    void drawPresents(long t, float f);
    void drawRelease(long t, float f);
    void drawTitle(long t, float f);
    void drawSmallFlowers(float f);
    void drawField(float f);
    void storeSnapshot();
};

}  // namespace scene
