// What the capture prints: the progress bar, on a terminal only, and the line
// it shows; a standard output that cannot take what is printed (the closing
// line, the digest, the usage text) is a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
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

TEST_F(CaptureTest, AStandardOutputThatCannotBeWrittenIsAFailure)
{
    const std::vector<std::string> digest = {"--null", "--digest", "--quiet", "--fps", "25", "--data", data()};
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool closedPipe;  // else a full device
        const char* reason;
    } cases[] = {
        {"the digest to a full device", digest, false, "No space left on device"},
        {"the usage text to a full device", {"--help"}, false, "No space left on device"},
        {"the version to a full device", {"--version"}, false, "No space left on device"},
        {"the digest to a pipe whose reader has gone", digest, true, "Broken pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult r = testsupport::runInChild([&] {
            int fd = -1;
            if (c.closedPipe) {
                int ends[2];
                if (pipe(ends) != 0) std::abort();
                close(ends[0]);
                fd = ends[1];
            } else {
                fd = open("/dev/full", O_WRONLY);
            }
            dup2(fd, STDOUT_FILENO);
            close(fd);
            capture::runCapture(c.args, fixture::patternScenes(kLengths));
        });
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("Error: cannot write to standard output: ") + c.reason + "\n");
    }
}

}  // namespace
