/*
 * Checks gfx::Font against a synthetic sheet in which a pixel's colour tells its character, column
 * and row, so a wrong glyph or offset shows up as a wrong colour. sheetPixel is the single source:
 * makeSheet writes the sheet from it and the expected images are computed from it. The fixture
 * builds the sheet, hands it to the font and supplies a destination of 120 x 60. Tests then draw
 * at natural size, scaled, centred or faded, or build a strip with preDraw, and compare pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "gfxtest.h"

using testsupport::makeSurface;
using testsupport::pixelAt;

namespace {

constexpr uint32_t kMagenta = 0x00FF00FFu;
constexpr int kLastGlyph = 'Z';  // the test sheet holds '!' .. 'Z'
// Glyphs start at code 33, so '!' to 'Z' makes 90 - 32 = 58 cells of 19 pixels, 1102 in all.
constexpr int kSheetWidth = (kLastGlyph - 32) * 19;

// Pixel (k, r) of the glyph of c in the test sheet: a different colour for
// every character, column and row, some magenta holes, one black pixel, and
// junk in the top byte of row 3 (which must never reach a destination).
uint32_t sheetPixel(int c, int k, int r)
{
    // Comes before the hole test so that the black pixel exists in every glyph, even where (k + r
    // + c) is a multiple of 5.
    if (k == 1 && r == 0) return 0;
    if ((k + r + c) % 5 == 0) return kMagenta | (r == 3 ? 0xAB000000u : 0);
    // Each part fits its byte: k * 13 is at most 234 and r * 7 at most 217. Red is the character
    // code, at most 90, so an ordinary pixel cannot turn out magenta by accident.
    const uint32_t p = uint32_t(c) << 16 | uint32_t(k * 13) << 8 | uint32_t(r * 7);
    return r == 3 ? p | 0xAB000000u : p;
}

SDL_Surface* makeSheet()
{
    SDL_Surface* s = makeSurface(kSheetWidth, 32);
    for (int c = 33; c <= kLastGlyph; ++c)
        for (int r = 0; r < 32; ++r)
            for (int k = 0; k < 19; ++k)
                static_cast<uint32_t*>(s->pixels)[(c - 33) * 19 + k + r * kSheetWidth] = sheetPixel(c, k, r);
    return s;
}

using Image = std::vector<uint32_t>;

Image pixelsOf(SDL_Surface* s)
{
    const uint32_t* p = static_cast<uint32_t*>(s->pixels);
    // Reads the pixels as one block, which relies on 32-bit rows without padding between them.
    return Image(p, p + s->w * s->h);
}

struct FontTest : ::testing::Test {
    void SetUp() override
    {
        sheet = makeSheet();
        font.init(gfxtest::manager(), sheet);
        dest = makeSurface(kW, kH, gfxtest::kBackground);
    }
    void TearDown() override
    {
        SDL_FreeSurface(dest);
        // The fixture owns the sheet and frees it before the font member is destroyed, so the font
        // must not use it in its destructor.
        SDL_FreeSurface(sheet);
    }

    // What a text at natural size must look like: each character with a glyph
    // at x + i * 19, its magenta pixels left out; everything else background.
    Image expectedNatural(const char* text, int x, int y) const
    {
        Image out(kW * kH, gfxtest::kBackground);
        for (int i = 0; text[i]; ++i) {
            // Without the cast, a code such as 0xC8 would be negative where char is signed.
            const int c = static_cast<unsigned char>(text[i]);
            // A skipped character still takes up its cell, because the position comes from the
            // index i and not from the glyphs drawn.
            if (c < 33 || c > kLastGlyph) continue;
            for (int r = 0; r < 32; ++r) {
                for (int k = 0; k < 19; ++k) {
                    const int dx = x + i * 19 + k, dy = y + r;
                    // The top byte is dropped before the magenta test; otherwise the holes of row
                    // 3, stored as 0xABFF00FF, would count as ink.
                    const uint32_t p = sheetPixel(c, k, r) & 0x00FFFFFFu;
                    if (p == kMagenta || dx < 0 || dy < 0 || dx >= kW || dy >= kH) continue;
                    out[dx + dy * kW] = p;
                }
            }
        }
        return out;
    }

    static constexpr int kW = 120;
    static constexpr int kH = 60;
    SDL_Surface* sheet = nullptr;
    SDL_Surface* dest = nullptr;
    gfx::Font font;
};

TEST_F(FontTest, NaturalSizeTexts)
{
    // At x = 100, 'B' starts at 119 and shows a single column; at x = -25, 'A' ends at -7 and is
    // wholly outside. '[' is 91, the first code past the sheet. The literal after \xC8 is split
    // because 'B' would otherwise be read as another hex digit.
    const struct {
        const char* name;
        const char* text;
        int x, y;
    } cases[] = {
        {"two letters", "AB", 10, 20},
        {"space is an empty cell", "A B", 0, 0},
        {"empty text", "", 5, 5},
        {"first and last glyph of the sheet", "!Z", 3, 1},
        {"clipped at the right and bottom", "AB", 100, 40},
        {"clipped at the left and top", "AB", -25, -10},
        {"control character", "A\nB", 0, 0},
        {"code past the sheet", "A[~B", 0, 0},
        {"code above 127", "A\xC8" "B", 0, 0},
    };
    for (const auto& c : cases) {
        SDL_FillRect(dest, nullptr, gfxtest::kBackground);
        // A width and height of 0 select the natural glyph size, 19 x 32, as the advance of 19
        // confirms.
        font.draw(dest, c.text, c.x, c.y, 0, 0, -1.0f, false);
        EXPECT_EQ(pixelsOf(dest), expectedNatural(c.text, c.x, c.y)) << c.name;
        EXPECT_EQ(font.advance, 19);
    }
}

TEST_F(FontTest, TwoLettersCoverTheirColumns)
{
    font.draw(dest, "AB", 10, 20, 0, 0, -1.0f, false);
    int left = kW, right = -1, top = kH, bottom = -1;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (pixelAt(dest, x, y) == gfxtest::kBackground) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_EQ(left, 10);
    // Two cells of 19 from x = 10 end at 10 + 38 - 1 = 47.
    EXPECT_EQ(right, 47);
    EXPECT_EQ(top, 20);
    EXPECT_EQ(bottom, 51);
    EXPECT_EQ(pixelAt(dest, 11, 20), 0u);           // black is drawn
    EXPECT_EQ(pixelAt(dest, 29 + 2, 20), pixelAt(sheet, ('B' - 33) * 19 + 2, 0));
    EXPECT_EQ(pixelAt(dest, 10 + 3, 23), 0x00412715u);  // row 3: top byte dropped
}

// `colour` names the pixel being copied from the sheet: after a draw it holds
// the last one copied, the bottom-right pixel of the last glyph drawn (a
// space or a code without a glyph copies nothing and leaves it).
TEST_F(FontTest, ColourHoldsTheLastPixelCopied)
{
    const struct {
        const char* text;
        int last;  // the last character with a glyph
    } cases[] = {{"AB", 'B'}, {"!Z", 'Z'}, {"Q ", 'Q'}, {"M[~", 'M'}};
    for (const auto& c : cases) {
        font.colour = {1, 2, 3};
        font.draw(dest, c.text, 0, 0, 0, 0, -1.0f, false);
        // Column 18, row 31 is a hole for 'B' and 'Q' (18 + 31 + 66 = 115, a multiple of 5), so
        // colour must end up magenta there: it is set even for pixels that are not painted.
        const uint32_t p = sheetPixel(c.last, 18, 31);
        EXPECT_EQ(font.colour.r, (p >> 16) & 0xFF) << c.text;
        EXPECT_EQ(font.colour.g, (p >> 8) & 0xFF) << c.text;
        EXPECT_EQ(font.colour.b, p & 0xFF) << c.text;
    }
    font.colour = {1, 2, 3};
    font.draw(dest, " ", 0, 0, 0, 0, -1.0f, false);
    EXPECT_EQ(font.colour.r, 1);
    EXPECT_EQ(font.colour.g, 2);
    EXPECT_EQ(font.colour.b, 3);
}

TEST_F(FontTest, HalfSizeGlyphsAreNinePixelsApart)
{
    font.draw(dest, "AB", 5, 16, 9, 16, -1.0f, false);
    EXPECT_EQ(font.advance, 9);
    // 19 -> 9 columns samples 0, 2, 4, ..., 16; 32 -> 16 rows samples every other row.
    Image expected(kW * kH, gfxtest::kBackground);
    const char text[] = "AB";
    for (int i = 0; i < 2; ++i)
        for (int r = 0; r < 16; ++r)
            for (int k = 0; k < 9; ++k) {
                // Twice the index matches the scaling: column 8 of 9 comes from 8 * 19 / 9 = 16.9,
                // cut to 16, so columns 17 and 18 of the sheet are not sampled.
                const uint32_t p = sheetPixel(text[i], 2 * k, 2 * r) & 0x00FFFFFFu;
                if (p != kMagenta) expected[5 + i * 9 + k + (16 + r) * kW] = p;
            }
    EXPECT_EQ(pixelsOf(dest), expected);
}

TEST_F(FontTest, CentreAppliesToEachGlyph)
{
    font.draw(dest, "AB", 30, 30, 0, 0, -1.0f, false);
    const Image topLeft = pixelsOf(dest);
    SDL_FillRect(dest, nullptr, gfxtest::kBackground);
    // Half a glyph is 19 / 2 = 9 by 32 / 2 = 16, so (39, 46) centred equals (30, 30) from the top
    // left. The text as a whole is not centred.
    font.draw(dest, "AB", 39, 46, 0, 0, -1.0f, true);  // glyph A covers 30..48, rows 30..61
    EXPECT_EQ(pixelsOf(dest), topLeft);
}

TEST_F(FontTest, FadeMixesEveryGlyphPixel)
{
    font.draw(dest, "A", 0, 0, 0, 0, 0.5f, false);
    for (int r = 0; r < 32; ++r) {
        for (int k = 0; k < 19; ++k) {
            const uint32_t s = sheetPixel('A', k, r) & 0x00FFFFFFu;
            uint32_t want = gfxtest::kBackground;
            if (s != kMagenta) {
                want = 0;
                for (int shift : {16, 8, 0}) {
                    // The two halves are added before the cut to int: 65 and 33 give 32.5 + 16.5 =
                    // 49, while cutting each half first would give 48.
                    const int mix = int(((s >> shift) & 255) * 0.5 + ((gfxtest::kBackground >> shift) & 255) * 0.5);
                    want |= uint32_t(mix) << shift;
                }
            }
            EXPECT_EQ(pixelAt(dest, k, r), want) << k << "," << r;
        }
    }
}

TEST_F(FontTest, PreDrawMakesAStripOnMagenta)
{
    SDL_Surface* a = font.preDraw("A");
    ASSERT_EQ(a->w, 19);
    ASSERT_EQ(a->h, 32);
    // Holes are compared too: they stay magenta in the strip, and the junk in the top byte of row
    // 3 is gone.
    for (int r = 0; r < 32; ++r)
        for (int k = 0; k < 19; ++k)
            EXPECT_EQ(pixelAt(a, k, r), pixelAt(sheet, 608 + k, r) & 0x00FFFFFFu) << k << "," << r;
    // The caller owns the strip that preDraw returns and has to free it.
    SDL_FreeSurface(a);

    // Four characters make 4 * 19 = 76 pixels. The space and the control character leave magenta
    // cells at 19 and 38, and 'B' starts at 57.
    SDL_Surface* spaced = font.preDraw("A \x01" "B");
    ASSERT_EQ(spaced->w, 76);
    for (int r = 0; r < 32; ++r) {
        for (int k = 0; k < 19; ++k) {
            EXPECT_EQ(pixelAt(spaced, 19 + k, r), kMagenta);
            EXPECT_EQ(pixelAt(spaced, 38 + k, r), kMagenta);
            EXPECT_EQ(pixelAt(spaced, 57 + k, r), sheetPixel('B', k, r) & 0x00FFFFFFu);
        }
    }
    SDL_FreeSurface(spaced);

    // An empty text still yields a real surface, 0 wide and 32 high, so callers get no null and
    // free it like any other.
    SDL_Surface* empty = font.preDraw("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->w, 0);
    EXPECT_EQ(empty->h, 32);
    SDL_FreeSurface(empty);
}

}  // namespace
