// The frames the scenes draw in a capture: the time steps they get, the
// frame each --at time names, and the same frames on every run. Each capture
// runs in a child process, as it ends the process the way the demo does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "tio/fixedclock.h"
#include "fixture.h"
#include "options.h"
#include "program.h"
#include "testsupport.h"

using testsupport::ChildResult;

namespace {

using fixture::capture;  // the fixture's function, not the tool's namespace
using namespace fixture;

TEST_F(CaptureTest, ScenesGetTheTimeStepsOfTheSceneManagerForFixedFrames)
{
    const std::vector<long> lengths = {450, 0, 700};
    for (int fps : {25, 30, 50, 60}) {
        SCOPED_TRACE("fps " + std::to_string(fps));
        const ChildResult r = capture({"--null", "--quiet", "--fps", std::to_string(fps), "--data", data()},
                                      fixture::recordingScenes(lengths));
        ASSERT_TRUE(r.exited) << r.out << r.err;
        ASSERT_EQ(r.status, 0) << r.out << r.err;

        std::vector<fixture::Step> got;
        std::istringstream lines(r.out);
        std::string word;
        while (lines >> word) {
            if (word != "draw") continue;
            fixture::Step s{static_cast<long>(got.size()), 0, 0, 0.0f};
            std::string f;
            lines >> s.scene >> s.t >> f;
            s.f = std::strtof(f.c_str(), nullptr);
            got.push_back(s);
        }
        const auto expected = expectedSteps(lengths, fps);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_EQ(fixture::capturedFrames(r.out), static_cast<long>(got.size()));
        // The demo's length as the time checks compute it from the lengths.
        EXPECT_EQ(tio::framesOfScenes(lengths, fps), static_cast<long>(got.size()));
        for (size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            EXPECT_EQ(got[k].scene, expected[k].scene);
            EXPECT_EQ(got[k].t, expected[k].t);
            EXPECT_EQ(got[k].f, expected[k].f);
        }

        // The convention itself: t = 0 on the first frame of every scene, f =
        // 1.0 on the very first frame and the frame's whole milliseconds / 40
        // after it (16 or 17 ms at 60 fps, 40 ms at 25 fps).
        EXPECT_EQ(got[0].f, 1.0f);
        const float shortF = static_cast<float>((1000 / fps) / 40.0);
        const float longF = static_cast<float>((1000 / fps + 1) / 40.0);
        for (size_t k = 0; k < got.size(); ++k) {
            if (k == 0 || got[k].scene != got[k - 1].scene) {
                EXPECT_EQ(got[k].t, 0) << "frame " << k;
            }
            if (k > 0) {
                EXPECT_TRUE(got[k].f == shortF || (1000 % fps != 0 && got[k].f == longF)) << "frame " << k;
            }
        }
        // The one-frame scene is drawn exactly once.
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const fixture::Step& s) { return s.scene == 1; }), 1);
        // No drift: the last scene starts exactly where the frame count says.
        const auto firstOfLast = std::find_if(got.begin(), got.end(), [](const fixture::Step& s) { return s.scene == 2; });
        ASSERT_NE(firstOfLast, got.end());
        EXPECT_EQ(got.back().t, got.back().frame * 1000 / fps - firstOfLast->frame * 1000 / fps);
    }
}

