/*
 * Runs a function or a program in a child process and reports its output and how it ended, and
 * adds small helpers for files, directories and 32-bit surfaces. runInChild and runProgram each
 * make two pipes, start the child, close their own write ends and leave the rest to collect, which
 * reads until both pipes end or time runs out, then reaps the child. startProgram returns without
 * waiting, so reaping the process falls to its caller.
 */
#include "testsupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

ChildResult collect(pid_t pid, int outFd, int errFd, double timeoutSeconds)
{
    ChildResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // Both pipes are watched together, because a child blocked on one full pipe would never get to
    // finish the other.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        // A poll that times out or is interrupted lands back at the deadline check, which alone
        // decides on the kill.
        if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll ignores negative descriptors, so the closed pipe drops out while the other
                // is still read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        // A child may exit by itself just before the kill arrives; it still counts as timed out,
        // not as exited.
        result.exited = !result.timedOut;
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace

ChildResult runInChild(const std::function<void()>& fn, double timeoutSeconds)
{
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) std::abort();
    // Text still buffered at the fork would be copied into the child and turn up in its captured
    // output.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        close(out[1]);
        close(err[1]);
        fn();
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit skips the exit handlers and static destructors inherited from the parent, and
        // stdio's own flush with them, hence the two calls above.
        _exit(kReturned);
    }
    // While the parent held a write end, read would never report the end of the pipe.
    close(out[1]);
    close(err[1]);
    return collect(pid, out[0], err[0], timeoutSeconds);
}

pid_t startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& cwd, int outFd, int errFd)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(outFd >= 0 ? outFd : devnull, STDOUT_FILENO);
        dup2(errFd >= 0 ? errFd : devnull, STDERR_FILENO);
        for (const auto& e : env) putenv(strdup(e.c_str()));
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

ChildResult runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& cwd, double timeoutSeconds)
{
    int out[2], err[2];
    // Close-on-exec drops the pipes' own descriptors at execvp; the copies dup2 makes lack the
    // flag, so the program keeps its stdout and stderr.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
    const pid_t pid = startProgram(argv, env, cwd, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    return collect(pid, out[0], err[0], timeoutSeconds);
}

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lindoria-test-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable, terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) std::abort();
    dir = buffer.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream(file(name), std::ios::binary) << bytes;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

namespace {
std::string envOr(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}
}  // namespace

std::string sourceDir() { return envOr("LINDORIA_SOURCE_DIR", "."); }
std::string binaryDir() { return envOr("LINDORIA_BINARY_DIR", "."); }

SDL_Surface* makeSurface(int w, int h, const std::vector<uint32_t>& pixels)
{
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 32, 0, 0, 0, 0);
    uint32_t* p = static_cast<uint32_t*>(s->pixels);
    // The shorter of the two lengths decides: extra values are dropped, and pixels without a value
    // stay as SDL made them.
    for (size_t i = 0; i < pixels.size() && i < size_t(w) * size_t(h); ++i) p[i] = pixels[i];
    return s;
}

SDL_Surface* makeSurface(int w, int h, uint32_t fill)
{
    return makeSurface(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), fill));
}

uint32_t pixelAt(SDL_Surface* s, int x, int y)
{
    return static_cast<uint32_t*>(s->pixels)[x + y * s->w];
}

}  // namespace testsupport
