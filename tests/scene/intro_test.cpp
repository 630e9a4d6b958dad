// The intro driven directly with chosen (t, f) sequences, on small pictures
// of known colours. Every test runs in a fresh process: the scene's fades and
// growth values live for the whole program.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/intro.h"
#include "scenefixture.h"
#include "testsupport.h"

using scene::Intro;
using namespace scenetest;

namespace {

struct Probe {
    int x;
    int y;
    uint32_t colour;
};

void expectProbes(long t, const std::vector<Probe>& probes)
{
    for (const Probe& p : probes)
        EXPECT_EQ(screenAt(p.x, p.y), p.colour) << "t = " << t << " at (" << p.x << ", " << p.y << ")";
}

// Frames at t = from, from + step, ... up to and including `to`, all with f;
// every one must go on (return 0).
void play(Intro& intro, long from, long to, long step, float f)
{
    for (long t = from; t <= to; t += step) ASSERT_EQ(intro.draw(t, f), 0) << "t = " << t;
}

int red(uint32_t p) { return p >> 16 & 0xFF; }
int green(uint32_t p) { return p >> 8 & 0xFF; }

TEST(Intro, ConstructorRendersTheTextsAndShrinksTheSmallFlowers)
{
    addIntroPictures();
    Intro intro(devices());
    EXPECT_EQ(intro.presentsText->w, 304);
    EXPECT_EQ(intro.presentsText->h, 32);
    EXPECT_EQ(intro.releaseText->w, 133);
    ASSERT_EQ(intro.smallFlowers.size(), 9u);
    for (const auto& [k, picture] : intro.smallFlowers) {
        EXPECT_EQ(picture->w, 19);
        EXPECT_EQ(testsupport::pixelAt(picture, 18, 18), flowerColour(k));
    }
    // Record 0 has picture 0, then pictures 1..8 repeat: records 9 and 17 show
    // flower 1 again, record 20 flower 4.
    const int expected[21] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4};
    ASSERT_EQ(intro.flowers.size(), 21u);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(intro.flowers[i].pic, devices()->texture->get(("flower" + std::to_string(expected[i])).c_str()))
            << "record " << i;
    EXPECT_EQ(intro.flowers[20].x, 308);
    EXPECT_EQ(intro.flowers[20].y, 281);
}

TEST(Intro, TimeZeroDrawsNothing)
{
    inFreshProcess([] {
        addIntroPictures();
        Intro intro(devices());
        fillBackbuffer(kSentinel);
        EXPECT_EQ(intro.draw(0, 1.0f), 0);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) ASSERT_EQ(screenAt(x, y), kSentinel) << x << ", " << y;
        EXPECT_EQ(Intro::persistent.logoFade, 1.0f);
        EXPECT_EQ(Intro::persistent.flowerCount, -1);
    });
}

// With f = 75 every fade reaches 0 in the first frame of its window, so each
// layer shows fully from the first millisecond of its window on.
TEST(Intro, LayersStartAtTheFirstMillisecondOfTheirWindows)
{
    inFreshProcess([] {
        addIntroPictures();
        Intro intro(devices());
        fillBackbuffer(kSentinel);
        const Probe logo{230, 110, kLogo}, presents{170, 235, kGlyph}, release{256, 285, kGlyph},
            title{175, 365, kTitle}, smallFlower{325, 327, flowerColour(4)}, field{308, 281, flowerColour(4)},
            corner{639, 479, 0};
        struct Row {
            long t;
            std::vector<Probe> probes;
        };
        const std::vector<Row> rows = {
            {1, {logo, corner, {presents.x, presents.y, 0}}},
            {1000, {{presents.x, presents.y, 0}}},
            {1001, {presents, {release.x, release.y, 0}}},
            {3000, {{release.x, release.y, 0}}},
            {3001, {release, {title.x, title.y, 0}}},
            {3800, {{title.x, title.y, 0}}},
            {3801, {title, {smallFlower.x, smallFlower.y, kTitle}}},
            {5800, {{smallFlower.x, smallFlower.y, kTitle}}},
            {5801, {smallFlower, {field.x, field.y, kGlyph}}},
            {9000, {{field.x, field.y, kGlyph}}},
            {9001, {field}},
            // bloom has reached 684: the field is empty again.
            {12999, {{field.x, field.y, kGlyph}, logo, presents, title, smallFlower, corner}},
        };
        for (const Row& row : rows) {
            EXPECT_EQ(intro.draw(row.t, 75.0f), 0);
            expectProbes(row.t, row.probes);
        }
        EXPECT_EQ(intro.draw(13000, 75.0f), 1);
    });
}

