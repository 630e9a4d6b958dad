// The capture machinery over scenes of our own and a small data directory:
// the time steps the scenes get, the frames each output holds, the video's
// length and music, and the errors. Each capture runs in a child process, as
// it ends the process the way the demo does.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "clock.h"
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

// Every path under dir with its kind and size, one a line, sorted: equal
// listings mean nothing was made, removed or replaced.
std::string treeOf(const std::string& dir)
{
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const auto status = it->symlink_status(ec);
        std::string line = it->path().string().substr(dir.size()) + " " + std::to_string(int(status.type()));
        if (status.type() == std::filesystem::file_type::regular) line += " " + std::to_string(it->file_size(ec));
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

// Recording scenes of the given lengths: each prints "draw ..." for a frame.
std::vector<capture::SceneEntry> recordingScenes(const std::vector<long>& lengths)
{
    std::vector<capture::SceneEntry> scenes;
    for (size_t i = 0; i < lengths.size(); ++i) {
        const int id = static_cast<int>(i);
        const long ms = lengths[i];
        scenes.push_back({"Rec", ms, [id, ms](tio::Manager*) -> tdm::Scenebase* {
                              return new fixture::RecordingScene(id, ms);
                          }});
    }
    return scenes;
}

// Runs fn in a child process with its standard output and error going to the
// file outPath; the caller waits for it.
pid_t startInChild(const std::function<void()>& fn, const std::string& outPath)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        close(out);
        fn();
        _exit(testsupport::kReturned);
    }
    return pid;
}

// Waits until path exists. False when the process pid ended first or after a
// minute (a capture that never reaches the stage).
bool waitForFile(const std::string& path, pid_t pid)
{
    for (int i = 0; i < 60000; ++i) {
        if (testsupport::fileExists(path)) return true;
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
        usleep(1000);
    }
    kill(pid, SIGKILL);
    return false;
}

// Waits for the end of pid. False (after killing it) when it still runs after
// 30 s: a capture that does not stop.
bool waitForExit(pid_t pid, int* status)
{
    for (int i = 0; i < 30000; ++i) {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        usleep(1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, status, 0);
    return false;
}

// Mounts a tmpfs of `bytes` on dir, in a mount namespace of this process's
// own: nothing outside sees it, and it goes with the process. "" on success,
// else why it cannot.
std::string mountSmallDisk(const std::string& dir, long bytes)
{
    static bool ownNamespace = false;
    if (!ownNamespace) {
        if (unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mount --make-rprivate /: ") + std::strerror(errno);
        ownNamespace = true;
    }
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string("mount -t tmpfs: ") + std::strerror(errno);
    return "";
}

struct Unmount {
    std::string dir;
    ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
};

// Fills the file system of path with the file path, leaving about `room` bytes.
void fillDisk(const std::string& path, long room)
{
    struct statvfs fs;
    ASSERT_EQ(statvfs(path.substr(0, path.rfind('/')).c_str(), &fs), 0);
    const long size = static_cast<long>(fs.f_bavail * fs.f_bsize) - room;
    ASSERT_GT(size, 0);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<char> zeros(static_cast<size_t>(size), 1);
    ASSERT_EQ(std::fwrite(zeros.data(), 1, zeros.size(), f), zeros.size());
    ASSERT_EQ(std::fclose(f), 0);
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
        // The demo's length as the time checks compute it from the lengths.
        EXPECT_EQ(capture::framesOfScenes(lengths, fps), static_cast<long>(got.size()));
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
    const fixture::Picture expected = fixture::readPng(still);
    const fixture::Picture got = fixture::decodeFrame(video, 20, 640, 480);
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

// The picture of width x height that --size makes of p: every pixel repeated
// factor x factor times at (x, y), black around.
fixture::Picture scaled(const fixture::Picture& p, int width, int height, int factor, int x0, int y0)
{
    fixture::Picture out;
    out.w = width;
    out.h = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < p.h * factor; ++y)
        for (int x = 0; x < p.w * factor; ++x)
            out.pixels[(y0 + y) * width + x0 + x] = p.pixels[(y / factor) * p.w + x / factor];
    return out;
}

// The types of an MP4 file's top-level boxes, in order.
std::vector<std::string> topLevelBoxes(const std::string& file)
{
    const std::string bytes = testsupport::readFile(file);
    std::vector<std::string> types;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        uint64_t size = 0;
        for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | static_cast<unsigned char>(bytes[at + i]);
        }
        types.push_back(bytes.substr(at + 4, 4));
        if (size < 8) break;
        at += size;
    }
    return types;
}

