/*
 * Checks that the noise effect fills a rectangle with grey levels drawn from one register, in row
 * order, and touches no other pixel. The register is a static member, so its state outlives both a
 * test and an effect object. The fixture therefore rewinds it before each test, and a test that
 * compares two runs rewinds it again in between. Expected pixels come from a fixed list, from
 * single steps of next() or from an earlier drawing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/noice.h"
#include "gfxtest.h"

using testsupport::makeSurface;
using testsupport::pixelAt;

namespace {

// Read during static initialisation, before any test has drawn: the register
// the process starts with.
const uint32_t stateAtStart = gfx::Noice::noiseState;

struct NoiceTest : ::testing::Test {
    void SetUp() override
    {
        gfx::Noice::noiseState = gfx::Noice::kNoiseStart;
        noice.init(gfxtest::manager());
    }
    gfx::Noice noice;
};

// Plain TEST on the value saved at static initialisation: by the time a body runs, the fixture of
// an earlier test may have overwritten the register.
TEST(NoiceStart, ProcessStartsAt0x12345)
{
    EXPECT_EQ(stateAtStart, 0x12345u);
}

TEST_F(NoiceTest, FirstTenLevelsAndStateAfterThem)
{
    const uint32_t levels[] = {150, 203, 229, 114, 57, 28, 14, 7, 131, 65};
    SDL_Surface* s = makeSurface(10, 1, gfxtest::kBackground);
    noice.draw(s, 0, 0, 10, 1);
    // Multiplying by 0x010101 copies the level into red, green and blue: 150 (0x96) becomes
    // 0x00969696.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(pixelAt(s, x, 0), levels[x] * 0x010101u) << "x " << x;
    EXPECT_EQ(gfx::Noice::noiseState, 0x65A00048u);
    SDL_FreeSurface(s);
}

TEST_F(NoiceTest, RectangleIsWalkedRowByRowAndNothingOutsideChanges)
{
    SDL_Surface* s = makeSurface(5, 4, gfxtest::kBackground);
    noice.draw(s, 1, 1, 3, 2);
    // draw has moved the register on, so it is rewound for next() to yield the same six levels.
    gfx::Noice::noiseState = gfx::Noice::kNoiseStart;
    std::vector<uint32_t> expected;
    for (int i = 0; i < 6; ++i) expected.push_back(gfx::Noice::next() * 0x010101u);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            // Levels run on from one row to the next: pixel (2, 2) takes expected[1 * 3 + 1], the
            // fifth.
            const uint32_t want = inside ? expected[(y - 1) * 3 + (x - 1)] : gfxtest::kBackground;
            EXPECT_EQ(pixelAt(s, x, y), want) << x << "," << y;
        }
    }
    SDL_FreeSurface(s);
}

TEST_F(NoiceTest, WholeRowsMatchSingleSteps)
{
    // draw takes sixteen steps at once where a row allows it; every level and
    // the final state must be those of the one-step register.
    const uint32_t starts[] = {gfx::Noice::kNoiseStart, 1u, 0x40000000u, 0x7FFFFFFFu, 0x5A5A5A5Au, 0x0F0F0F0Fu};
    // Widths on either side of one and two blocks of sixteen: 33 is two blocks and one single
    // step, 15 has no block at all.
    const int widths[] = {1, 15, 16, 17, 31, 32, 33, 160};
    for (uint32_t start : starts) {
        for (int w : widths) {
            // One spare column on each side shows a write beyond the row's ends.
            SDL_Surface* s = makeSurface(w + 2, 3, gfxtest::kBackground);
            gfx::Noice::noiseState = start;
            noice.draw(s, 1, 0, w, 3);
            const uint32_t after = gfx::Noice::noiseState;
            gfx::Noice::noiseState = start;
            for (int y = 0; y < 3; ++y) {
                EXPECT_EQ(pixelAt(s, 0, y), gfxtest::kBackground);
                for (int x = 1; x <= w; ++x) {
                    const uint32_t want = gfx::Noice::next() * 0x010101u;
                    ASSERT_EQ(pixelAt(s, x, y), want) << std::hex << start << std::dec << " w " << w << " at " << x << "," << y;
                }
                EXPECT_EQ(pixelAt(s, w + 1, y), gfxtest::kBackground);
            }
            EXPECT_EQ(after, gfx::Noice::noiseState) << std::hex << start << std::dec << " w " << w;
            SDL_FreeSurface(s);
        }
    }
}

TEST_F(NoiceTest, StateRunsOnAcrossCallsAndObjects)
{
    SDL_Surface* once = makeSurface(4, 1, 0);
    noice.draw(once, 0, 0, 4, 1);
    const uint32_t stateAfterOne = gfx::Noice::noiseState;

    gfx::Noice::noiseState = gfx::Noice::kNoiseStart;
    SDL_Surface* twice = makeSurface(4, 1, 0);
    // A second object must continue where the first stopped, so 2 + 2 pixels equal 4 drawn in one
    // call.
    gfx::Noice other;
    other.init(gfxtest::manager());
    noice.draw(twice, 0, 0, 2, 1);
    other.draw(twice, 2, 0, 2, 1);

    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(twice, x, 0), pixelAt(once, x, 0)) << x;
    EXPECT_EQ(gfx::Noice::noiseState, stateAfterOne);
    SDL_FreeSurface(once);
    SDL_FreeSurface(twice);
}

TEST_F(NoiceTest, EmptyRectanglesWriteNothingAndKeepTheState)
{
    const struct {
        int w, h;
    } cases[] = {{0, 1}, {1, 0}, {0, 0}, {-1, 2}, {2, -1}};
    SDL_Surface* s = makeSurface(3, 3, gfxtest::kBackground);
    for (const auto& c : cases) {
        noice.draw(s, 0, 0, c.w, c.h);
        // No rewind between cases: an empty or negative size must not advance the register.
        EXPECT_EQ(gfx::Noice::noiseState, gfx::Noice::kNoiseStart) << c.w << "x" << c.h;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(pixelAt(s, x, y), gfxtest::kBackground);
    }
    SDL_FreeSurface(s);
}

}  // namespace
