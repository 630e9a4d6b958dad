// Failures half way: a full disk at every kind of output, a fatal error while
// ffmpeg encodes, an ffmpeg that ends early; one "Error:" line, status 1, and
// what was there before is what is left.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fixture.h"
#include "program.h"
#include "services/errormanager.h"
#include "testsupport.h"

using testsupport::ChildResult;

namespace {

using fixture::capture;  // the fixture's function, not the tool's namespace
using namespace fixture;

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
        std::vector<std::string> earlier = {};  // files of an earlier capture on the disk
    } cases[] = {
        {"PNG frames", {"--frames", disk + "/frames"}, 12 * 1024, "cannot write a frame: "},
        {"PNG frames over earlier ones", {"--frames", disk + "/old-frames"}, 12 * 1024, "cannot write a frame: ",
         {"old-frames/frame-000000.png", "old-frames/frame-000001.png", "old-frames/frame-000002.png"}},
        {"stills", {"--at", "0", "--at", "0.4", "--at", "0.8", "--at", "1.0", "-o", disk + "/stills"}, 12 * 1024,
         "cannot write the picture: "},
        {"stills over earlier ones", {"--at", "0", "--at", "0.4", "--at", "0.8", "--at", "1.0", "-o", disk + "/old-stills"},
         12 * 1024, "cannot write the picture: ", {"old-stills/at-0.000s.png", "old-stills/at-0.400s.png"}},
        {"one still", {"--at", "0.5", "-o", disk + "/still.png"}, 4 * 1024, "cannot write the picture: ", {"still.png"}},
        {"contact sheet", {"--contact-sheet", disk + "/sheet.png", "--every", "0.1"}, 12 * 1024,
         "cannot write the contact sheet: ", {"sheet.png"}},
        {"video, encoding the frames", video, 4 * 1024, "ffmpeg failed while encoding the video: ", {"v.mp4"}},
        {"video, adding the music", video, videoBytes / 2, "ffmpeg failed while adding the music: ", {"v.mp4"}},
        {"video, finishing", video, videoBytes, "ffmpeg failed while adding the music: ", {"v.mp4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& file : c.earlier) {
            const std::string path = disk + "/" + file;
            mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
            tmp.write("disk/" + file, "earlier " + file);
        }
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
    std::vector<demo::Scene> scenes = fixture::patternScenes({400});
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

// A stand-in for ffmpeg on the PATH that, at the step $END names (encode or
// mux), ends at once without reading, as $HOW says: with that exit status, or
// killed. Otherwise it reads everything and writes its last argument.
const char* const kEndingFfmpeg = R"(#!/bin/sh
for last; do :; done
case " $* " in *" rawvideo "*) step=encode ;; *) step=mux ;; esac
if [ "$step" = "$END" ]; then
  if [ "$HOW" = kill ]; then kill -KILL $$; fi
  exit "$HOW"
fi
cat > /dev/null
echo made by a stand-in > "$last"
)";

TEST_F(CaptureTest, AnFfmpegThatEndsEarlyIsNamedWithHowItEnded)
{
    mkdir(tmp.file("bin").c_str(), 0755);
    tmp.write("bin/ffmpeg", kEndingFfmpeg);
    chmod(tmp.file("bin/ffmpeg").c_str(), 0755);
    const std::string path = tmp.file("bin") + ":" + std::getenv("PATH");
    mkdir(tmp.file("out").c_str(), 0755);
    tmp.write("out/v.mp4", "an earlier video");
    const std::string before = treeOf(tmp.file("out"));

    const struct {
        const char* step;
        const char* how;
        std::string message;  // after "Error: "
    } cases[] = {
        {"encode", "0", "ffmpeg stopped reading the frames: it ended with status 0 before it had read them all"},
        {"encode", "3", "ffmpeg stopped reading the frames: it ended with status 3 (its messages are above)"},
        {"encode", "kill", "ffmpeg stopped reading the frames: it was ended by signal 9 (Killed)"},
        {"mux", "0", "ffmpeg stopped reading the music: it ended with status 0 before it had read them all"},
        {"mux", "3", "ffmpeg stopped reading the music: it ended with status 3 (its messages are above)"},
        {"mux", "kill", "ffmpeg stopped reading the music: it was ended by signal 9 (Killed)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + c.how);
        // 8 s: more frames and more music than a pipe holds, so the capture
        // is still writing when ffmpeg has gone.
        const ChildResult r = testsupport::runInChild([&] {
            setenv("PATH", path.c_str(), 1);
            setenv("END", c.step, 1);
            setenv("HOW", c.how, 1);
            capture::runCapture({"--quiet", "--fps", "25", "--data", data(), "-o", tmp.file("out/v.mp4")},
                                fixture::patternScenes({8000}));
        });
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Error: " + c.message + "\n");
        EXPECT_EQ(treeOf(tmp.file("out")), before);
    }
}

}  // namespace
