/*
 * Checks how gfx::Anim steps through its key frames by drawing solid-colour pictures and measuring
 * where the ink landed. The fixture puts two pictures in the shared texture store and gives each
 * test a fresh destination; a test then calls init, adds key frames by store name and draws. A
 * draw moves position first and paints the picture interpolated for the new position, so expected
 * boxes belong to the position after the step. A fade of -1 is passed where fading is not under
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/anim.h"
#include "gfxtest.h"

using testsupport::makeSurface;
using testsupport::pixelAt;

namespace {

// Must differ from gfxtest::kBackground, or inkBox would report the whole surface as ink.
constexpr uint32_t kInk = 0x00FF8000u;

// Where the picture landed: the bounding box of the ink pixels.
struct Box {
    int left, top, right, bottom;  // inclusive; left > right when nothing was drawn
};

Box inkBox(SDL_Surface* s)
{
    // Starts inside out so that the first ink pixel sets all four sides through min and max.
    // Without ink, right stays -1, which the tests below read as "nothing drawn".
    Box b{s->w, s->h, -1, -1};
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (pixelAt(s, x, y) == kInk) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

struct AnimTest : ::testing::Test {
    void SetUp() override
    {
        // Seen by every test of this program through the one texture store.
        static SDL_Surface* small = [] {
            // The initialiser of a static runs once per process, so the name is added a single
            // time however many tests run. TearDown leaves the picture alone because later tests
            // still look it up by name.
            SDL_Surface* s = makeSurface(4, 2, kInk);
            gfxtest::manager()->texture->add(s, "animsmall");
            return s;
        }();
        static SDL_Surface* wide = [] {
            SDL_Surface* s = makeSurface(64, 32, kInk);
            gfxtest::manager()->texture->add(s, "animwide");
            return s;
        }();
        (void)small;
        (void)wide;
        dest = makeSurface(300, 40, gfxtest::kBackground);
    }
    void TearDown() override { SDL_FreeSurface(dest); }
    SDL_Surface* dest = nullptr;
};

TEST_F(AnimTest, KeyFramesAreNumberedFromZero)
{
    gfx::Anim anim;
    anim.init(gfxtest::manager(), 0.5f);
    EXPECT_EQ(anim.count, 0);
    anim.addFrame("animsmall", 1.0f, 0, 0);
    anim.addFrame("animwide", 0.5f, 7, 9);
    EXPECT_EQ(anim.count, 2);
    ASSERT_EQ(anim.frames.size(), 2u);
    EXPECT_EQ(anim.frames[1].surface, gfxtest::manager()->texture->get("animwide"));
    EXPECT_EQ(anim.frames[1].scale, 0.5f);
    EXPECT_EQ(anim.frames[1].x, 7);
    EXPECT_EQ(anim.frames[1].y, 9);
    EXPECT_EQ(anim.duration, 0.5f);
}

TEST_F(AnimTest, EachDrawAdvancesByFrameTimeOverDuration)
{
    gfx::Anim anim;
    anim.init(gfxtest::manager(), 0.5f);
    for (int i = 0; i < 3; ++i) anim.addFrame("animsmall", 1.0f, 0, 0);
    // A draw adds f * 0.04 / duration to position: 0.08 for f = 1 and duration 0.5. These sums are
    // not exact in binary, hence EXPECT_NEAR.
    const float expected[] = {0.08f, 0.16f, 0.24f, 0.32f};
    for (float want : expected) {
        anim.draw(dest, 1.0f, -1.0f, false);
        EXPECT_NEAR(anim.position, want, 1e-6f);
    }
    anim.draw(dest, 2.0f, -1.0f, false);  // a slow frame moves twice as far
    EXPECT_NEAR(anim.position, 0.48f, 1e-6f);
}

TEST_F(AnimTest, InterpolatesTowardsTheNextKeyFrameAndLoops)
{
    // duration 0.04: a speed of s advances position by exactly s.
    const struct {
        // The fraction of the new position weights the two neighbouring key frames. From 1.0 by
        // 0.25 it is 1.25: x = 100 + 0.25 * 100 = 125, y = 10 + 2.5, cut to 12, and scale = 1.5 +
        // 0.125 = 1.625.
        float before, speed;
        int left, top;
        float scale, positionAfter;
    } cases[] = {
        {0.0f, 0.5f, 50, 5, 1.25f, 0.5f},
        {1.0f, 0.25f, 125, 12, 1.625f, 1.25f},
        {1.75f, 0.25f, 200, 20, 2.0f, 0.0f},   // reaches the last key frame: drawn there, then back to 0
        {2.0f, 0.5f, 100, 10, 1.5f, 0.0f},     // the last key frame moves towards key frame 0
        {0.0f, 0.0f, 0, 0, 1.0f, 0.0f},
        {1.5f, 5.0f, 50, 5, 1.25f, 0.0f},      // a jump past the end wraps: 6.5 draws as 0.5
    };
    for (const auto& c : cases) {
        gfx::Anim anim;
        anim.init(gfxtest::manager(), 0.04f);
        anim.addFrame("animsmall", 1.0f, 0, 0);
        anim.addFrame("animsmall", 1.5f, 100, 10);
        anim.addFrame("animsmall", 2.0f, 200, 20);
        anim.position = c.before;
        SDL_FillRect(dest, nullptr, gfxtest::kBackground);
        anim.draw(dest, c.speed, -1.0f, false);
        const Box b = inkBox(dest);
        EXPECT_EQ(b.left, c.left) << "from " << c.before << " by " << c.speed;
        EXPECT_EQ(b.top, c.top) << "from " << c.before << " by " << c.speed;
        EXPECT_FLOAT_EQ(anim.scale, c.scale) << "from " << c.before << " by " << c.speed;
        // Sizes are cut, not rounded: scale 1.625 makes 4 x 2 into 6.5 x 3.25, which is drawn as 6
        // x 3.
        EXPECT_EQ(b.right - b.left + 1, int(4 * c.scale)) << "from " << c.before << " by " << c.speed;
        EXPECT_EQ(b.bottom - b.top + 1, int(2 * c.scale)) << "from " << c.before << " by " << c.speed;
        EXPECT_FLOAT_EQ(anim.position, c.positionAfter) << "from " << c.before << " by " << c.speed;
        EXPECT_EQ(anim.frames.size(), 3u);  // no key frame is made up on the way
    }
}

TEST_F(AnimTest, ScalesThePictureAndPassesCentreOn)
{
    gfx::Anim anim;
    anim.init(gfxtest::manager(), 1.0f);
    anim.addFrame("animwide", 0.5f, 100, 20);
    anim.draw(dest, 0.0f, -1.0f, true);
    const Box b = inkBox(dest);
    EXPECT_EQ(b.left, 84);  // 32 x 16, centred on (100, 20)
    EXPECT_EQ(b.right, 115);
    EXPECT_EQ(b.top, 12);
    EXPECT_EQ(b.bottom, 27);
}

TEST_F(AnimTest, FadeIsPassedOn)
{
    gfx::Anim anim;
    anim.init(gfxtest::manager(), 1.0f);
    anim.addFrame("animsmall", 1.0f, 3, 3);
    anim.draw(dest, 0.0f, 1.0f, false);  // fully faded: channels unchanged
    EXPECT_EQ(inkBox(dest).right, -1);
    EXPECT_EQ(pixelAt(dest, 3, 3), gfxtest::kBackground);
    // The destination needs no refill here, since the fully faded draw left the background as it
    // was.
    anim.draw(dest, 0.0f, 0.0f, false);
    EXPECT_EQ(pixelAt(dest, 3, 3), kInk);
}

TEST_F(AnimTest, NoKeyFrameDrawsNothing)
{
    gfx::Anim anim;
    anim.init(gfxtest::manager(), 0.5f);
    anim.draw(dest, 1.0f, -1.0f, false);
    EXPECT_EQ(inkBox(dest).right, -1);
    // inkBox sees nothing but kInk, so each pixel is compared to catch a stray one of another
    // colour.
    for (int y = 0; y < dest->h; ++y)
        for (int x = 0; x < dest->w; ++x) ASSERT_EQ(pixelAt(dest, x, y), gfxtest::kBackground);
    EXPECT_TRUE(anim.frames.empty());
}

}  // namespace
