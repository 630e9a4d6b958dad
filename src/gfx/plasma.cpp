#include "gfx/plasma.h"

#include <cmath>

namespace gfx {

namespace {

constexpr double kPi = 3.141592653589793;

// A ramp level: truncated toward zero; 128 + 128 * 1.0 = 256 (hit when the
// cosine or sine rounds to exactly 1) stays at full brightness instead of
// wrapping to 0.
inline uint8_t level(double v)
{
    const int i = static_cast<int>(v);
    return static_cast<uint8_t>(i > 255 ? 255 : i);
}

}  // namespace

void Plasma::init(tio::Manager* m, SDL_Surface* s)
{
    manager = m;
    surface = s;
    const int w = surface->w;
    const int h = surface->h;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    redIndex.assign(n, 0);
    greenIndex.assign(n, 0);
    blueIndex.assign(n, 0);
    redRamp.assign(256, 0);
    greenRamp.assign(256, 0);
    blueRamp.assign(256, 0);

    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    for (int y = 0; y < h; ++y) {
        const float fy = static_cast<float>(y);
        for (int x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x);
            const size_t p = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w);

            // Bands fanning out from the top-right: single precision throughout.
            const float redArg = ((fw - fx) * 1.5f / fw) * 3.0f * fy / fh;
            redIndex[p] = static_cast<uint8_t>(static_cast<int>(79.0f + 78.0f * std::sin(redArg)));

            // A sine over rows whose period the columns modulate, and the reverse.
            const float rows = std::sin(fy / (12.0f * std::sin(fx / 67.0f) + 36.0f));
            const float cols = 53.0f * std::cos(fx / (10.0f * std::cos(fy / 97.0f) + 25.0f));
            greenIndex[p] = static_cast<uint8_t>(54 + static_cast<int>(rows * cols));

            // Rings around the top-left corner, in double precision.
            const double radius = std::sqrt(static_cast<double>(x * x + y * y));
            blueIndex[p] = static_cast<uint8_t>(static_cast<int>(20.0 + 19.0 * std::sin(radius / 200.0)));
        }
    }
}

void Plasma::draw(long t, int, int, float)
{
    // T / 740 and friends are single-precision quotients; the sum with the
    // ramp offset and the trigonometry are double.
    const float ft = static_cast<float>(t);
    const double redPhase = ft / 740.0f;
    const double greenPhase = ft / 630.0f;
    const double bluePhase = ft / 810.0f;
    for (int i = 0; i < 256; ++i) {
        const double d = i * kPi / 64.0;
        redRamp[i] = level(128.0 + 128.0 * std::cos(redPhase + d));
        greenRamp[i] = level(128.0 + 128.0 * std::sin(greenPhase + d));
        blueRamp[i] = level(128.0 - 128.0 * std::cos(bluePhase + d));
    }

    const int w = surface->w;
    const int h = surface->h;
    uint32_t* const pixels = static_cast<uint32_t*>(surface->pixels);
    const uint8_t* const red = redRamp.data();
    const uint8_t* const green = greenRamp.data();
    const uint8_t* const blue = blueRamp.data();
    for (int y = 0; y < h - 1; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w);
        uint32_t* d = pixels + row;
        const uint8_t* ri = redIndex.data() + row;
        const uint8_t* gi = greenIndex.data() + row;
        const uint8_t* bi = blueIndex.data() + row;
        for (int x = 0; x < w - 1; ++x) {
            d[x] = (uint32_t(red[ri[x]]) << 16) | (uint32_t(green[gi[x]]) << 8) | blue[bi[x]];
        }
    }
}

}  // namespace gfx
