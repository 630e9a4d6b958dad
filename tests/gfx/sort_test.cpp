#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/sort.h"
#include "gfxtest.h"

using testsupport::makeSurface;
using testsupport::pixelAt;

namespace {

constexpr uint32_t kMagenta = 0x00FF00FFu;

// Sprites of one colour each, so the picture tells which one is on top.
struct SortTest : ::testing::Test {
    void SetUp() override
    {
        sort.init(gfxtest::manager());
        dest = makeSurface(12, 12, gfxtest::kBackground);
    }
    void TearDown() override
    {
        for (SDL_Surface* s : owned) SDL_FreeSurface(s);
        SDL_FreeSurface(dest);
    }
    SDL_Surface* sprite(int w, int h, uint32_t colour)
    {
        owned.push_back(makeSurface(w, h, colour));
        return owned.back();
    }
    // The destination as text, one letter per pixel: '.' background, else the
    // letter of the sprite colour found there.
    std::vector<std::string> picture() const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < dest->h; ++y) {
            std::string row;
            for (int x = 0; x < dest->w; ++x) {
                const uint32_t p = pixelAt(dest, x, y);
                row += p == gfxtest::kBackground ? '.' : p == kRed ? 'r' : p == kGreen ? 'g' : p == kBlue ? 'b' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    static constexpr uint32_t kRed = 0x00FF0000u, kGreen = 0x0000FF00u, kBlue = 0x000000FFu;
    gfx::Sort sort;
    SDL_Surface* dest = nullptr;
    std::vector<SDL_Surface*> owned;
};

TEST_F(SortTest, EmptyListDrawsNothing)
{
    sort.blitObjects(dest);
    EXPECT_EQ(picture(), std::vector<std::string>(12, std::string(12, '.')));
}

TEST_F(SortTest, NewSpriteSitsAtTheOriginShown)
{
    sort.addObject(sprite(2, 2, kRed));
    ASSERT_EQ(sort.objects.size(), 1u);
    EXPECT_EQ(sort.objects[0].x, 0);
    EXPECT_EQ(sort.objects[0].y, 0);
    EXPECT_TRUE(sort.objects[0].draw);
    sort.blitObjects(dest);
    EXPECT_EQ(picture()[0], "rr..........");
    EXPECT_EQ(picture()[1], "rr..........");
    EXPECT_EQ(picture()[2], "............");
}

TEST_F(SortTest, LowerBottomEdgeIsDrawnLater)
{
    const struct {
        const char* name;
        int h0, y0, h1, y1;  // sprite 0 red, sprite 1 blue, both 4 wide at x 2 and 4
        char onTop;          // which colour the overlap at column 4..5 shows
    } cases[] = {
        {"same height and row: registration order", 4, 3, 4, 3, 'b'},
        {"tall sprite reaching lower wins though its top is higher", 10, 1, 5, 5, 'r'},
        {"bottom edges one row apart", 5, 2, 5, 3, 'b'},
        {"sprite 1 higher up goes below", 5, 4, 5, 2, 'r'},
    };
    for (const auto& c : cases) {
        gfx::Sort s;
        s.init(gfxtest::manager());
        s.addObject(sprite(4, c.h0, kRed));
        s.addObject(sprite(4, c.h1, kBlue));
        s.changeObject(0, 2, c.y0);
        s.changeObject(1, 4, c.y1);
        SDL_FillRect(dest, nullptr, gfxtest::kBackground);
        s.blitObjects(dest);
        const int overlapRow = std::max(c.y0, c.y1);
        EXPECT_EQ(picture()[overlapRow][4], c.onTop) << c.name;
        EXPECT_EQ(picture()[overlapRow][2], 'r') << c.name;
        EXPECT_EQ(picture()[overlapRow][7], 'b') << c.name;
        // The registered list is never reordered.
        EXPECT_EQ(s.objects[0].x, 2);
        EXPECT_EQ(s.objects[1].x, 4);
    }
}

TEST_F(SortTest, TiesKeepRegistrationOrderAmongMany)
{
    // Forty sprites on the same bottom row, each one column right of the
    // last (more than a small-list insertion sort would see): a stable order
    // leaves a staircase in which every later sprite covers the one before.
    SDL_FreeSurface(dest);
    dest = makeSurface(42, 8, gfxtest::kBackground);
    const uint32_t colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 40; ++i) {
        sort.addObject(sprite(2, 3, colours[i % 3]));
        sort.changeObject(i, i, 4);
    }
    sort.blitObjects(dest);
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += "rgb"[i % 3];
    expected += "r.";  // the right column of sprite 39 (red)
    EXPECT_EQ(picture()[5], expected);
}

TEST_F(SortTest, HiddenSpritesKeepTheirPlace)
{
    sort.addObject(sprite(3, 3, kRed));
    sort.addObject(sprite(3, 3, kBlue));
    sort.changeObject(0, 1, 1);
    sort.changeObject(1, 6, 6);
    sort.setDraw(0, false);
    sort.blitObjects(dest);
    EXPECT_EQ(picture()[1], "............");
    EXPECT_EQ(picture()[6], "......bbb...");

    sort.setDraw(0, true);
    SDL_FillRect(dest, nullptr, gfxtest::kBackground);
    sort.blitObjects(dest);
    EXPECT_EQ(picture()[1], ".rrr........");
    EXPECT_EQ(picture()[6], "......bbb...");
}

TEST_F(SortTest, MagentaIsLeftOutAndSpritesAreClipped)
{
    SDL_Surface* ring = makeSurface(3, 3, {kGreen, kGreen, kGreen, kGreen, kMagenta, kGreen, kGreen, kGreen, kGreen});
    owned.push_back(ring);
    sort.addObject(sprite(12, 6, kRed));  // key 6: drawn first
    sort.addObject(ring);
    sort.addObject(sprite(4, 4, kBlue));
    sort.changeObject(1, 4, 4);  // key 7
    sort.changeObject(2, 10, 10);  // key 14: drawn last, half outside
    sort.blitObjects(dest);
    EXPECT_EQ(picture()[5], "rrrrgrgrrrrr");
    EXPECT_EQ(picture()[11], "..........bb");
}

TEST_F(SortTest, UnregisteredIndicesAreIgnored)
{
    sort.addObject(sprite(2, 2, kRed));
    sort.changeObject(1, 5, 5);
    sort.changeObject(-1, 5, 5);
    sort.setDraw(7, false);
    ASSERT_EQ(sort.objects.size(), 1u);
    EXPECT_EQ(sort.objects[0].x, 0);
    EXPECT_TRUE(sort.objects[0].draw);
}

TEST(SortCompare, OrdersBySignedKey)
{
    const struct {
        int a, b;
        bool less;
    } cases[] = {{1, 2, true}, {2, 1, false}, {3, 3, false}, {-5, 2, true}, {2, -5, false}};
    for (const auto& c : cases) {
        gfx::Sort::obdata a, b;
        a.key = c.a;
        b.key = c.b;
        EXPECT_EQ(gfx::Sort::compare(a, b), c.less) << c.a << " < " << c.b;
    }
}

}  // namespace
