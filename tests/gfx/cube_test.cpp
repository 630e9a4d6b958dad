/*
 * Pins down gfx::Cube, a spinning wireframe drawn into its own small picture, from corner
 * coordinates through projection to single line pixels. The fixture sets up a cube of size 10,
 * whose picture is 30 x 30. Some tests go through draw, which clears the picture, renders at the
 * current angle and then advances it; others call render or drawLine directly and so clear the
 * picture themselves. drawLine also feeds a trail of recent line starts, state that lives in the
 * cube and carries over from line to line.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gfx/cube.h"
#include "gfxtest.h"

using testsupport::pixelAt;

namespace {

constexpr uint32_t kMagenta = 0x00FF00FFu;
constexpr uint32_t kWhite = 0x00FFFFFFu;

struct CubeTest : ::testing::Test {
    void SetUp() override { cube.init(gfxtest::manager(), 10); }
    // For tests that bypass draw: without this, pixels of the previous case would still be in the
    // picture.
    void clear() { SDL_FillRect(cube.surface, nullptr, kMagenta); }
    gfx::Cube cube;
};

// The picture as text: '.' magenta, '#' white, '?' anything else.
std::vector<std::string> picture(SDL_Surface* s)
{
    std::vector<std::string> rows;
    for (int y = 0; y < s->h; ++y) {
        std::string row;
        for (int x = 0; x < s->w; ++x) {
            const uint32_t p = pixelAt(s, x, y);
            // Trail colours come out as '?', so a picture expected to hold just '.' and '#' also
            // proves that no trail was painted.
            row += p == kMagenta ? '.' : p == kWhite ? '#' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(CubeTest, CornersAndPictureSize)
{
    // Corners 0..3 go round the face at z = 5, and corners 4..7 repeat the same x and y at z = -5.
    // Larger z is farther away, so 4..7 form the near face.
    const float vx[] = {5, -5, -5, 5, 5, -5, -5, 5};
    const float vy[] = {5, 5, -5, -5, 5, 5, -5, -5};
    const float vz[] = {5, 5, 5, 5, -5, -5, -5, -5};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cube.vx[i], vx[i]) << i;
        EXPECT_EQ(cube.vy[i], vy[i]) << i;
        EXPECT_EQ(cube.vz[i], vz[i]) << i;
    }
    EXPECT_EQ(cube.width, 30);
    EXPECT_EQ(cube.height, 30);
    ASSERT_NE(cube.surface, nullptr);
    EXPECT_EQ(cube.surface->w, 30);
    EXPECT_EQ(cube.surface->h, 30);
    EXPECT_EQ(cube.surface->format->BitsPerPixel, 32);
    EXPECT_EQ(cube.surface->format->Rmask, 0x00FF0000u);

    gfx::Cube odd;
    odd.init(gfxtest::manager(), 7);  // h = 3: corners at 3 and -4
    EXPECT_EQ(odd.vx[0], 3);
    EXPECT_EQ(odd.vx[1], -4);
    EXPECT_EQ(odd.vz[4], -4);
    EXPECT_EQ(odd.width, 21);
}

TEST_F(CubeTest, ProjectedCorners)
{
    // 5 * 500 / 305 + 15 = 23.197 (far face), 5 * 500 / 295 + 15 = 23.475 (near).
    const float far = 23.1967f, farLow = 6.8033f, near = 23.4746f, nearLow = 6.5254f;
    // Angles are in degrees: a turns about the y axis, b about x, c about z. With a = 90, corner 0
    // goes from (5, 5, 5) to (5, 5, -5) and so gets near coordinates; b = 90 takes it to (5, -5,
    // 5), and c = 90 to (-5, 5, 5).
    const struct {
        float a, b, c;
        int corner;
        float sx, sy;
    } cases[] = {
        {0, 360, 0, 0, far, far},      {0, 360, 0, 1, farLow, far},   {0, 360, 0, 2, farLow, farLow},
        {0, 360, 0, 3, far, farLow},   {0, 360, 0, 4, near, near},    {0, 360, 0, 5, nearLow, near},
        {0, 360, 0, 6, nearLow, nearLow}, {0, 360, 0, 7, near, nearLow},
        // A quarter turn about each axis moves corner 0 (5, 5, 5) to another place.
        {90, 0, 0, 0, near, near},     {90, 0, 0, 1, far, far},
        {0, 90, 0, 0, far, farLow},    {0, 0, 90, 0, farLow, far},
    };
    for (const auto& c : cases) {
        clear();
        cube.render(c.a, c.b, c.c);
        EXPECT_NEAR(cube.sx[c.corner], c.sx, 0.01f) << c.a << " " << c.b << " " << c.c << " corner " << c.corner;
        EXPECT_NEAR(cube.sy[c.corner], c.sy, 0.01f) << c.a << " " << c.b << " " << c.c << " corner " << c.corner;
    }
    clear();
    cube.render(0, 360, 0);
    // rz already includes the viewing distance of 300, so the face at z = 5 reads 305 and the one
    // at z = -5 reads 295.
    EXPECT_NEAR(cube.rz[0], 305.0f, 0.01f);
    EXPECT_NEAR(cube.rz[4], 295.0f, 0.01f);
    // The turn uses pi = 3.1416, so 360 degrees is not quite a full turn:
    // 5 - 5 * sin(6.2832) = 4.9999265 (with the true pi it would be 4.9999991).
    EXPECT_NEAR(cube.ry[0], 4.9999265f, 2e-6f);
}

TEST_F(CubeTest, SpinAdvancesAndResetsAt360)
{
    // The angle grows by speed * f and drops to exactly 0 on reaching 360, with no remainder kept:
    // 358 + 3 = 361 gives 0, not 1. A speed of 0 leaves it unchanged.
    const struct {
        float start;
        int speed;
        float f;
        float after;
    } cases[] = {
        {0, 4, 1.0f, 4}, {10, 4, 0.5f, 12}, {355, 4, 1.0f, 359}, {356, 4, 1.0f, 0}, {358, 3, 1.0f, 0},
        {100, 0, 3.0f, 100},
    };
    for (const auto& c : cases) {
        cube.angle = c.start;
        EXPECT_EQ(cube.draw(c.f, c.speed, true, false, true), cube.surface);
        EXPECT_EQ(cube.angle, c.after) << c.start << " + " << c.speed << " x " << c.f;
    }

    cube.angle = 0;
    // 89 steps of 4 give 356; the 90th reaches 360 and resets.
    for (int frame = 1; frame < 90; ++frame) cube.draw(1.0f, 4, false, false, false);
    EXPECT_EQ(cube.angle, 356.0f);
    cube.draw(1.0f, 4, false, false, false);
    EXPECT_EQ(cube.angle, 0.0f);
}

TEST_F(CubeTest, FrameAtAngleZero)
{
    // The flags are lines, trail and first pixel, in that order. The square is upright although
    // the speed is 4, because the angle advances after rendering. Both faces fall on the same
    // pixels: 23.197 and 23.475 are cut to 23, 6.803 and 6.525 to 6. An edge joining the faces is
    // shorter than a pixel and paints nothing.
    cube.draw(1.0f, 4, true, false, true);
    // The near face (corners 4..7) is the larger square; every line starts one
    // step away from its first corner.
    const std::vector<std::string> expected = {
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        ".......################.......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        "......#................#......",
        ".......################.......",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
        "..............................",
    };
    EXPECT_EQ(picture(cube.surface), expected);
}

TEST_F(CubeTest, FrameIsClearedToMagentaEveryTime)
{
    // The first call leaves lines and trail behind; the second has every flag off, so a blank
    // picture can come only from draw clearing it.
    cube.draw(1.0f, 30, true, true, true);
    cube.draw(1.0f, 30, false, false, false);
    const std::vector<std::string> blank(30, std::string(30, '.'));
    EXPECT_EQ(picture(cube.surface), blank);
}

TEST_F(CubeTest, LineSteps)
{
    struct Pixel {
        int x, y;
    };
    // A line takes int(longer extent) steps of one pixel along its longer axis, and the first
    // pixel is one step past the start. From (6, 1) to (2.5, 3) that is int(3.5) = 3 steps with y
    // growing by 2 / 3.5: 1.57, 2.14 and 2.71, cut to 1, 2 and 2.
    const struct {
        float x1, y1, x2, y2;
        bool lines, first;
        std::vector<Pixel> white;
        // The first pixel goes into the trail, cut to whole coordinates, even when drawFirst is
        // off.
        Pixel start;  // trail[0] afterwards
    } cases[] = {
        {0.5f, 2.5f, 5.5f, 2.5f, true, true, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}, {1, 2}},
        {0.5f, 2.5f, 5.5f, 2.5f, true, false, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}, {1, 2}},
        {0.5f, 2.5f, 5.5f, 2.5f, false, true, {{1, 2}}, {1, 2}},
        {2.0f, 5.0f, 2.0f, 1.0f, true, true, {{2, 4}, {2, 3}, {2, 2}, {2, 1}}, {2, 4}},
        {0.0f, 0.0f, 3.0f, 1.5f, true, true, {{1, 0}, {2, 1}, {3, 1}}, {1, 0}},
        {6.0f, 1.0f, 2.5f, 3.0f, true, true, {{5, 1}, {4, 2}, {3, 2}}, {5, 1}},
    };
    for (const auto& c : cases) {
        clear();
        cube.drawLines = c.lines;
        cube.drawFirst = c.first;
        // The trail is painted over the line, so leaving it on would recolour pixels that should
        // be white.
        cube.drawTrail = false;
        cube.drawLine(c.x1, c.y1, c.x2, c.y2);
        std::vector<std::string> expected(30, std::string(30, '.'));
        for (const Pixel& p : c.white) expected[p.y][p.x] = '#';
        EXPECT_EQ(picture(cube.surface), expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        EXPECT_EQ(cube.trail[0].x, c.start.x);
        EXPECT_EQ(cube.trail[0].y, c.start.y);
    }
}

TEST_F(CubeTest, LinesShorterThanAPixelDrawNothingButShiftTheTrail)
{
    const struct {
        float x1, y1, x2, y2;
    } cases[] = {{3.0f, 3.0f, 3.0f, 3.0f}, {1.0f, 1.0f, 1.9f, 1.5f}};
    for (const auto& c : cases) {
        clear();
        // Each entry gets its own position, so a shift by one shows at every index.
        for (int k = 0; k < gfx::Cube::kTrailLength; ++k) cube.trail[k] = {float(k % 30), float(k / 30)};
        // With all three flags on, the blank picture shows that a line of zero steps paints no
        // trail either.
        cube.drawLines = cube.drawFirst = cube.drawTrail = true;
        cube.drawLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(picture(cube.surface), std::vector<std::string>(30, std::string(30, '.')));
        EXPECT_EQ(cube.trail[0].x, 0.0f);  // stays until a drawn line overwrites it
        for (int k = 1; k < gfx::Cube::kTrailLength; ++k) {
            EXPECT_EQ(cube.trail[k].x, float((k - 1) % 30)) << k;
            EXPECT_EQ(cube.trail[k].y, float((k - 1) / 30)) << k;
        }
    }
}

TEST_F(CubeTest, TrailFadesFromGreyToBlue)
{
    clear();
    // After the shift, entry k (1..99) sits at (k % 10, k / 10).
    for (int k = 1; k < gfx::Cube::kTrailLength; ++k) cube.trail[k - 1] = {float(k % 10), float(k / 10)};
    // With lines off and the first pixel on, the line adds a single pixel in row 20, clear of the
    // trail block in rows 0 to 9.
    cube.drawLines = false;
    cube.drawFirst = true;
    cube.drawTrail = true;
    cube.drawLine(20.0f, 20.0f, 25.0f, 20.0f);

    EXPECT_EQ(pixelAt(cube.surface, 21, 20), 0x00FEFEFEu);  // entry 0, over the white first pixel
    // Up to entry 27 the three channels are equal. From entry 28 on, green is 30 above red and
    // blue 40 above it: entry 50 is 157, 187, 197. The pair 27 and 28 fixes where the colour
    // changes.
    const struct {
        int k;
        uint32_t colour;
    } cases[] = {
        {1, 0x00FCFCFCu},  {27, 0x00BABABAu}, {28, 0x00D5F3FDu},
        {50, 0x009DBBC5u}, {98, 0x0023414Bu}, {99, 0x00203E48u},
    };
    for (const auto& c : cases) EXPECT_EQ(pixelAt(cube.surface, c.k % 10, c.k / 10), c.colour) << "k " << c.k;
    EXPECT_EQ(pixelAt(cube.surface, 22, 20), kMagenta);  // lines off
}

TEST(CubeOwnership, MovingKeepsOnePictureAndTheTrail)
{
    std::vector<gfx::Cube> cubes;
    for (int i = 0; i < 5; ++i) {
        cubes.emplace_back();  // reallocation moves the earlier cubes
        cubes.back().init(gfxtest::manager(), 10);
        cubes.back().draw(1.0f, 4 * (i + 1), true, true, true);
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cubes[i].angle, float(4 * (i + 1)));
        // Drawing once more shows that a cube still works after being moved, and adds 1 to its
        // angle.
        EXPECT_EQ(cubes[i].draw(1.0f, 1, true, false, true)->w, 30);
    }
    gfx::Cube moved(std::move(cubes[0]));
    // Reading the moved-from cube is deliberate: its pointer must be null so that one picture does
    // not end up with two owners.
    EXPECT_EQ(cubes[0].surface, nullptr);
    ASSERT_NE(moved.surface, nullptr);
    EXPECT_NE(moved.trail[0].x, 0.0f);
    // Assigns to a cube that already has a picture. The angle of 9 is 4 * 2 from the first loop
    // plus 1 from the second.
    moved = std::move(cubes[1]);
    EXPECT_EQ(moved.angle, 9.0f);
}

}  // namespace
