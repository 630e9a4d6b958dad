/*
 * Checks the plasma effect in two stages. init builds one index table per colour channel, with an
 * entry for each pixel of the surface, and draw computes three colour ramps for the given time and
 * looks each pixel's indices up in them. The tables can thus be tested without a frame, while the
 * ramps are read only after a draw. The public tables and ramps serve to rebuild the expected
 * pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gfx/plasma.h"
#include "gfxtest.h"

using testsupport::makeSurface;
using testsupport::pixelAt;

namespace {

struct PlasmaTest : ::testing::Test {
    void SetUp() override
    {
        surface = makeSurface(160, 120, gfxtest::kBackground);
        plasma.init(gfxtest::manager(), surface);
    }
    // Runs before the fixture's members are destroyed, so plasma outlives the surface it was given
    // and must not draw after this.
    void TearDown() override { SDL_FreeSurface(surface); }
    SDL_Surface* surface = nullptr;
    gfx::Plasma plasma;
};

// Worked out by hand (in double precision; every value lies well away from
// an integer boundary, so single-precision evaluation gives the same).
TEST_F(PlasmaTest, IndexTablesAtSamplePixels)
{
    const struct {
        int x, y;
        int red, green, blue;
    } cases[] = {
        {0, 0, 79, 54, 20},      {0, 60, 139, 106, 25},  {67, 30, 126, 43, 26},
        {3, 4, 90, 59, 20},      {159, 119, 81, 72, 35}, {80, 100, 153, 15, 31},
        {10, 50, 155, 103, 24},  {100, 20, 100, 34, 29},
    };
    ASSERT_EQ(plasma.redIndex.size(), 19200u);
    ASSERT_EQ(plasma.greenIndex.size(), 19200u);
    ASSERT_EQ(plasma.blueIndex.size(), 19200u);
    for (const auto& c : cases) {
        // Tables are row-major with 160 entries a row: (67, 30) is entry 4867, and (159, 119) is
        // 19199, the last. They cover the last column and row too, though draw leaves those pixels
        // alone.
        const size_t p = static_cast<size_t>(c.x + c.y * 160);
        EXPECT_EQ(plasma.redIndex[p], c.red) << c.x << "," << c.y;
        EXPECT_EQ(plasma.greenIndex[p], c.green) << c.x << "," << c.y;
        EXPECT_EQ(plasma.blueIndex[p], c.blue) << c.x << "," << c.y;
    }
}

TEST_F(PlasmaTest, IndicesStayInTheirRanges)
{
    // Smallest and largest entry of a table; it must not be empty, because both iterators are
    // dereferenced.
    const auto range = [](const std::vector<uint8_t>& v) {
        return std::make_pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    };
    const auto red = range(plasma.redIndex);
    const auto green = range(plasma.greenIndex);
    const auto blue = range(plasma.blueIndex);
    EXPECT_GE(red.first, 1);
    EXPECT_LE(red.second, 157);
    EXPECT_GE(green.first, 1);
    EXPECT_LE(green.second, 107);
    EXPECT_GE(blue.first, 1);
    EXPECT_LE(blue.second, 39);
}

TEST_F(PlasmaTest, FrameWritesAllButTheLastColumnAndRow)
{
    plasma.draw(0, 0, 0, -1.0f);
    // Pixel (0, 0) at t = 0: ramps at 79, 54, 20 give 33, 188, 56.
    EXPECT_EQ(pixelAt(surface, 0, 0), 0x0021BC38u);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            const uint32_t p = pixelAt(surface, x, y);
            if (x == 159 || y == 119) {
                EXPECT_EQ(p, gfxtest::kBackground) << x << "," << y;
            } else {
                const size_t i = static_cast<size_t>(x + y * 160);
                // The ramps still hold the values of the frame just drawn, so this ties each pixel
                // to its lookup, with red in bits 16 to 23, green in 8 to 15 and blue lowest. The
                // ramp values themselves are pinned by the fixed pixel above and by the ramp test
                // below.
                const uint32_t want = uint32_t(plasma.redRamp[plasma.redIndex[i]]) << 16 |
                                      uint32_t(plasma.greenRamp[plasma.greenIndex[i]]) << 8 |
                                      plasma.blueRamp[plasma.blueIndex[i]];
                EXPECT_EQ(p, want) << x << "," << y;
            }
        }
    }
}

TEST_F(PlasmaTest, PictureDependsOnTimeAlone)
{
    const auto snapshot = [&] {
        // Copies the pixels as one run, which relies on rows of 160 * 4 bytes with no padding
        // between them.
        return std::vector<uint32_t>(static_cast<uint32_t*>(surface->pixels),
                                     static_cast<uint32_t*>(surface->pixels) + 160 * 120);
    };
    plasma.draw(5000, 0, 0, -1.0f);
    const auto first = snapshot();
    plasma.draw(6000, 0, 0, -1.0f);
    const auto later = snapshot();
    // Same time as the first frame but other remaining arguments, and a different frame in
    // between: neither may leave a trace.
    plasma.draw(5000, 3, 7, 0.5f);
    EXPECT_EQ(snapshot(), first);
    // Without this, a draw that ignored the time or wrote nothing would pass.
    EXPECT_NE(later, first);
}

TEST_F(PlasmaTest, FullRampLevelStaysBrightInsteadOfWrapping)
{
    // At t = 0 the red ramp's entry 0 is 128 + 128 * cos(0) = 256.
    plasma.draw(0, 0, 0, -1.0f);
    // 256 does not fit a byte and would wrap to 0, turning the brightest point black, so the level
    // is held at 255.
    EXPECT_EQ(plasma.redRamp[0], 255);
    EXPECT_EQ(plasma.greenRamp[0], 128);
    EXPECT_EQ(plasma.blueRamp[0], 0);
    EXPECT_EQ(plasma.redRamp[32], 128);  // cos(pi / 2) is a hair above 0
    EXPECT_EQ(plasma.redRamp[64], 0);
}

TEST(PlasmaEdges, SurfacesOnePixelWideOrHighAreLeftAlone)
{
    const struct {
        // With the last column and row left out nothing remains to draw: 5 x 1 gives four columns
        // of zero rows.
        int w, h;
    } cases[] = {{1, 1}, {1, 5}, {5, 1}};
    for (const auto& c : cases) {
        SDL_Surface* s = makeSurface(c.w, c.h, gfxtest::kBackground);
        gfx::Plasma plasma;
        plasma.init(gfxtest::manager(), s);
        plasma.draw(1234, 0, 0, -1.0f);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) EXPECT_EQ(pixelAt(s, x, y), gfxtest::kBackground);
        SDL_FreeSurface(s);
    }
}

}  // namespace
