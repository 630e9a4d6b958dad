#include "overlay.h"

#include <cstdint>

#include "scene/show.h"

namespace tool {

namespace {

constexpr int kGlyphW = 9;  // the font's 19 x 32 glyphs, scaled down
constexpr int kGlyphH = 15;
constexpr int kLineH = 17;
constexpr int kMargin = 4;

// Halves every channel of rows y0..y1-1: the text stays readable over any frame.
void darken(SDL_Surface* s, int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        uint32_t* p = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) p[x] = (p[x] >> 1) & 0x007F7F7Fu;
    }
}

}  // namespace

void Overlay::init(tio::Manager* devices)
{
    font.init(devices, devices->texture->get(show::kFont));
}

void Overlay::draw(SDL_Surface* target, const std::vector<std::string>& lines)
{
    const int top = target->h - kMargin * 2 - static_cast<int>(lines.size()) * kLineH;
    darken(target, top < 0 ? 0 : top, target->h);
    int y = top + kMargin;
    for (const std::string& line : lines) {
        font.draw(target, line.c_str(), kMargin, y, kGlyphW, kGlyphH, -1.0f, false);
        y += kLineH;
    }
}

}  // namespace tool
