#include "renderers.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "keeper.h"
#include "link.h"
#include "renderer.h"
#include "services/errormanager.h"

namespace tool {

namespace {

// A new runner costs a fork and a connection, about as much as this many
// frames: the runner goes on itself unless a checkpoint is nearer by more.
constexpr long kSpawnCostFrames = 8;

// Fillers start only while the system has this much memory available; a
// whole show of checkpoints at the default interval takes about 700 MB.
constexpr long long kSpareMemoryBytes = 2LL << 30;

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// MemAvailable of /proc/meminfo in bytes; -1 when it cannot be read.
long long availableMemory()
{
    std::ifstream in("/proc/meminfo");
    std::string name;
    long long kib = 0;
    std::string unit;
    while (in >> name >> kib) {
        if (name == "MemAvailable:") return kib * 1024;
        std::getline(in, unit);
    }
    return -1;
}

size_t usableCores()
{
    cpu_set_t cores;
    const int n = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    return static_cast<size_t>(std::max(1, n));
}

// The tasks the system has ready to run now (the fourth field of
// /proc/loadavg, "running/all"); -1 when it cannot be read.
long runnableTasks()
{
    std::ifstream in("/proc/loadavg");
    double a, b, c;
    long running = -1;
    char slash;
    if (!(in >> a >> b >> c >> running >> slash)) return -1;
    return running;
}

}  // namespace

struct Renderers::Build {
    int64_t generation = 0;
    std::string address;  // where its processes connect
    std::string key;      // of the program and data it was started with
    pid_t root = -1;
    std::map<long, int> checkpoints;  // frame -> link
    std::map<long, int> fillers;  // checkpoint a filler starts from -> its link (-1 before its hello)
    std::set<long> filledFrom;    // checkpoints already asked for a filler (once each)
    int runner = -1;
    int64_t token = 0;   // of the runner that is wanted; other runners are refused
    long runnerAt = -1;  // where the runner is once it has done what it was asked
    bool awaiting = false;  // a frame is on its way
};

Renderers::Renderers(std::string program, std::string dataDir, int width, int height, long frames, int interval)
    : program(std::move(program)), dataDir(std::move(dataDir)), width(width), height(height), frames(frames),
      interval(interval), cores(usableCores())
{
    listener = listenForRenderers(&address);
    if (listener < 0) ts::error.add("cannot make the socket for the renderer");
}

Renderers::~Renderers()
{
    if (current) close(current.get());
    if (next) close(next.get());
    for (int fd : unnamed) ::close(fd);
    if (listener >= 0) ::close(listener);
    if (keptListener >= 0) ::close(keptListener);
}

void Renderers::start(bool fromThisProcess)
{
    if (next) {
        close(next.get());
        next.reset();
    }
    // The serving build is on its way out: its fillers would only take the
    // cores from the new one.
    if (current) {
        for (auto& f : current->fillers)
            if (f.second >= 0) ::close(f.second);
        current->fillers.clear();
        current->filledFrom.clear();
    }
    const int table = memfd_create("lindoria-checkpoints", 0);
    if (table < 0 || ftruncate(table, kCheckpointTableSize) != 0) ts::error.add("cannot make the checkpoint table");
    auto b = std::make_unique<Build>();
    b->generation = ++generations;
    b->address = address;
    b->key = keepKey(program, dataDir, interval);
    const std::vector<std::string> args = {program, "--renderer", address, std::to_string(b->generation),
                                           std::to_string(table), std::to_string(interval), "--data", dataDir};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::fflush(stdout);  // nothing the window wrote twice
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec: the window
        // process has threads (audio, music rendering), but for the first
        // build, which it starts before it has any and which runs on here
        // without the exec and the program's start.
        if (devnull >= 0) dup2(devnull, 0);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != table) ::close(fd);
        if (fromThisProcess) runRenderer(dataDir, address, b->generation, table, interval);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (devnull >= 0) ::close(devnull);
    ::close(table);
    if (pid < 0) ts::error.add("cannot start the renderer");
    b->root = pid;
    roots.push_back(pid);
    next = std::move(b);
}

int Renderers::failedBuild()
{
    reap();
    const int s = failedStatus;
    failedStatus = -1;
    return s;
}

void Renderers::reap()
{
    for (size_t i = 0; i < roots.size();) {
        int status = 0;
        if (waitpid(roots[i], &status, WNOHANG) != roots[i]) {
            ++i;
            continue;
        }
        if (next && next->root == roots[i]) {
            failedStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            close(next.get());
            next.reset();
        }
        roots.erase(roots.begin() + static_cast<long>(i));
    }
}

void Renderers::close(Build* b)
{
    dropRunner(b);
    for (auto& c : b->checkpoints) ::close(c.second);
    b->checkpoints.clear();
    for (auto& f : b->fillers)
        if (f.second >= 0) ::close(f.second);
    b->fillers.clear();
}

