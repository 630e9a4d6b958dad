// The rolling cube scene driven directly with chosen (t, f) sequences, on
// small pictures of known colours. Every test runs in a fresh process: the
// scene's slide and fades live for the whole program.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/plasma.h"
#include "scene/rollingcube.h"
#include "scenefixture.h"
#include "testsupport.h"

using scene::RollingCube;
using namespace scenetest;

namespace {

void play(RollingCube& scene, long from, long to, long step, float f)
{
    for (long t = from; t <= to; t += step) ASSERT_EQ(scene.draw(t, f), 0) << "t = " << t;
}

bool isGrey(uint32_t p)
{
    return (p >> 16 & 0xFF) == (p >> 8 & 0xFF) && (p >> 8 & 0xFF) == (p & 0xFF);
}

int red(uint32_t p) { return p >> 16 & 0xFF; }

// Every line pixel of this frame's cube picture shows at (x, y) + its place.
void expectCubeCopyAt(RollingCube& scene, int x, int y)
{
    SDL_Surface* cube = scene.cubes[0].surface;
    int linePixels = 0;
    for (int py = 0; py < cube->h; ++py)
        for (int px = 0; px < cube->w; ++px) {
            if (testsupport::pixelAt(cube, px, py) == tio::kTransparent) continue;
            ++linePixels;
            EXPECT_EQ(screenAt(x + px, y + py), 0x00FFFFFFu) << "cube pixel " << px << ", " << py;
        }
    EXPECT_GT(linePixels, 20);
}

TEST(RollingCube, TimeZeroDrawsNothingAndT1000NoBackgroundNorBox)
{
    inFreshProcess([] {
        addRollingCubePictures();
        RollingCube scene(devices());
        fillBackbuffer(kSentinel);
        EXPECT_EQ(scene.draw(0, 1.0f), 0);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) ASSERT_EQ(screenAt(x, y), kSentinel) << x << ", " << y;
        EXPECT_EQ(RollingCube::persistent.spin, 0.0f);
        EXPECT_EQ(RollingCube::persistent.boxGrow, 0.0f);

        // Neither the slide, nor the background, nor the box: with the slide
        // not begun, the welcome line and the cubes lie right of the screen,
        // so the previous frame stays whole; the cubes turn all the same.
        EXPECT_EQ(scene.draw(1000, 1.0f), 0);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) ASSERT_EQ(screenAt(x, y), kSentinel) << x << ", " << y;
        EXPECT_EQ(RollingCube::persistent.slide, 0.0f);
        EXPECT_GT(RollingCube::persistent.spin, 0.0f);
        EXPECT_EQ(RollingCube::persistent.boxGrow, 0.0f);
    });
}

// 25 frames per second: 24 frames fall into 1..999, so the slide stops at
// -624 and the welcome line and the first cube cross stay 26 pixels right of
// where a full slide would have put them.
TEST(RollingCube, OpeningSlideAt25FramesPerSecond)
{
    inFreshProcess([] {
        addRollingCubePictures();
        RollingCube scene(devices());
        play(scene, 0, 960, 40, 1.0f);
        EXPECT_EQ(RollingCube::persistent.slide, -624.0f);
        for (int y : {0, 240, 479}) {
            EXPECT_EQ(screenAt(0, y), kIntroScreen);
            EXPECT_EQ(screenAt(15, y), kIntroScreen);
            EXPECT_EQ(screenAt(16, y), kSeparator);
            EXPECT_EQ(screenAt(25, y), kSeparator);
            EXPECT_EQ(screenAt(26, y), kBackground);
        }
        // "W" covers columns 35..52, its magenta gap shows the background.
        EXPECT_EQ(screenAt(34, 20), kBackground);
        EXPECT_EQ(screenAt(35, 20), 0x00FFFFFFu);
        EXPECT_EQ(screenAt(52, 51), 0x00FFFFFFu);
        EXPECT_EQ(screenAt(53, 20), kBackground);
        // The middle copies (k = 0) of the first cross have their left edge
        // at 206; the whole cross lies within columns 126..315, rows 140..329.
        expectCubeCopyAt(scene, 206, 220);
        for (int y = 60; y < 480; ++y)
            for (int x = 0; x < 419; ++x)
                if (x < 126 || x > 315 || y < 140 || y > 329) {
                    ASSERT_NE(screenAt(x, y), 0x00FFFFFFu) << "white at " << x << ", " << y;
                }

        play(scene, 1040, 2000, 40, 1.0f);
        EXPECT_EQ(RollingCube::persistent.slide, -624.0f);
        EXPECT_EQ(screenAt(0, 240), kBackground);
        EXPECT_EQ(screenAt(35, 20), 0x00FFFFFFu);
    });
}

// A slide cut short keeps its offset for the whole scene.
TEST(RollingCube, SlideKeepsWhatItReachedWhenItsWindowCloses)
{
    inFreshProcess([] {
        addRollingCubePictures();
        RollingCube scene(devices());
        EXPECT_EQ(scene.draw(500, 1.0f), 0);
        EXPECT_EQ(scene.draw(999, 1.0f), 0);
        EXPECT_EQ(RollingCube::persistent.slide, -52.0f);
        EXPECT_EQ(scene.draw(1500, 1.0f), 0);
        EXPECT_EQ(screenAt(606, 20), kBackground);
        EXPECT_EQ(screenAt(607, 20), 0x00FFFFFFu);
    });
}