TEST_F(CaptureTest, LargerSizesAreTheSameFramesScaledByWholeFactorsAndCentred)
{
    auto frames = [&](const std::string& dir, std::vector<std::string> extra) {
        std::vector<std::string> args = {"--quiet", "--fps", "25", "--data", data(), "--digest", "--frames", dir};
        args.insert(args.end(), extra.begin(), extra.end());
        return capture(args, fixture::patternScenes(kLengths));
    };
    const ChildResult small = frames(tmp.file("480"), {});
    const ChildResult large = frames(tmp.file("1080"), {"--size", "1920x1080"});
    ASSERT_EQ(small.status, 0) << small.out;
    ASSERT_EQ(large.status, 0) << large.out;
    // The same frames were drawn...
    EXPECT_EQ(fixture::printedDigest(large.out), fixture::printedDigest(small.out));
    const long n = fixture::capturedFrames(small.out);
    ASSERT_EQ(fixture::capturedFrames(large.out), n);
    // ...and every one is written 2x, pixel for pixel, at (320, 60).
    for (long k = 0; k < n; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06ld.png", k);
        const fixture::Picture expected = scaled(fixture::readPng(tmp.file("480") + name), 1920, 1080, 2, 320, 60);
        const fixture::Picture got = fixture::readPng(tmp.file("1080") + name);
        ASSERT_EQ(got.w, 1920);
        ASSERT_EQ(got.h, 1080);
        EXPECT_TRUE(got.pixels == expected.pixels);
    }

    // 4K: 4x at (640, 120), for a still.
    const ChildResult still = capture({"--quiet", "--fps", "25", "--data", data(), "--size", "3840x2160", "--at",
                                       timeOfFrame(15, 25), "-o", tmp.file("4k.png")},
                                      fixture::patternScenes(kLengths));
    ASSERT_EQ(still.status, 0) << still.out;
    const fixture::Picture got = fixture::readPng(tmp.file("4k.png"));
    ASSERT_EQ(got.w, 3840);
    ASSERT_EQ(got.h, 2160);
    EXPECT_TRUE(got.pixels == scaled(fixture::readPng(tmp.file("480/frame-000015.png")), 3840, 2160, 4, 640, 120).pixels);
}

