// Compositing: blit, resizeSurface and warpSurface.
//
// blit runs for every sprite, layer and glyph of every frame. It clips the
// drawn rectangle against the destination once, picks one row kernel before
// the loop (keyed copy, or a fade by the integer formula or table that
// fade::formulaFor proved for this fade value) and hands it row pointers. A
// scaled picture is not resized into a temporary surface: the source columns
// of the visible part are computed once, and each visible row is gathered
// from the source row it samples into a scratch row, which then goes through
// the same kernel: the pixels the resized copy would hold.
//
// Each kernel exists for three instruction sets (blitkernels.h): plain C++,
// SSE2 (4 pixels at a time) and AVX2 (8), the widest one the processor has
// chosen once. All of them compute the same integer formulas; the wide ones
// leave the last pixels of a row to the plain code.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define LINDORIA_AVX2 1
#define LINDORIA_TARGET_AVX2 __attribute__((target("avx2")))
#endif

#include "tio/blitkernels.h"
#include "tio/fade.h"
#include "tio/rows.h"
#include "tio/video.h"

namespace tio {

namespace {

using kernels::Level;

constexpr uint32_t kColour = 0x00FFFFFFu;

inline uint32_t* words(SDL_Surface* s)
{
    return static_cast<uint32_t*>(s->pixels);
}

// A row kernel draws n picture pixels onto n destination pixels, skipping
// magenta; formula is null for the plain copy.
using RowKernel = void (*)(const uint32_t* src, uint32_t* dst, int n, const fade::Formula* formula);
// A gather kernel fills out[c] = row[columns[c]] for c < n; the columns never
// decrease and lie inside the row of rowWidth pixels.
using GatherKernel = void (*)(const uint32_t* row, int rowWidth, const int* columns, uint32_t* out, int n);

// --- plain C++: one pixel at a time, also the end of every wide row ---

void copyKeyedPlain(const uint32_t* src, uint32_t* dst, int n)
{
    for (int i = 0; i < n; ++i) {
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
        if constexpr (kind == fade::Kind::Table)
            v = formula.table[s * 256 + d];
        else
            v = unsigned(fade::channel<kind>(int(s), int(d), formula.factor));
        out |= (v & 0xFFu) << shift;
    }
    return out;
}

template <fade::Kind kind>
void fadeKeyedPlain(const uint32_t* src, uint32_t* dst, int n, const fade::Formula& formula)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t p = src[i] & kColour;
        if (p != kTransparent) dst[i] = fadePixel<kind>(p, dst[i], formula);
    }
}

template <Level level>
void copyKeyed(const uint32_t* src, uint32_t* dst, int n, const fade::Formula*);

template <>
void copyKeyed<Level::Plain>(const uint32_t* src, uint32_t* dst, int n, const fade::Formula*)
{
    copyKeyedPlain(src, dst, n);
}

template <Level level, fade::Kind kind>
struct FadeKernel {
    static void run(const uint32_t* src, uint32_t* dst, int n, const fade::Formula* formula)
    {
        fadeKeyedPlain<kind>(src, dst, n, *formula);
    }
};

void gatherPlain(const uint32_t* row, int, const int* columns, uint32_t* out, int n)
{
    for (int c = 0; c < n; ++c) out[c] = row[columns[c]];
}

// --- SSE2 ---

#if defined(__SSE2__)
inline __m128i load4(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store4(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Magenta pixels of s keep the destination d, the others become s without
// its top byte.
inline __m128i keyed4(__m128i s, __m128i d)
{
    s = _mm_and_si128(s, _mm_set1_epi32(int(kColour)));
    const __m128i skip = _mm_cmpeq_epi32(s, _mm_set1_epi32(int(kTransparent)));
    return _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, s));
}

