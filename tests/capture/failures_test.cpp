// Failures half way: a full disk at every kind of output, and a fatal error
// while ffmpeg encodes; one "Error:" line, status 1, and what was there before
// is what is left.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fixture.h"
#include "program.h"
#include "services/errormanager.h"
#include "testsupport.h"

using testsupport::ChildResult;

namespace {

using fixture::capture;
using fixture::CaptureTest;
using fixture::kLengths;
using fixture::listDir;
using fixture::treeOf;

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

}  // namespace