TEST_F(CaptureTest, VideosForSharingCarryTheirSizeBt709ColoursAacAndTheIndexFirst)
{
    const int fps = 25;
    const struct {
        const char* size;
        bool music;
    } cases[] = {{"1920x1080", true}, {"3840x2160", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string video = tmp.file(std::string(c.size) + ".mp4");
        std::vector<std::string> args = {"--quiet", "--fps", "25", "--data", data(), "--preset", "ultrafast",
                                         "--size", c.size, "-o", video};
        if (!c.music) args.push_back("--no-audio");
        const ChildResult r = capture(args, fixture::patternScenes(kLengths), 300.0);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const long n = fixture::capturedFrames(r.out);
        const auto streams = fixture::probeStreams(video);
        ASSERT_EQ(streams.size(), c.music ? 2u : 1u);
        const auto& v = streams[0].at("codec_type") == "video" ? streams[0] : streams[1];
        const std::string size = c.size;
        EXPECT_EQ(v.at("width") + "x" + v.at("height"), size);
        EXPECT_EQ(v.at("pix_fmt"), "yuv420p");
        EXPECT_EQ(v.at("color_space"), "bt709");
        EXPECT_EQ(v.at("color_primaries"), "bt709");
        EXPECT_EQ(v.at("color_transfer"), "bt709");
        EXPECT_EQ(v.at("color_range"), "tv");
        EXPECT_EQ(std::stol(v.at("nb_frames")), n);
        if (c.music) {
            const auto& a = streams[0].at("codec_type") == "audio" ? streams[0] : streams[1];
            EXPECT_EQ(a.at("codec_name"), "aac");
            EXPECT_NEAR(std::stod(a.at("duration")), std::stod(v.at("duration")), 1.0 / fps);
            EXPECT_GE(std::stol(a.at("bit_rate")), 192000);
        }
        // The index (moov) before the media (mdat): playable while it loads.
        const auto boxes = topLevelBoxes(video);
        const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
        ASSERT_NE(moov, boxes.end());
        EXPECT_LT(moov - boxes.begin(), std::find(boxes.begin(), boxes.end(), "mdat") - boxes.begin());
    }

    // The pictures are the scaled frames, within what the lossy encoding
    // changes, and their colours come back as they went in.
    const std::string still = tmp.file("still.png");
    const ChildResult at = capture({"--quiet", "--fps", "25", "--data", data(), "--size", "1920x1080", "--at",
                                    timeOfFrame(20, fps), "-o", still},
                                   fixture::patternScenes(kLengths));
    ASSERT_EQ(at.status, 0) << at.out;
    const fixture::Picture expected = fixture::readPng(still);
    const fixture::Picture got = fixture::decodeFrame(tmp.file("1920x1080.mp4"), 20, 1920, 1080);
    ASSERT_EQ(got.pixels.size(), expected.pixels.size());
    double difference = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            difference += std::abs(int((got.pixels[i] >> shift) & 0xFF) - int((expected.pixels[i] >> shift) & 0xFF));
    EXPECT_LT(difference / (got.pixels.size() * 3), 1.0) << "mean difference per channel";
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

TEST_F(CaptureTest, BadInputsFailBeforeRenderingWithOneErrorAndTouchNothing)
{
    mkdir(tmp.file("out").c_str(), 0755);
    tmp.write("a-file", "x");
    mkfifo(tmp.file("fifo").c_str(), 0644);
    mkfifo(tmp.file("fifo.png").c_str(), 0644);
    mkdir(tmp.file("empty-path").c_str(), 0755);
    mkdir(tmp.file("bad-ffmpeg").c_str(), 0755);
    tmp.write("bad-ffmpeg/ffmpeg", std::string("\x7f" "ELF but not a program", 22));
    chmod(tmp.file("bad-ffmpeg/ffmpeg").c_str(), 0755);
    auto dataWithModule = [&](const char* dir, const char* module) {
        fixture::writeDataDirectory(tmp.file(dir));
        std::remove(tmp.file(std::string(dir) + "/tr-003.xm").c_str());
        if (module == nullptr) mkfifo(tmp.file(std::string(dir) + "/tr-003.xm").c_str(), 0644);
        else if (*module) tmp.write(std::string(dir) + "/tr-003.xm", module);
    };
    dataWithModule("no-module", "");
    dataWithModule("bad-module", "Extended Module: cut short");
    dataWithModule("fifo-module", nullptr);
    mkdir(tmp.file("half").c_str(), 0755);
    mkdir(tmp.file("half/textures").c_str(), 0755);
    // A FIFO among the frame names, a directory among the still names.
    mkdir(tmp.file("frames").c_str(), 0755);
    mkfifo(tmp.file("frames/frame-000002.png").c_str(), 0644);
    mkdir(tmp.file("stills").c_str(), 0755);
    mkdir(tmp.file("stills/at-0.100s.png").c_str(), 0755);

    const long frames = static_cast<long>(expectedSteps(kLengths, 25).size());
    const std::string length = capture::formatTime(frames * 1000000LL / 25);
    const std::string firstPastTheEnd = timeOfFrame(frames, 25);
    const std::string pastTheEnd = "--at " + capture::formatTime(frames * 1000000LL / 25) +
                                   " is past the end of the demo (" + length + ")";
    const std::string nowherePastTheEnd = "--at 99999.000s is past the end of the demo (" + length + ")";
    // 600 s of demo with a frame every 0.1 s in one column.
    const std::vector<long> tenMinutes = {600000};

    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string message;                  // after "Error: "
        const char* path = "";                // PATH for the run; "" keeps it
        std::vector<long> lengths = kLengths;
    } cases[] = {
        {"missing data", {"--data", tmp.file("nowhere"), "-o", tmp.file("out/a.mp4")}, "data directory not found: "},
        {"not a data directory", {"--data", tmp.file("half"), "-o", tmp.file("out/a.mp4")},
         "not a data directory of the demo: "},
        {"no ffmpeg", {"-o", tmp.file("out/a.mp4")}, "ffmpeg not found on the PATH: install Debian's ffmpeg package",
         "empty-path"},
        {"ffmpeg that cannot run", {"-o", tmp.file("out/a.mp4")},
         "cannot start " + tmp.file("bad-ffmpeg/ffmpeg") + ": Exec format error", "bad-ffmpeg"},
        {"no module", {"--data", tmp.file("no-module"), "-o", tmp.file("out/a.mp4")},
         "cannot load the music: " + tmp.file("no-module/tr-003.xm") + ": "},
        {"broken module", {"--data", tmp.file("bad-module"), "-o", tmp.file("out/a.mp4")},
         "cannot load the music: " + tmp.file("bad-module/tr-003.xm") + ": "},
        {"module that is a FIFO", {"--data", tmp.file("fifo-module"), "-o", tmp.file("out/a.mp4")},
         "cannot load the music: " + tmp.file("fifo-module/tr-003.xm") + " is a FIFO, not a regular file"},
        {"video in a missing directory", {"-o", tmp.file("nowhere/a.mp4")}, "cannot write the video: "},
        {"video over a directory", {"-o", tmp.file("out")},
         "cannot write the video: " + tmp.file("out") + " exists and is a directory, not a regular file"},
        {"video to a device", {"-o", "/dev/null"},
         "cannot write the video: /dev/null exists and is a character device, not a regular file"},
        {"video to a FIFO", {"-o", tmp.file("fifo"), "--no-audio"},
         "cannot write the video: " + tmp.file("fifo") + " exists and is a FIFO, not a regular file"},
        {"still to a FIFO", {"--at", "0.1", "-o", tmp.file("fifo.png")},
         "cannot write the picture: " + tmp.file("fifo.png") + " exists and is a FIFO, not a regular file"},
        {"stills to a device", {"--at", "0.1", "-o", "/dev/null"},
         "cannot write the pictures: /dev/null exists and is a character device, not a directory"},
        {"sheet to a device", {"--contact-sheet", "/dev/null"},
         "cannot write the contact sheet: /dev/null exists and is a character device, not a regular file"},
        {"a FIFO among the frames", {"--frames", tmp.file("frames")},
         "cannot write the frames: " + tmp.file("frames/frame-000002.png") + " exists and is a FIFO"},
        {"a directory among the stills", {"--at", "0.1", "--at", "0.2", "-o", tmp.file("stills")},
         "cannot write the pictures: " + tmp.file("stills/at-0.100s.png") + " exists and is a directory"},
        {"frames under a file", {"--frames", tmp.file("a-file/frames")}, "cannot write the frames: "},
        {"still under a file", {"--at", "0.1", "-o", tmp.file("a-file/x.png")}, "cannot write the picture: "},
        {"sheet under a file", {"--contact-sheet", tmp.file("a-file/s.png")}, "cannot write the contact sheet: "},
        {"the first time past the end", {"--at", "0.1", "--at", firstPastTheEnd, "-o", tmp.file("out")},
         pastTheEnd},
        {"a time far past the end", {"--at", "99999", "-o", tmp.file("out/x.png")}, nowherePastTheEnd},
        {"sheet too large for a picture", {"--contact-sheet", tmp.file("out/s.png"), "--every", "0.1", "--columns", "1"},
         "the contact sheet would be 184 x 876188 pixels for 6001 frames, larger than the 32767 pixels a side",
         "", tenMinutes},
        {"bad argument", {"--fps", "0"}, "--fps takes a whole number"},
    };
    const std::string before = treeOf(tmp.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--quiet", "--fps", "25", "--data", data()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string path = *c.path ? tmp.file(c.path) : "";
        const ChildResult r = testsupport::runInChild(
            [&] {
                if (!path.empty()) setenv("PATH", path.c_str(), 1);
                capture::runCapture(args, recordingScenes(c.lengths));
            },
            30.0);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        // One line, the error, and no frame drawn before it.
        EXPECT_EQ(r.out.rfind("Error: " + c.message, 0), 0u) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        // Nothing made, nothing removed, nothing replaced: the FIFOs and
        // devices are still what they were.
        EXPECT_EQ(treeOf(tmp.path()), before);
    }
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// What the stop-signal test holds a capture in: a stand-in for ffmpeg on the
// PATH that writes its process id to $MARKS/pids and, as $HOLD says, never
// reads its input, or reads all of it and then never ends (each a stage
// whose end the capture waits for). "ready" appears in $MARKS once the stage
// is reached. Otherwise it reads everything and writes its last argument.
const char* const kHoldingFfmpeg = R"(#!/bin/sh
for last; do :; done
case " $* " in *" rawvideo "*) step=encode ;; *) step=mux ;; esac
echo $$ >> "$MARKS/pids"
case "$HOLD-$step" in
  frames-encode|music-mux) : > "$MARKS/ready"; exec sleep 600 ;;
  encoded-encode|muxed-mux) cat > /dev/null; : > "$MARKS/ready"; exec sleep 600 ;;
