// Compositing of tio::Video (blit, resizeSurface, warpSurface) against the
// plain transcription in reference.cpp, and the placements, transparency and
// fades the callers rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "reference.h"
#include "testsupport.h"
#include "tio/blitkernels.h"
#include "tio/fade.h"
#include "tio/rows.h"
#include "tio/video.h"

using testsupport::makeSurface;
using testsupport::pixelAt;

namespace {

// The object is built on the first call and then shared by every test here, so its back buffer
// carries over from one test to the next. The screen is only 32 x 24; the tests that draw on 640 x
// 480 surfaces pass their own destination.
tio::Video& video()
{
    static tio::Video v(32, 24, 32, false, false, "compositing");
    return v;
}

SDL_Surface* copyOf(SDL_Surface* s)
{
    // The caller owns the copy and must free it. One memcpy of w * h * 4 bytes is enough only
    // because these surfaces hold 32-bit pixels with no padding between rows; the tests index
    // pixels as x + y * w on the same ground. Top bytes are copied too.
    SDL_Surface* c = makeSurface(s->w, s->h, 0);
    std::memcpy(c->pixels, s->pixels, size_t(s->w) * size_t(s->h) * 4);
    return c;
}

// Index of the first word where a and b differ, or -1.
long firstDifference(SDL_Surface* a, SDL_Surface* b)
{
    const auto* pa = static_cast<const uint32_t*>(a->pixels);
    const auto* pb = static_cast<const uint32_t*>(b->pixels);
    // Whole words are compared, so a wrong top byte counts as a difference. The index runs row by
    // row, x = i % w and y = i / w, and b must be at least as large as a.
    for (long i = 0; i < long(a->w) * a->h; ++i)
        if (pa[i] != pb[i]) return i;
    return -1;
}

// The fade values the scenes produce: the ends, steps of 1/75 and of 0.02
// from 1 down to 0 (as exact multiples and as a float running down step by
// step), and a few others.
std::vector<float> sceneFades()
{
    // The neighbours of 0.5 and 1.0 are one float step away, so a shortcut meant for the exact
    // value must not be taken for them, or must give the same result. -0.0 compares equal to 0.0
    // but has its sign bit set.
    std::vector<float> fades = {0.0f, 1.0f, 0.5f, 0.25f, 0.75f, 0.1f, 0.3f, 0.7f, 0.9f, 0.999f, 0.001f,
                                1.0f / 3.0f, 2.0f / 3.0f, 0.123456f, std::nextafter(0.5f, 0.0f),
                                std::nextafter(0.5f, 1.0f), std::nextafter(1.0f, 0.0f), 1e-7f, -0.0f};
    for (int k = 0; k <= 75; ++k) fades.push_back(float(k) / 75.0f);
    for (int k = 0; k <= 50; ++k) fades.push_back(float(k) * 0.02f);
    for (float step : {1.0f / 75.0f, 0.02f}) {
        // Repeated subtraction gathers rounding error, so these values differ slightly from the
        // exact multiples above, and the last one can be a tiny positive remainder instead of 0.
        for (float f = 1.0f; f > 0.0f; f -= step) fades.push_back(f);
    }
    return fades;
}

// Fades outside 0..1 (and just beside -1.0, which still fades): the mix
// leaves 0..255 and is stored modulo 256.
std::vector<float> outOfRangeFades()
{
    // Exactly -1.0 is left out, because blit takes that value to mean a plain copy without a fade.
    return {-0.5f, 1.5f, 2.0f, -2.0f, 3.75f, 100.0f, -100.0f, std::nextafter(-1.0f, 0.0f),
            std::nextafter(-1.0f, -2.0f), std::nextafter(1.0f, 2.0f), -1e-9f};
}

std::vector<float> randomFades(int count)
{
    // The seed is fixed and the generator starts anew on each call, so a failure can be repeated
    // and a shorter list is the beginning of a longer one: the 60 fades are the first 60 of the
    // 300.
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> fades;
    for (int i = 0; i < count; ++i) fades.push_back(unit(random));
    return fades;
}

// Every pair (S, D) of channel values, in each of the three channels: picture
// pixel i holds grey i / 256 and destination pixel i grey i % 256 (grey is
// never magenta). Top bytes are set to show that they are ignored.
struct AllPairs {
    // Both surfaces belong to this struct and are freed with it. It has no copy operations of its
    // own, so pass it by reference; a copy would free them a second time.
    SDL_Surface* picture;
    SDL_Surface* destination;
    explicit AllPairs(int width)
    {
        // Rounded up so that all 65536 pairs fit. Width 256 gives 256 full rows; width 3 gives
        // 21846 rows, or 65538 pixels, and the last two start over with S = 0 and D = 0 and 1.
        const int height = (65536 + width - 1) / width;
        picture = makeSurface(width, height, 0);
        destination = makeSurface(width, height, 0);
        auto* p = static_cast<uint32_t*>(picture->pixels);
        auto* d = static_cast<uint32_t*>(destination->pixels);
        for (int i = 0; i < width * height; ++i) {
            // Pixel 513, for example, gets s = 2 and t = 1. The multiplication by 0x010101 puts
            // the value into all three channels: 0xC3020202 in the picture and 0x5A010101 in the
            // destination.
            const uint32_t s = (i / 256) & 0xFF, t = i % 256;
            p[i] = 0xC3000000u | s * 0x010101u;
            d[i] = 0x5A000000u | t * 0x010101u;
        }
    }
    ~AllPairs()
    {
        SDL_FreeSurface(picture);
        SDL_FreeSurface(destination);
    }
};

std::string describe(const AllPairs& pairs, SDL_Surface* got, SDL_Surface* want, long i, float fade)
{
    std::ostringstream s;
    // Nine significant digits are enough to give back the exact float, so a fade from a failure
    // message can be pasted into a test.
    s.precision(9);
    // S and D are read from the lowest channel, which is enough as all three are equal. They are
    // printed in decimal, because the switch to hex comes only before the two result words.
    s << "fade " << fade << ": S=" << (pixelAt(pairs.picture, int(i % pairs.picture->w), int(i / pairs.picture->w)) & 0xFF)
      << " D=" << (pixelAt(pairs.destination, int(i % pairs.picture->w), int(i / pairs.picture->w)) & 0xFF) << " got "
      << std::hex << static_cast<uint32_t*>(got->pixels)[i] << " want " << static_cast<uint32_t*>(want->pixels)[i];
    return s.str();
}

// Every kernel level this build and processor have, widest last; blit is
// left at the widest.
std::vector<tio::kernels::Level> levels()
{
    std::vector<tio::kernels::Level> all;
    // The comparison relies on the enumerators being declared from narrowest to widest. As the
    // last entry is the best level, a loop that selects each in turn ends with that one in use.
    for (auto level : {tio::kernels::Level::Plain, tio::kernels::Level::Sse2, tio::kernels::Level::Avx2})
        if (level <= tio::kernels::best()) all.push_back(level);
    return all;
}

const char* name(tio::kernels::Level level)
{
    return level == tio::kernels::Level::Plain ? "plain" : level == tio::kernels::Level::Sse2 ? "SSE2" : "AVX2";
}

// Draws the full table of pairs with both implementations, at whatever kernel level is current,
// and compares the results word for word. The caller selects the level beforehand.
void expectFadesMatchReference(int width, const std::vector<float>& fades)
{
    AllPairs pairs(width);
    for (float fade : fades) {
        // Drawing changes the destination, so each fade starts from two new copies; otherwise the
        // second fade would mix with the result of the first and no longer cover every pair.
        SDL_Surface* want = copyOf(pairs.destination);
        SDL_Surface* got = copyOf(pairs.destination);
        reference::blit(pairs.picture, want, 0, 0, 0, 0, fade, false);
        video().blit(pairs.picture, got, 0, 0, 0, 0, fade, false);
        const long i = firstDifference(got, want);
        EXPECT_EQ(i, -1) << name(tio::kernels::current()) << " " << (i >= 0 ? describe(pairs, got, want, i, fade) : "");
        SDL_FreeSurface(want);
        SDL_FreeSurface(got);
    }
}

// Each kernel level on rows of 256 pixels; rows of 3 pixels go through the
// plain code that ends every wide row.
TEST(Fade, EveryChannelPairMatchesTheFormulaAtEveryKernelLevel)
{
    for (auto level : levels()) {
        tio::kernels::use(level);
        // If the level had not taken effect, the loop would test another kernel again and still
        // pass.
        ASSERT_EQ(tio::kernels::current(), level);
        expectFadesMatchReference(256, sceneFades());
        expectFadesMatchReference(256, outOfRangeFades());
        expectFadesMatchReference(256, randomFades(level == tio::kernels::best() ? 300 : 60));
    }
}

TEST(Fade, EveryChannelPairMatchesTheFormulaInNarrowRows)
{
    // No level is selected here, so this runs at the one left by earlier tests. It makes no
    // difference to rows that are too short for the wide kernels.
    expectFadesMatchReference(3, sceneFades());
    expectFadesMatchReference(3, outOfRangeFades());
    expectFadesMatchReference(3, randomFades(60));
}

// The proof above only means something for the integer kernels if they are
// the ones in use: every fade the scenes produce has an integer formula; the
// table is for the others.
TEST(Fade, SceneFadesUseIntegerFormulasAndOthersTheTable)
{
    for (float fade : sceneFades()) {
        // Both ends stay in the check: 0.0 and -0.0 are not above zero and are not skipped, so
        // they must have an integer formula. Skipped are 1e-7 and any small remainder of the
        // running-down series.
        if (fade > 0.0f && fade < 1e-5f) continue;  // tiny fades may need the table
        EXPECT_NE(tio::fade::formulaFor(fade).kind, tio::fade::Kind::Table) << fade;
    }
    // These are the same 300 values that the widest kernel is checked with above.
    for (float fade : randomFades(300)) {
        if (fade < 1e-5f) continue;
        EXPECT_NE(tio::fade::formulaFor(fade).kind, tio::fade::Kind::Table) << fade;
    }
    // Even one float step above 1.0, and -1e-9, must go to the table.
    for (float fade : outOfRangeFades()) EXPECT_EQ(tio::fade::formulaFor(fade).kind, tio::fade::Kind::Table) << fade;
    EXPECT_EQ(tio::fade::formulaFor(0.5f).kind, tio::fade::Kind::Halves);
}

TEST(Fade, FormulaIsTheTruncatedMixStoredModulo256)
{
    // The fade is the destination's share: S * (1 - fade) + D * fade. For S = 200, D = 0 and fade
    // 1.5 that is 200 * -0.5 = -100, which is stored as 256 - 100 = 156.
    struct Case {
        unsigned s, d;
        float fade;
        unsigned want;
    } cases[] = {
        {201, 100, 0.5f, 150},  // 150.5 truncated, not rounded
        {255, 0, 0.5f, 127},
        {10, 250, 0.0f, 10},
        {10, 250, 1.0f, 250},
        {200, 0, 1.5f, 156},  // -100: its low byte
        {0, 200, 1.5f, 44},   // 300 modulo 256
    };
    for (const Case& c : cases) {
        // The plain formula is held against numbers worked out by hand as well. Otherwise an error
        // common to it and the fast formula would go unnoticed, since other tests only compare the
        // two sides.
        EXPECT_EQ(tio::fade::reference(c.s, c.d, c.fade), c.want) << c.s << " " << c.d << " " << c.fade;
        EXPECT_EQ(tio::fade::formulaFor(c.fade).apply(c.s, c.d), c.want) << c.s << " " << c.d << " " << c.fade;
    }
}

// A 10 x 10 picture with a different colour in every pixel and junk in the
// top bytes, drawn onto a 640 x 480 destination.
struct Stage {
    SDL_Surface* picture;
    SDL_Surface* destination;
    Stage(int pw = 10, int ph = 10)
    {
        // Pixel (3, 7) is 0xEE030780: the column in red, the row in green. The constant blue of
        // 0x80 keeps every pixel different from magenta and from the background 0x102030, so each
        // drawn pixel can be told apart and traced to its origin. Sizes up to 256 keep the colours
        // unique.
        picture = makeSurface(pw, ph, 0);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                static_cast<uint32_t*>(picture->pixels)[x + y * pw] = 0xEE000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x80;
        destination = makeSurface(640, 480, 0x00102030u);
    }
    ~Stage()
    {
        SDL_FreeSurface(picture);
        SDL_FreeSurface(destination);
    }
};

// Destination columns [left, left + w) and rows [top, top + h) hold the
// picture pixels starting at (sx, sy), top byte cleared; the rest is as it was.
void expectPlaced(const Stage& stage, int left, int top, int w, int h, int sx, int sy, const std::string& what)
{
    // Counts the wrong pixels so that only the first three are reported; a misplaced picture would
    // otherwise produce thousands of messages.
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // With w or h of 0 no pixel is inside, and the whole destination must be unchanged.
            // This is how the callers state that nothing was drawn.
            const bool inside = x >= left && x < left + w && y >= top && y < top + h;
            const uint32_t want =
                inside ? pixelAt(stage.picture, sx + x - left, sy + y - top) & 0x00FFFFFFu : 0x00102030u;
            if (pixelAt(stage.destination, x, y) != want && wrong++ < 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << pixelAt(stage.destination, x, y)
                              << " not " << want;
        }
}

TEST(Blit, PlacementAndClipping)
{
    // With centring, x and y name the middle, and half the size, rounded down, is subtracted: 101
    // x 51 at 320, 240 starts at 320 - 50 = 270 and 240 - 25 = 215. A cut on the left or top moves
    // the picture's start: at x = -5, column 5 lands in column 0.
    struct Case {
        const char* what;
        int pw, ph, x, y;
        bool centre;
        int left, top, w, h, sx, sy;  // expected: what lands where
    } cases[] = {
        {"inside", 10, 10, 100, 50, false, 100, 50, 10, 10, 0, 0},
        {"cut at the left", 10, 10, -5, 0, false, 0, 0, 5, 10, 5, 0},
        {"cut at the right", 10, 10, 635, 0, false, 635, 0, 5, 10, 0, 0},
        {"cut at the top and bottom", 10, 10, 20, -3, false, 20, 0, 10, 7, 0, 3},
        {"cut at the bottom", 10, 10, 20, 475, false, 20, 475, 10, 5, 0, 0},
        {"just off the right", 10, 10, 640, 0, false, 0, 0, 0, 0, 0, 0},
        {"just off the left", 10, 10, -10, 0, false, 0, 0, 0, 0, 0, 0},
        {"just off the bottom", 10, 10, 0, 480, false, 0, 0, 0, 0, 0, 0},
        {"centred, odd sizes", 101, 51, 320, 240, true, 270, 215, 101, 51, 0, 0},
        {"centred, even sizes", 10, 10, 5, 5, true, 0, 0, 10, 10, 0, 0},
        {"centred, cut", 10, 10, 0, 0, true, 0, 0, 5, 5, 5, 5},
    };
    for (const Case& c : cases) {
        // A new stage for each case, so that pixels drawn by one placement cannot hide or spoil
        // the next.
        Stage stage(c.pw, c.ph);
        video().blit(stage.picture, stage.destination, c.x, c.y, 0, 0, -1.0f, c.centre);
        expectPlaced(stage, c.left, c.top, c.w, c.h, c.sx, c.sy, c.what);
    }
}

TEST(Blit, MagentaIsNeverDrawnWhateverItsTopByte)
{
    for (float fade : {-1.0f, 0.0f, 0.5f, 1.0f}) {
        // The first two pixels are magenta with different top bytes. The other two miss it by one
        // step in blue or red and must be drawn, so the comparison has to use exactly the low 24
        // bits.
        SDL_Surface* picture = makeSurface(4, 1, {0x00FF00FFu, 0xFFFF00FFu, 0x00FF00FEu, 0x01FE00FFu});
        SDL_Surface* destination = makeSurface(4, 1, 0x77000000u);
        video().blit(picture, destination, 0, 0, 0, 0, fade, false);
        EXPECT_EQ(pixelAt(destination, 0, 0), 0x77000000u) << fade;  // skipped: keeps even its top byte
        EXPECT_EQ(pixelAt(destination, 1, 0), 0x77000000u) << fade;
        // Green is left out of the expected word because it is 0 in both picture and destination,
        // and so stays 0 at any fade.
        EXPECT_EQ(pixelAt(destination, 2, 0),
                  fade == -1.0f ? 0x00FF00FEu : uint32_t(tio::fade::reference(255, 0, fade)) << 16 |
                                                     uint32_t(tio::fade::reference(254, 0, fade)))
            << fade;
        // This holds even at fade 1.0, where the mix gives the destination's black: a drawn pixel
        // loses its top byte 0x77, a skipped one keeps it.
        EXPECT_NE(pixelAt(destination, 3, 0), 0x77000000u) << fade;
        SDL_FreeSurface(picture);
        SDL_FreeSurface(destination);
    }
}

TEST(Blit, FadeEnds)
{
    SDL_Surface* picture = makeSurface(3, 1, {0x00C96432u, 0x00FFFFFFu, 0xAA000000u});
    SDL_Surface* plain = makeSurface(3, 1, 0x12345678u);
    SDL_Surface* zero = makeSurface(3, 1, 0x12345678u);
    SDL_Surface* one = makeSurface(3, 1, 0x12345678u);
    // Red is 0x64 = 100 here instead of 0x34, so that 201 + 100 is odd and the half fade has a
    // fraction to cut off.
    SDL_Surface* half = makeSurface(3, 1, 0x12645678u);
    video().blit(picture, plain, 0, 0, 0, 0, -1.0f, false);
    video().blit(picture, zero, 0, 0, 0, 0, 0.0f, false);
    video().blit(picture, one, 0, 0, 0, 0, 1.0f, false);
    video().blit(picture, half, 0, 0, 0, 0, 0.5f, false);
    for (int x = 0; x < 3; ++x) {
        // Fade 0.0 takes the mixing path and -1.0 the copying path, yet both must give the same
        // words, cleared top byte included.
        EXPECT_EQ(pixelAt(zero, x, 0), pixelAt(plain, x, 0)) << x;
        EXPECT_EQ(pixelAt(one, x, 0), 0x00345678u) << x;  // channels kept, top byte cleared
    }
    EXPECT_EQ(pixelAt(plain, 0, 0), 0x00C96432u);
    // red: 201 over 100 -> 150; green 100 over 0x56 = 86 -> 93; blue 50 over 0x78 = 120 -> 85
    EXPECT_EQ(pixelAt(half, 0, 0), 0x00965D55u);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(plain);
    SDL_FreeSurface(zero);
    SDL_FreeSurface(one);
    SDL_FreeSurface(half);
}

TEST(Blit, ScaledSizesWithAZeroOrANegativeDrawNothing)
{
    // Both draws go onto one stage, plain and then faded and centred, as neither may leave a
    // trace.
    for (auto [w, h] : {std::pair{20, 0}, std::pair{0, 20}, std::pair{20, -3}, std::pair{-3, 20}}) {
        Stage stage;
        video().blit(stage.picture, stage.destination, 10, 10, w, h, -1.0f, false);
        video().blit(stage.picture, stage.destination, 10, 10, w, h, 0.5f, true);
        expectPlaced(stage, 0, 0, 0, 0, 0, 0, "size " + std::to_string(w) + "x" + std::to_string(h));
    }
    // Both negative: the natural size.
    Stage stage;
    video().blit(stage.picture, stage.destination, 10, 10, -1, -1, -1.0f, false);
    expectPlaced(stage, 10, 10, 10, 10, 0, 0, "size -1x-1");
}

TEST(Blit, ToScreenDrawsIntoTheBackBuffer)
{
    SDL_Surface* picture = makeSurface(2, 2, 0x00ABCDEFu);
    // Earlier draws may have left something in the shared back buffer, and the check below expects
    // 0 around the picture.
    video().fillScreenAll(0);
    // The 2 x 2 picture centred on 16, 12 starts at 16 - 1 = 15 and 12 - 1 = 11, hence columns 15
    // and 16 and rows 11 and 12.
    video().blitToScreen(picture, 16, 12, 0, 0, -1.0f, true);
    SDL_Surface* b = video().backbuffer;
    for (int y = 0; y < b->h; ++y)
        for (int x = 0; x < b->w; ++x)
            EXPECT_EQ(pixelAt(b, x, y), (x == 15 || x == 16) && (y == 11 || y == 12) ? 0x00ABCDEFu : 0u);
    SDL_FreeSurface(picture);
}

TEST(Resize, SamplesNearestNeighbourFromTheTopLeft)
{
    SDL_Surface* row10 = makeSurface(10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Target column x takes source column x * 10 / 4, rounded down: 0, 2.5, 5 and 7.5 give 0, 2, 5
    // and 7. Sampling at pixel centres would give other columns.
    SDL_Surface* down = video().resizeSurface(row10, 4, 1);
    EXPECT_EQ((std::vector<uint32_t>{pixelAt(down, 0, 0), pixelAt(down, 1, 0), pixelAt(down, 2, 0), pixelAt(down, 3, 0)}),
              (std::vector<uint32_t>{0, 2, 5, 7}));
    SDL_Surface* row2 = makeSurface(1, 2, {0xFF000011u, 0x00000022u});
    // Target row y takes source row y * 2 / 5, rounded down: 0, 0, 0, 1, 1. The first source pixel
    // has top byte 0xFF, and the expected 0x11 shows that resizing clears it.
    SDL_Surface* up = video().resizeSurface(row2, 1, 5);
    std::vector<uint32_t> got;
    for (int y = 0; y < 5; ++y) got.push_back(pixelAt(up, 0, y));
    EXPECT_EQ(got, (std::vector<uint32_t>{0x11, 0x11, 0x11, 0x22, 0x22}));

    Stage stage;
    // The same size still yields a new surface that the caller must free, with the top bytes
    // cleared.
    SDL_Surface* same = video().resizeSurface(stage.picture, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(pixelAt(same, x, y), pixelAt(stage.picture, x, y) & 0x00FFFFFFu);
    for (SDL_Surface* s : {row10, down, row2, up, same}) SDL_FreeSurface(s);
}

TEST(Warp, RotatesAStripWithWrapAround)
{
    SDL_Surface* strip = makeSurface(640, 2, 0);
    // The column takes the low 12 bits, enough for 640, and the row number sits above it, so each
    // word tells which strip pixel it came from.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 640; ++x) static_cast<uint32_t*>(strip->pixels)[x + 640 * y] = 0xFF000000u | (y << 12) | x;
    for (int shift : {-100, 0, -640, -1, -639}) {
        SDL_Surface* out = makeSurface(640, 4, 0x00ABCDEFu);
        video().warpSurface(strip, out, shift, 1);
        int wrong = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 640; ++x) {
                // Shift -100 puts strip column 100 in column 0, and column 540 wraps round to
                // strip column 0. A shift of -640 is a full turn and looks like 0. Rows 0 and 3
                // lie outside the two-row strip placed at y = 1 and must stay as they were.
                const uint32_t want = (y == 1 || y == 2) ? uint32_t(((y - 1) << 12) | ((x - shift) % 640)) : 0x00ABCDEFu;
                if (pixelAt(out, x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << "x=" << shift << " at " << x << "," << y << ": " << std::hex << pixelAt(out, x, y);
            }
        SDL_FreeSurface(out);
    }
    SDL_FreeSurface(strip);
}

// Random pictures (with magenta and junk top bytes), placements, sizes, fades
// and centring, at every kernel level: the destination must come out exactly
// as the reference draws it.
void randomDrawsMatchTheReference(int rounds, int bigEvery = 100);

TEST(Blit, RandomDrawsMatchTheReference)
{
    for (auto level : levels()) {
        tio::kernels::use(level);
        randomDrawsMatchTheReference(level == tio::kernels::best() ? 3000 : 1000);
    }
}

// A splitter that hands the rows over one at a time, the last first: rows
// that depended on each other or on a shared scratch row would come out
// wrong.
class BackwardsRows : public tio::RowSplitter {
public:
    void run(int rows, tio::RowBody body, void* context) override
    {
        ++calls;
        for (int r = rows - 1; r >= 0; --r) body(context, r, r + 1);
    }
    // Counts the draws or fills handed over, not the rows.
    int calls = 0;
};

TEST(Blit, RowsSplitAnyWayGiveTheSamePixels)
{
    BackwardsRows splitter;
    tio::setRowSplitter(&splitter);
    tio::kernels::use(tio::kernels::best());
    // Every second round is a full-size draw, 60 of the 120, because the count below needs enough
    // work that is large enough to be split.
    randomDrawsMatchTheReference(120, 2);
    // Fills too, and a surface drawn onto itself keeps its rows' order.
    SDL_Surface* s = makeSurface(640, 480, 0);
    // The last two arguments are the right and bottom limits, not a width and height: columns 3 to
    // 599 and rows 2 to 469 are filled.
    video().fillSurface(s, 0x00123456u, 3, 2, 600, 470);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(pixelAt(s, x, y), x >= 3 && x < 600 && y >= 2 && y < 470 ? 0x00123456u : 0u) << x << "," << y;
    // The multiplier is odd, so the low 24 bits differ for all 307200 pixels, and a row that lands
    // in the wrong place cannot go unnoticed.
    for (int i = 0; i < 640 * 480; ++i) static_cast<uint32_t*>(s->pixels)[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
    SDL_Surface* want = copyOf(s);
    // Each row is written one below where it is read, in the same surface, so the order decides
    // the result: from the top down, row 0 spreads through all rows; from the bottom up, the
    // picture just moves down by one.
    reference::blit(want, want, 0, 1, 0, 0, -1.0f, false);
    tio::setRowSplitter(nullptr);
    // The count is noted before the draw onto itself and must be the same after it: such a draw
    // has to bypass the splitter, which would run the rows in reverse.
    const int split = splitter.calls;
    tio::setRowSplitter(&splitter);
    video().blit(s, s, 0, 1, 0, 0, -1.0f, false);
    // The splitter is a local object and is taken out of use before it goes out of scope.
    tio::setRowSplitter(nullptr);
    EXPECT_EQ(splitter.calls, split);
    EXPECT_EQ(firstDifference(s, want), -1);
    EXPECT_GE(split, 20);  // the large draws went through it (those not clipped away)
    SDL_FreeSurface(s);
    SDL_FreeSurface(want);
}

void randomDrawsMatchTheReference(int rounds, int bigEvery)
{
    // The seed depends on the number of rounds, so runs of 3000, 1000 and 120 rounds use different
    // draws, while levels with equal rounds get the same ones.
    std::mt19937 random(7 + rounds);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const std::vector<float> fades = sceneFades();
    for (int round = 0; round < rounds; ++round) {
        // Round 0 is a full-size draw whatever bigEvery is.
        const bool big = round % bigEvery == 0;
        const int sw = big ? 640 : pick(1, 40), sh = big ? 480 : pick(1, 40);
        const int dw = big ? 640 : pick(1, 70), dh = big ? 480 : pick(1, 70);
        SDL_Surface* picture = makeSurface(sw, sh, 0);
        // About one pixel in ten is magenta with a random top byte; in purely random words it
        // would almost never occur.
        for (int i = 0; i < sw * sh; ++i)
            static_cast<uint32_t*>(picture->pixels)[i] =
                pick(0, 9) == 0 ? 0x00FF00FFu | uint32_t(pick(0, 255)) << 24 : uint32_t(random());
        SDL_Surface* want = makeSurface(dw, dh, 0);
        for (int i = 0; i < dw * dh; ++i) static_cast<uint32_t*>(want->pixels)[i] = uint32_t(random());
        SDL_Surface* got = copyOf(want);

        // The ranges reach past every edge, so some draws are cut and some miss the destination
        // altogether: a small picture is at most 40 wide and can start at -50, or at 80 beside a
        // destination of at most 70.
        const int x = big ? pick(-700, 700) : pick(-50, 80), y = big ? pick(-500, 500) : pick(-50, 80);
        // Both sizes stay 0 in about half of the rounds, which means the picture's natural size.
        int w = 0, h = 0;
        if (pick(0, 1)) {
            w = big ? 420 : pick(1, 90);
            h = big ? 480 : pick(1, 90);
        }
        // A quarter of the draws are plain, a quarter use a scene fade, and half take any value
        // from -0.2 to 1.2, so that fades outside 0..1 are mixed in as well.
        const int f = pick(0, 3);
        const float fade = f == 0 ? -1.0f : f == 1 ? fades[size_t(pick(0, int(fades.size()) - 1))]
                                                   : std::uniform_real_distribution<float>(-0.2f, 1.2f)(random);
        const bool centre = pick(0, 1);
        reference::blit(picture, want, x, y, w, h, fade, centre);
        video().blit(picture, got, x, y, w, h, fade, centre);
        const long i = firstDifference(got, want);
        // A mismatch leaves only this helper; a caller that loops over levels goes on with the
        // next one. The message holds every parameter of the draw.
        ASSERT_EQ(i, -1) << name(tio::kernels::current()) << ": picture " << sw << "x" << sh << " onto " << dw << "x" << dh << " at " << x << "," << y
                         << " size " << w << "x" << h << " fade " << fade << " centre " << centre << ": pixel " << i;
        for (SDL_Surface* s : {picture, want, got}) SDL_FreeSurface(s);
    }
}

TEST(Resize, RandomSizesMatchTheReference)
{
    std::mt19937 random(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 300; ++round) {
        // The sizes are independent of each other, so one picture may be enlarged in one direction
        // and reduced in the other.
        const int sw = pick(1, 50), sh = pick(1, 50), w = pick(1, 120), h = pick(1, 120);
        SDL_Surface* picture = makeSurface(sw, sh, 0);
        for (int i = 0; i < sw * sh; ++i) static_cast<uint32_t*>(picture->pixels)[i] = uint32_t(random());
        SDL_Surface* want = reference::resizeSurface(picture, w, h);
        SDL_Surface* got = video().resizeSurface(picture, w, h);
        ASSERT_EQ(firstDifference(got, want), -1) << sw << "x" << sh << " to " << w << "x" << h;
        for (SDL_Surface* s : {picture, want, got}) SDL_FreeSurface(s);
    }
}

TEST(Warp, RandomStripsMatchTheReference)
{
    std::mt19937 random(13);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 300; ++round) {
        const int dw = pick(1, 80), dh = pick(1, 10);
        const int sw = pick(1, dw), sh = pick(1, dh);
        // The strip always ends inside the destination on the right and bottom and may start up to
        // one full width to the left: with dw = 80 and sw = 30, x runs from -80 to 50. The strip
        // may be narrower than the destination, unlike in the test above.
        const int x = pick(-dw, dw - sw), y = pick(0, dh - sh);
        SDL_Surface* strip = makeSurface(sw, sh, 0);
        for (int i = 0; i < sw * sh; ++i) static_cast<uint32_t*>(strip->pixels)[i] = uint32_t(random());
        // Both start with the same non-zero fill, top byte included, so a pixel written by only
        // one of the two shows up.
        SDL_Surface* want = makeSurface(dw, dh, 0x55555555u);
        SDL_Surface* got = makeSurface(dw, dh, 0x55555555u);
        reference::warpSurface(strip, want, x, y);
        video().warpSurface(strip, got, x, y);
        ASSERT_EQ(firstDifference(got, want), -1) << sw << "x" << sh << " onto " << dw << "x" << dh << " at " << x << "," << y;
        for (SDL_Surface* s : {strip, want, got}) SDL_FreeSurface(s);
    }
}

}  // namespace
