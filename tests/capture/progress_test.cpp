// What the capture prints: the progress bar, on a terminal only, and the line
// it shows; a standard output that cannot take what is printed (the closing
// line, the digest, the usage text, an error) is a failure that keeps its
// reason on standard error and leaves the outputs as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "fixture.h"
#include "program.h"
#include "progress.h"
#include "testsupport.h"

using testsupport::ChildResult;

namespace {

using fixture::capture;
using fixture::CaptureTest;
using fixture::kLengths;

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

// Standard output on a full device, or on a pipe whose reader has gone.
void redirectStandardOutput(bool closedPipe)
{
    int fd = -1;
    if (closedPipe) {
        int ends[2];
        if (pipe(ends) != 0) std::abort();
        close(ends[0]);
        fd = ends[1];
    } else {
        fd = open("/dev/full", O_WRONLY);
    }
    dup2(fd, STDOUT_FILENO);
    close(fd);
}

TEST_F(CaptureTest, AStandardOutputThatCannotBeWrittenIsAFailure)
{
    const std::vector<std::string> digest = {"--null", "--digest", "--quiet", "--fps", "25", "--data", data()};
    const std::string noSpace = "Error: cannot write to standard output: No space left on device\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool closedPipe;  // else a full device
        std::string err;  // standard error
    } cases[] = {
        {"the digest to a full device", digest, false, noSpace},
        {"the usage text to a full device", {"--help"}, false, noSpace},
        {"the version to a full device", {"--version"}, false, noSpace},
        {"the digest to a pipe whose reader has gone", digest, true,
         "Error: cannot write to standard output: Broken pipe\n"},
        // A fatal error whose line cannot be written keeps its reason.
        {"an error to a full device", {"--quiet", "--data", data(), "--at", "0.1", "-o", "/nonexistent/x.png"}, false,
         "Error: cannot write the picture: /nonexistent: no such directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult r = testsupport::runInChild([&] {
            redirectStandardOutput(c.closedPipe);
            capture::runCapture(c.args, fixture::patternScenes(kLengths));
        });
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
}

// The closing line is part of the capture: when it cannot be written the
// outputs are as they were before, older files of the same names included.
// The same runs with a standard output that works replace them, so the
// older files show what a failure would have left.
TEST_F(CaptureTest, AClosingLineThatCannotBeWrittenLeavesTheOutputsAsTheyWere)
{
    const std::string out = tmp.file("out");
    mkdir(out.c_str(), 0755);
    mkdir(tmp.file("out/frames").c_str(), 0755);
    for (const char* earlier : {"old.mp4", "silent.mp4", "x.png", "at-0.100s.png", "frames/frame-000001.png", "s.png"})
        tmp.write(std::string("out/") + earlier, std::string("earlier ") + earlier);
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* replaced;  // an older file the capture writes anew
    } cases[] = {
        {"a video", {"-o", tmp.file("out/old.mp4")}, "old.mp4"},
        {"a video without sound", {"--no-audio", "-o", tmp.file("out/silent.mp4")}, "silent.mp4"},
        {"a still", {"--at", "0.5", "-o", tmp.file("out/x.png")}, "x.png"},
        {"stills", {"--at", "0.1", "--at", "0.9", "-o", out}, "at-0.100s.png"},
        {"frames", {"--frames", tmp.file("out/frames")}, "frames/frame-000001.png"},
        {"a contact sheet", {"--contact-sheet", tmp.file("out/s.png"), "--every", "0.5"}, "s.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--quiet", "--fps", "25", "--data", data()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string before = fixture::treeOf(out);
        for (bool closedPipe : {false, true}) {
            const ChildResult r = testsupport::runInChild(
                [&] {
                    redirectStandardOutput(closedPipe);
                    capture::runCapture(args, fixture::patternScenes(kLengths));
                },
                120.0);
            EXPECT_TRUE(r.exited);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, std::string("Error: cannot write to standard output: ") +
                                 (closedPipe ? "Broken pipe" : "No space left on device") + "\n");
            EXPECT_EQ(fixture::treeOf(out), before) << (closedPipe ? "a closed pipe" : "a full device");
        }
        const ChildResult done = capture(args, fixture::patternScenes(kLengths), 120.0);
        EXPECT_EQ(done.status, 0) << done.out << done.err;
        EXPECT_NE(testsupport::readFile(tmp.file(std::string("out/") + c.replaced)),
                  std::string("earlier ") + c.replaced);
    }
}

}  // namespace