// boxGrow 0.5: noise in the top-left 80 x 60 of the black 160 x 120 box, and
// an outline from (419, 199) to (500, 260).
TEST(RollingCube, HalfOpenBox)
{
    inFreshProcess([] {
        addRollingCubePictures();
        RollingCube scene(devices());
        RollingCube::persistent.boxGrow = 0.5f;
        EXPECT_EQ(scene.draw(2000, 0.0f), 0);  // f = 0: nothing grows
        const uint32_t white = 0x00FFFFFF;
        for (int y = 198; y <= 321; ++y)
            for (int x = 418; x <= 581; ++x) {
                const uint32_t p = screenAt(x, y);
                const bool outline = ((y == 199 || y == 260) && x >= 419 && x <= 500) ||
                                     ((x == 419 || x == 500) && y >= 199 && y <= 260);
                if (outline)
                    ASSERT_EQ(p, white) << x << ", " << y;
                else if (x >= 420 && x < 500 && y >= 200 && y < 260)
                    ASSERT_TRUE(isGrey(p)) << x << ", " << y;
                else if (x >= 420 && x < 580 && y >= 200 && y < 320)
                    ASSERT_EQ(p, 0u) << x << ", " << y;
                else
                    ASSERT_EQ(p, kBackground) << x << ", " << y;
            }
    });
}

// Frames every 50 ms that count double: the box is open by t = 2201 and
// shows noise only; noiseFade reaches 1 at t = 4201, after which the box
// shows the plasma of the frame's t and nothing of the noise.
TEST(RollingCube, NoiseGivesWayToPlasma)
{
    inFreshProcess([] {
        addRollingCubePictures();
        RollingCube scene(devices());
        play(scene, 1, 2951, 50, 2.0f);
        EXPECT_EQ(RollingCube::persistent.boxGrow, 1.0f);
        EXPECT_EQ(RollingCube::persistent.noiseFade, 0.0f);
        std::vector<int> levels(256, 0);
        for (int y = 200; y < 320; ++y)
            for (int x = 420; x < 580; ++x) {
                ASSERT_TRUE(isGrey(screenAt(x, y))) << x << ", " << y;
                ++levels[screenAt(x, y) & 0xFF];
            }
        int distinct = 0;
        for (int n : levels) distinct += n > 0;
        EXPECT_GT(distinct, 200);

        play(scene, 3001, 5001, 50, 2.0f);
        EXPECT_EQ(RollingCube::persistent.noiseFade, 1.0f);
        SDL_Surface* reference = devices()->video->createSurface(160, 120);
        gfx::Plasma plasma;
        plasma.init(devices(), reference);
        plasma.draw(5001, 0, 0, -1.0f);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                ASSERT_EQ(screenAt(420 + x, 200 + y), testsupport::pixelAt(reference, x, y)) << x << ", " << y;
    });
}

// The cross-fade window gets frames worth half a frame each: crossFade stops
// near 0.5. The welcome line stays half visible up to t = 12709 and is gone
// after; the first cross is still drawn at the end of the scene.
TEST(RollingCube, CrossFadeKeepsWhatItReachedAndTheSceneEnds)
{
    inFreshProcess([] {
        addRollingCubePictures();
        RollingCube scene(devices());
        play(scene, 0, 10680, 40, 1.0f);
        EXPECT_EQ(RollingCube::persistent.crossFade, 0.0f);
        play(scene, 10720, 12680, 40, 0.5f);
        EXPECT_EQ(scene.draw(12709, 0.0f), 0);
        const float reached = RollingCube::persistent.crossFade;
        EXPECT_NEAR(reached, 0.5f, 1e-5f);
        const int halfWhite = int(255 * (1.0 - reached) + 0x20 * double(reached));
        EXPECT_EQ(red(screenAt(36, 21)), halfWhite);

        EXPECT_EQ(scene.draw(12710, 1.0f), 0);
        EXPECT_EQ(screenAt(36, 21), kBackground);

        // "Let's dance!" half a second before the end, whatever the length.
        const long letsDance = RollingCube::kLength - 500;
        play(scene, 12750, letsDance - 10, 40, 1.0f);
        EXPECT_EQ(RollingCube::persistent.crossFade, reached);
        EXPECT_EQ(scene.draw(letsDance, 1.0f), 0);
        EXPECT_EQ(screenAt(420, 390), kBackground);
        EXPECT_EQ(scene.draw(letsDance + 1, 1.0f), 0);
        EXPECT_EQ(screenAt(420, 390), kGlyph);  // "L" of "Let's dance!" at (418, 385)
        EXPECT_EQ(scene.draw(RollingCube::kLength - 1, 1.0f), 0);
        EXPECT_EQ(screenAt(420, 390), kGlyph);
        // Every line pixel of the first cross's middle copies is lighter than
        // the background.
        SDL_Surface* cube = scene.cubes[0].surface;
        for (int py = 0; py < cube->h; ++py)
            for (int px = 0; px < cube->w; ++px)
                if (testsupport::pixelAt(cube, px, py) != tio::kTransparent) {
                    EXPECT_GT(red(screenAt(206 + px, 220 + py)), 0x20) << px << ", " << py;
                }

        SDL_Surface* back = devices()->video->backbuffer;
        const std::vector<uint32_t> lastFrame(static_cast<uint32_t*>(back->pixels),
                                              static_cast<uint32_t*>(back->pixels) + 640 * 480);
        EXPECT_EQ(scene.draw(RollingCube::kLength, 1.0f), 1);
        EXPECT_EQ(std::memcmp(back->pixels, lastFrame.data(), lastFrame.size() * 4), 0);
    });
}

}  // namespace
