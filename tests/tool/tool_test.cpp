// demo-tool through its script mode: what each key does to the time, seeks
// in any order against demo-capture's stills of the same moments, the music's
// place after each move, a reload and a rebuild on a change, and the command
// lines it refuses. Needs the built programs and data directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "main/demo.h"
#include "moduleplayer.h"
#include "musicplayer.h"
#include "options.h"
#include "rowpool.h"
#include "scene/show.h"
#include "showmap.h"
#include "tio/rows.h"
#include "tio/video.h"
#include "xmwriter.h"
#include "testsupport.h"
#include "toolsession.h"

using toolsession::Status;
using toolsession::Tool;

namespace {

constexpr long kFps = 60;
constexpr long kSamplesPerFrame = 48000 / kFps;  // the music's rate over the show's
constexpr long kPastTheFade = tool::MusicPlayer::kFadeFrames + 60;

// Every move of the time keeps the music at the frame's sample, paused.
void expectMusicAtFrame(const Status& s)
{
    EXPECT_EQ(s.music, s.frame * kSamplesPerFrame) << "frame " << s.frame;
    EXPECT_EQ(s.us, (s.frame * 1000000 + kFps - 1) / kFps);
}

TEST(Keys, EachMovesTheTimeByWhatItSays)
{
    Tool tool({"--at", "60", "--paused"});
    Status s;
    ASSERT_TRUE(tool.nextStatus(&s));
    EXPECT_EQ(s.frame, 3600);
    EXPECT_TRUE(s.paused);

    struct Case {
        const char* key;
        long by;
    };
    const Case relative[] = {{"right", 60}, {"left", -60}, {"pagedown", 600}, {"pageup", -600},
                             {"up", 1},     {"down", -1},  {"up", 1}};
    for (const Case& c : relative) {
        const long before = s.frame;
        s = tool.press(c.key);
        EXPECT_EQ(s.frame, before + c.by) << c.key;
        EXPECT_TRUE(s.paused) << c.key;
        expectMusicAtFrame(s);
    }

    s = tool.press("home");
    EXPECT_EQ(s.frame, 0);
    EXPECT_EQ(s.scene, "Intro");
    EXPECT_EQ(s.sceneMs, 0);
    s = tool.press("left");
    EXPECT_EQ(s.frame, 0) << "the start holds";

    // The last frame: 10 s steps stop there, one more frame does not go past.
    for (long i = 0; i <= show::kShowLength / 10000; ++i) s = tool.press("pagedown");
    const long last = s.frame;
    EXPECT_EQ(s.scene, show::kScenes.back().name);
    EXPECT_EQ(tool.press("up").frame, last);
    s = tool.press("end");
    EXPECT_EQ(s.frame, last + 1 - 5 * kFps) << "5 s before the end";
    expectMusicAtFrame(s);

    // Scenes: ] goes to a frame of the next scene at its scene time 0, the
    // frame before it belongs to the scene before; [ comes back to it.
    s = tool.press("home");
    const auto& order = show::kScenes;
    std::vector<long> starts = {0};
    for (size_t n = 1; n < order.size(); ++n) {
        s = tool.press("]");
        EXPECT_EQ(s.scene, order[n].name);
        EXPECT_EQ(s.sceneMs, 0);
        starts.push_back(s.frame);
        const Status before = tool.press("down");
        EXPECT_EQ(before.scene, order[n - 1].name);
        EXPECT_EQ(tool.press("up").frame, s.frame);
    }
    EXPECT_EQ(tool.press("]").frame, starts.back()) << "no scene after the last";
    s = tool.press("right");
    EXPECT_EQ(tool.press("[").frame, starts.back()) << "the start of the scene on screen";
    EXPECT_EQ(tool.press("[").frame, starts[starts.size() - 2]) << "at its start: the one before";

    // Bars: . goes to the first frame of the next bar (row 16 b, beat 1),
    // whose frame before lies in the bar before.
    s = tool.press("home");
    std::vector<long> bars = {0};
    for (int bar = 2; bar <= 4; ++bar) {
        s = tool.press(".");
        EXPECT_EQ(s.bar, bar);
        EXPECT_EQ(s.beat, 1);
        EXPECT_EQ(s.row, (bar - 1) * 16);
        EXPECT_EQ(tool.press("down").bar, bar - 1);
        EXPECT_EQ(tool.press("up").frame, s.frame);
        expectMusicAtFrame(s);
        bars.push_back(s.frame);
    }
    tool.press("right");
    EXPECT_EQ(tool.press(",").frame, bars[3]) << "the start of the bar on screen";
    EXPECT_EQ(tool.press(",").frame, bars[2]) << "at its start: the one before";
    EXPECT_EQ(tool.finish(), 0);
}

TEST(Keys, LoopsAndPlaying)
{
    Tool tool({"--at", "10", "--paused", "--loop", "10:10.5"});
    Status s;
    ASSERT_TRUE(tool.nextStatus(&s));
    EXPECT_TRUE(s.loopOn);
    EXPECT_EQ(s.loopIn, 600);
    EXPECT_EQ(s.loopOut, 630);
    s = tool.press("l");
    EXPECT_FALSE(s.loopOn);
    s = tool.press("l");
    EXPECT_TRUE(s.loopOn);
    // Set in and out where the show is.
    s = tool.press("right");
    EXPECT_EQ(tool.press("i").loopIn, 660);
    tool.press("right");
    s = tool.press("o");
    EXPECT_EQ(s.loopIn, 660);
    EXPECT_EQ(s.loopOut, 720);
    EXPECT_TRUE(s.loopOn);
    // Playing, the time goes round inside the loop: every frame shown lies in it.
    s = tool.press("space");
    EXPECT_FALSE(s.paused);
    EXPECT_GE(s.frame, 660);
    EXPECT_LE(s.frame, 720);
    s = tool.press("space");
    EXPECT_TRUE(s.paused);
    EXPECT_GE(s.frame, 660);
    EXPECT_LE(s.frame, 720);
    expectMusicAtFrame(s);
    // A frame step pauses.
    tool.press("space");
    s = tool.press("up");
    EXPECT_TRUE(s.paused);
    EXPECT_EQ(tool.finish(), 0);
}

// demo-capture --at names its stills after the time with three decimals.
std::string captureStill(const std::string& dir, long long us)
{
    return dir + "/at-" + capture::formatTime(us) + ".png";
}

TEST(Seeks, InAnyOrderGiveTheFramesOfAStraightRun)
{
    testsupport::TempDir shots;
    Tool tool({"--paused", "--shots", shots.path()});
    Status s;
    ASSERT_TRUE(tool.nextStatus(&s));
    const char* moves[] = {"right", "left", "pagedown", "pageup", "up", "down", "[", "]", ",", ".", "end", "home"};
    std::mt19937 random(20261218);
    std::set<long> frames;
    std::vector<std::pair<long long, std::string>> stills;  // time, the tool's file
    for (int i = 0; i < 40; ++i) {
        s = tool.press(moves[random() % (sizeof moves / sizeof moves[0])]);
        expectMusicAtFrame(s);
        if (i % 5 == 4 && frames.insert(s.frame).second) {
            tool.send("s");
            std::string line;
            ASSERT_TRUE(tool.waitFor("Screenshot ", &line));
            const std::string path = line.substr(11, line.find(' ', 11) - 11);
            stills.push_back({s.us, path});
            ASSERT_TRUE(tool.nextStatus(&s));
        }
    }
    ASSERT_GE(stills.size(), 4u);
    EXPECT_EQ(tool.finish(), 0);

    testsupport::TempDir expected;
    std::vector<std::string> argv = {toolsession::binDir() + "/demo-capture", "--output", expected.path()};
    for (const auto& still : stills) {
        argv.push_back("--at");
        argv.push_back(std::to_string(still.first) + "us");
    }
    // demo-capture takes microseconds as "N.NNNNNNs".
    for (size_t i = 3; i < argv.size(); i += 2) {
        const long long us = std::atoll(argv[i + 1].c_str());
        char text[32];
        std::snprintf(text, sizeof text, "%lld.%06llds", us / 1000000, us % 1000000);
        argv[i + 1] = text;
    }
    const testsupport::ChildResult capture = testsupport::runProgram(argv, {}, toolsession::binDir(), 900);
    ASSERT_EQ(capture.status, 0) << capture.out;
    for (const auto& still : stills)
        EXPECT_EQ(testsupport::readFile(still.second), testsupport::readFile(captureStill(expected.path(), still.first)))
            << "the frame at " << still.first << " us";
}

// MemAvailable of /proc/meminfo in MiB (0 when it cannot be read).
long availableMiB()
{
    std::ifstream in("/proc/meminfo");
    std::string name, unit;
    long kib = 0;
    while (in >> name >> kib >> unit)
        if (name == "MemAvailable:") return kib / 1024;
    return 0;
}

TEST(Seeks, FillersLeaveACheckpointOnEveryIntervalOfTheShow)
{
    // The tool starts fillers only while 2 GiB are available.
    if (availableMiB() < 2048) GTEST_SKIP() << "less than 2 GiB of memory available";
    Tool tool({"--at", "100", "--paused"});  // --checkpoints 120
    Status s;
    ASSERT_TRUE(tool.nextStatus(&s));
    const long last = tool.press("goto 999").frame;  // the last frame
    const long wanted = (last - 1) / 120 + 1;         // 0, 120, ... before it
    // The run to 100 s left one every ten seconds; the fillers do the rest.
    for (int i = 0; i < 20000 && (s.fillers > 0 || s.checkpoints < wanted); ++i) {
        usleep(20000);
        s = tool.press("goto 999");
    }
    EXPECT_EQ(s.fillers, 0);
    EXPECT_EQ(s.checkpoints, wanted);
    EXPECT_EQ(tool.finish(), 0);
}

// Where needle's samples stand in haystack from `from` on, or npos.
size_t find(const std::vector<int16_t>& haystack, size_t from, const int16_t* needle, size_t n)
{
    const auto at = std::search(haystack.begin() + static_cast<long>(from), haystack.end(), needle, needle + n);
    return at == haystack.end() ? std::string::npos : static_cast<size_t>(at - haystack.begin());
}

// The largest step between neighbouring samples of one channel.
int largestStep(const int16_t* samples, size_t frames)
{
    int step = 0;
    for (size_t i = 2; i < frames * 2; ++i) step = std::max(step, std::abs(samples[i] - samples[i - 2]));
    return step;
}

TEST(Music, PlaysFromTheFrameOnScreenAfterEverySeek)
{
    testsupport::TempDir dir;
    const std::string disk = dir.file("audio.raw");
    // SDL's disk driver writes whatever the callback mixes to a file.
    Tool tool({"--at", "30"}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + disk, "SDL_DISKAUDIODELAY=0"});
    Status s;
    ASSERT_TRUE(tool.nextStatus(&s));
    auto playFor = [&](long frames) {
        // Status lines while it plays, until the music has gone on so far.
        const long from = s.music;
        Status now;
        do now = tool.press("t");
        while (now.music < from + frames && !::testing::Test::HasFailure());
    };
    std::vector<long> starts;
    s = tool.press("space");
    starts.push_back(s.frame);
    playFor(24000);
    s = tool.press("pagedown");
    EXPECT_FALSE(s.paused);
    starts.push_back(s.frame);
    playFor(24000);
    s = tool.press("left");
    starts.push_back(s.frame);
    playFor(24000);
    s = tool.press("space");
    EXPECT_EQ(tool.finish(), 0);