esac
cat > /dev/null
echo made by a stand-in > "$last"
)";

// A scene that sends the process `signal` on its `at`-th frame and lasts long.
struct RaisingScene : tdm::Scenebase {
    RaisingScene(int signal, long at) : signal(signal), at(at) {}
    int draw(long, float) override
    {
        if (frames++ == at) kill(getpid(), signal);
        return 0;
    }
    int signal;
    long at;
    long frames = 0;
};

TEST_F(CaptureTest, StopSignalsAtEveryStageEndWith128PlusTheSignalAndLeaveNothing)
{
    mkdir(tmp.file("bin").c_str(), 0755);
    tmp.write("bin/ffmpeg", kHoldingFfmpeg);
    chmod(tmp.file("bin/ffmpeg").c_str(), 0755);
    const std::string path = tmp.file("bin") + ":" + std::getenv("PATH");
    // Stand-ins that this test process inherits when a capture leaves them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    const struct {
        const char* stage;
        std::vector<std::string> args;  // the output goes to out/
        const char* hold;               // the stand-in's stage; "" for a scene that signals itself
    } stages[] = {
        {"rendering frames into ffmpeg", {"-o", "out/v.mp4"}, "frames"},
        {"waiting for ffmpeg to encode the last frames", {"-o", "out/v.mp4"}, "encoded"},
        {"rendering the music into ffmpeg", {"-o", "out/v.mp4"}, "music"},
        {"waiting for ffmpeg to add the music", {"-o", "out/v.mp4"}, "muxed"},
        {"writing a video without music", {"-o", "out/v.mp4", "--no-audio"}, ""},
        {"writing PNG frames", {"--frames", "out/frames/all"}, ""},
        {"writing stills", {"--at", "0", "--at", "0.1", "--at", "500", "-o", "out/stills"}, ""},
        {"collecting a contact sheet", {"--contact-sheet", "out/sheet.png", "--every", "10"}, ""},
    };
    std::string timings;
    for (const auto& stage : stages) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            const std::string what = std::string("SIG") + sigabbrev_np(signal) + " while " + stage.stage;
            SCOPED_TRACE(what);
            const TempDir run;
            mkdir(run.file("out").c_str(), 0755);
            mkdir(run.file("marks").c_str(), 0755);
            // 20 s of demo at one frame a second: few frames, and more music
            // than a pipe holds.
            std::vector<std::string> args = {"--quiet", "--fps", *stage.hold ? "1" : "25", "--data", data()};
            for (const std::string& a : stage.args) args.push_back(a.rfind("out", 0) == 0 ? run.file(a) : a);
            std::vector<capture::SceneEntry> scenes = fixture::patternScenes({20000});
            if (!*stage.hold) {
                const int s = signal;
                scenes = {{"Raising", 600000, [s](tio::Manager*) -> tdm::Scenebase* { return new RaisingScene(s, 6); }}};
            }
            const pid_t pid = startInChild([&] {
                // As started from a terminal, whatever this test inherited.
                for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, SIG_DFL);
                setenv("PATH", path.c_str(), 1);
                setenv("HOLD", stage.hold, 1);
                setenv("MARKS", run.file("marks").c_str(), 1);
                capture::runCapture(args, scenes);
            }, run.file("stdout"));
            if (*stage.hold) {
                ASSERT_TRUE(waitForFile(run.file("marks/ready"), pid)) << testsupport::readFile(run.file("stdout"));
                kill(pid, signal);
            }
            const auto signalled = std::chrono::steady_clock::now();
            int status = 0;
            ASSERT_TRUE(waitForExit(pid, &status)) << "still running";
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
            if (*stage.hold) timings += "  " + what + ": " + std::to_string(int(seconds * 1000)) + " ms\n";

            const std::string out = testsupport::readFile(run.file("stdout"));
            ASSERT_TRUE(WIFEXITED(status)) << out;
            EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << out;
            EXPECT_EQ(out.rfind(std::string("Stopped by SIG") + sigabbrev_np(signal) + ": ", 0), 0u) << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
            EXPECT_EQ(treeOf(run.file("out")), "") << "left behind";
            // Every stand-in was killed and reaped by the capture: none is
            // left running or unreaped for this process to inherit.
            std::istringstream pids(testsupport::readFile(run.file("marks/pids")));
            pid_t ffmpeg;
            while (pids >> ffmpeg) {
                errno = 0;
                EXPECT_EQ(waitpid(ffmpeg, nullptr, WNOHANG), -1) << "ffmpeg " << ffmpeg << " was left";
                EXPECT_EQ(errno, ECHILD);
                if (errno != ECHILD) {
                    kill(ffmpeg, SIGKILL);
                    waitpid(ffmpeg, nullptr, 0);
                }
            }
        }
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    std::printf("From the signal to the end of the capture:\n%s", timings.c_str());
}

