// The window process's side of the renderer processes (renderer.h): it
// starts a renderer build (a fresh exec of the program in its renderer mode,
// which picks up a rebuilt program), keeps the links to its checkpoints and
// its runner, and turns "show this frame" into the cheapest request: on
// through the runner when the frame lies ahead of it and no checkpoint is
// much nearer, else a new runner from the nearest checkpoint at or before
// the frame. Once a build has shown a frame, fillers make the checkpoints
// of every stretch that has none: one at a time, and more while the system
// has idle cores (one left for the runner), and none while it has less than
// 2 GiB of memory available. A
// new build takes over once its frame-0 checkpoint is there; until then the
// old one goes on serving. Closing a build's links ends its processes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tool {

struct Frame {
    long index = -1;
    int scene = 0;
    long sceneTime = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
};

class Renderers {
public:
    // program: the path of this program (exec'd in its renderer mode);
    // frames: the show's; interval: frames between checkpoints.
    Renderers(std::string program, std::string dataDir, int width, int height, long frames, int interval);
    ~Renderers();
    Renderers(const Renderers&) = delete;
    Renderers& operator=(const Renderers&) = delete;

    // Starts a new renderer build; the current one serves until it is ready.
    // fromThisProcess: a fork of this process renders, without starting
    // the program again (only while this process has no other thread: the
    // first build; a reload needs the rebuilt program anyway).
    void start(bool fromThisProcess = false);
    // Takes over the checkpoints a keeper holds for key (keeper.h), as the
    // build that serves; false when there are none. Only before start().
    bool takeOver(const std::string& key);
    // Hands the serving build's checkpoints to a new keeper for keepMs (the
    // links are closed here as usual); false when there is nothing to hand
    // over (no build, or a reload on its way).
    bool handOver(long keepMs);
    // The show's length in frames, for the fillers (a reload may change it).
    void setFrames(long showFrames) { frames = showFrames; }
    // While a rebuild runs the fillers stop, so that the compiler has the
    // cores (their stretches are filled again afterwards); false resumes.
    void holdFillers(bool hold);
    // True once no started build is on its way and the last frame delivered
    // comes from the build that serves: after a reload, the first frame of
    // the new program.
    bool settled() const;
    // A build that ended before it was ready: its exit status (or 128 +
    // signal), once; -1 otherwise.
    int failedBuild();

    // The frame to show; the latest call wins.
    void want(long frame);
    // Waits up to timeoutMs for the renderers; true with the wanted frame
    // (or one on the way to it, the newest) in *out.
    bool poll(int timeoutMs, Frame* out);

    // The build the last frame came from: 1 for the first, one more for
    // each reload.
    int64_t build() const { return deliveredGeneration; }
    // Checkpoints of the serving build.
    size_t checkpoints() const;
    // Fillers of the serving build at work.
    size_t fillers() const;

private:
    struct Build;
    void issue();
    void dropRunner(Build* b);
    void close(Build* b);
    void handleHello(int fd);
    void fill();
    bool fillersHeld = false;
    bool memoryToSpare();
    size_t fillerRoom();
    bool readFrame(Frame* out);
    void reap();

    std::string program;
    std::string dataDir;
    int width;
    int height;
    long frames;
    int interval;
    size_t cores;
    size_t room = 1;  // fillers the cores have room for, last time looked
    double memoryCheckedAt = -1.0;
    double loadCheckedAt = -1.0;
    int listener = -1;
    int keptListener = -1;  // the address of a build taken over from a keeper
    std::string address;
    int64_t generations = 0;
    std::unique_ptr<Build> current;
    std::unique_ptr<Build> next;
    std::vector<int> unnamed;  // connections that have not said hello yet
    std::vector<pid_t> roots;  // first processes of builds, to reap
    int failedStatus = -1;
    long wanted = -1;
    long delivered = -1;
    int64_t deliveredGeneration = 0;
};

}  // namespace tool
