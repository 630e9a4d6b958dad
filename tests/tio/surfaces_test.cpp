// Surface primitives of tio::Video: layout of new surfaces, single pixels and
// the rectangle fills with their fatal range checks.
#include <gtest/gtest.h>

#include <string>

#include "testsupport.h"
#include "tio/video.h"

using testsupport::makeSurface;
using testsupport::pixelAt;
using testsupport::runInChild;

namespace {

// Built by the first call and then shared by the tests in the process, so what one test draws into
// the back buffer is still there for the next.
tio::Video& video()
{
    static tio::Video v(16, 12, 32, false, false, "surfaces");
    return v;
}

TEST(Surfaces, NewSurfaceHasTheDrawingLayoutAndIsBlack)
{
    SDL_Surface* s = video().createSurface(7, 5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 7);
    EXPECT_EQ(s->h, 5);
    // Four bytes per pixel and no padding, so a pixel's index is x + y * w.
    EXPECT_EQ(s->pitch, 7 * 4);
    EXPECT_EQ(s->format->BitsPerPixel, 32);
    EXPECT_EQ(s->format->Rmask, 0x00FF0000u);
    EXPECT_EQ(s->format->Gmask, 0x0000FF00u);
    EXPECT_EQ(s->format->Bmask, 0x000000FFu);
    EXPECT_EQ(s->format->Amask, 0u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(pixelAt(s, x, y), 0u) << x << "," << y;
    video().freeSurface(s);
}

TEST(Surfaces, SetPixelPacksTheChannelsAndGetPixelIgnoresTheTopByte)
{
    // No byte of the starting value is zero, so the result below also shows that setPixel clears
    // the top byte.
    SDL_Surface* s = makeSurface(4, 3, 0x11111111u);
    video().setPixel(s, 2, 1, 255, 0, 255);
    EXPECT_EQ(pixelAt(s, 2, 1), 0x00FF00FFu);
    EXPECT_EQ(pixelAt(s, 1, 1), 0x11111111u);  // neighbours untouched
    EXPECT_EQ(pixelAt(s, 3, 1), 0x11111111u);

    // Written straight to memory, since setPixel takes no top byte. Index 3 + 2 * 4 = 11 is the
    // last pixel, and its 0xAB must not show up in any channel.
    static_cast<uint32_t*>(s->pixels)[3 + 2 * 4] = 0xAB123456u;
    tio::rgb c{};
    video().getPixel(s, &c, 3, 2);
    EXPECT_EQ(c.r, 0x12);
    EXPECT_EQ(c.g, 0x34);
    EXPECT_EQ(c.b, 0x56);
    video().getPixel(s, &c, 2, 1);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 255);
    SDL_FreeSurface(s);
}

TEST(Surfaces, FillCoversExactlyItsRectangle)
{
    // The second corner is exclusive: {2, 3, 5, 4} covers columns 2 to 4 of row 3. All corners lie
    // within the 9 x 7 surface, so even the empty and inverted rectangles must return without a
    // fatal error.
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {
        {0, 0, 9, 7},  // the whole surface
        {2, 3, 5, 4},  // one row of three
        {8, 6, 9, 7},  // the bottom-right pixel
        {4, 2, 4, 6},  // x1 == x2: nothing
        {5, 5, 3, 6},  // inverted: nothing
    };
    for (const Case& c : cases) {
        SDL_Surface* s = makeSurface(9, 7, 0x00123456u);
        video().fillSurface(s, 0x00ABCDEFu, c.x1, c.y1, c.x2, c.y2);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                // Needs no special case for empty or inverted rectangles: no x is both >= 5 and <
                // 3.
                const bool inside = x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
                EXPECT_EQ(pixelAt(s, x, y), inside ? 0x00ABCDEFu : 0x00123456u)
                    << "rect " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " at " << x << "," << y;
            }
        SDL_FreeSurface(s);
    }
}

TEST(Surfaces, FillAllAndTheScreenFillsDrawIntoTheBackBuffer)
{
    SDL_Surface* s = makeSurface(3, 2, 0);
    video().fillSurfaceAll(s, 0x00FF00FFu);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(pixelAt(s, x, y), 0x00FF00FFu);
    SDL_FreeSurface(s);

    // This surface belongs to the shared video, so unlike s it is not freed here.
    SDL_Surface* b = video().backbuffer;
    video().fillScreenAll(0x00010203u);
    // Must follow fillScreenAll, which would paint over it. It covers just pixels (1, 1) and (2,
    // 1).
    video().fillScreen(0x00FFFFFFu, 1, 1, 3, 2);
    for (int y = 0; y < b->h; ++y)
        for (int x = 0; x < b->w; ++x)
            EXPECT_EQ(pixelAt(b, x, y), (y == 1 && (x == 1 || x == 2)) ? 0x00FFFFFFu : 0x00010203u) << x << "," << y;
}

TEST(Surfaces, FillOutsideTheSurfaceIsFatalAndTheFirstFailingTestNamesIt)
{
    // On the 8 x 8 surface the first and third cases break both the x and the y limit, and the
    // message must name x. The other two break only the y limit.
    struct Case {
        int x1, y1, x2, y2;
        const char* message;
    } cases[] = {
        {-1, -1, 4, 4, "tio::Video::fillSurface - x is less than zero."},
        {0, -1, 4, 4, "tio::Video::fillSurface - y is less than zero."},
        {0, 0, 9, 9, "tio::Video::fillSurface - x is more than screen width."},
        {0, 0, 8, 9, "tio::Video::fillSurface - y is more than screen height."},
    };
    for (const Case& c : cases) {
        // The fatal check ends the process, so each case runs in its own child.
        const auto result = runInChild([&] {
            SDL_Surface* s = makeSurface(8, 8, 0);
            video().fillSurface(s, 0x00FFFFFFu, c.x1, c.y1, c.x2, c.y2);
        });
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_EQ(result.out, std::string("Error: ") + c.message + "\n");
    }
    // The edges themselves are inside.
    const auto edge = runInChild([] {
        // 8 equals the surface's size and is allowed because the end is exclusive; the last pixel
        // filled is (7, 7). The child must return normally and print nothing.
        SDL_Surface* s = makeSurface(8, 8, 0);
        video().fillSurface(s, 0x00FFFFFFu, 0, 0, 8, 8);
    });
    EXPECT_EQ(edge.status, testsupport::kReturned);
    EXPECT_EQ(edge.out, "");
}

}  // namespace
