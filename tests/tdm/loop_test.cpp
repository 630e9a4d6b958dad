// The main loop and its time convention, with scenes that record what they
// are given. runall never returns, so every run happens in a child process
// whose standard output carries the record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "tdm/manager.h"
#include "tio/manager.h"
#include "testsupport.h"

using testsupport::runInChild;

namespace {

// Draws `frames` frames, then reports that it is finished. Each call prints
// "<name> <t> <f> <entry> <exit>": what it was given, and the loop's own clock
// read on entering and on leaving draw. Frames listed in `slow` take at least
// `slowMs`, and the frame listed as `escapeAt` queues an Escape key press.
class Recorder : public tdm::Scenebase {
public:
    Recorder(tio::Timer* clock, const char* name, int frames, std::vector<int> slow = {}, int escapeAt = -1,
             int slowMs = 80)
        : clock(clock), name(name), frames(frames), slow(std::move(slow)), escapeAt(escapeAt), slowMs(slowMs)
    {
    }
    int draw(long t, float f) override
    {
        const long entry = clock->getTime();
        for (int s : slow)
            if (s == calls) usleep(slowMs * 1000);
        if (calls == escapeAt) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&e);
        }
        ++calls;
        std::printf("%s %ld %.4f %ld %ld\n", name, t, f, entry, clock->getTime());
        return calls >= frames ? 1 : 0;
    }

private:
    tio::Timer* clock;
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
    long entry = 0;
    long exit = 0;
    // The frame that f measures, in whole milliseconds (f = ms / 40).
    long ms() const { return std::lround(f * 40); }
};

std::vector<Line> parse(const std::string& out)
{
    std::vector<Line> lines;
    std::istringstream in(out);
    std::string row;
    while (std::getline(in, row)) {
        std::istringstream fields(row);
        Line line;
        fields >> line.what >> line.t >> line.f >> line.entry >> line.exit;
        lines.push_back(line);
    }
    return lines;
}

// Runs the loop over the given scenes in a child; returns the record, which
// starts with "start <clock>", the loop's clock read just before runall.
testsupport::ChildResult runScenes(const std::function<std::vector<tdm::Scenebase*>(tio::Timer*)>& make)
{
    return runInChild([&] {
        tio::Manager devices(640, 480, 32, false, false, "loop", false, 22050, 128);
        devices.video->init();
        tdm::Manager manager(&devices);
        manager.setFrameHook(presented, nullptr);
        for (auto* scene : make(devices.timer)) manager.add(scene);
        std::printf("start 0 0 0 %ld\n", devices.timer->getTime());
        manager.runall();
    });
}

std::vector<std::string> kinds(const std::vector<Line>& lines)
{
    std::vector<std::string> result;
    for (const auto& l : lines) result.push_back(l.what);
    return result;
}

// Each bound below comes from the order of the clock readings, not from how
// long anything takes, so a busy machine cannot break it:
//   - a frame's t is read after its scene started and before the scene's draw
//     is entered: 0 <= t <= entry - (the moment the scene could have started);
//   - the factor a draw gets measures the previous pass, which holds the
//     previous draw and lies after the draw before that and before this one:
//     previous draw's length <= 40 f <= entry - exit of the draw before that.
TEST(Loop, TimeConventionAcrossScenes)
{
    // Scene a: one frame of 300 ms. Scene b: three frames, the second of
    // 80 ms. Scene c: finishes at once.
    const auto result = runScenes([](tio::Timer* clock) {
        return std::vector<tdm::Scenebase*>{new Recorder(clock, "a", 1, {0}, -1, 300), new Recorder(clock, "b", 3, {1}),
                                            new Recorder(clock, "c", 1)};
    });
    ASSERT_TRUE(result.exited) << result.out << result.err;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const auto lines = parse(result.out);
    const std::vector<std::string> expected = {"start", "a", "presented", "b", "presented", "b", "presented",
                                               "b", "presented", "c", "presented"};
    ASSERT_EQ(kinds(lines), expected) << result.out;
    const long start = lines[0].exit;
    const Line& a = lines[1];
    const Line& b0 = lines[3];
    const Line& b1 = lines[5];
    const Line& b2 = lines[7];
    const Line& c = lines[9];
    auto length = [](const Line& l) { return l.exit - l.entry; };
    ASSERT_GE(length(a), 300);
    ASSERT_GE(length(b1), 80);

    EXPECT_EQ(a.f, 1.0f) << "the first frame of the run gets 1.0";
    EXPECT_GE(a.t, 0);
    EXPECT_LE(a.t, a.entry - start) << "the run's first t counts from runall";

    EXPECT_GE(b0.ms(), length(a)) << "scene a's last frame carries over to scene b";
    EXPECT_LE(b0.ms(), b0.entry - start);
    EXPECT_GE(b0.t, 0);
    EXPECT_LE(b0.t, b0.entry - a.exit) << "a new scene's clock starts after the switch, not with scene a";

    EXPECT_GE(b1.ms(), length(b0));
    EXPECT_LE(b1.ms(), b1.entry - a.exit) << "a quick frame gives a small factor";
    EXPECT_GE(b1.t, b0.t);
    EXPECT_LE(b1.t, b1.entry - a.exit);

    EXPECT_GE(b2.f, 2.0f) << "a frame of 80 ms gives at least 2.0";
    EXPECT_GE(b2.ms(), length(b1));
    EXPECT_LE(b2.ms(), b2.entry - b0.exit);
    EXPECT_GE(b2.t - b1.t, length(b1));

    EXPECT_GE(c.ms(), length(b2));
    EXPECT_LE(c.ms(), c.entry - b1.exit);
    EXPECT_GE(c.t, 0);
    EXPECT_LE(c.t, c.entry - b2.exit);
}

TEST(Loop, NoSceneEndsAtOnceWithZero)
{
    const auto result = runScenes([](tio::Timer*) { return std::vector<tdm::Scenebase*>{}; });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(kinds(parse(result.out)), std::vector<std::string>{"start"}) << result.out;
}

TEST(Loop, EscapeEndsTheRunAfterTheCurrentFrameIsPresented)
{
    const auto result = runScenes([](tio::Timer* clock) {
        return std::vector<tdm::Scenebase*>{new Recorder(clock, "a", 1000, {}, 2), new Recorder(clock, "b", 1)};
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> expected = {"start", "a", "presented", "a", "presented", "a", "presented"};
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
        manager.add(new Recorder(devices.timer, "a", 2));
        manager.add(new Recorder(devices.timer, "b", 1));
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
