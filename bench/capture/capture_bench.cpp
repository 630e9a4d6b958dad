// How much faster than real time demo-capture renders the whole demo without
// encoding (--null): one run of the program per iteration, from its bin
// directory, timed by the program itself from the first frame to the last.
// Counters: x_realtime (demo seconds per wall second) and x_cpu (demo seconds
// per second of the program's processor time, which other work on a shared
// machine does not stretch). The target is 20x at 60 fps.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Run {
    bool ok = false;
    double demoSeconds = 0, wall = 0, cpu = 0;
};

Run runOnce(int fps)
{
    const std::string command = std::string("cd '") + LINDORIA_CAPTURE_DIR + "' && '" + LINDORIA_CAPTURE_PROGRAM +
                                "' --null --quiet --fps " + std::to_string(fps);
    FILE* p = popen(command.c_str(), "r");
    Run run;
    if (!p) return run;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        long frames;
        int f;
        double realtime, cpuFactor;
        // "Captured N frames (S s at F fps) in W s: Rx real time (C s of processor time: Px)"
        if (std::sscanf(line, "Captured %ld frames (%lf s at %d fps) in %lf s: %lfx real time (%lf s of processor time: %lfx)",
                        &frames, &run.demoSeconds, &f, &run.wall, &realtime, &run.cpu, &cpuFactor) == 7)
            run.ok = true;
    }
    run.ok = pclose(p) == 0 && run.ok;
    return run;
}

void BM_CaptureWithoutEncoding(benchmark::State& state)
{
    const int fps = static_cast<int>(state.range(0));
    double demo = 0, wall = 0, cpu = 0;
    for (auto _ : state) {
        const Run run = runOnce(fps);
        if (!run.ok) {
            state.SkipWithError("demo-capture --null failed");
            return;
        }
        state.SetIterationTime(run.wall);
        demo += run.demoSeconds;
        wall += run.wall;
        cpu += run.cpu;
    }
    state.counters["x_realtime"] = demo / wall;
    state.counters["x_cpu"] = demo / cpu;
    state.counters["demo_s"] = demo / state.iterations();
}

BENCHMARK(BM_CaptureWithoutEncoding)->Arg(60)->Arg(25)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
