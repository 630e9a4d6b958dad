// The street scene, third of the four (51 s). Eight dancers circle a
// decorated pole under the sky; a truck drives in, the pole climbs onto it and
// the dance slides out to the left behind a column of separator tiles while a
// street slides in. The street scrolls past the standing truck (three strips
// and rows of houses at different speeds), the truck drives off pulling six
// greeting banners, the street brakes while its house rows cross-fade, and a
// second truck with a pole drives in. The last frame is left in the texture
// store as "greetscreen" for the end scene.
//
// Draws on tio::Video (fills, blit, warpSurface), the texture store and
// gfx::Sort. Everything goes into the back buffer; the dance is composed on
// `stage` first so that the slide moves it as one picture.
#pragma once

#include <SDL/SDL.h>

#include "gfx/sort.h"
#include "scene/show.h"
#include "tdm/scenebase.h"
#include "tio/manager.h"
#include "tio/random.h"

namespace scene {

class Greets : public tdm::Scenebase {
public:
    // Lays out the three strips and registers the pole (placed at its foot
    // point (320, 368)) and the eight dancers. The texture store must hold
    // "festpole", "boy1".."boy4", "girl1".."girl4", "sidewalk1",
    // "sidewalk2_0", "roadcrossing" and "road"; a missing one is fatal.
    explicit Greets(tio::Manager* manager);

    // Its row in show::kScenes, and its length there (ms): the first scene
    // time at which draw reports the scene finished.
    static constexpr const char* kName = "Greets";
    static constexpr long kLength = show::lengthOf(kName);

    // One frame at t ms since the scene began, f the speed factor. Returns 1
    // on the first call with t >= kLength, which draws nothing and files a copy
    // of the back buffer (the previous frame) under "greetscreen"; else 0.
    int draw(long t, float f) override;

    // Releases the sprite list; the pictures made here are never freed.
    ~Greets() override;

    // The scene's animation state. It lives as long as the program, starts
    // from these values and is never reset: a second Greets object, or a
    // second run through the timeline, carries on where the first stopped.
    struct Persistent {
        float slide = 0.0f;       // offset of the opening slide, 0 to -650
        float danceAngle = 0.0f;  // radians, decreasing without bound
        float streetFade = 0.0f;  // 0 to 1 while the street brakes (cues.h)
        float layer1X = 0.0f;
        float rowAX = float(show::kScreenWidth);
        float rowBX = float(show::kScreenWidth);
        float rowCX = float(show::kScreenWidth);
        float rowDX = float(show::kScreenWidth);
        float layer3X = 0.0f;     // wraps
        float sidewalk1X = 0.0f;  // strip scrolls, wrap within -640..0
        float roadX = 0.0f;
        float sidewalk2X = 0.0f;
        float truckX = 0.0f;      // set by the first draw
        float truck2X = 0.0f;     // set by the first draw
        bool toggle = false;      // frame shown by the two-frame pictures
        int lastToggle = 0;       // ms; set by the first draw
        bool started = false;     // the first draw has run
    };
    static Persistent persistent;

    tio::Manager* manager;
    SDL_Surface* sidewalk2Scroll;  // 640 x 100, the rotated copy drawn each frame
    SDL_Surface* sidewalk2Strip;   // 640 x 100, 7 tiles of "sidewalk2_0" on magenta
    SDL_Surface* sidewalk1Scroll;  // 640 x 19
    SDL_Surface* sidewalk1Strip;   // 640 x 19, 8 tiles of "sidewalk1" on magenta
    SDL_Surface* roadStrip;        // 640 x 72, "roadcrossing" and 6 tiles of "road"
    SDL_Surface* roadScroll;       // 640 x 72
    SDL_Surface* stage;            // 640 x 480, the dance is composed here
    gfx::Sort dancers;             // 0 the pole, 1..8 the dancers
    tio::Random random;            // restarts the shared sequence; never drawn from

private:
    // The steps of one frame, in the order draw runs them.
    void openingSlide(float f);
    void dance(long t, float f);
    void street(long t, float f);
    void houses(long t, float f);
    void strips(long t, float f);
    void firstTruck(long t, float f);
    void banners(long t, float f);
    void secondTruck(float f);
    void storeSnapshot();

    // A screen-wide strip of the given height, all magenta (see-through).
    SDL_Surface* emptyStrip(int height);
    // Tiles `first` to `last` of the picture `key` into a strip, tile i with
    // its left edge at i times the picture's width.
    void layTiles(SDL_Surface* strip, const char* key, int first, int last);
    // A strip rotated by its offset into its scroll picture, which is drawn
    // in the street with its bottom edge on row `bottom`.
    void scrollStrip(SDL_Surface* strip, SDL_Surface* scroll, float offset, int bottom);
    // A truck with its left edge at x, in the frame toggle chooses.
    void truck(float x);
    // The pole standing on a truck whose left edge is at truckX.
    void poleOnTruck(float truckX);
    // The two-frame pictures: `shown` when toggle is set, `other` otherwise.
    SDL_Surface* twoFrame(const char* shown, const char* other);
};

}  // namespace scene
