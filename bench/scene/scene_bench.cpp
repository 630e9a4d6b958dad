// Frame costs of the four scenes on the generated pictures, as ratios to a
// memcpy of the 640 x 480 back buffer measured in the same run.
//
// The scenes keep their animation state in values of static lifetime, so the
// timeline is played once, in order, at 25 frames per second (frames 40 ms
// apart, f = 1). At each busy moment the timeline stops and that frame is
// drawn again and again with f = 0, which redraws it without moving anything
// on. Every frame of the pass itself is also timed, with the copy to the
// (dummy) display included, for the median frame and the frame rate of the
// whole demo.
//
// Targets: the busiest frame of every scene at most 12 x the memcpy, the
// median frame of the whole demo at most 6 x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scene/end.h"
#include "scene/greets.h"
#include "scene/intro.h"
#include "scene/rollingcube.h"
#include "tio/manager.h"

namespace {

tio::Manager* devices()
{
    static tio::Manager manager(640, 480, 32, false, false, "scene bench", false, 22050, 128);
    return &manager;
}

// Mean real time per iteration (ns) of every benchmark run so far.
std::map<std::string, double> results;

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                results[run.benchmark_name()] =
                    run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

Collector reporter;

void runOne(const std::string& name, std::function<void(benchmark::State&)> body)
{
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) { body(state); })
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
}

void benchMemcpy()
{
    SDL_Surface* back = devices()->video->backbuffer;
    std::vector<uint32_t> copy(640 * 480);
    runOne("memcpy 640x480", [&](benchmark::State& state) {
        for (auto _ : state) {
            std::memcpy(copy.data(), back->pixels, copy.size() * 4);
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        }
    });
}

struct Moment {
    int scene;
    long t;
    const char* name;
};

// The busy moments: the flower field at its largest, both cube crosses
// fading over noise and plasma, the street during the slide and during its
// cross-fade (every house row faded), the end scene's band in motion and at
// rest.
const Moment kMoments[] = {
    {0, 12960, "intro: flower field"},
    {1, 11720, "rolling cube: cross-fade"},
    {1, 4000, "rolling cube: noise to plasma"},
    {2, 13000, "greets: slide to the street"},
    {2, 40000, "greets: street, all layers"},
    {3, 1000, "end: slide, scaled stage"},
    {3, 20000, "end: scaled stage"},
};

}  // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);

    tio::Manager* dev = devices();
    const std::string root = std::string(LINDORIA_DATA_DIR) + "/textures";
    for (const char* sub : {"", "/flowers", "/dancers", "/greets", "/other"})
        dev->texture->loadAll((root + sub).c_str());
    dev->video->init();

    scene::Intro intro(dev);
    scene::RollingCube rollingCube(dev);
    scene::Greets greets(dev);
    scene::End end(dev);
    tdm::Scenebase* scenes[] = {&intro, &rollingCube, &greets, &end};
    const char* names[] = {"intro", "rolling cube", "greets", "end"};

    benchMemcpy();

    std::vector<double> frames;  // ns per frame, draw and present
    std::vector<double> perScene[4];
    for (int s = 0; s < 4; ++s) {
        for (long t = 0;; t += 40) {
            const auto start = std::chrono::steady_clock::now();
            const int finished = scenes[s]->draw(t, 1.0f);
            dev->video->update();
            const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            frames.push_back(ns);
            perScene[s].push_back(ns);
            if (finished) break;
            for (const Moment& m : kMoments)
                if (m.scene == s && m.t == t)
                    runOne(m.name, [&](benchmark::State& state) {
                        for (auto _ : state) scenes[s]->draw(t, 0.0f);
                    });
        }
    }

    const double memcpyNs = results["memcpy 640x480"];
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("\nmemcpy of the back buffer: %.1f us\n", memcpyNs / 1000);
    std::printf("\n%-34s %10s %8s\n", "busy frame", "us", "x memcpy");
    double busiest[4] = {0, 0, 0, 0};
    for (const Moment& m : kMoments) {
        const double ns = results[m.name];
        busiest[m.scene] = std::max(busiest[m.scene], ns);
        std::printf("%-34s %10.1f %8.2f\n", m.name, ns / 1000, ns / memcpyNs);
    }
    std::printf("\n%-14s %14s %12s %12s\n", "scene", "busiest x", "median x", "frames");
    for (int s = 0; s < 4; ++s)
        std::printf("%-14s %14.2f %12.2f %12zu\n", names[s], busiest[s] / memcpyNs, median(perScene[s]) / memcpyNs,
                    perScene[s].size());
    double total = 0;
    for (double ns : frames) total += ns;
    const double med = median(frames);
    std::printf("\nwhole demo, %zu frames at 25 fps steps, with the copy to the display:\n", frames.size());
    std::printf("  median frame %.1f us = %.2f x memcpy (target <= 6)\n", med / 1000, med / memcpyNs);
    std::printf("  mean frame %.1f us: %.0f frames per second\n", total / frames.size() / 1000,
                1e9 * frames.size() / total);
    std::printf("  busiest scene frame %.2f x memcpy (target <= 12)\n",
                *std::max_element(busiest, busiest + 4) / memcpyNs);
    return 0;
}