// 25 frames per second: frames at 0, 40, ..., 12960, then the last drawn
// frame at 12999 and the finishing call at 13000.
TEST(Intro, FullRunAt25FramesPerSecondEndsWithTheSnapshotOfTheLastFrame)
{
    inFreshProcess([] {
        addIntroPictures();
        Intro intro(devices());
        play(intro, 0, 12960, 40, 1.0f);
        ASSERT_EQ(intro.draw(12999, 1.0f), 0);

        // Each fade window holds 74 frames (the frame at t = 0 draws nothing),
        // one short of a full fade.
        for (float fade : {Intro::persistent.logoFade, Intro::persistent.presentsFade, Intro::persistent.releaseFade, Intro::persistent.titleFade})
            EXPECT_NEAR(fade, 1.0f - 74.0f / 75.0f, 1e-5f);
        EXPECT_EQ(Intro::persistent.smallSize, 19.0f);
        EXPECT_NEAR(Intro::persistent.bloom, 457.0f, 0.01f);  // 100 frames of the field
        EXPECT_EQ(Intro::persistent.flowerCount, 21);
        // The logo at its last transparency over black (where no field flower
        // covers it); the small flower 8 at 19 x 19 centred on (488, 319).
        EXPECT_EQ(red(screenAt(400, 110)), int(200 * (74.0 / 75.0)));
        expectProbes(12999, {{479, 319, flowerColour(8)}, {497, 319, flowerColour(8)}, {478, 319, 0},
                             {498, 319, 0}, {488, 310, flowerColour(8)}, {488, 328, flowerColour(8)},
                             {488, 309, 0}, {488, 329, 0}});

        SDL_Surface* back = devices()->video->backbuffer;
        std::vector<uint32_t> lastFrame(static_cast<uint32_t*>(back->pixels),
                                        static_cast<uint32_t*>(back->pixels) + 640 * 480);
        // A magenta pixel in the back buffer does not reach the snapshot.
        static_cast<uint32_t*>(back->pixels)[5 + 7 * 640] = tio::kTransparent;
        lastFrame[5 + 7 * 640] = tio::kTransparent;

        EXPECT_EQ(intro.draw(13000, 1.0f), 1);
        EXPECT_EQ(std::memcmp(back->pixels, lastFrame.data(), lastFrame.size() * 4), 0)
            << "the finishing call drew into the back buffer";
        SDL_Surface* snapshot = devices()->texture->get("introscreen");
        ASSERT_NE(snapshot, back);
        ASSERT_EQ(snapshot->w, 640);
        ASSERT_EQ(snapshot->h, 480);
        lastFrame[5 + 7 * 640] = 0;
        EXPECT_EQ(std::memcmp(snapshot->pixels, lastFrame.data(), lastFrame.size() * 4), 0);
    });
}

// The worked example: bloom 457 shows records 17 to 20 at 287, 277, 267 and
// 257 pixels, centred on their points, each later one over the earlier.
TEST(Intro, FlowerFieldAtBloom457)
{
    inFreshProcess([] {
        addIntroPictures();
        Intro intro(devices());
        Intro::persistent.bloom = 457.0f;
        EXPECT_EQ(intro.draw(12999, 0.0f), 0);  // f = 0: nothing advances
        EXPECT_EQ(Intro::persistent.flowerCount, 21);
        const uint32_t c1 = flowerColour(1), c2 = flowerColour(2), c3 = flowerColour(3), c4 = flowerColour(4);
        expectProbes(12999, {
                                // record 17: columns 84..370, rows 26..312
                                {83, 40, 0}, {84, 40, c1}, {370, 40, c1}, {371, 40, 0}, {200, 25, 0}, {200, 26, c1},
                                // record 18: columns -18..258, rows 59..335
                                {0, 100, c2}, {10, 335, c2}, {10, 336, 0},
                                // record 19: rows 173..439
                                {100, 439, c3}, {100, 440, 0},
                                // record 20: columns 180..436, rows 153..409
                                {308, 152, c1}, {308, 153, c4}, {436, 281, c4}, {437, 281, 0},
                                // record 16 (297 pixels around (406, 150)) is gone
                                {550, 150, 0},
                                // the small flowers are still 1 x 1
                                {488, 319, flowerColour(8)}, {489, 319, 0},
                            });
    });
}

// Records from first = trunc(bloom / 684 * 21) + 3 upwards are drawn, none
// smaller than 1 x 1.
TEST(Intro, FlowerFieldFromItsFirstFrameToEmpty)
{
    struct Case {
        float bloom;
        float f;
        std::vector<Probe> probes;
    };
    const uint32_t c3 = flowerColour(3), c4 = flowerColour(4);
    const std::vector<Case> cases = {
        // first frame: bloom 5.56, records 3..20 all 1 x 1
        {1.0f, 1.0f, {{601, 34, c3}, {602, 34, 0}, {308, 281, c4}, {309, 281, 0}, {31, 36, 0}}},
        // first = 20: record 20 alone, 386 pixels, columns 115..500
        {586.0f, 0.0f, {{308, 281, c4}, {115, 281, c4}, {114, 281, 0}, {500, 281, c4}, {501, 281, 0}}},
        // first = 21: nothing
        {587.0f, 0.0f, {{308, 281, 0}, {115, 281, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bloom);
        inFreshProcess([&] {
            addIntroPictures();
            Intro intro(devices());
            Intro::persistent.bloom = c.bloom;
            EXPECT_EQ(intro.draw(9001, c.f), 0);
            expectProbes(9001, c.probes);
        });
    }
}

// Frames every 40 ms that each count only half a frame: every fade window
// ends with its layer half transparent, and the layer keeps that for the
// rest of the scene.
TEST(Intro, FadesAdvanceWithFNotWithT)
{
    inFreshProcess([] {
        addIntroPictures();
        Intro intro(devices());
        play(intro, 0, 9000, 40, 0.5f);
        const float expected = 1.0f - 74 * 0.5f / 75;
        for (float fade : {Intro::persistent.logoFade, Intro::persistent.presentsFade, Intro::persistent.releaseFade, Intro::persistent.titleFade})
            EXPECT_NEAR(fade, expected, 1e-5f);
        EXPECT_EQ(red(screenAt(230, 110)), int(200 * (1 - expected)));
        EXPECT_EQ(green(screenAt(175, 365)), int(200 * (1 - expected)));
        EXPECT_EQ(red(screenAt(170, 235)), int(255 * (1 - expected)));
    });
}

}  // namespace
