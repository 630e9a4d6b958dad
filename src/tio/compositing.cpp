// Compositing: blit, resizeSurface and warpSurface.
//
// blit runs for every sprite, layer and glyph of every frame. It clips the
// drawn rectangle against the destination once, picks one row kernel before
// the loop (keyed copy, or a fade by the integer formula or table that
// fade::formulaFor proved for this fade value) and hands it row pointers. A
// scaled picture is not resized into a temporary surface: the source columns
// of the visible part are computed once, and each visible row is gathered
// from the source row it samples, which gives the pixels the resized copy
// would hold.
//
// The kernels use SSE2 where the compiler offers it and the same integer
// formulas one pixel at a time elsewhere and for the last pixels of a row.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tio/fade.h"
#include "tio/video.h"

namespace tio {

namespace {

constexpr uint32_t kColour = 0x00FFFFFFu;

inline uint32_t* words(SDL_Surface* s)
{
    return static_cast<uint32_t*>(s->pixels);
}

// A row kernel draws n picture pixels onto n destination pixels, skipping
// magenta; formula is null for the plain copy.
using RowKernel = void (*)(const uint32_t* src, uint32_t* dst, int n, const fade::Formula* formula);

void copyKeyed(const uint32_t* src, uint32_t* dst, int n, const fade::Formula*)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(int(kColour));
    const __m128i key = _mm_set1_epi32(int(kTransparent));
    for (; i + 8 <= n; i += 8) {
        const __m128i s0 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), colour);
        const __m128i s1 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4)), colour);
        const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i + 4));
        const __m128i k0 = _mm_cmpeq_epi32(s0, key);
        const __m128i k1 = _mm_cmpeq_epi32(s1, key);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(_mm_and_si128(k0, d0), _mm_andnot_si128(k0, s0)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4),
                         _mm_or_si128(_mm_and_si128(k1, d1), _mm_andnot_si128(k1, s1)));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t p = src[i] & kColour;
        if (p != kTransparent) dst[i] = p;
    }
}

template <fade::Kind kind>
inline uint32_t fadePixel(uint32_t p, uint32_t q, const fade::Formula& formula)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned s = (p >> shift) & 0xFFu;
        const unsigned d = (q >> shift) & 0xFFu;
        unsigned v;
        if constexpr (kind == fade::Kind::FromSource)
            v = unsigned(int(s) + (((int(d) - int(s)) * formula.factor) >> 16));
        else if constexpr (kind == fade::Kind::FromDestination)
            v = unsigned(int(d) + (((int(s) - int(d)) * formula.factor) >> 16));
        else if constexpr (kind == fade::Kind::Halves)
            v = (s + d) >> 1;
        else
            v = formula.table[s * 256 + d];
        out |= (v & 0xFFu) << shift;
    }
    return out;
}

template <fade::Kind kind>
void fadeKeyed(const uint32_t* src, uint32_t* dst, int n, const fade::Formula* formula)
{
    int i = 0;
#if defined(__SSE2__)
    if constexpr (kind != fade::Kind::Table) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i colour = _mm_set1_epi32(int(kColour));
        const __m128i key = _mm_set1_epi32(int(kTransparent));
        const __m128i factor = _mm_set1_epi16(static_cast<short>(formula->factor));
        for (; i + 4 <= n; i += 4) {
            const __m128i s = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), colour);
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
            const __m128i skip = _mm_cmpeq_epi32(s, key);
            const __m128i sLo = _mm_unpacklo_epi8(s, zero);
            const __m128i sHi = _mm_unpackhi_epi8(s, zero);
            const __m128i dLo = _mm_unpacklo_epi8(d, zero);
            const __m128i dHi = _mm_unpackhi_epi8(d, zero);
            __m128i vLo, vHi;
            if constexpr (kind == fade::Kind::FromSource) {
                vLo = _mm_add_epi16(sLo, _mm_mulhi_epi16(_mm_sub_epi16(dLo, sLo), factor));
                vHi = _mm_add_epi16(sHi, _mm_mulhi_epi16(_mm_sub_epi16(dHi, sHi), factor));
            } else if constexpr (kind == fade::Kind::FromDestination) {
                vLo = _mm_add_epi16(dLo, _mm_mulhi_epi16(_mm_sub_epi16(sLo, dLo), factor));
                vHi = _mm_add_epi16(dHi, _mm_mulhi_epi16(_mm_sub_epi16(sHi, dHi), factor));
            } else {
                vLo = _mm_srli_epi16(_mm_add_epi16(sLo, dLo), 1);
                vHi = _mm_srli_epi16(_mm_add_epi16(sHi, dHi), 1);
            }
            // Every channel is 0..255 here; the top byte is cleared.
            const __m128i v = _mm_and_si128(_mm_packus_epi16(vLo, vHi), colour);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, v)));
        }
    }