// Four pixels faded by an integer formula, magenta ones keeping the
// destination. Every channel is 0..255 before packing; the top byte is cleared.
template <fade::Kind kind>
inline __m128i fade4(__m128i s, __m128i d, __m128i factor)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(int(kColour));
    s = _mm_and_si128(s, colour);
    const __m128i skip = _mm_cmpeq_epi32(s, _mm_set1_epi32(int(kTransparent)));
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
    const __m128i v = _mm_packus_epi16(vLo, vHi);
    return _mm_or_si128(_mm_and_si128(skip, d), _mm_and_si128(_mm_andnot_si128(skip, colour), v));
}

template <>
void copyKeyed<Level::Sse2>(const uint32_t* src, uint32_t* dst, int n, const fade::Formula*)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i a = keyed4(load4(src + i), load4(dst + i));
        const __m128i b = keyed4(load4(src + i + 4), load4(dst + i + 4));
        store4(dst + i, a);
        store4(dst + i + 4, b);
    }
    copyKeyedPlain(src + i, dst + i, n - i);
}

template <fade::Kind kind>
struct FadeKernel<Level::Sse2, kind> {
    static void run(const uint32_t* src, uint32_t* dst, int n, const fade::Formula* formula)
    {
        int i = 0;
        const __m128i factor = _mm_set1_epi16(static_cast<short>(formula->factor));
        for (; i + 8 <= n; i += 8) {
            const __m128i a = fade4<kind>(load4(src + i), load4(dst + i), factor);
            const __m128i b = fade4<kind>(load4(src + i + 4), load4(dst + i + 4), factor);
            store4(dst + i, a);
            store4(dst + i + 4, b);
        }
        fadeKeyedPlain<kind>(src + i, dst + i, n - i, *formula);
    }
};
#endif

// --- AVX2 ---

#if defined(LINDORIA_AVX2)
LINDORIA_TARGET_AVX2 inline __m256i load8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

LINDORIA_TARGET_AVX2 inline void store8(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

LINDORIA_TARGET_AVX2 inline __m256i keyed8(__m256i s, __m256i d)
{
    s = _mm256_and_si256(s, _mm256_set1_epi32(int(kColour)));
    const __m256i skip = _mm256_cmpeq_epi32(s, _mm256_set1_epi32(int(kTransparent)));
    return _mm256_blendv_epi8(s, d, skip);
}

// As fade4, eight pixels. Unpacking and packing stay within each 128-bit
// half, so the pixels come back in their order.
template <fade::Kind kind>
LINDORIA_TARGET_AVX2 inline __m256i fade8(__m256i s, __m256i d, __m256i factor)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_set1_epi32(int(kColour));
    s = _mm256_and_si256(s, colour);
    const __m256i skip = _mm256_cmpeq_epi32(s, _mm256_set1_epi32(int(kTransparent)));
    const __m256i sLo = _mm256_unpacklo_epi8(s, zero);
    const __m256i sHi = _mm256_unpackhi_epi8(s, zero);
    const __m256i dLo = _mm256_unpacklo_epi8(d, zero);
    const __m256i dHi = _mm256_unpackhi_epi8(d, zero);
    __m256i vLo, vHi;
    if constexpr (kind == fade::Kind::FromSource) {
        vLo = _mm256_add_epi16(sLo, _mm256_mulhi_epi16(_mm256_sub_epi16(dLo, sLo), factor));
        vHi = _mm256_add_epi16(sHi, _mm256_mulhi_epi16(_mm256_sub_epi16(dHi, sHi), factor));
    } else if constexpr (kind == fade::Kind::FromDestination) {
        vLo = _mm256_add_epi16(dLo, _mm256_mulhi_epi16(_mm256_sub_epi16(sLo, dLo), factor));
        vHi = _mm256_add_epi16(dHi, _mm256_mulhi_epi16(_mm256_sub_epi16(sHi, dHi), factor));
    } else {
        vLo = _mm256_srli_epi16(_mm256_add_epi16(sLo, dLo), 1);
        vHi = _mm256_srli_epi16(_mm256_add_epi16(sHi, dHi), 1);
    }
    const __m256i v = _mm256_and_si256(_mm256_packus_epi16(vLo, vHi), colour);
    return _mm256_blendv_epi8(v, d, skip);
}

