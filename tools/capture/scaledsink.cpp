/*
 * Enlarges frames onto one surface that is reused for the whole run, then passes it to the wrapped
 * sink. placeFrame() picks the factor and corner, and scaleFrame() fills that area. The
 * constructor paints the surface black once.
 */
#include "scaledsink.h"

#include <cstdint>
#include <cstring>

#include "session.h"

namespace capture {

Placement placeFrame(int w, int h, int width, int height)
{
    const int byWidth = width / w;
    const int byHeight = height / h;
    const int factor = byWidth < byHeight ? byWidth : byHeight;
    if (factor == 0) return {0, 0, 0};
    // For 640 x 480 in 1366 x 768 the factor is 1 and half the spare width is 363, which / 2 * 2
    // brings down to 362; y is 144.
    return {factor, (width - w * factor) / 2 / 2 * 2, (height - h * factor) / 2 / 2 * 2};
}

void scaleFrame(SDL_Surface* source, SDL_Surface* target)
{
    const Placement at = placeFrame(source->w, source->h, target->w, target->h);
    const int k = at.factor;
    if (k == 0) return;
    // Covers the picture's width only, not the pitch, so copying rows leaves the side margins
    // alone.
    const size_t rowBytes = static_cast<size_t>(source->w) * k * 4;
    for (int y = 0; y < source->h; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->pixels) +
                                                              static_cast<size_t>(y) * source->pitch);
        uint8_t* first = static_cast<uint8_t*>(target->pixels) + static_cast<size_t>(at.y + y * k) * target->pitch +
                         static_cast<size_t>(at.x) * 4;
        uint32_t* d = reinterpret_cast<uint32_t*>(first);
        for (int x = 0; x < source->w; ++x) {
            const uint32_t v = s[x];
            for (int i = 0; i < k; ++i) *d++ = v;
        }
        // The other k - 1 rows are copies of the first.
        for (int j = 1; j < k; ++j) std::memcpy(first + static_cast<size_t>(j) * target->pitch, first, rowBytes);
    }
}

ScaledSink::ScaledSink(std::unique_ptr<FrameSink> inner, int width, int height)
    : inner(std::move(inner)), scaled(SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000, 0x0000FF00,
                                                           0x000000FF, 0))
{
    if (!scaled)
        fail("cannot make frames of " + std::to_string(width) + " x " + std::to_string(height) + ": " + SDL_GetError());
    SDL_FillRect(scaled, nullptr, 0);
}

ScaledSink::~ScaledSink()
{
    SDL_FreeSurface(scaled);
}

void ScaledSink::frame(const FrameInfo& info, SDL_Surface* image)
{
    // Only the frame's area changes: the black around it stays from the start.
    if (inner->needs(info.index)) scaleFrame(image, scaled);
    // The inner sink is called for every frame; when it did not need this one, scaled still holds
    // its earlier content.
    inner->frame(info, scaled);
}

std::string ScaledSink::describe() const
{
    const std::string what = inner->describe();
    // An empty description stays empty instead of becoming a bare size.
    if (what.empty()) return what;
    return what + " at " + std::to_string(scaled->w) + " x " + std::to_string(scaled->h);
}

}  // namespace capture