TEST_F(CaptureTest, StillsEqualTheScenesDrivenDirectlyWithTheSameSteps)
{
    const int fps = 30;
    const auto steps = expectedSteps(kLengths, fps);
    const long last = static_cast<long>(steps.size()) - 1;
    long oneFrame = -1;
    for (const auto& s : steps)
        if (s.scene == 1) oneFrame = s.frame;
    // The first frame, one in the middle of scene 0, the one-frame scene, the
    // first frame of scene 2 and the very last frame.
    const std::vector<long> frames = {0, 9, oneFrame, oneFrame + 1, last};
    std::vector<std::string> args = {"--quiet", "--fps", "30", "--data", data(), "-o", tmp.file("stills")};
    for (long k : frames) args.insert(args.end(), {"--at", timeOfFrame(k, fps)});
    const ChildResult r = capture(args, fixture::patternScenes(kLengths));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The capture stops after the last picture it needs.
    EXPECT_EQ(fixture::capturedFrames(r.out), last + 1);

    const ChildResult direct = testsupport::runInChild([&] {
        tio::Manager* devices = fixture::startDevices(data());
        std::vector<tdm::Scenebase*> scenes;
        for (const auto& entry : fixture::patternScenes(kLengths)) scenes.push_back(entry.make(devices));
        int compared = 0;
        fixture::driveDirectly(scenes, fps, last + 1, [&](const fixture::Step& s) {
            if (std::find(frames.begin(), frames.end(), s.frame) == frames.end()) return;
            const std::string path = tmp.file("stills/at-" + capture::formatTime(
                (static_cast<long long>(s.frame) * 1000000 + fps - 1) / fps) + ".png");
            const fixture::Picture still = fixture::readPng(path);
            const fixture::Picture drawn = fixture::fromSurface(devices->video->backbuffer);
            if (!still.ok()) std::printf("missing %s\n", path.c_str());
            else if (still.pixels != drawn.pixels) std::printf("frame %ld differs\n", s.frame);
            else ++compared;
        });
        std::exit(compared == static_cast<int>(frames.size()) ? 0 : 1);
    });
    EXPECT_EQ(direct.status, 0) << direct.out << direct.err;
}

TEST_F(CaptureTest, AtNamesTheFrameShownAtThatTime)
{
    // 25 fps: frame k is shown from 40k ms to 40(k + 1) ms.
    const ChildResult r = capture({"--quiet", "--fps", "25", "--data", data(), "--frames", tmp.file("all")},
                                  fixture::patternScenes(kLengths));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const long n = fixture::capturedFrames(r.out);
    ASSERT_EQ(n, static_cast<long>(expectedSteps(kLengths, 25).size()));
    // Numbered files, one per frame, nothing else.
    const auto files = listDir(tmp.file("all"));
    EXPECT_EQ(static_cast<long>(files.size()), n);
    EXPECT_TRUE(files.count("frame-000000.png"));
    char lastName[32];
    std::snprintf(lastName, sizeof lastName, "frame-%06ld.png", n - 1);
    EXPECT_TRUE(files.count(lastName));

    const struct {
        const char* at;
        long frame;
    } cases[] = {{"0", 0}, {"0.039s", 0}, {"40ms", 1}, {"0.05", 1}, {"0:00.440", 11}, {"0.6s", 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        const std::string out = tmp.file(std::string("one-") + std::to_string(c.frame) + ".png");
        const ChildResult one = capture({"--quiet", "--fps", "25", "--data", data(), "--at", c.at, "-o", out},
                                        fixture::patternScenes(kLengths));
        ASSERT_EQ(one.status, 0) << one.out << one.err;
        char name[48];
        std::snprintf(name, sizeof name, "all/frame-%06ld.png", c.frame);
        EXPECT_EQ(fixture::readPng(out).pixels, fixture::readPng(tmp.file(name)).pixels);
    }

    // A picture's name ends in .png in any case.
    const ChildResult upper = capture({"--quiet", "--fps", "25", "--data", data(), "--at", "0.6s", "-o",
                                       tmp.file("shot.PNG")},
                                      fixture::patternScenes(kLengths));
    ASSERT_EQ(upper.status, 0) << upper.out << upper.err;
    EXPECT_EQ(fixture::readPng(tmp.file("shot.PNG")).pixels, fixture::readPng(tmp.file("all/frame-000015.png")).pixels);
}

TEST_F(CaptureTest, SameScenesGiveTheSameFramesOnEveryRun)
{
    auto digest = [&](const char* fps) {
        const ChildResult r = capture({"--null", "--digest", "--quiet", "--fps", fps, "--data", data()},
                                      fixture::patternScenes(kLengths));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return fixture::printedDigest(r.out);
    };
    const std::string first = digest("60");
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(digest("60"), first);
    // Other steps, other frames: the digest sees the pixels.
    EXPECT_NE(digest("50"), first);
}

}  // namespace
