#include "gfx/font.h"

#include <cstdint>
#include <cstring>

namespace gfx {

namespace {

// True when the sheet holds a glyph for c: codes from '!' up to the last
// whole 19-pixel column band of the sheet.
bool hasGlyph(SDL_Surface* sheet, int c)
{
    return c >= Font::kFirstGlyph && (c - Font::kFirstGlyph + 1) * Font::kGlyphWidth <= sheet->w;
}

}  // namespace

void Font::init(tio::Manager* m, SDL_Surface* s)
{
    manager = m;
    sheet = s;
    glyph = manager->video->createSurface(kGlyphWidth, kGlyphHeight);
}

void Font::draw(SDL_Surface* destination, char const* text, int x, int y, int w, int h, float fade,
                bool centre)
{
    advance = w > 0 ? w : kGlyphWidth;
    const int rows = sheet->h < kGlyphHeight ? sheet->h : kGlyphHeight;
    uint32_t* const out = static_cast<uint32_t*>(glyph->pixels);
    const uint32_t* const in = static_cast<const uint32_t*>(sheet->pixels);

    for (int i = 0; text[i] != '\0'; ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        // An empty cell (the space, or a code without a glyph) is all magenta
        // and would leave every destination pixel as it is: skip the blit.
        if (!hasGlyph(sheet, c)) continue;

        // Copy the glyph's three channels out of the sheet row by row; top
        // bytes are cleared as getPixel/setPixel would.
        const int left = (c - kFirstGlyph) * kGlyphWidth;
        for (int r = 0; r < rows; ++r) {
            const uint32_t* src = in + left + r * sheet->w;
            uint32_t* dst = out + r * kGlyphWidth;
            for (int k = 0; k < kGlyphWidth; ++k) dst[k] = src[k] & 0x00FFFFFFu;
        }
        for (int r = rows; r < kGlyphHeight; ++r) {
            uint32_t* dst = out + r * kGlyphWidth;
            for (int k = 0; k < kGlyphWidth; ++k) dst[k] = tio::kTransparent;
        }
        // Deliberate: the rows above are copied without `colour`, yet the
        // member stays what it names, the last pixel copied from the sheet
        // (the glyph's bottom-right one), as the per-pixel copy it replaces
        // left it. One read per character; keep it.
        manager->video->getPixel(glyph, &colour, kGlyphWidth - 1, kGlyphHeight - 1);

        manager->video->blit(glyph, destination, x + i * advance, y, w, h, fade, centre);
    }
}

SDL_Surface* Font::preDraw(char const* text)
{
    const int n = static_cast<int>(std::strlen(text));
    SDL_Surface* strip = manager->video->createSurface(n * kGlyphWidth, kGlyphHeight);
    manager->video->fillSurfaceAll(strip, tio::kTransparent);
    draw(strip, text, 0, 0, 0, 0, -1.0f, false);
    return strip;
}

}  // namespace gfx
