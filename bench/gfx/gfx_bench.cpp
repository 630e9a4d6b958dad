// Per-call cost of the effects at the sizes the scenes use them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gfx/cube.h"
#include "gfx/font.h"
#include "gfx/noice.h"
#include "gfx/plasma.h"
#include "gfx/sort.h"
#include "tio/manager.h"

namespace {

tio::Manager* manager()
{
    static tio::Manager m(640, 480, 32, false, false, "gfx bench", false, 22050, 128);
    return &m;
}

uint32_t* words(SDL_Surface* s)
{
    return static_cast<uint32_t*>(s->pixels);
}

// A glyph sheet for '!' .. 'z' with a magenta background and a solid block in
// every glyph, about as much ink as real lettering.
SDL_Surface* makeSheet()
{
    const int glyphs = 'z' - '!' + 1;
    SDL_Surface* s = manager()->video->createSurface(glyphs * 19, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < s->w; ++x) {
            const int k = x % 19;
            const bool ink = k >= 3 && k <= 15 && y >= 6 && y <= 26 && (k + y) % 3 != 0;
            words(s)[x + y * s->w] = ink ? 0x00E0E0F0u : 0x00FF00FFu;
        }
    return s;
}

void BM_PlasmaDraw160x120(benchmark::State& state)
{
    SDL_Surface* s = manager()->video->createSurface(160, 120);
    gfx::Plasma plasma;
    plasma.init(manager(), s);
    long t = 0;
    for (auto _ : state) {
        plasma.draw(t, 0, 0, -1.0f);
        t += 40;
        benchmark::DoNotOptimize(s->pixels);
    }
    SDL_FreeSurface(s);
}
BENCHMARK(BM_PlasmaDraw160x120);

void BM_CubeDraw30x30(benchmark::State& state)
{
    gfx::Cube cube;
    cube.init(manager(), 10);
    for (auto _ : state) benchmark::DoNotOptimize(cube.draw(1.0f, 4, true, true, true));
}
BENCHMARK(BM_CubeDraw30x30);

void BM_NoiceDraw160x120(benchmark::State& state)
{
    SDL_Surface* s = manager()->video->createSurface(160, 120);
    gfx::Noice noice;
    noice.init(manager());
    for (auto _ : state) {
        noice.draw(s, 0, 0, 160, 120);
        benchmark::DoNotOptimize(s->pixels);
    }
    SDL_FreeSurface(s);
}
BENCHMARK(BM_NoiceDraw160x120);

// The rolling cube scene's 32-character welcome line at natural size into the
// back buffer; argument 0 draws it plain, 1 with the cross-fade at 0.5.
void BM_FontWelcomeLine(benchmark::State& state)
{
    SDL_Surface* sheet = makeSheet();
    gfx::Font font;
    font.init(manager(), sheet);
    SDL_Surface* dest = manager()->video->backbuffer;
    const float fade = state.range(0) ? 0.5f : -1.0f;
    for (auto _ : state) {
        font.draw(dest, "Welcome to Lindoria @ Ravelon 04", 35, 20, 0, 0, fade, false);
        benchmark::DoNotOptimize(dest->pixels);
    }
    SDL_FreeSurface(sheet);
}
BENCHMARK(BM_FontWelcomeLine)->Arg(0)->Arg(1);

// The longest credits line at half size into the end scroller's picture.
void BM_FontCreditsLineHalfSize(benchmark::State& state)
{
    SDL_Surface* sheet = makeSheet();
    gfx::Font font;
    font.init(manager(), sheet);
    SDL_Surface* scroller = manager()->video->createSurface(210, 480);
    for (auto _ : state) {
        font.draw(scroller, "This is our third demo", 5, 224, 9, 16, -1.0f, false);
        benchmark::DoNotOptimize(scroller->pixels);
    }
    SDL_FreeSurface(scroller);
    SDL_FreeSurface(sheet);
}
BENCHMARK(BM_FontCreditsLineHalfSize);

// The pole and nine dancers of the end scene, spread over the back buffer.
void BM_SortBlitTenSprites(benchmark::State& state)
{
    std::vector<SDL_Surface*> pictures;
    gfx::Sort sort;
    sort.init(manager());
    for (int i = 0; i < 10; ++i) {
        const int w = i == 0 ? 60 : 64, h = i == 0 ? 300 : 128;
        SDL_Surface* p = manager()->video->createSurface(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                words(p)[x + y * w] = (x < 8 || x >= w - 8) ? 0x00FF00FFu : 0x00406080u + uint32_t(i);
        pictures.push_back(p);
        sort.addObject(p);
        sort.changeObject(i, 40 + i * 55, 100 + (i * 37) % 200);
    }
    SDL_Surface* dest = manager()->video->backbuffer;
    for (auto _ : state) {
        sort.blitObjects(dest);
        benchmark::DoNotOptimize(dest->pixels);
    }
    for (SDL_Surface* p : pictures) SDL_FreeSurface(p);
}
BENCHMARK(BM_SortBlitTenSprites);

}  // namespace
