#include "renderer.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "framesink.h"
#include "link.h"
#include "main/demo.h"
#include "program.h"
#include "rowpool.h"

namespace tool {

namespace {

// The runner's second core, where the machine has cores for it.
RowPool* pool = nullptr;

// Serves the window process from inside the capture's frame hook: the state
// of the show is then that of a frame just drawn, and it is the same in
// every process forked there.
class Serve : public capture::FrameSink {
public:
    Serve(std::string address, int64_t generation, volatile uint8_t* table, int interval)
        : address(std::move(address)), generation(generation), table(table), interval(interval)
    {
    }

    void frame(const capture::FrameInfo& info, SDL_Surface* image) override
    {
        const long index = info.index;
        if (link < 0) {
            // The first process: the checkpoint of frame 0.
            table[0] = 1;
            waitAsCheckpoint(index);
        } else {
            const long every = !filling && target - runFrom > kLongRunFrames ? sparse() : interval;
            if (index % every == 0 && index < long(kCheckpointTableSize) && !table[index]) {
                table[index] = 1;
                if (fork() == 0) waitAsCheckpoint(index);
            }
        }
        if (filling) {
            // Nothing to send; the end of its stretch, or of the window's
            // interest in this build (its link closed), ends it.
            pollfd p{link, POLLIN, 0};
            if (index >= target || ::poll(&p, 1, 0) != 0) _exit(0);
            return;
        }
        // From here on a runner (a child of a checkpoint comes back here).
        if (index < target) return;
        for (;;) {
            sendFrame(info, image);
            Message m;
            do {
                if (!receiveAll(link, &m, sizeof m)) _exit(0);
            } while (m.kind != Kind::Go || m.frame < index);
            if (m.frame > index) {
                target = m.frame;
                runFrom = index;
                return;
            }
        }
    }

    std::string describe() const override { return ""; }

private:
    void connectAs(Role role, long index, int64_t token)
    {
        if (link >= 0) close(link);
        link = connectToWindow(address);
        if (link < 0) _exit(0);
        Message hello{Kind::Hello, role, index, token, generation, 0, 0};
        if (!sendAll(link, &hello, sizeof hello)) _exit(0);
    }

    // On a long run to a far target (a cold start, a far seek) checkpoints
    // are only made every ten seconds or so, up to the target too, so that
    // the run is not slowed by them (each fork costs the runner a copy of
    // the pages it writes next); the fillers make the rest afterwards,
    // beginning at the frame on screen.
    long sparse() const { return interval * std::max(1L, kLongRunFrames / interval); }

    // Waits at frame index until the link closes; returns only in a runner
    // or a filler forked here, which is to render on to its target.
    void waitAsCheckpoint(long index)
    {
        filling = false;
        connectAs(Role::Checkpoint, index, 0);
        for (;;) {
            Message m;
            if (!receiveAll(link, &m, sizeof m)) _exit(0);
            if (m.kind == Kind::Detach) {
                // The window's output may be a pipe whose reader waits for
                // its end: let it end with the window.
                const int devnull = open("/dev/null", O_RDWR);
                if (devnull >= 0) {
                    dup2(devnull, 1);
                    dup2(devnull, 2);
                    close(devnull);
                }
                continue;
            }
            if ((m.kind != Kind::Spawn && m.kind != Kind::Fill) || m.frame < index) continue;
            if (fork() == 0) {
                filling = m.kind == Kind::Fill;
                // Fillers take idle cores one each; the runner, which the
                // coder waits for, two.
                tio::setRowSplitter(filling ? nullptr : pool);
                connectAs(filling ? Role::Filler : Role::Runner, index, m.token);
                target = m.frame;
                runFrom = index;
                return;
            }
        }
    }

    void sendFrame(const capture::FrameInfo& info, SDL_Surface* image)
    {
        Message m{Kind::Frame, Role::Runner, info.index, 0, generation, info.scene, static_cast<int32_t>(info.t)};
        bool sent = sendAll(link, &m, sizeof m);
        for (int y = 0; sent && y < image->h; ++y)
            sent = sendAll(link, static_cast<const uint8_t*>(image->pixels) + static_cast<size_t>(y) * image->pitch,
                           static_cast<size_t>(image->w) * 4);
        if (!sent) _exit(0);
    }

    std::string address;
    int64_t generation;
    volatile uint8_t* table;
    int interval;
    int link = -1;
    long target = 0;
    long runFrom = 0;  // where the run to target began
    bool filling = false;
};

}  // namespace

void runRenderer(const std::string& dataDir, const std::string& address, int64_t generation, int tableFd,
                 int interval)
{
    // Checkpoints and runners are reaped by the system: nobody waits for them.
    signal(SIGCHLD, SIG_IGN);
    void* table = mmap(nullptr, kCheckpointTableSize, PROT_READ | PROT_WRITE, MAP_SHARED, tableFd, 0);
    if (table == MAP_FAILED) {
        std::printf("Error: the renderer cannot map its checkpoint table\n");
        std::exit(1);
    }
    close(tableFd);
    // Half the rows of each large blit and fill on a second core, where the
    // machine has cores to spare for it (never freed: a helper thread may
    // still look at it while the process ends).
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) >= kRowPoolCores) pool = new RowPool;
    tio::setRowSplitter(pool);
    static Serve sink(address, generation, static_cast<volatile uint8_t*>(table), interval > 0 ? interval : kCheckpointInterval);
    capture::renderScenes(&sink, dataDir, kFps, false, false, {demo::kScenes.begin(), demo::kScenes.end()});
}

}  // namespace tool