template <>
LINDORIA_TARGET_AVX2 void copyKeyed<Level::Avx2>(const uint32_t* src, uint32_t* dst, int n, const fade::Formula*)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a = keyed8(load8(src + i), load8(dst + i));
        const __m256i b = keyed8(load8(src + i + 8), load8(dst + i + 8));
        store8(dst + i, a);
        store8(dst + i + 8, b);
    }
    for (; i + 8 <= n; i += 8) store8(dst + i, keyed8(load8(src + i), load8(dst + i)));
    copyKeyedPlain(src + i, dst + i, n - i);
}

template <fade::Kind kind>
struct FadeKernel<Level::Avx2, kind> {
    LINDORIA_TARGET_AVX2 static void run(const uint32_t* src, uint32_t* dst, int n, const fade::Formula* formula)
    {
        int i = 0;
        const __m256i factor = _mm256_set1_epi16(static_cast<short>(formula->factor));
        for (; i + 16 <= n; i += 16) {
            const __m256i a = fade8<kind>(load8(src + i), load8(dst + i), factor);
            const __m256i b = fade8<kind>(load8(src + i + 8), load8(dst + i + 8), factor);
            store8(dst + i, a);
            store8(dst + i + 8, b);
        }
        for (; i + 8 <= n; i += 8) store8(dst + i, fade8<kind>(load8(src + i), load8(dst + i), factor));
        fadeKeyedPlain<kind>(src + i, dst + i, n - i, *formula);
    }
};

// Eight sampled pixels at a time. Where they come from a window of at most 16
// source pixels (a scale down to more than half the width, or any scale up)
// two loads and two permutes pick them; elsewhere the gather instruction.
LINDORIA_TARGET_AVX2 void gatherAvx2(const uint32_t* row, int rowWidth, const int* columns, uint32_t* out, int n)
{
    const __m256i seven = _mm256_set1_epi32(7);
    int c = 0;
    for (; c + 8 <= n; c += 8) {
        const int first = columns[c];
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + c));
        __m256i v;
        if (columns[c + 7] - first <= 15 && first + 16 <= rowWidth) {  // columns never decrease
            const __m256i offset = _mm256_sub_epi32(index, _mm256_set1_epi32(first));
            const __m256i lo = _mm256_permutevar8x32_epi32(load8(row + first), offset);
            const __m256i hi = _mm256_permutevar8x32_epi32(load8(row + first + 8), offset);
            v = _mm256_blendv_epi8(lo, hi, _mm256_cmpgt_epi32(offset, seven));
        } else {
            v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), index, 4);
        }
        store8(out + c, v);
    }
    gatherPlain(row, 0, columns + c, out + c, n - c);
}
#endif

// --- choosing ---

struct KernelSet {
    RowKernel copy;
    RowKernel fade[4];  // by fade::Kind
    GatherKernel gather;
};

template <Level level>
constexpr KernelSet kernelSet(GatherKernel gather)
{
    return KernelSet{copyKeyed<level>,
                     {FadeKernel<level, fade::Kind::FromSource>::run, FadeKernel<level, fade::Kind::FromDestination>::run,
                      FadeKernel<level, fade::Kind::Halves>::run, FadeKernel<Level::Plain, fade::Kind::Table>::run},
                     gather};
}

const KernelSet kPlain = kernelSet<Level::Plain>(gatherPlain);
#if defined(__SSE2__)
const KernelSet kSse2 = kernelSet<Level::Sse2>(gatherPlain);
#endif
#if defined(LINDORIA_AVX2)
const KernelSet kAvx2 = kernelSet<Level::Avx2>(gatherAvx2);
#endif

