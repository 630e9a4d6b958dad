// demo-tool's speed, in the figures the docs give: a seek to any time (the
// median and the worst of 100 random seeks right after a cold start, while
// the fillers make the checkpoints, and 100 more once every checkpoint is
// there), a cold start at 115 s against demo-capture --at 115, and an edit
// seen again (a line added to a scene's source, to its frame on screen from
// the rebuilt program, split into the build and the reload). Each time runs
// from a key sent to the status line of its frame, so it holds the whole way
// there: the renderer, the frame's transfer, the window. Run from anywhere;
// it finds the build through its own path.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "testsupport.h"
#include "toolsession.h"

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double m : ms) sum += m;
    std::printf("%-44s median %7.1f ms  mean %7.1f ms  worst %7.1f ms  (%zu)\n", what, ms[ms.size() / 2],
                sum / ms.size(), ms.back(), ms.size());
}

std::vector<double> randomSeeks(toolsession::Tool& tool, unsigned seed, double showSeconds)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> at(0.0, showSeconds);
    std::vector<double> ms;
    for (int i = 0; i < 100; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "goto %.3f", at(random));
        const double t0 = now();
        tool.press(line);
        ms.push_back((now() - t0) * 1000.0);
    }
    return ms;
}

bool writeFile(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

int fail(const std::string& why)
{
    std::printf("Failed: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The build directory: bench/ holds this program.
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string build = n > 0 ? std::string(self, static_cast<size_t>(n)) : argv[0];
    build = build.substr(0, build.rfind('/'));
    build = build.substr(0, build.rfind('/'));
    setenv("LINDORIA_BINARY_DIR", build.c_str(), 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // --no-edit: seeks and the cold start only; --checkpoints N: the tool's
    // interval (default the tool's own, 20).
    bool edit = true;
    long interval = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-edit") {
            edit = false;
        } else if (a == "--checkpoints" && i + 1 < argc && std::atol(argv[i + 1]) > 0) {
            interval = std::atol(argv[++i]);
        } else {
            std::printf("Usage: tool_bench [--no-edit] [--checkpoints N]\n");
            return 2;
        }
    }
    cpu_set_t cores;
    const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    std::printf("demo-tool in %s, %d cores to run on (taskset -c 0,1 for two)\n", build.c_str(), usable);

    // A cold start at 115 s, against demo-capture's still of that moment:
    // five of each, in turn, the middle ones and the middle of the five
    // differences (the machine's speed drifts between runs).
    testsupport::TempDir dir;
    std::vector<double> captures, starts, differences;
    for (int round = 0; round < 5; ++round) {
        double t0 = now();
        const testsupport::ChildResult still = testsupport::runProgram(
            {toolsession::binDir() + "/demo-capture", "--at", "115", "--output", dir.file("still.png")}, {},
            toolsession::binDir(), 300);
        captures.push_back(now() - t0);
        if (still.status != 0) {
            std::printf("demo-capture failed:\n%s", still.out.c_str());
            return 1;
        }
        t0 = now();
        toolsession::Tool tool({"--at", "115", "--paused", "--checkpoints", std::to_string(interval)});
        toolsession::Status s;
        if (!tool.nextStatus(&s, 300)) return fail("no first frame");
        starts.push_back(now() - t0);
        differences.push_back(starts.back() - captures.back());
        tool.finish();
    }
    std::sort(captures.begin(), captures.end());
    std::sort(starts.begin(), starts.end());
    std::sort(differences.begin(), differences.end());
    std::printf("%-44s %7.2f s  (demo-capture --at 115: %.2f s; runs %.2f-%.2f s and %.2f-%.2f s; "
                "the tool after the capture by %+.2f s)\n",
                "cold start at 115 s, first frame", starts[2], captures[2], starts[0], starts[4], captures[0],
                captures[4], differences[2]);
    double t0 = now();
    {
        // Its checkpoints are kept for the start after it.
        toolsession::Tool tool({"--at", "115", "--paused", "--checkpoints", std::to_string(interval), "--keep", "60"});
        toolsession::Status s;
        if (!tool.nextStatus(&s, 300)) return 1;

        // Random seeks while the fillers make the checkpoints the run to
        // 115 s left out, then with all of them.
        report("100 random seeks, right after the cold start", randomSeeks(tool, 1, 117.3));
        while (s.fillers > 0 || s.checkpoints < (s.frame - 1) / interval + 1) {
            usleep(10000);
            s = tool.press("goto 999");  // the last frame
        }
        std::printf("%-44s %7.2f s  (%ld checkpoints)\n", "every checkpoint made, after the cold start", now() - t0,
                    s.checkpoints);
        report("100 random seeks, every checkpoint made", randomSeeks(tool, 2, 117.3));
        tool.finish();
    }
    {
        // Started again: the checkpoints of the run before.
        t0 = now();
        toolsession::Tool tool({"--at", "115", "--paused", "--checkpoints", std::to_string(interval)});
        std::string line;
        bool kept = false;
        toolsession::Status s;
        while (tool.readLine(&line, 300) && !toolsession::parseStatus(line, &s))
            kept = kept || line.rfind("Checkpoints from an earlier run", 0) == 0;
        std::printf("%-44s %7.2f s%s\n", "a start at 115 s again, first frame", now() - t0,
                    kept ? "  (the checkpoints of the run before)" : "  (no checkpoints kept: a cold start)");
        tool.finish();
    }

    if (!edit) return 0;
    // An edit: a line of code added to a scene's source (an unused constant,
    // so that the frame stays the same; a new one each time, which a
    // compiler cache cannot hand back, as it could a comment), to the same
    // moment on screen again. The source is put back as it was afterwards.
    toolsession::Tool tool({"--at", "70", "--paused", "--checkpoints", std::to_string(interval), "--watch",
                            std::string(LINDORIA_SOURCE_DIR) + "/src/scene"});
    toolsession::Status s;
    if (!tool.nextStatus(&s, 300)) return fail("no first frame");
    const std::string source = std::string(LINDORIA_SOURCE_DIR) + "/src/scene/greets.cpp";
    const std::string original = testsupport::readFile(source);
    if (original.empty()) return fail("cannot read " + source);
    const std::string edited = original + "[[maybe_unused]] static const char* const kEdit = \"" +
                               std::to_string(static_cast<long long>(now() * 1e6)) + "\";\n";
    t0 = now();
    if (!writeFile(source, edited)) return fail("cannot write " + source);
    const bool noticed = tool.waitFor("Building", nullptr, 60);
    const double started = now();
    const bool builtOk = noticed && tool.waitFor("Built: reloading", nullptr, 300);
    const double built = now();
    if (!writeFile(source, original)) return fail("cannot put " + source + " back");
    if (!noticed) return fail("no build");
    if (!builtOk) return fail("the build failed");
    toolsession::Status again;
    if (!tool.nextStatus(&again, 300)) return fail("no frame after the reload");
    const double shown = now();
    std::printf("%-44s %7.2f s  (noticed %.2f s, build %.2f s, reload and replay to %.1f s %.2f s)%s\n",
                "an edit saved to its frame on screen", shown - t0, started - t0, built - started, again.us / 1e6,
                shown - built, again.frame == s.frame && again.digest == s.digest ? "" : "  [a different frame]");
    tool.finish();
    return 0;
}
