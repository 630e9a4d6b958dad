#include "scene/rollingcube.h"

#include <cmath>

#include "scene/common.h"
#include "scene/cues.h"

namespace scene {

namespace {

// The schedule (scene/cues.h). At t = 0 nothing is drawn, and at kSlideDone
// neither the slide nor the background: the previous frame shows.
using namespace cues::rollingcube;

// The layout. x positions in the band of the opening slide are taken from the
// slide offset: the scene's own panel starts at kNextPanelX (common.h).
constexpr Point kWelcomeText{kNextPanelX + 9, 20};  // in the band
constexpr int kCrossX = 830, kCrossY = 220;         // centre of the first cube cross, in the band
constexpr int kSwingCentre = 180, kSwing = 60;      // the second cross: from kNextPanelX, swinging
constexpr int kCubeSpacing = 20;                    // pixels between the cubes of an arm
constexpr double kBend = 0.2;                       // radians each cube of an arm turns further
constexpr Point kBoxCorner{420, 200};               // top-left corner of the box
// The box opens to a quarter of the screen each way. The product of the
// opening and a screen edge is taken in single precision before the quarter.
constexpr double kBoxShare = 0.25;
constexpr int kBoxWidth = show::kScreenWidth / 4, kBoxHeight = show::kScreenHeight / 4;
constexpr Point kLetsDanceText{418, 385};           // under the box

// The rates, per unit of f.
constexpr float kSlideSpeed = 26.0f;       // pixels
constexpr float kSpinTurn = 0.25132743f;   // 2 pi / 25: a turn a second at 25 frames a second ...
constexpr double kSpinShare = 0.6;         // ... of which the crosses take this share
constexpr double kGrowth = 0.02;           // a fade or the box from 0 to 1 in 50 frames
constexpr int kCubeTurn = 4;               // degrees the cube turns
constexpr double kHalfPi = 1.5707963267948966;

// Moves a fade or the box opening from 0 towards 1, stopping at 1.
void grow(float& value, float f)
{
    if (value < 1) {
        value = value + f * kGrowth;
        if (value > 1) value = 1;
    }
}

}  // namespace

RollingCube::Persistent RollingCube::persistent;

RollingCube::RollingCube(tio::Manager* manager) : manager(manager)
{
    noise.init(manager);
    font.init(manager, manager->texture->get(show::kFont));
    cubes[0].init(manager, 10);
    plasmaPicture = manager->video->createSurface(kBoxWidth, kBoxHeight);
    plasma.init(manager, plasmaPicture);
    noisePicture = manager->video->createSurface(kBoxWidth, kBoxHeight);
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

// The intro's last frame moves out to the left, followed by the separator
// column and this scene's background. `slide` changes only here, so it keeps
// whatever it reached by t = 999.
void RollingCube::drawSlide(float f)
{
    slideLeft(persistent.slide, kSlideSpeed * f);
    const int ix = px(persistent.slide);
    put(manager, manager->texture->get(show::kIntroScreen), ix, 0);
    separatorColumn(manager, ix + kSeparatorX);
    put(manager, manager->texture->get(show::kCubeBackground), ix + kNextPanelX, 0);
}

void RollingCube::drawBackground()
{
    put(manager, manager->texture->get(show::kCubeBackground), 0, 0);
}

void RollingCube::drawWelcome()
{
    font.draw(manager->video->backbuffer, "Welcome to Lindoria @ Ravelon 04", px(persistent.slide) + kWelcomeText.x,
              kWelcomeText.y, 0, 0, persistent.crossFade, false);
}

// Two crosses of nine cube copies per arm around (ix + kCrossX, kCrossY). The
// first bends each arm by kBend per copy; the second also stretches one side
// of each arm by r cos(a) and swings kSwing pixels left and right. They
// cross-fade with crossFade; whichever has faded out completely is not drawn.
void RollingCube::drawCubes(long t, float f)
{
    Persistent& p = persistent;
    p.spin = p.spin + f * kSpinTurn * kSpinShare;
    SDL_Surface* cube = cubes[0].draw(f, kCubeTurn, true, false, true);
    if (kCrossFade.holds(t)) grow(p.crossFade, f);

    tio::Video* video = manager->video;
    const int ix = px(p.slide);
    const float a = p.spin;
    const float sinA = std::sin(a), cosA = std::cos(a);
    for (int k = -4; k <= 4; ++k) {
        const double d = kBend * k;
        const int r = kCubeSpacing * k;
        const int y1 = px(r * sinA + kCrossY);
        const int y2 = px(kCrossY + r * std::sin(a + kHalfPi));
        const double arm1 = r * std::cos(d + a);
        const double arm2 = r * std::cos(d + a + kHalfPi);
        if (p.crossFade < 1) {
            video->blitToScreen(cube, ix + kCrossX + px(arm1), y1, 0, 0, p.crossFade, false);
            video->blitToScreen(cube, ix + kCrossX + px(arm2), y2, 0, 0, p.crossFade, false);
        }
        if (p.crossFade > 0) {
            const int x1 = ix + kNextPanelX + px(arm1 + r * cosA + kSwingCentre + kSwing * sinA);
            const int x2 = ix + kNextPanelX + px(arm2 + r * cosA + kSwingCentre + kSwing * sinA);
            video->blitToScreen(cube, x1, y1, 0, 0, 1 - p.crossFade, false);
            video->blitToScreen(cube, x2, y2, 0, 0, 1 - p.crossFade, false);
        }
    }
}

// The box opens to kBoxWidth x kBoxHeight with noise in its grown part (the
// rest of the black picture shows as black), cross-fades to the plasma and
// gets a white frame one pixel outside it.
void RollingCube::drawBox(long t, float f)
{
    Persistent& p = persistent;
    grow(p.boxGrow, f);
    if (kNoiseFade.holds(t)) grow(p.noiseFade, f);
    const double w = p.boxGrow * show::kScreenWidth * kBoxShare;
    const double h = p.boxGrow * show::kScreenHeight * kBoxShare;

    if (p.noiseFade < 1) {
        noise.draw(noisePicture, 0, 0, px(w), px(h));
        put(manager, noisePicture, kBoxCorner.x, kBoxCorner.y, p.noiseFade);
    }
    if (p.noiseFade > 0) {
        plasma.draw(t, 0, 0, -1.0f);
        put(manager, plasmaPicture, kBoxCorner.x, kBoxCorner.y, 1 - p.noiseFade);
    }
    drawBorder(kBoxCorner.x - 1, kBoxCorner.y - 1, px(w + 1), px(h + 1));
}

void RollingCube::drawLetsDance()
{
    font.draw(manager->video->backbuffer, "Let's dance!", kLetsDanceText.x, kLetsDanceText.y, 0, 0, -1.0f, false);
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