TEST_F(CaptureTest, ASignalIgnoredAtTheStartStaysIgnored)
{
    // nohup: the hangup comes and the capture carries on.
    const std::string still = tmp.file("still.png");
    const ChildResult r = testsupport::runInChild([&] {
        std::signal(SIGHUP, SIG_IGN);
        capture::runCapture({"--quiet", "--fps", "25", "--data", data(), "--at", "0.4", "-o", still},
                            {{"Raising", 1000, [](tio::Manager*) -> tdm::Scenebase* { return new RaisingScene(SIGHUP, 3); }}});
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fixture::readPng(still).ok());
}

TEST_F(CaptureTest, AFullDiskEndsWithOneErrorAndLeavesOnlyWhatWasThere)
{
    const std::string disk = tmp.file("disk");
    mkdir(disk.c_str(), 0755);
    const std::string why = mountSmallDisk(disk, 1 << 20);
    if (!why.empty()) GTEST_SKIP() << "needs a small tmpfs of its own, and cannot mount one: " << why;
    const Unmount unmount{disk};

    auto run = [&](const std::vector<std::string>& outputArgs) {
        std::vector<std::string> args = {"--quiet", "--fps", "25", "--data", data()};
        args.insert(args.end(), outputArgs.begin(), outputArgs.end());
        return capture(args, fixture::patternScenes(kLengths));
    };
    // The video's size on a disk with room: the encoded frames and the video
    // are both on the disk at the end, so with room for the video alone
    // ffmpeg runs out as it finishes it.
    const std::vector<std::string> video = {"-o", disk + "/v.mp4"};
    ASSERT_EQ(run(video).status, 0);
    const long videoBytes = static_cast<long>(testsupport::readFile(disk + "/v.mp4").size());
    std::remove((disk + "/v.mp4").c_str());

    // The frames' pictures take about 5 KiB (two pages of the tmpfs): every
    // case runs out after something was written.
    const struct {
        const char* what;
        std::vector<std::string> args;
        long room;            // bytes left free
        const char* message;  // after "Error: "
    } cases[] = {
        {"PNG frames", {"--frames", disk + "/frames"}, 12 * 1024, "cannot write a frame: "},
        {"stills", {"--at", "0", "--at", "0.4", "--at", "0.8", "--at", "1.0", "-o", disk + "/stills"}, 12 * 1024,
         "cannot write the picture: "},
        {"one still", {"--at", "0.5", "-o", disk + "/still.png"}, 4 * 1024, "cannot write the picture: "},
        {"contact sheet", {"--contact-sheet", disk + "/sheet.png", "--every", "0.1"}, 12 * 1024,
         "cannot write the contact sheet: "},
        {"video, encoding the frames", video, 4 * 1024, "ffmpeg failed while encoding the video: "},
        {"video, adding the music", video, videoBytes / 2, "ffmpeg failed while adding the music: "},
        {"video, finishing", video, videoBytes, "ffmpeg failed while adding the music: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove((disk + "/ballast").c_str());
        fillDisk(disk + "/ballast", c.room);
        const std::string before = treeOf(disk);
        const ChildResult r = run(c.args);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out.rfind(std::string("Error: ") + c.message, 0), 0u) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        // The system's reason, from us or from ffmpeg.
        EXPECT_NE((r.out + r.err).find("No space left on device"), std::string::npos) << r.out << r.err;
        EXPECT_EQ(treeOf(disk), before);
    }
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
