// The progress bar: on a terminal only, and the line it shows.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "program.h"
#include "progress.h"
#include "testsupport.h"

using testsupport::ChildResult;

namespace {

using fixture::capture;
using fixture::CaptureTest;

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
