// The main loop and its time convention, with scenes that record what they
// are given. runall never returns, so every run happens in a child process
// whose standard output carries the record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "tdm/manager.h"
#include "tio/manager.h"
#include "testsupport.h"

using testsupport::runInChild;

namespace {

// Draws `frames` frames, then reports that it is finished. Each call prints
// "<name> <t> <f>"; frames listed in `slow` take `slowMs`, and the frame
// listed as `escapeAt` queues an Escape key press.
class Recorder : public tdm::Scenebase {
public:
    Recorder(const char* name, int frames, std::vector<int> slow = {}, int escapeAt = -1, int slowMs = 80)
        : name(name), frames(frames), slow(std::move(slow)), escapeAt(escapeAt), slowMs(slowMs)
    {
    }
    int draw(long t, float f) override
    {
        std::printf("%s %ld %.4f\n", name, t, f);
        for (int s : slow)
            if (s == calls) usleep(slowMs * 1000);
        if (calls == escapeAt) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&e);
        }
        ++calls;
        return calls >= frames ? 1 : 0;
    }

private:
    const char* name;
    int frames;
    std::vector<int> slow;
    int escapeAt;
    int slowMs;
    int calls = 0;
};

void presented(void*)
{
    std::printf("presented\n");
}

struct Line {
    std::string what;
    long t = 0;
    float f = 0;
};

std::vector<Line> parse(const std::string& out)
{
    std::vector<Line> lines;
    std::istringstream in(out);
    std::string row;
    while (std::getline(in, row)) {
        std::istringstream fields(row);
        Line line;
        fields >> line.what >> line.t >> line.f;
        lines.push_back(line);
    }
    return lines;
}

// Runs the loop over the given scenes in a child; returns the record.
testsupport::ChildResult runScenes(const std::function<std::vector<tdm::Scenebase*>()>& make)
{
    return runInChild([&] {
        tio::Manager devices(640, 480, 32, false, false, "loop", false, 22050, 128);
        devices.video->init();
        tdm::Manager manager(&devices);
        manager.setFrameHook(presented, nullptr);
        for (auto* scene : make()) manager.add(scene);
        manager.runall();
    });
}

std::vector<std::string> kinds(const std::vector<Line>& lines)
{
    std::vector<std::string> result;
    for (const auto& l : lines) result.push_back(l.what);
    return result;
}

TEST(Loop, TimeConventionAcrossScenes)
{
    // Scene a: one frame of 300 ms. Scene b: three frames, the second of
    // 80 ms. Scene c: finishes at once. Bounds are loose: the machines that
    // run this are shared.
    const auto result = runScenes([] {
        return std::vector<tdm::Scenebase*>{new Recorder("a", 1, {0}, -1, 300), new Recorder("b", 3, {1}),
                                            new Recorder("c", 1)};
    });
    ASSERT_TRUE(result.exited) << result.out << result.err;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const auto lines = parse(result.out);
    const std::vector<std::string> expected = {"a", "presented", "b", "presented", "b", "presented",
                                               "b", "presented", "c", "presented"};
    ASSERT_EQ(kinds(lines), expected) << result.out;
    constexpr long kFewMs = 150;  // well below scene a's 300 ms

    const Line& a = lines[0];
    EXPECT_EQ(a.f, 1.0f) << "the first frame of the run gets 1.0";
    EXPECT_GE(a.t, 0);
    EXPECT_LT(a.t, kFewMs) << "a few milliseconds";

    const Line& b0 = lines[2];
    EXPECT_GE(b0.f, 7.5f) << "the 300 ms frame of scene a carries over to scene b";
    EXPECT_GE(b0.t, 0);
    EXPECT_LT(b0.t, kFewMs) << "a new scene's clock starts after the switch, not with scene a";

    const Line& b1 = lines[4];
    EXPECT_LT(b1.f, 2.0f) << "a quick frame gives a small factor";
    EXPECT_GE(b1.t, b0.t);

    const Line& b2 = lines[6];
    EXPECT_GE(b2.f, 2.0f) << "a frame of 80 ms gives at least 2.0";
    EXPECT_GE(b2.t - b1.t, 80);

    const Line& c = lines[8];
    EXPECT_GE(c.t, 0);
    EXPECT_LT(c.t, kFewMs);
}

TEST(Loop, NoSceneEndsAtOnceWithZero)
{
    const auto result = runScenes([] { return std::vector<tdm::Scenebase*>{}; });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
}

TEST(Loop, EscapeEndsTheRunAfterTheCurrentFrameIsPresented)
{
    const auto result = runScenes([] {
        return std::vector<tdm::Scenebase*>{new Recorder("a", 1000, {}, 2), new Recorder("b", 1)};
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> expected = {"a", "presented", "a", "presented", "a", "presented"};
    EXPECT_EQ(kinds(parse(result.out)), expected) << result.out;
}

// The loop in single passes, as a browser host drives it: each step draws and
// presents one frame and comes back; the step in which the last scene
// finishes ends the process, as runall does.
TEST(Loop, StepsByHandAreSinglePassesOfTheSameLoop)
{
    const auto result = runInChild([] {
        tio::Manager devices(640, 480, 32, false, false, "loop", false, 22050, 128);
        devices.video->init();
        tdm::Manager manager(&devices);
        manager.setFrameHook(presented, nullptr);
        manager.add(new Recorder("a", 2));
        manager.add(new Recorder("b", 1));
        manager.start();
        for (int i = 0; i < 5; ++i) {
            manager.step();
            std::printf("back\n");
        }
    });
    ASSERT_TRUE(result.exited) << result.out << result.err;
    EXPECT_EQ(result.status, 0) << "the last scene's step ends the process";
    const auto lines = parse(result.out);
    const std::vector<std::string> expected = {"a", "presented", "back", "a", "presented", "back", "b", "presented"};
    ASSERT_EQ(kinds(lines), expected) << result.out;
    EXPECT_EQ(lines[0].f, 1.0f);
    EXPECT_GE(lines[6].t, 0);

    const auto empty = runInChild([] {
        tio::Manager devices(640, 480, 32, false, false, "loop", false, 22050, 128);
        tdm::Manager manager(&devices);
        manager.start();
        std::printf("started\n");
    });
    EXPECT_TRUE(empty.exited);
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "") << "start with no scene ends at once";
}

}  // namespace