const KernelSet& setOf(Level level)
{
    switch (level) {
#if defined(LINDORIA_AVX2)
    case Level::Avx2:
        return kAvx2;
#endif
#if defined(__SSE2__)
    case Level::Sse2:
        return kSse2;
#endif
    default:
        return kPlain;
    }
}

Level detect()
{
#if defined(LINDORIA_AVX2)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Level::Avx2;
#endif
#if defined(__SSE2__)
    return Level::Sse2;
#else
    return Level::Plain;
#endif
}

struct Choice {
    Level best = detect();
    Level level = best;
    const KernelSet* set = &setOf(best);
};

Choice& choice()
{
    static Choice c;
    return c;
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

// Scratch space of the scaled blit, kept between calls: the columns of the
// one thread that draws, a row for each thread that runs rows of it.
std::vector<int> scaledColumns;
thread_local std::vector<uint32_t> scaledRow;

// The rows of one blit, for forRows.
struct Rows {
    RowKernel kernel;
    const fade::Formula* formula;
    GatherKernel gather;
    SDL_Surface* source;
    uint32_t* d;  // row r0's first drawn pixel
    std::ptrdiff_t dstride;
    long long r0;
    long long c0;
    int n;
    float stepY;            // scaled only
    const int* columns;     // scaled only
};

void plainRows(void* context, int from, int to)
{
    const Rows& b = *static_cast<const Rows*>(context);
    const std::ptrdiff_t sstride = b.source->w;
    const uint32_t* s = words(b.source) + (b.r0 + from) * sstride + b.c0;
    uint32_t* d = b.d + from * b.dstride;
    for (int r = from; r < to; ++r, s += sstride, d += b.dstride) b.kernel(s, d, b.n, b.formula);
}

void scaledRows(void* context, int from, int to)
{
    const Rows& b = *static_cast<const Rows*>(context);
    if (scaledRow.size() < size_t(b.n)) scaledRow.resize(b.n);
    uint32_t* row = scaledRow.data();
    uint32_t* d = b.d + from * b.dstride;
    int gathered = -1;
    for (int r = from; r < to; ++r, d += b.dstride) {
        const int sy = sample(int(b.r0 + r), b.stepY);
        if (sy != gathered) {
            const uint32_t* s = words(b.source) + std::ptrdiff_t(sy) * b.source->w;
            b.gather(s, b.source->w, b.columns, row, b.n);
            gathered = sy;
        }
        b.kernel(row, d, b.n, b.formula);
    }
}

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

    const KernelSet& set = *choice().set;
    RowKernel kernel = set.copy;
    const fade::Formula* formula = nullptr;
    if (fade != -1.0f) {
        formula = &fade::formulaFor(fade);
        kernel = set.fade[static_cast<int>(formula->kind)];
    }

    const int n = static_cast<int>(c1 - c0);
    const std::ptrdiff_t dstride = destination->w;
    Rows rows{kernel, formula, set.gather, source, words(destination) + (top + r0) * dstride + (left + c0),
              dstride, r0, c0, n, 0.0f, nullptr};
    const int count = static_cast<int>(r1 - r0);
    // A surface drawn onto itself keeps the order of its rows.
    const long pixels = source == destination ? 0 : long(count) * n;
    if (!scaled) {
        forRows(count, pixels, plainRows, &rows);
        return;
    }

    const float stepX = step(source->w, w);
    if (scaledColumns.size() < size_t(n)) scaledColumns.resize(n);
    int* columns = scaledColumns.data();
    for (int c = 0; c < n; ++c) columns[c] = sample(int(c0) + c, stepX);
    rows.stepY = step(source->h, h);
    rows.columns = columns;
    forRows(count, pixels, scaledRows, &rows);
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

namespace kernels {

Level best()
{
    return choice().best;
}

Level current()
{
    return choice().level;
}

void use(Level level)
{
    Choice& c = choice();
    c.level = std::min(level, c.best);
    c.set = &setOf(c.level);
}

}  // namespace kernels

}  // namespace tio
