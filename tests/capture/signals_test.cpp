// Stop signals at every stage of a capture: the status, the one line, the
// helpers killed and reaped, nothing left behind; and a signal ignored at the
// start (nohup) stays ignored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "fixture.h"
#include "program.h"
#include "testsupport.h"

using testsupport::ChildResult;
using testsupport::TempDir;

namespace {

using fixture::CaptureTest;
using fixture::treeOf;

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
        std::vector<std::string> earlier = {};  // files of an earlier capture in out/
    } stages[] = {
        {"rendering frames into ffmpeg", {"-o", "out/v.mp4"}, "frames", {"v.mp4"}},
        {"waiting for ffmpeg to encode the last frames", {"-o", "out/v.mp4"}, "encoded", {"v.mp4"}},
        {"rendering the music into ffmpeg", {"-o", "out/v.mp4"}, "music", {"v.mp4"}},
        {"waiting for ffmpeg to add the music", {"-o", "out/v.mp4"}, "muxed", {"v.mp4"}},
        {"writing a video without music", {"-o", "out/v.mp4", "--no-audio"}, "", {"v.mp4"}},
        {"writing PNG frames", {"--frames", "out/frames/all"}, ""},
        {"writing PNG frames over earlier ones", {"--frames", "out/frames"}, "",
         {"frames/frame-000000.png", "frames/frame-000001.png", "frames/frame-000002.png", "frames/frame-000003.png"}},
        {"writing stills", {"--at", "0", "--at", "0.1", "--at", "500", "-o", "out/stills"}, ""},
        {"writing stills over earlier ones", {"--at", "0", "--at", "0.1", "--at", "500", "-o", "out/stills"}, "",
         {"stills/at-0.000s.png", "stills/at-0.100s.png", "stills/at-500.000s.png"}},
        {"collecting a contact sheet", {"--contact-sheet", "out/sheet.png", "--every", "10"}, "", {"sheet.png"}},
    };
    std::string timings;
    for (const auto& stage : stages) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            const std::string what = std::string("SIG") + sigabbrev_np(signal) + " while " + stage.stage;
            SCOPED_TRACE(what);
            const TempDir run;
            mkdir(run.file("out").c_str(), 0755);
            mkdir(run.file("marks").c_str(), 0755);
            for (const std::string& file : stage.earlier) {
                const std::string path = run.file("out/" + file);
                mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
                run.write("out/" + file, "earlier " + file);
            }
            const std::string before = treeOf(run.file("out"));
            // 8 s of demo: more music than a pipe holds.
            std::vector<std::string> args = {"--quiet", "--fps", "25", "--data", data()};
            for (const std::string& a : stage.args) args.push_back(a.rfind("out", 0) == 0 ? run.file(a) : a);
            std::vector<demo::Scene> scenes = fixture::patternScenes({8000});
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
            // Nothing left behind, and the earlier files as they were.
            EXPECT_EQ(treeOf(run.file("out")), before);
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

}  // namespace
