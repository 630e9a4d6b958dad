// Frame costs of the four scenes on the generated pictures, as ratios to a
// memcpy of the 640 x 480 back buffer measured in the same run.
//
// The scenes keep their animation state in values of static lifetime, so the
// timeline is played once, in order, at 25 frames per second (frames 40 ms
// apart, f = 1). At each busy moment the timeline stops and that frame is
// drawn again and again with f = 0, which redraws it without moving anything
// on. Every frame of the pass itself is also timed (processor time of the
// thread), drawing alone and with the copy to the (dummy) display, for the
// median frame and the frame rate of the whole demo.
//
// Targets: the busiest frame of every scene at most 12 x the memcpy, the
// median frame of the whole demo at most 6 x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "main/demo.h"

namespace {

// In a window, sound off: the frames are drawn, not listened to.
tio::Manager* devices()
{
    static tio::Manager manager = [] {
        tdl::config settings = demo::defaultSettings();
        settings.fullscreen = false;
        settings.soundstatus = false;
        return demo::openDevices(settings);
    }();
    return &manager;
}

// Mean processor time per iteration (ns) of every benchmark run so far, by
// name. Processor time, not wall time: the machine may be shared.
std::map<std::string, double> results;

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                results[run.run_name.function_name] =
                    run.cpu_accumulated_time * 1e9 / static_cast<double>(run.iterations);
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

double threadNs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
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
    demo::loadAllPictures(*dev, LINDORIA_DATA_DIR);
    dev->video->init();

    const demo::Scenes scenes = demo::makeScenes(dev);

    benchMemcpy();

    std::vector<double> frames;  // ns per frame, draw and present
    std::vector<double> draws;   // ns per frame, draw alone
    std::vector<double> perScene[4];      // with the copy
    std::vector<double> perSceneDraw[4];  // drawing alone
    for (int s = 0; s < 4; ++s) {
        for (long t = 0;; t += 40) {
            const double start = threadNs();
            const int finished = scenes[s]->draw(t, 1.0f);
            const double drawn = threadNs();
            dev->video->update();
            const double ns = threadNs() - start;
            draws.push_back(drawn - start);
            frames.push_back(ns);
            perScene[s].push_back(ns);
            perSceneDraw[s].push_back(drawn - start);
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
    // "pass max" is the slowest single frame of the pass (one sample each, so
    // noisy): a check that the chosen moments are the busy ones. The
    // finishing calls of the intro and the greets scene, which draw nothing
    // but make the 640 x 480 snapshot surface, show up here: their cost is
    // that of first touching 1.2 MB of fresh memory.
    std::printf("\n%-14s %10s %10s %10s %22s %8s\n", "scene", "busiest x", "pass max", "median x",
                "median x (with copy)", "frames");
    for (int s = 0; s < 4; ++s)
        std::printf("%-14s %10.2f %10.2f %10.2f %22.2f %8zu\n", demo::kScenes[s].name.c_str(), busiest[s] / memcpyNs,
                    *std::max_element(perSceneDraw[s].begin(), perSceneDraw[s].end()) / memcpyNs,
                    median(perSceneDraw[s]) / memcpyNs, median(perScene[s]) / memcpyNs,
                    perScene[s].size());
    double total = 0;
    for (double ns : frames) total += ns;
    const double med = median(frames);
    const double medDraw = median(draws);
    std::printf("\nwhole demo, %zu frames at 25 fps steps:\n", frames.size());
    std::printf("  median frame, drawing only: %.1f us = %.2f x memcpy (target <= 6)\n", medDraw / 1000,
                medDraw / memcpyNs);
    std::printf("  median frame with the copy to the display: %.1f us = %.2f x memcpy\n", med / 1000, med / memcpyNs);
    std::printf("  mean frame %.1f us: %.0f frames per second\n", total / frames.size() / 1000,
                1e9 * frames.size() / total);
    std::printf("  busiest scene frame %.2f x memcpy (target <= 12)\n",
                *std::max_element(busiest, busiest + 4) / memcpyNs);
    return 0;
}