    std::vector<int16_t> music;
    std::string why;
    std::ifstream in(testsupport::binaryDir() + "/data/" + show::kMusic, std::ios::binary);
    const std::vector<uint8_t> module((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(mix::renderFrames(module, 48000, 50L * 48000, &music, &why)) << why;
    const std::string bytes = testsupport::readFile(disk);
    std::vector<int16_t> played(bytes.size() / 2);
    std::memcpy(played.data(), bytes.data(), played.size() * 2);

    // Each after the one before: a seek back may land inside music played
    // already.
    size_t last = 0;
    for (long frame : starts) {
        // Past the fade in: the samples of the frame's own time, exactly.
        const size_t from = static_cast<size_t>(frame * kSamplesPerFrame + kPastTheFade) * 2;
        const size_t at = find(played, last, &music[from], 2000);
        ASSERT_NE(at, std::string::npos) << "the music from frame " << frame << ", after the seek before";
        last = at + 1;
    }
    // No click: no step between samples larger than the music's own, but for
    // what a fade adds: a sample's gain changes by 1 / kFadeFrames from one
    // to the next, so a fade on the music's steepest edge may add up to a
    // full-scale sample's share of it. A jump without the fade would be
    // thousands more.
    const int fadeShare = 32768 / static_cast<int>(tool::MusicPlayer::kFadeFrames) + 1;
    EXPECT_LE(largestStep(played.data(), played.size() / 2), largestStep(music.data(), music.size() / 2) + fadeShare);
}

// The renderer's second core: large blits and fills through the row pool
// give the pixels of one thread, also in a forked child (which has no helper
// thread until it starts its own), and a pool whose helper is asleep wakes.
TEST(RowPool, GivesThePixelsOfOneThreadAlsoAfterAFork)
{
    tio::Video video(640, 480, 32, false, false, "rowpool");
    static tool::RowPool* pool = new tool::RowPool;  // its helper may outlive the test
    auto draw = [&](bool pooled) {
        tio::setRowSplitter(pooled ? pool : nullptr);
        std::mt19937 random(11);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        SDL_Surface* picture = video.createSurface(500, 400);
        uint32_t* const words = static_cast<uint32_t*>(picture->pixels);
        for (int i = 0; i < 500 * 400; ++i) words[i] = uint32_t(random()) & 0x00FFFFFFu;
        SDL_Surface* out = video.createSurface(640, 480);
        video.fillSurface(out, 0x00102030u, 0, 0, 640, 480);
        for (int round = 0; round < 200; ++round) {
            const bool scaled = pick(0, 1);
            const float fade = pick(0, 2) == 0 ? -1.0f : float(pick(0, 100)) / 100.0f;
            video.blit(picture, out, pick(-200, 400), pick(-200, 300), scaled ? pick(300, 900) : 0,
                       scaled ? pick(300, 700) : 0, fade, false);
            if (round % 50 == 0) usleep(2000);  // the helper goes to sleep in between
        }
        const uint32_t* const drawn = static_cast<const uint32_t*>(out->pixels);
        std::vector<uint32_t> pixels(drawn, drawn + 640 * 480);
        video.freeSurface(picture);
        video.freeSurface(out);
        tio::setRowSplitter(nullptr);
        return pixels;
    };
    const std::vector<uint32_t> alone = draw(false);
    EXPECT_TRUE(draw(true) == alone);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) _exit(draw(true) == alone ? 0 : 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(Reload, ComesBackAtTheSameTime)
{
    Tool tool({"--at", "50", "--paused"});
    Status before;
    ASSERT_TRUE(tool.nextStatus(&before));
    before = tool.press("pagedown");
    const Status after = tool.press("reload");
    EXPECT_EQ(after.build, before.build + 1) << "the frame of the new renderer";
    EXPECT_EQ(after.frame, before.frame);
    EXPECT_EQ(after.digest, before.digest);
    EXPECT_TRUE(after.paused);
    // The new renderer seeks as the old one did.
    EXPECT_EQ(tool.press("pageup").frame, before.frame - 600);
    EXPECT_EQ(tool.finish(), 0);
}

TEST(Reload, AChangeRebuildsAndAFailedBuildLeavesTheShowAsItWas)
{
    testsupport::TempDir sources;
    // The build succeeds once the file "fixed" exists.
    Tool tool({"--at", "20", "--paused", "--watch", sources.path(), "--build-command",
               "test -e '" + sources.file("fixed") + "' || { echo 'scene.cpp:1: error: broken'; exit 1; }"});
    Status s;
    ASSERT_TRUE(tool.nextStatus(&s));
    EXPECT_EQ(s.frame, 1200);

    sources.write("scene.cpp", "broken");
    std::string line;
    ASSERT_TRUE(tool.waitFor("Build failed", &line));
    EXPECT_TRUE(tool.waitFor("scene.cpp:1: error: broken"));
    ASSERT_TRUE(tool.nextStatus(&s));
    EXPECT_EQ(s.frame, 1200);
    EXPECT_EQ(tool.press("right").frame, 1260) << "the show goes on";

    sources.write("fixed", "");
    EXPECT_EQ(s.build, 1);
    ASSERT_TRUE(tool.waitFor("Built: reloading"));
    ASSERT_TRUE(tool.nextStatus(&s));
    EXPECT_EQ(s.build, 2);
    EXPECT_EQ(s.frame, 1260);
    EXPECT_TRUE(s.paused);
    EXPECT_EQ(tool.finish(), 0);
}

TEST(Reload, TakesTheBarsOfTheRebuiltModule)
{
    // A data directory of the real pictures and a module of its own, which
    // the "build" replaces with four bars of 1.92 s each.
    testsupport::TempDir data;
    testsupport::TempDir sources;
    const std::string real = testsupport::binaryDir() + "/data";
    ASSERT_EQ(symlink((real + "/textures").c_str(), data.file("textures").c_str()), 0);
    data.write(show::kMusic, testsupport::readFile(real + "/" + show::kMusic));
    xm::Module bars;  // one channel, a bar of 16 rows at speed 6 and 125 BPM, four times
    bars.channels = 1;
    bars.orders = {0, 0, 0, 0};
    bars.patterns.push_back(xm::Pattern(16, 1));
    bars.instruments.emplace_back();
    bars.instruments[0].sample.pcm.assign(64, 0);
    bars.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
    const std::vector<uint8_t> module = xm::write(bars);
    sources.write("new.xm", std::string(module.begin(), module.end()));
    Tool tool({"--paused", "--data", data.path(), "--watch", sources.path(), "--build-command",
               "cp '" + sources.file("new.xm") + "' '" + data.file(show::kMusic) + "'"});
    Status s;
    ASSERT_TRUE(tool.nextStatus(&s));
    const long before = tool.press(".").frame;

    sources.write("scene.cpp", "edited");
    ASSERT_TRUE(tool.waitFor("Built: reloading"));
    ASSERT_TRUE(tool.nextStatus(&s));
    EXPECT_EQ(tool.press("home").frame, 0);
    // The second bar at 1920 ms: the first frame from there on.
    s = tool.press(".");
    EXPECT_EQ(s.frame, 116) << "before the reload: " << before;
    EXPECT_EQ(s.bar, 2);
    EXPECT_EQ(s.beat, 1);
    EXPECT_EQ(tool.finish(), 0);
}

TEST(SceneTable, ComesBackAsWritten)
{
    std::vector<demo::Scene> scenes;
    for (const show::Scene& scene : show::kScenes) scenes.push_back({scene.name, scene.length, nullptr});
    const testsupport::ChildResult printed =
        testsupport::runProgram({toolsession::program(), "--scene-table"}, {}, toolsession::binDir(), 60);
    ASSERT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out, tool::sceneTableText(scenes));
    std::vector<demo::Scene> read;
    ASSERT_TRUE(tool::parseSceneTable(printed.out, &read));
    ASSERT_EQ(read.size(), scenes.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, scenes[i].name);
        EXPECT_EQ(read[i].length, scenes[i].length);
    }
    EXPECT_TRUE(tool::parseSceneTable("13000 Rolling cube\n", &read));
    EXPECT_EQ(read[0].name, "Rolling cube");
    for (const char* bad : {"", "Intro\n", "13000\n", "13000 \n", " 13000 Intro\n", "-5 Intro\n", "0 Intro\n",
                            "13000 Intro\nrubbish\n", "12a00 Intro\n"})
        EXPECT_FALSE(tool::parseSceneTable(bad, &read)) << bad;
}

// Starts the tool at 35 s with the interval given (an interval no other test
// uses keeps its checkpoints' key to this test) and keep; whether it said
// it took checkpoints over, and its first status line.
bool startAt35(const std::string& interval, const std::string& keep, Status* first, bool* tookOver)
{
    Tool tool({"--at", "35", "--checkpoints", interval, "--keep", keep});
    *tookOver = false;
    std::string line;
    while (tool.readLine(&line)) {
        if (line.rfind("Checkpoints from an earlier run: ", 0) == 0) *tookOver = std::atol(line.c_str() + 33) > 1;
        if (toolsession::parseStatus(line, first)) break;
    }
    return tool.finish() == 0 && first->frame == 2100;
}

TEST(Keep, TheNextStartOfTheSameBuildTakesTheCheckpointsOver)
{
    Status first, cold;
    bool tookOver = false;
    // The first run leaves its checkpoints to a keeper.
    ASSERT_TRUE(startAt35("90", "60", &first, &tookOver));
    EXPECT_FALSE(tookOver);
    // Another interval is another key: nothing to take over.
    ASSERT_TRUE(startAt35("91", "0", &cold, &tookOver));
    EXPECT_FALSE(tookOver);
    EXPECT_EQ(cold.digest, first.digest);
    // The same key: the kept checkpoints, and the same frame from them.
    Status again;
    ASSERT_TRUE(startAt35("90", "0", &again, &tookOver));
    EXPECT_TRUE(tookOver);
    EXPECT_EQ(again.digest, first.digest);
    // That run kept nothing (--keep 0), and the keeper has handed over.
    ASSERT_TRUE(startAt35("90", "0", &again, &tookOver));
    EXPECT_FALSE(tookOver);
}

TEST(CommandLine, BadInputGetsOneErrorLine)
{
    testsupport::TempDir empty;
    // The show's end to a tenth of a second (the tool prints it to the
    // millisecond), and a whole second past it.
    char end[32];
    std::snprintf(end, sizeof end, "%ld.%ld", show::kShowLength / 1000, show::kShowLength % 1000 / 100);
    const std::string past = std::to_string(show::kShowLength / 1000 + 1);
    const std::string pastNext = std::to_string(show::kShowLength / 1000 + 2);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--at", "200"}, "Error: --at 200.000s is past the end of the show (" + std::string(end)},
        {{"--at", "1:2x"}, "Error: --at: not a time: \"1:2x\""},
        {{"--at", "-3"}, "Error: --at: not a time: \"-3\""},
        {{"--loop", "20:10"}, "Error: --loop 20:10: the end comes before the start"},
        {{"--loop", "20"}, "Error: --loop: not a range: \"20\""},
        {{"--loop", past + ":" + pastNext}, "Error: --loop " + past + ".000s is past the end of the show"},
        {{"--data", empty.path()}, "Error: not a data directory of the demo: " + empty.path() + "/textures is missing"},
        {{"--speed", "2"}, "Error: unknown option: --speed"},
        {{"--checkpoints", "0"}, "Error: --checkpoints: not a number of frames from 1 to 3600: \"0\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {toolsession::program()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const testsupport::ChildResult r = testsupport::runProgram(argv, {}, toolsession::binDir());
        EXPECT_EQ(r.status, 1) << c.error;
        EXPECT_EQ(r.out.compare(0, c.error.size(), c.error), 0) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

TEST(CommandLine, HelpListsEveryKey)
{
    const testsupport::ChildResult r = testsupport::runProgram({toolsession::program(), "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* key : {"Space", "Left / Right", "PgUp / PgDn", "Up / Down", "Home / End", "[ / ]", ", / .",
                            "I / O / L", "S ", "T ", "F ", "Esc", "--at", "--loop", "--paused"})
        EXPECT_NE(r.out.find(key), std::string::npos) << key;
}

}  // namespace
