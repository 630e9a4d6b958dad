// Picture operations on 640 x 480 frames, measured beside memcpy of the same
// pixels and SDL's own colour-keyed blits, so that the ratios hold on a busy
// machine where absolute times do not. Run with repetitions and read the
// medians: bench/pictures/ratios.py prints the table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "main/demo.h"
#include "pngfile.h"
#include "tio/blitkernels.h"
#include "tio/fade.h"
#include "tio/texture.h"
#include "tio/video.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr uint32_t kKey = 0x00FF00FFu;

tio::Video& video()
{
    static tio::Video v(kW, kH, 32, false, false, "bench");
    return v;
}

SDL_Surface* surface(int w, int h)
{
    return SDL_CreateRGBSurface(0, w, h, 32, 0, 0, 0, 0);
}

// Random opaque colours; with holes, a quarter of its 8 x 8 blocks magenta,
// as a sprite sheet has.
SDL_Surface* picture(bool holes, unsigned seed, int height = kH)
{
    SDL_Surface* s = surface(kW, height);
    std::mt19937 random(seed);
    auto* p = static_cast<uint32_t*>(s->pixels);
    std::vector<bool> hole((kW / 8) * ((height + 7) / 8));
    for (size_t i = 0; i < hole.size(); ++i) hole[i] = holes && random() % 4 == 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t c = random() & 0x00FFFFFFu;
            if (c == kKey) c ^= 1;
            p[x + y * kW] = hole[(x / 8) + (y / 8) * (kW / 8)] ? kKey : c;
        }
    return s;
}

struct Frames {
    SDL_Surface* opaque = picture(false, 1);
    SDL_Surface* sprite = picture(true, 2);
    SDL_Surface* destination = picture(false, 3);
    SDL_Surface* sdlKeyed = picture(true, 2);       // the same pixels as sprite, with SDL's colour key
    SDL_Surface* sdlKeyedAlpha = picture(true, 2);  // and per-surface alpha
    Frames()
    {
        SDL_SetColorKey(sdlKeyed, SDL_SRCCOLORKEY, kKey);
        SDL_SetColorKey(sdlKeyedAlpha, SDL_SRCCOLORKEY, kKey);
        SDL_SetAlpha(sdlKeyedAlpha, SDL_SRCALPHA, 128);
    }
};

Frames& frames()
{
    static Frames f;
    return f;
}

void pixels(benchmark::State& state, int count)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

void BM_Memcpy(benchmark::State& state)
{
    Frames& f = frames();
    for (auto _ : state) {
        std::memcpy(f.destination->pixels, f.sprite->pixels, size_t(kW) * kH * 4);
        benchmark::ClobberMemory();
    }
    pixels(state, kW * kH);
}
BENCHMARK(BM_Memcpy);

void BM_SdlColourKey(benchmark::State& state)
{
    Frames& f = frames();
    for (auto _ : state) {
        SDL_BlitSurface(f.sdlKeyed, nullptr, f.destination, nullptr);
        benchmark::ClobberMemory();
    }
    pixels(state, kW * kH);
}
BENCHMARK(BM_SdlColourKey);

void BM_SdlColourKeyAlpha(benchmark::State& state)
{
    Frames& f = frames();
    for (auto _ : state) {
        SDL_BlitSurface(f.sdlKeyedAlpha, nullptr, f.destination, nullptr);
        benchmark::ClobberMemory();
    }
    pixels(state, kW * kH);
}
BENCHMARK(BM_SdlColourKeyAlpha);

void BM_BlitPlain(benchmark::State& state)
{
    Frames& f = frames();
    for (auto _ : state) {
        video().blit(f.opaque, f.destination, 0, 0, 0, 0, -1.0f, false);
        benchmark::ClobberMemory();
    }
    pixels(state, kW * kH);
}
BENCHMARK(BM_BlitPlain);

void BM_BlitKeyed(benchmark::State& state)
{
    Frames& f = frames();
    for (auto _ : state) {
        video().blit(f.sprite, f.destination, 0, 0, 0, 0, -1.0f, false);
        benchmark::ClobberMemory();
    }
    pixels(state, kW * kH);
}
BENCHMARK(BM_BlitKeyed);

// Fades of each integer form (0.3: from the source, 0.7: from the
// destination, 0.5: halves) and one outside 0..1 that takes the table.
void BM_BlitFaded(benchmark::State& state)
{
    Frames& f = frames();
    const float fade = float(state.range(0)) / 100.0f;
    for (auto _ : state) {
        video().blit(f.sprite, f.destination, 0, 0, 0, 0, fade, false);
        benchmark::ClobberMemory();
    }
    pixels(state, kW * kH);
}
BENCHMARK(BM_BlitFaded)->Arg(30)->Arg(70)->Arg(50)->Arg(-50);