void Renderers::dropRunner(Build* b)
{
    if (b->runner >= 0) ::close(b->runner);
    b->runner = -1;
    ++b->token;
    b->awaiting = false;
    b->runnerAt = -1;
}

void Renderers::want(long frame)
{
    wanted = frame;
    // A frame on its way to a place past the one now wanted is of no use.
    if (current && current->awaiting && current->runnerAt > frame) dropRunner(current.get());
    issue();
}

void Renderers::issue()
{
    Build* b = current.get();
    if (!b || b->awaiting || wanted < 0 || wanted == delivered) return;
    while (true) {
        auto after = b->checkpoints.upper_bound(wanted);
        const bool haveCheckpoint = after != b->checkpoints.begin();
        const auto c = haveCheckpoint ? std::prev(after) : after;
        if (b->runner >= 0 && b->runnerAt <= wanted && (!haveCheckpoint || c->first <= b->runnerAt + kSpawnCostFrames)) {
            Message m{Kind::Go, Role::Runner, wanted, 0, b->generation, 0, 0};
            if (sendAll(b->runner, &m, sizeof m)) {
                b->runnerAt = wanted;
                b->awaiting = true;
                return;
            }
            dropRunner(b);
            continue;
        }
        if (!haveCheckpoint) return;  // not yet: frame 0's comes first
        dropRunner(b);
        Message m{Kind::Spawn, Role::Checkpoint, wanted, b->token, b->generation, 0, 0};
        if (sendAll(c->second, &m, sizeof m)) {
            b->runnerAt = wanted;
            b->awaiting = true;
            return;
        }
        ::close(c->second);
        b->checkpoints.erase(c);
    }
}

void Renderers::handleHello(int fd)
{
    Message m;
    Build* b = nullptr;
    if (receiveAll(fd, &m, sizeof m) && m.kind == Kind::Hello) {
        if (current && current->generation == m.generation) b = current.get();
        if (next && next->generation == m.generation) b = next.get();
    }
    if (!b) {
        ::close(fd);
        return;
    }
    if (m.role == Role::Filler) {
        auto f = b->fillers.find(static_cast<long>(m.token));
        if (f != b->fillers.end() && f->second < 0) {
            f->second = fd;
        } else {
            ::close(fd);
        }
        return;
    }
    if (m.role == Role::Runner) {
        if (b == current.get() && b->awaiting && b->runner < 0 && m.token == b->token) {
            b->runner = fd;
        } else {
            ::close(fd);
        }
        return;
    }
    auto old = b->checkpoints.find(static_cast<long>(m.frame));
    if (old != b->checkpoints.end()) ::close(old->second);
    b->checkpoints[static_cast<long>(m.frame)] = fd;
    if (b == next.get() && m.frame == 0) {
        // The new build is ready: it shows the wanted frame from now on.
        if (current) close(current.get());
        current = std::move(next);
        delivered = -1;
        issue();
    }
}

bool Renderers::readFrame(Frame* out)
{
    Build* b = current.get();
    Message m;
    out->pixels.resize(static_cast<size_t>(width) * height);
    if (!receiveAll(b->runner, &m, sizeof m) || m.kind != Kind::Frame ||
        !receiveAll(b->runner, out->pixels.data(), out->pixels.size() * 4)) {
        dropRunner(b);
        issue();
        return false;
    }
    out->index = static_cast<long>(m.frame);
    deliveredGeneration = b->generation;
    out->scene = m.scene;
    out->sceneTime = m.sceneTime;
    b->awaiting = false;
    delivered = out->index;
    issue();
    return true;
}

bool Renderers::memoryToSpare()
{
    // Asked again a second after a no, not on every turn of the loop.
    const double now = secondsNow();
    if (memoryCheckedAt >= 0 && now - memoryCheckedAt < 1.0) return false;
    const long long available = availableMemory();
    const bool spare = available < 0 || available >= kSpareMemoryBytes;
    memoryCheckedAt = spare ? -1.0 : now;
    return spare;
}

size_t Renderers::fillerRoom()
{
    // One filler always (the checkpoints come, if slowly, on a busy
    // machine); more only on cores that nothing else wants, one kept for
    // the runner, and looked at again at most five times a second.
    const size_t working = current ? current->fillers.size() : 0;
    if (working == 0) return 1;
    const double now = secondsNow();
    if (now - loadCheckedAt >= 0.2) {
        loadCheckedAt = now;
        const long running = runnableTasks();
        const long idle = running < 0 ? 0 : static_cast<long>(cores) - running;
        room = std::min(cores - 1, working + static_cast<size_t>(std::max(0L, idle - 1)));
    }
    return std::max<size_t>(room, 1);
}

void Renderers::holdFillers(bool hold)
{
    fillersHeld = hold;
    if (!hold || !current) return;
    for (auto& f : current->fillers) {
        if (f.second >= 0) ::close(f.second);
        current->filledFrom.erase(f.first);
    }
    current->fillers.clear();
}

