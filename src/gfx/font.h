// Fixed-width bitmap font. Glyphs are cut from one sheet picture (19 x 32
// pixels each, in a single row, starting with '!' = 33 and following the
// ASCII order) and drawn one by one with tio::Video::blit, so text can be
// placed, scaled, faded and centred like any picture; magenta pixels of the
// sheet stay see-through.
#pragma once

#include <SDL/SDL.h>

#include "tio/manager.h"
#include "tio/video.h"

namespace gfx {

class Font {
public:
    static constexpr int kGlyphWidth = 19;
    static constexpr int kGlyphHeight = 32;
    static constexpr int kFirstGlyph = 33;  // '!': the first glyph of the sheet

    // Keeps manager and sheet (owned by the texture store; at least 32 rows)
    // and makes the 19 x 32 `glyph` scratch surface. Call once, before the
    // other operations.
    void init(tio::Manager* manager, SDL_Surface* sheet);

    // Draws text into destination, character i at x + i * advance, y.
    // w, h, fade and centre mean what they mean for blit and apply to each
    // glyph in turn: (0, 0) is the natural 19 x 32 size, a positive w is also
    // the advance; centre centres each glyph on its own position. A space, or
    // a character the sheet has no glyph for (control codes, codes past the
    // sheet's last glyph), is an empty cell: it advances and draws nothing.
    // Not clipped beyond what blit clips.
    void draw(SDL_Surface* destination, char const* text, int x, int y, int w, int h, float fade,
              bool centre);

    // The text rendered once at natural size into a new (strlen * 19) x 32
    // surface on a magenta background. The caller owns the surface.
    SDL_Surface* preDraw(char const* text);

    tio::Manager* manager = nullptr;
    SDL_Surface* sheet = nullptr;
    SDL_Surface* glyph = nullptr;  // rebuilt for every character drawn; never freed
    tio::rgb colour{0, 0, 0};      // the pixel being copied from the sheet
    int advance = kGlyphWidth;     // distance between characters of the last draw
};

}  // namespace gfx