#endif
    for (; i < n; ++i) {
        const uint32_t p = src[i] & kColour;
        if (p != kTransparent) dst[i] = fadePixel<kind>(p, dst[i], *formula);
    }
}

RowKernel fadeKernel(fade::Kind kind)
{
    switch (kind) {
    case fade::Kind::FromSource:
        return fadeKeyed<fade::Kind::FromSource>;
    case fade::Kind::FromDestination:
        return fadeKeyed<fade::Kind::FromDestination>;
    case fade::Kind::Halves:
        return fadeKeyed<fade::Kind::Halves>;
    case fade::Kind::Table:
        break;
    }
    return fadeKeyed<fade::Kind::Table>;
}

// Nearest-neighbour sampling: the single-precision step, the product formed
// in double precision and truncated.
inline float step(int from, int to)
{
    return float(from) / float(to);
}

inline int sample(int index, float step)
{
    return static_cast<int>(double(index) * double(step));
}

// Scratch space of the scaled blit, kept between calls (one thread draws).
std::vector<int> scaledColumns;
std::vector<uint32_t> scaledRow;

}  // namespace

void Video::blit(SDL_Surface* source, SDL_Surface* destination, int x, int y, int w, int h,
                 float fade, bool centre)
{
    const bool scaled = w > 0 || h > 0;
    if (scaled && (w <= 0 || h <= 0)) return;  // a size with a 0 in it draws nothing
    const long long pw = scaled ? w : source->w;
    const long long ph = scaled ? h : source->h;
    long long left = x;
    long long top = y;
    if (centre) {
        left -= pw / 2;
        top -= ph / 2;
    }
    const long long c0 = std::max(0LL, -left);
    const long long c1 = std::min(pw, destination->w - left);
    const long long r0 = std::max(0LL, -top);
    const long long r1 = std::min(ph, destination->h - top);
    if (c0 >= c1 || r0 >= r1) return;

    RowKernel kernel = copyKeyed;
    const fade::Formula* formula = nullptr;
    if (fade != -1.0f) {
        formula = &fade::formulaFor(fade);
        kernel = fadeKernel(formula->kind);
    }

    const int n = static_cast<int>(c1 - c0);
    const std::ptrdiff_t dstride = destination->w;
    uint32_t* d = words(destination) + (top + r0) * dstride + (left + c0);
    if (!scaled) {
        const std::ptrdiff_t sstride = source->w;
        const uint32_t* s = words(source) + r0 * sstride + c0;
        for (long long r = r0; r < r1; ++r, s += sstride, d += dstride) kernel(s, d, n, formula);
        return;
    }

    const float stepX = step(source->w, w);
    const float stepY = step(source->h, h);
    if (scaledColumns.size() < size_t(n)) {
        scaledColumns.resize(n);
        scaledRow.resize(n);
    }
    int* columns = scaledColumns.data();
    uint32_t* row = scaledRow.data();
    for (int c = 0; c < n; ++c) columns[c] = sample(int(c0) + c, stepX);
    int gathered = -1;
    for (long long r = r0; r < r1; ++r, d += dstride) {
        const int sy = sample(int(r), stepY);
        if (sy != gathered) {
            const uint32_t* s = words(source) + std::ptrdiff_t(sy) * source->w;
            for (int c = 0; c < n; ++c) row[c] = s[columns[c]];
            gathered = sy;
        }
        kernel(row, d, n, formula);
    }
}

SDL_Surface* Video::resizeSurface(SDL_Surface* source, int w, int h)
{
    SDL_Surface* out = createSurface(w, h);
    if (!out) return out;
    const float stepX = step(source->w, w);
    const float stepY = step(source->h, h);
    std::vector<int> columns(static_cast<size_t>(std::max(w, 0)));
    for (int j = 0; j < w; ++j) columns[j] = sample(j, stepX);
    for (int i = 0; i < h; ++i) {
        const uint32_t* s = words(source) + std::ptrdiff_t(sample(i, stepY)) * source->w;
        uint32_t* d = words(out) + std::ptrdiff_t(i) * w;
        for (int j = 0; j < w; ++j) d[j] = s[columns[j]] & kColour;
    }
    return out;
}

void Video::warpSurface(SDL_Surface* source, SDL_Surface* destination, int x, int y)
{
    // Source columns j < -x land at x + j + destination->w, the others at x + j.
    const int sw = source->w;
    const int wrapped = std::min(sw, std::max(0, -x));
    for (int i = 0; i < source->h; ++i) {
        const uint32_t* s = words(source) + std::ptrdiff_t(i) * sw;
        uint32_t* d = words(destination) + std::ptrdiff_t(y + i) * destination->w;
        uint32_t* tail = d + (x + destination->w);
        for (int j = 0; j < wrapped; ++j) tail[j] = s[j] & kColour;
        uint32_t* head = d + (x + wrapped);
        for (int j = wrapped; j < sw; ++j) head[j - wrapped] = s[j] & kColour;
    }
}

}  // namespace tio