// The end scene's stage: a 640 x 480 frame drawn at 420 x 480.
void BM_BlitScaled(benchmark::State& state)
{
    Frames& f = frames();
    for (auto _ : state) {
        video().blit(f.sprite, f.destination, 110, 0, 420, 480, -1.0f, false);
        benchmark::ClobberMemory();
    }
    pixels(state, 420 * 480);
}
BENCHMARK(BM_BlitScaled);

// The same three blits with the SSE2 kernels, as on a processor without AVX2.
void BM_BlitSse2(benchmark::State& state)
{
    Frames& f = frames();
    const tio::kernels::Level before = tio::kernels::current();
    tio::kernels::use(tio::kernels::Level::Sse2);
    const int kind = int(state.range(0));
    for (auto _ : state) {
        if (kind == 0) video().blit(f.sprite, f.destination, 0, 0, 0, 0, -1.0f, false);
        if (kind == 1) video().blit(f.sprite, f.destination, 0, 0, 0, 0, 0.3f, false);
        if (kind == 2) video().blit(f.sprite, f.destination, 110, 0, 420, 480, -1.0f, false);
        benchmark::ClobberMemory();
    }
    tio::kernels::use(before);
    pixels(state, kind == 2 ? 420 * 480 : kW * kH);
}
BENCHMARK(BM_BlitSse2)->ArgName("keyed0_faded1_scaled2")->Arg(0)->Arg(1)->Arg(2);

void BM_WarpStrip(benchmark::State& state)
{
    SDL_Surface* strip = picture(false, 4, 100);
    SDL_Surface* out = surface(kW, 100);
    int x = 0;
    for (auto _ : state) {
        video().warpSurface(strip, out, x, 0);
        x = x <= -kW + 7 ? 0 : x - 7;
        benchmark::ClobberMemory();
    }
    pixels(state, kW * 100);
    SDL_FreeSurface(strip);
    SDL_FreeSurface(out);
}
BENCHMARK(BM_WarpStrip);

// Finding and proving the formula of a fade value not seen before.
void BM_FadeProof(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&tio::fade::formulaFor(0.2f + float(i % 64) * 0.009f));
        ++i;
    }
}
BENCHMARK(BM_FadeProof);

// --- loading the data directory ---

void writeNoise(const std::string& path, int w, int h, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> row(size_t(w) * 3);
    const pngfile::RgbRows rows = [&](int y) {
        // Smooth gradients with a little noise, which compress as drawings do.
        for (int x = 0; x < w; ++x) {
            row[3 * x] = uint8_t(x + seed);
            row[3 * x + 1] = uint8_t(y * 2);
            row[3 * x + 2] = uint8_t((x ^ y) + (random() & 7));
        }
        return row.data();
    };
    std::string why;
    if (!pngfile::writeRgb(path, w, h, pngfile::kDefault, rows, &why)) {
        std::fprintf(stderr, "pictures_bench: cannot write %s: %s\n", path.c_str(), why.c_str());
        std::exit(1);
    }
}

// The generated data set when it has been built, else 40 pictures of our own.
std::vector<std::string> dataPictures()
{
    namespace fs = std::filesystem;
    std::string root = LINDORIA_DATA_DIR;
    if (!fs::is_directory(demo::dataPath(root, show::kPictureDirectories[0]))) {
        root = (fs::temp_directory_path() / "lindoria-bench-data").string();
        fs::create_directories(demo::dataPath(root, show::kPictureDirectories[0]));
        for (int i = 0; i < 40; ++i) {
            const std::string path = demo::dataPath(root, show::kPictureDirectories[0]) + "/picture" +
                                     std::to_string(i) + ".png";
            if (!fs::exists(path)) writeNoise(path, 32 + (i * 97) % 600, 32 + (i * 61) % 440, unsigned(i));
        }
    }
    std::vector<std::string> paths;
    for (const char* sub : show::kPictureDirectories) {
        const std::string dir = demo::dataPath(root, sub);
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() == ".png") paths.push_back(entry.path().string());
    }
    return paths;
}

// Every picture of the five directories decoded, as loadAll does at
// start-up; the surfaces are freed again so that repetitions do not pile up.
void BM_LoadDataDirectory(benchmark::State& state)
{
    const std::vector<std::string> paths = dataPictures();
    tio::Texture store;
    int64_t pixelCount = 0;
    for (auto _ : state) {
        for (const std::string& path : paths) {
            SDL_Surface* s = store.loadPNG(path.c_str());
            pixelCount += int64_t(s->w) * s->h;
            SDL_FreeSurface(s);
        }
    }
    state.SetItemsProcessed(pixelCount);
    state.counters["files"] = double(paths.size());
}
BENCHMARK(BM_LoadDataDirectory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