void Renderers::fill()
{
    Build* b = current.get();
    if (!b || next || fillersHeld || delivered < 0 || b->fillers.size() >= fillerRoom() || b->checkpoints.empty())
        return;
    // The bare stretches from the one around the frame on screen on, where
    // the coder steps and plays next, then from the start.
    auto from = b->checkpoints.upper_bound(delivered);
    if (from != b->checkpoints.begin()) --from;
    auto c = from;
    for (bool wrapped = false; b->fillers.size() < fillerRoom(); ) {
        if (c == b->checkpoints.end()) {
            c = b->checkpoints.begin();
            wrapped = true;
        }
        if (wrapped && c == from) break;
        const auto here = c++;
        // Checkpoints sit on multiples of the interval: is one missing
        // before the next checkpoint, or the last frame?
        const auto after = c;
        const bool last = after == b->checkpoints.end();
        const long to = last ? frames - 1 : after->first;
        if ((last ? here->first + interval > to : here->first + interval >= to) || b->filledFrom.count(here->first))
            continue;
        if (!memoryToSpare()) return;
        Message m{Kind::Fill, Role::Checkpoint, to, here->first, b->generation, 0, 0};
        b->filledFrom.insert(here->first);
        if (sendAll(here->second, &m, sizeof m)) b->fillers[here->first] = -1;
        // The next one once the system has seen this one start.
        loadCheckedAt = secondsNow() - 0.19;
        break;
    }
}

bool Renderers::poll(int timeoutMs, Frame* out)
{
    reap();
    fill();
    std::vector<pollfd> fds;
    fds.push_back({listener, POLLIN, 0});
    fds.push_back({keptListener, POLLIN, 0});  // ignored while -1
    for (int fd : unnamed) fds.push_back({fd, POLLIN, 0});
    const size_t firstFiller = fds.size();
    if (current)
        for (auto& f : current->fillers)
            if (f.second >= 0) fds.push_back({f.second, POLLIN, 0});
    const int runner = current ? current->runner : -1;
    if (runner >= 0) fds.push_back({runner, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;

    // A filler sends nothing: anything on its link is its end.
    for (size_t i = firstFiller; i < fds.size() && fds[i].fd != runner; ++i) {
        if (!fds[i].revents) continue;
        for (auto f = current->fillers.begin(); f != current->fillers.end(); ++f)
            if (f->second == fds[i].fd) {
                ::close(f->second);
                current->fillers.erase(f);
                break;
            }
    }
    bool got = false;
    if (runner >= 0 && fds.back().revents) got = readFrame(out);
    std::vector<int> hellos;
    for (size_t i = 2; i < 2 + unnamed.size(); ++i)
        if (fds[i].revents) hellos.push_back(fds[i].fd);
    for (int fd : hellos) {
        unnamed.erase(std::find(unnamed.begin(), unnamed.end(), fd));
        handleHello(fd);
    }
    for (size_t i = 0; i < 2; ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        // Every connection that waits (fillers make many at a time), from
        // processes of this user only.
        int fd;
        while ((fd = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
            ucred peer{};
            socklen_t size = sizeof peer;
            if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid()) {
                unnamed.push_back(fd);
            } else {
                ::close(fd);
            }
        }
    }
    return got;
}

bool Renderers::takeOver(const std::string& key)
{
    KeptBuild kept;
    if (current || next || !takeKept(key, &kept)) return false;
    // Its processes connect to the address of the tool that made them.
    keptListener = listenAt(kept.address);
    if (keptListener < 0) {
        for (auto& c : kept.checkpoints) ::close(c.second);
        return false;
    }
    auto b = std::make_unique<Build>();
    b->generation = kept.generation;
    b->address = kept.address;
    b->key = key;
    b->checkpoints = std::move(kept.checkpoints);
    generations = std::max(generations, kept.generation);
    current = std::move(b);
    delivered = -1;
    issue();
    return true;
}

bool Renderers::handOver(long keepMs)
{
    Build* b = current.get();
    if (!b || next || b->checkpoints.empty() || b->key.empty()) return false;
    KeptBuild kept;
    kept.generation = b->generation;
    kept.address = b->address;
    for (auto& c : b->checkpoints) {
        Message m{Kind::Detach, Role::Checkpoint, c.first, 0, b->generation, 0, 0};
        if (sendAll(c.second, &m, sizeof m)) kept.checkpoints.insert(c);
    }
    return keep(program, b->key, keepMs, kept);
}

bool Renderers::settled() const
{
    return !next && current && deliveredGeneration == current->generation;
}

size_t Renderers::checkpoints() const
{
    return current ? current->checkpoints.size() : 0;
}

size_t Renderers::fillers() const
{
    return current ? current->fillers.size() : 0;
}

}  // namespace tool
