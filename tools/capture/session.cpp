#include "session.h"

#include <sys/resource.h>

#include <chrono>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "services/errormanager.h"
#include "services/shutdownmanager.h"
#include "signals.h"
#include "tio/fixedclock.h"

namespace capture {

namespace {

Session* active = nullptr;

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// This process's processor time (user and system), which other work on a
// shared machine does not stretch as it does the wall clock.
double cpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

void fail(const std::string& text)
{
    stopIfSignalled();
    if (active) active->progress.clear();
    ts::error.add(text);
}

void checkStandardOutput()
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    const int error = errno;
    std::fprintf(stderr, "Error: cannot write to standard output: %s\n",
                 error ? std::strerror(error) : "an earlier write failed");
    ts::shutdown.run(1);
}

void stopIfSignalled()
{
    static bool stopping = false;
    const int signal = stopSignal();
    if (signal == 0 || stopping) return;
    stopping = true;
    if (active) active->progress.clear();
    std::printf("Stopped by %s: the capture is not complete, and what it had begun is removed\n", signalName(signal));
    std::fflush(stdout);
    ts::shutdown.run(128 + signal);
}

// Passes draw through to the scene and notes what it was given and returned.
class Session::Tap : public tdm::Scenebase {
public:
    Tap(Session* session, int index, tdm::Scenebase* inner) : session(session), index(index), inner(inner) {}

    int draw(long t, float f) override
    {
        session->scene = index;
        session->t = t;
        session->f = f;
        const int finished = inner->draw(t, f);
        if (finished && index == static_cast<int>(session->taps.size()) - 1) session->lastSceneFinished = true;
        return finished;
    }

private:
    Session* session;
    int index;
    tdm::Scenebase* inner;
};

Session::Session(FrameSink* sink, int fps, long frames, bool showProgress, bool digest)
    : sink(sink), fps(fps), demoFrames(frames), digest(digest), progress(showProgress)
{
    active = this;
    ts::shutdown.add(onShutdown);
}

Session::~Session() = default;

tdm::Scenebase* Session::addScene(const std::string& name, tdm::Scenebase* s)
{
    taps.push_back(std::make_unique<Tap>(this, static_cast<int>(taps.size()), s));
    names.push_back(name);
    return taps.back().get();
}

void Session::run(tdm::Manager* loop, tio::Video* screen)
{
    video = screen;
    loop->setFrameHook(frameHook, this);

    tio::fixedClock().setRate(fps);
    const long long demoUs = static_cast<long long>(demoFrames) * 1000000 / fps;
    const long long needed = sink->lastNeededUs();
    progress.start(needed >= 0 && needed < demoUs ? needed : demoUs);
    state = State::Running;
    sink->begin();
    startedSeconds = wallSeconds();
    startedCpuSeconds = cpuSeconds();
    loop->runall();
}

void Session::frameHook(void* context)
{
    static_cast<Session*>(context)->onFrame();
}

void Session::onFrame()
{
    stopIfSignalled();
    SDL_Surface* image = video->backbuffer;
    const FrameInfo info{frames, static_cast<long long>(frames) * 1000000 / fps, scene, &names[scene], t, f};
    if (digest) {
        // FNV-style over 64-bit words: fast enough to leave the render speed
        // measurable, and any changed pixel changes it.
        for (int y = 0; y < image->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(image->pixels) + static_cast<size_t>(y) * image->pitch;
            for (int x = 0; x + 1 < image->w; x += 2) {
                uint64_t word;
                std::memcpy(&word, row + x * 4, 8);
                hash = (hash ^ word) * 0x100000001b3ULL;
            }
        }
    }
    sink->frame(info, image);
    ++frames;
    tio::fixedClock().step();
    progress.update(static_cast<long long>(frames) * 1000000 / fps);

    if (lastSceneFinished || sink->complete()) {
        finishCapture();
        // The scene manager ends the process after its last scene; an output
        // that is complete earlier ends it here, the same way.
        if (!lastSceneFinished) ts::shutdown.run(0);
    }
}

void Session::finishCapture()
{
    const double rendered = wallSeconds() - startedSeconds;
    const double renderedCpu = cpuSeconds() - startedCpuSeconds;
    state = State::Finishing;
    // A video still has its last frames to encode and its music to add.
    progress.note("Finishing ...");
    sink->finish(frames);
    progress.clear();

    const double demoSeconds = double(frames) / fps;
    std::printf("Captured %ld frames (%.3f s at %d fps) in %.2f s: %.1fx real time (%.2f s of processor time: %.1fx)\n",
                frames, demoSeconds, fps, rendered, rendered > 0 ? demoSeconds / rendered : 0.0, renderedCpu,
                renderedCpu > 0 ? demoSeconds / renderedCpu : 0.0);
    const std::string what = sink->describe();
    if (!what.empty()) std::printf("Wrote %s\n", what.c_str());
    if (digest) std::printf("Digest %016" PRIx64 "\n", hash);
    // Until the closing lines have got there the older files are kept: a
    // failure here puts them back (onShutdown).
    checkStandardOutput();
    state = State::Done;
    sink->settle();
}

void Session::onShutdown()
{
    Session* s = active;
    if (!s || s->state == State::Done) return;
    s->progress.clear();
    s->state = State::Done;
    s->sink->abort();
}

}  // namespace capture
