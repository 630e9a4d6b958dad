// The capture machinery over scenes of our own and a small data directory:
// the time steps the scenes get, the frames each output holds, the video's
// length and music, and the errors. Each capture runs in a child process, as
// it ends the process the way the demo does.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <sstream>

#include "fixture.h"
#include "music.h"
#include "options.h"
#include "program.h"
#include "progress.h"
#include "services/errormanager.h"
#include "testsupport.h"

using testsupport::ChildResult;
using testsupport::TempDir;

namespace {

ChildResult capture(const std::vector<std::string>& args, const std::vector<capture::SceneEntry>& scenes,
                    double timeout = 120.0)
{
    return testsupport::runInChild([&] { capture::runCapture(args, scenes); }, timeout);
}

// A time that falls inside frame k, as an --at argument.
std::string timeOfFrame(long k, int fps)
{
    const long long us = (static_cast<long long>(k) * 1000000 + fps - 1) / fps;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%06llds", us / 1000000, us % 1000000);
    return buffer;
}

std::set<std::string> listDir(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// Lengths of the pattern scenes used below: a scene that lasts one frame sits
// between two longer ones.
const std::vector<long> kLengths = {600, 0, 500};

// The steps the scene manager gives scenes of these lengths at fps.
std::vector<fixture::Step> expectedSteps(const std::vector<long>& lengths, int fps)
{
    struct Length : tdm::Scenebase {
        explicit Length(long ms) : ms(ms) {}
        int draw(long t, float) override { return t >= ms; }
        long ms;
    };
    std::vector<Length> scenes;
    for (long ms : lengths) scenes.emplace_back(ms);
    std::vector<tdm::Scenebase*> pointers;
    for (auto& s : scenes) pointers.push_back(&s);
    std::vector<fixture::Step> steps;
    fixture::driveDirectly(pointers, fps, 1000000, [&](const fixture::Step& s) { steps.push_back(s); });
    return steps;
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override { fixture::writeDataDirectory(data()); }
    std::string data() const { return tmp.file("data"); }
    TempDir tmp;
};

TEST_F(CaptureTest, ScenesGetTheTimeStepsOfTheSceneManagerForFixedFrames)
{
    const std::vector<long> lengths = {450, 0, 700};
    for (int fps : {25, 30, 50, 60}) {
        SCOPED_TRACE("fps " + std::to_string(fps));
        std::vector<capture::SceneEntry> scenes;
        for (size_t i = 0; i < lengths.size(); ++i) {
            const int id = static_cast<int>(i);
            const long ms = lengths[i];
            scenes.push_back({"Rec", ms, [id, ms](tio::Manager*) -> tdm::Scenebase* {
                                  return new fixture::RecordingScene(id, ms);
                              }});
        }
        const ChildResult r = capture({"--null", "--quiet", "--fps", std::to_string(fps), "--data", data()}, scenes);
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
}

TEST_F(CaptureTest, VideoLastsAsLongAsTheFramesAndCarriesTheModuleFromTheFirstFrame)
{
    const int fps = 25;
    const std::string video = tmp.file("out/demo.mp4");
    mkdir(tmp.file("out").c_str(), 0755);
    // Three scenes of about 1.1 s: the 1.92 s module does not fit, so the cut
    // and the audio length both show.
    const ChildResult r = capture({"--quiet", "--fps", "25", "--data", data(), "-o", video},
                                  fixture::patternScenes(kLengths), 180.0);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const long n = fixture::capturedFrames(r.out);
    ASSERT_EQ(n, static_cast<long>(expectedSteps(kLengths, fps).size()));
    // Only the video is left: no temporary files beside it.
    EXPECT_EQ(listDir(tmp.file("out")), std::set<std::string>{"demo.mp4"});

    const auto streams = fixture::probeStreams(video);
    ASSERT_EQ(streams.size(), 2u);
    const auto& v = streams[0].at("codec_type") == "video" ? streams[0] : streams[1];
    const auto& a = streams[0].at("codec_type") == "audio" ? streams[0] : streams[1];
    EXPECT_EQ(v.at("codec_name"), "h264");
    EXPECT_EQ(v.at("width"), "640");
    EXPECT_EQ(v.at("height"), "480");
    EXPECT_EQ(v.at("pix_fmt"), "yuv420p");
    EXPECT_EQ(std::stol(v.at("nb_frames")), n);
    EXPECT_NEAR(std::stod(v.at("duration")), double(n) / fps, 1.0 / fps);
    EXPECT_EQ(a.at("codec_name"), "aac");
    EXPECT_EQ(a.at("sample_rate"), "48000");
    EXPECT_EQ(a.at("channels"), "2");
    EXPECT_NEAR(std::stod(a.at("duration")), double(n) / fps, 1.0 / fps);
    EXPECT_DOUBLE_EQ(std::stod(a.at("start_time")), 0.0);
    EXPECT_DOUBLE_EQ(std::stod(v.at("start_time")), 0.0);

    // The pictures are the frames, within what the lossy encoding changes:
    // frame 20 decoded from the video against the still of the same frame.
    const std::string still = tmp.file("still.png");
    const ChildResult at = capture({"--quiet", "--fps", "25", "--data", data(), "--at", timeOfFrame(20, fps), "-o", still},
                                   fixture::patternScenes(kLengths));
    ASSERT_EQ(at.status, 0) << at.out << at.err;
    const std::string decodedFrame = tmp.file("decoded.png");
    testsupport::runProgram({"ffmpeg", "-v", "error", "-i", video, "-vf", "select=eq(n\\,20)", "-frames:v", "1",
                             "-y", decodedFrame});
    const fixture::Picture expected = fixture::readPng(still);
    const fixture::Picture got = fixture::readPng(decodedFrame);
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(got.pixels.size(), expected.pixels.size());
    double difference = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            difference += std::abs(int((got.pixels[i] >> shift) & 0xFF) - int((expected.pixels[i] >> shift) & 0xFF));
    EXPECT_LT(difference / (got.pixels.size() * 3), 1.5) << "mean difference per channel";

    // The decoded track against the module rendered here: the best match is
    // at an offset of (almost) zero, and it is a close match.
    std::vector<int16_t> reference;
    std::string why;
    ASSERT_TRUE(capture::renderModule(data() + "/tr-003.xm", n * capture::kAudioRate / fps, &reference, &why)) << why;
    const std::vector<int16_t> decoded = fixture::decodeAudio(video);
    ASSERT_GE(decoded.size(), reference.size() - 2 * 1024);
    const auto match = fixture::bestAlignment(reference, decoded, 480, 4800 * 2, reference.size() - 2 * 2048, 2);
    EXPECT_LE(std::labs(match.lag), 4) << "audio offset in samples at 48 kHz";
    EXPECT_GT(match.correlation, 0.95);
    // The first note starts with the first sample: loud within 5 ms.
    double early = 0;
    for (size_t i = 0; i < 240 * 2; ++i) early = std::max(early, std::fabs(double(decoded[i])));
    EXPECT_GT(early, 1000.0);
}

TEST_F(CaptureTest, ContactSheetHoldsAFrameEveryStepWithItsPicture)
{
    const int fps = 50;
    const std::string sheet = tmp.file("sheet.png");
    const ChildResult r = capture({"--quiet", "--fps", "50", "--data", data(), "--contact-sheet", sheet, "--every",
                                   "0.25", "--columns", "2"},
                                  fixture::patternScenes(kLengths));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const long n = fixture::capturedFrames(r.out);
    const long cells = (n - 1) / (fps / 4) + 1;  // frames 0, 12.5, 25, ... below n
    const fixture::Picture p = fixture::readPng(sheet);
    ASSERT_TRUE(p.ok());
    // 12 px margins, 8 px gaps, 26 px title, 160 x 120 thumbnails with an 18 px label.
    EXPECT_EQ(p.w, 12 * 2 + 2 * 160 + 8);
    const long rows = (cells + 1) / 2;
    EXPECT_EQ(p.h, 12 + 26 + rows * 138 + (rows - 1) * 8 + 12);
    // Each thumbnail's top half is the top colour of its frame.
    const auto steps = expectedSteps(kLengths, fps);
    for (long c = 0; c < cells; ++c) {
        const long frame = c * fps / 4;
        const auto& s = steps[frame];
        const uint32_t seed = 0x00305070u + static_cast<uint32_t>(s.scene) * 0x00402010u;
        const int x = 12 + static_cast<int>(c % 2) * 168 + 80;
        const int y = 12 + 26 + static_cast<int>(c / 2) * 146 + 20;
        EXPECT_EQ(p.pixels[y * p.w + x], fixture::PatternScene::topColour(seed, s.t)) << "cell " << c;
    }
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

TEST_F(CaptureTest, ProblemsEndWithOneClearErrorAndLeaveNothingBehind)
{
    mkdir(tmp.file("out").c_str(), 0755);
    tmp.write("a-file", "x");
    mkdir(tmp.file("empty-path").c_str(), 0755);
    mkdir(tmp.file("no-module").c_str(), 0755);
    fixture::writeDataDirectory(tmp.file("no-module"));
    std::remove(tmp.file("no-module/tr-003.xm").c_str());
    mkdir(tmp.file("half").c_str(), 0755);
    mkdir(tmp.file("half/textures").c_str(), 0755);
    const long frames = static_cast<long>(expectedSteps(kLengths, 25).size());
    const std::string pastTheEnd =
        "Error: --at 9.000s is past the end of the demo (" + capture::formatTime(frames * 1000000LL / 25) + ")";

    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* path;  // PATH for the run; "" keeps it
        const char* message;
    } cases[] = {
        {"missing data", {"--data", tmp.file("nowhere"), "-o", tmp.file("out/a.mp4")}, "",
         "Error: data directory not found: "},
        {"not a data directory", {"--data", tmp.file("half"), "-o", tmp.file("out/a.mp4")}, "",
         "Error: not a data directory of the demo: "},
        {"no ffmpeg", {"--data", data(), "-o", tmp.file("out/a.mp4")}, "empty-path",
         "Error: ffmpeg not found on the PATH: install Debian's ffmpeg package"},
        {"no module", {"--data", tmp.file("no-module"), "-o", tmp.file("out/a.mp4")}, "",
         "Error: music module not found: "},
        {"video in a missing directory", {"--data", data(), "-o", tmp.file("nowhere/a.mp4")}, "",
         "Error: cannot write the video: "},
        {"video over a directory", {"--data", data(), "-o", tmp.file("out")}, "", "Error: cannot write the video: "},
        {"frames under a file", {"--data", data(), "--frames", tmp.file("a-file/frames")}, "",
         "Error: cannot write the frames: "},
        {"still under a file", {"--data", data(), "--at", "0.1", "-o", tmp.file("a-file/x.png")}, "",
         "Error: cannot write the picture: "},
        {"sheet under a file", {"--data", data(), "--contact-sheet", tmp.file("a-file/s.png")}, "",
         "Error: cannot write the contact sheet: "},
        {"time past the end", {"--data", data(), "--at", "0.1", "--at", "9s", "-o", tmp.file("out")}, "",
         pastTheEnd.c_str()},
        {"bad argument", {"--data", data(), "--fps", "0"}, "", "Error: --fps takes a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.push_back("--quiet");
        args.insert(args.end(), {"--fps", "25"});
        const std::string path = *c.path ? tmp.file(c.path) : "";
        const ChildResult r = testsupport::runInChild([&] {
            if (!path.empty()) setenv("PATH", path.c_str(), 1);
            capture::runCapture(args, fixture::patternScenes(kLengths));
        });
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
    // Nothing half-made was left: the one picture before the end of the demo
    // is all that the "past the end" run wrote.
    EXPECT_EQ(listDir(tmp.file("out")), std::set<std::string>{"at-0.100s.png"});
}

TEST_F(CaptureTest, FatalErrorWhileEncodingStopsFfmpegAndRemovesThePartialVideo)
{
    mkdir(tmp.file("out").c_str(), 0755);
    std::vector<capture::SceneEntry> scenes = fixture::patternScenes({400});
    struct Failing : tdm::Scenebase {
        int draw(long t, float) override
        {
            if (t >= 200) ts::error.add("scene failed");
            return 0;
        }
    };
    scenes.push_back({"Failing", 1000, [](tio::Manager*) -> tdm::Scenebase* { return new Failing; }});
    const ChildResult r = capture({"--quiet", "--fps", "25", "--data", data(), "-o", tmp.file("out/v.mp4")}, scenes);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Error: scene failed"), std::string::npos) << r.out;
    EXPECT_EQ(listDir(tmp.file("out")), std::set<std::string>{});
    // No encoder is left running.
    for (const std::string& pid : listDir("/proc")) {
        const std::string cmdline = testsupport::readFile("/proc/" + pid + "/cmdline");
        EXPECT_EQ(cmdline.find(tmp.file("out/v.mp4")), std::string::npos) << cmdline;
    }
}

TEST_F(CaptureTest, ProgressBarOnlyOnATerminal)
{
    const std::vector<std::string> args = {"--null", "--fps", "25", "--data", data()};
    const ChildResult piped = capture(args, fixture::patternScenes({6000}));
    ASSERT_EQ(piped.status, 0) << piped.out;
    EXPECT_EQ(piped.out.find('\r'), std::string::npos);

    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) capture::runCapture(args, fixture::patternScenes({6000}));
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("\r["), std::string::npos) << out;
    EXPECT_NE(out.find("left"), std::string::npos) << out;
    // The bar is taken off the line before the closing line.
    EXPECT_NE(out.find("\r\033[KCaptured "), std::string::npos) << out;
}

TEST(CaptureProgress, LineShowsShareTimesAndTimeLeft)
{
    const struct {
        long long doneUs, totalUs;
        double elapsed;
        const char* line;
    } cases[] = {
        {0, 117300000, 0.0, "[------------------------------]   0%  0:00 of 1:57  --:-- left"},
        {58650000, 117300000, 10.0, "[###############---------------]  50%  0:59 of 1:57  0:10 left"},
        {117300000, 117300000, 20.0, "[##############################] 100%  1:57 of 1:57  0:00 left"},
        // Scenes end a frame or so after their nominal length.
        {118000000, 117300000, 20.0, "[##############################] 100%  1:58 of 1:57  0:00 left"},
    };
    for (const auto& c : cases) EXPECT_EQ(capture::Progress::line(c.doneUs, c.totalUs, c.elapsed), c.line);
}

}  // namespace
