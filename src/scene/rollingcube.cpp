#include "scene/rollingcube.h"

#include <cmath>

#include "scene/timeline.h"

namespace scene {

namespace {

// The schedule (ms since the scene began). At t = 0 nothing is drawn, and at
// t = 1000 neither the slide nor the background: the previous frame shows.
constexpr Window kSlide{1, 999};
constexpr Window kBackground{1001, 25499};
constexpr Window kWelcome{1, 12709};
constexpr Window kCubes{1, 25499},     kCrossFade{10711, 12709};
constexpr Window kBox{1001, 25499},    kNoiseFade{3001, 4999};
constexpr Window kLetsDance{25001, 25499};
constexpr long kLastFrame = RollingCube::kLength - 1;  // the next call ends the scene

constexpr float kSlideEnd = -650.0f;
constexpr float kSlideSpeed = 26.0f;  // pixels per unit of f
constexpr double kHalfPi = 1.5707963267948966;
constexpr int kBoxX = 420, kBoxY = 200;  // top-left corner of the 160 x 120 box

// Moves a fade from 0 towards 1: 0.02 per unit of f, stopping at 1.
void grow(float& value, float f)
{
    if (value < 1) {
        value = value + f * 0.04 * 0.5;
        if (value > 1) value = 1;
    }
}

// Truncation toward zero, as every coordinate of this scene is taken.
int truncated(double v)
{
    return static_cast<int>(v);
}

}  // namespace

RollingCube::RollingCube(tio::Manager* manager) : manager(manager)
{
    noise.init(manager);
    font.init(manager, manager->texture->get("font"));
    cubes[0].init(manager, 10);
    plasmaPicture = manager->video->createSurface(160, 120);
    plasma.init(manager, plasmaPicture);
    noisePicture = manager->video->createSurface(160, 120);
}

RollingCube::~RollingCube() = default;

int RollingCube::draw(long t, float f)
{
    if (kSlide.holds(t)) drawSlide(f);
    if (kBackground.holds(t)) drawBackground();
    if (kWelcome.holds(t)) drawWelcome();
    if (kCubes.holds(t)) drawCubes(t, f);
    if (kBox.holds(t)) drawBox(t, f);
    if (kLetsDance.holds(t)) drawLetsDance();
    return t > kLastFrame ? 1 : 0;
}

// The intro's last frame moves out to the left, followed by a column of 15
// separator tiles and this scene's background. `slide` changes only here, so
// it keeps whatever it reached by t = 999.
void RollingCube::drawSlide(float f)
{
    if (slide > kSlideEnd) {
        slide = slide - kSlideSpeed * f;
        if (slide < kSlideEnd) slide = kSlideEnd;
    }
    const int ix = truncated(slide);
    tio::Video* video = manager->video;
    video->blitToScreen(manager->texture->get("introscreen"), ix, 0, 0, 0, -1.0f, false);
    SDL_Surface* separator = manager->texture->get("seperator");
    for (int i = 0; i < 15; ++i) video->blitToScreen(separator, ix + 640, i * separator->h, 0, 0, -1.0f, false);
    video->blitToScreen(manager->texture->get("bg0"), ix + 650, 0, 0, 0, -1.0f, false);
}

void RollingCube::drawBackground()
{
    manager->video->blitToScreen(manager->texture->get("bg0"), 0, 0, 0, 0, -1.0f, false);
}

void RollingCube::drawWelcome()
{
    font.draw(manager->video->backbuffer, "Welcome to Lindoria @ Ravelon 04", truncated(slide) + 659, 20, 0, 0,
              crossFade, false);
}

// Two crosses of nine cube copies per arm around (ix + 830, 220). The first
// bends each arm by 0.2 rad per copy; the second also stretches one side of
// each arm by r cos(a) and swings 60 pixels left and right. They cross-fade
// with crossFade; whichever has faded out completely is not drawn.
void RollingCube::drawCubes(long t, float f)
{
    spin = spin + f * 0.25132743f * 0.6;
    SDL_Surface* cube = cubes[0].draw(f, 4, true, false, true);
    if (kCrossFade.holds(t)) grow(crossFade, f);

    tio::Video* video = manager->video;
    const int ix = truncated(slide);
    const float a = spin;
    const float sinA = std::sin(a), cosA = std::cos(a);
    for (int k = -4; k <= 4; ++k) {
        const double d = 0.2 * k;
        const int r = 20 * k;
        const int y1 = truncated(r * sinA + 220);
        const int y2 = truncated(220 + r * std::sin(a + kHalfPi));
        const double arm1 = r * std::cos(d + a);
        const double arm2 = r * std::cos(d + a + kHalfPi);
        if (crossFade < 1) {
            video->blitToScreen(cube, ix + 830 + truncated(arm1), y1, 0, 0, crossFade, false);
            video->blitToScreen(cube, ix + 830 + truncated(arm2), y2, 0, 0, crossFade, false);
        }
        if (crossFade > 0) {
            const int x1 = ix + 650 + truncated(arm1 + r * cosA + 180 + 60 * sinA);
            const int x2 = ix + 650 + truncated(arm2 + r * cosA + 180 + 60 * sinA);
            video->blitToScreen(cube, x1, y1, 0, 0, 1 - crossFade, false);
            video->blitToScreen(cube, x2, y2, 0, 0, 1 - crossFade, false);
        }
    }
}

// The box opens to 160 x 120 with noise in its grown part (the rest of the
// black picture shows as black), cross-fades to the plasma and gets a white
// frame one pixel outside it.
void RollingCube::drawBox(long t, float f)
{
    grow(boxGrow, f);
    if (kNoiseFade.holds(t)) grow(noiseFade, f);
    const int w = truncated(boxGrow * 640 * 0.25);
    const int h = truncated(boxGrow * 480 * 0.25);

    tio::Video* video = manager->video;
    if (noiseFade < 1) {
        noise.draw(noisePicture, 0, 0, w, h);
        video->blitToScreen(noisePicture, kBoxX, kBoxY, 0, 0, noiseFade, false);
    }
    if (noiseFade > 0) {
        plasma.draw(t, 0, 0, -1.0f);
        video->blitToScreen(plasmaPicture, kBoxX, kBoxY, 0, 0, 1 - noiseFade, false);
    }
    drawBorder(kBoxX - 1, kBoxY - 1, truncated(boxGrow * 640 * 0.25 + 1), truncated(boxGrow * 480 * 0.25 + 1));
}

void RollingCube::drawLetsDance()
{
    font.draw(manager->video->backbuffer, "Let's dance!", 418, 385, 0, 0, -1.0f, false);
}

void RollingCube::drawBorder(int x, int y, int w, int h)
{
    tio::Video* video = manager->video;
    SDL_Surface* s = video->backbuffer;
    for (int i = 0; i < w; ++i) video->setPixel(s, x + i, y, 255, 255, 255);
    for (int i = 0; i <= h; ++i) video->setPixel(s, x + w, y + i, 255, 255, 255);
    for (int i = 0; i < w; ++i) video->setPixel(s, x + i, y + h, 255, 255, 255);
    for (int i = 0; i < h; ++i) video->setPixel(s, x, y + i, 255, 255, 255);
}

}  // namespace scene
