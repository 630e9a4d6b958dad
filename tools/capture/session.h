// One capture run. The scenes run through the real scene manager
// (tdm::Manager::runall) on the capture's fixed-step clock: each scene is
// wrapped in a tap that notes the (t, f) its draw gets, and the manager's
// frame hook, called once per pass after the frame is presented, hands the
// frame to the sink and steps the clock by one frame. The process ends as the
// demo does, through ts::shutdown: after the last scene the hook has already
// finished the output; any earlier end (a fatal error, a stop signal) aborts
// it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framesink.h"
#include "progress.h"
#include "tdm/manager.h"
#include "tdm/scenebase.h"
#include "tio/video.h"

namespace capture {

// The fatal path of the capture: takes the progress bar off the terminal line,
// then reports through ts::error (status 1, shutdown callbacks). After a stop
// signal a failure is its consequence (ffmpeg got the signal too, a wait gave
// up): the capture stops as stopIfSignalled does instead.
[[noreturn]] void fail(const std::string& text);

// Returns when everything written to standard output so far has got there.
// Otherwise (a full disk, a pipe whose reader has gone) the closing line or
// the digest is lost: ends the process with one "Error: " line on standard
// error, the one channel left, and status 1.
void checkStandardOutput();

// Ends the process when a stop signal has come (signals.h): "Stopped by
// SIGINT ..." on standard output, the shutdown callbacks (the sink removes
// what it began), exit status 128 + the signal number. Returns otherwise, and
// while the process is already ending.
void stopIfSignalled();

class Session {
public:
    // From now on any end of the process before the capture is complete
    // aborts the sink. frames: the demo's length in frames (for the progress
    // bar).
    Session(FrameSink* sink, int fps, long frames, bool showProgress, bool digest);
    ~Session();

    // Wraps a scene (not owned), named for labels, in a tap that notes what
    // its draw gets; the tap goes to the scene manager in its place.
    tdm::Scenebase* addScene(const std::string& name, tdm::Scenebase* scene);

    // Runs the scenes, whose taps loop holds in order. Never returns: the process ends
    // with status 0 after the last scene (or after the last frame the sink
    // needs), or with 1 on a fatal error.
    [[noreturn]] void run(tdm::Manager* loop, tio::Video* video);

private:
    class Tap;
    friend class Tap;
    enum class State { Preparing, Running, Finishing, Done };

    friend void fail(const std::string& text);
    friend void stopIfSignalled();
    static void frameHook(void* context);
    static void onShutdown();
    void onFrame();
    void finishCapture();

    FrameSink* sink;
    int fps;
    long demoFrames;
    bool digest;
    Progress progress;
    tio::Video* video = nullptr;
    std::vector<std::unique_ptr<Tap>> taps;
    std::vector<std::string> names;

    // Noted by the taps for the frame being drawn.
    int scene = 0;
    long t = 0;
    float f = 0.0f;
    bool lastSceneFinished = false;

    long frames = 0;
    uint64_t hash = 0xcbf29ce484222325ULL;
    State state = State::Preparing;
    double startedSeconds = 0.0;
    double startedCpuSeconds = 0.0;
};

}  // namespace capture
