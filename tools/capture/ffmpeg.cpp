#include "ffmpeg.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "signals.h"

namespace capture {

namespace {

// A pipe of 1 MiB takes most of a frame in one write (less is fine).
constexpr int kPipeBytes = 1 << 20;

// The child side of start(): never returns. A failed exec sends its errno to
// the parent through report, which the exec closes when it succeeds.
[[noreturn]] void becomeProgram(const std::string& program, char* const* argv, int in, int report, pid_t parent)
{
    // ffmpeg must not outlive the capture, even one killed with SIGKILL.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (in >= 0) dup2(in, STDIN_FILENO);
    // ffmpeg's own messages go to standard error; keep our standard output
    // (progress bar, status lines) to ourselves.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    signal(SIGPIPE, SIG_DFL);
    execv(program.c_str(), argv);
    const int error = errno;
    const ssize_t written = ::write(report, &error, sizeof error);
    (void)written;
    _exit(127);
}

}  // namespace

std::string findProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t begin = 0;
    while (begin <= dirs.size()) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > begin ? dirs.substr(begin, end - begin) : ".";
        const std::string candidate = dir + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        begin = end + 1;
    }
    return "";
}

Ffmpeg::~Ffmpeg()
{
    kill();
}

bool Ffmpeg::start(const std::string& program, const std::vector<std::string>& args, bool feed, std::string* error)
{
    // The wait in finish() needs the wake-up on a child's end.
    catchStopSignals();
    auto fail = [&](const char* what) {
        *error = "cannot start " + program + ": " + what + std::strerror(errno);
        return false;
    };
    int data[2] = {-1, -1};
    int report[2] = {-1, -1};
    if (feed && pipe2(data, O_CLOEXEC) != 0) return fail("no pipe: ");
    if (pipe2(report, O_CLOEXEC) != 0) {
        const int e = errno;
        if (feed) {
            close(data[0]);
            close(data[1]);
        }
        errno = e;
        return fail("no pipe: ");
    }
    const int in = feed ? data[0] : open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::fflush(stdout);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) becomeProgram(program, argv.data(), in, report[1], parent);
    const int forkErrno = errno;
    if (in >= 0) close(in);
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        if (feed) close(data[1]);
        errno = forkErrno;
        return fail("");
    }

    // Nothing to read once the exec has closed the report pipe; an errno when
    // the exec failed.
    int execErrno = 0;
    ssize_t n;
    while ((n = read(report[0], &execErrno, sizeof execErrno)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    pid = child;
    if (n == static_cast<ssize_t>(sizeof execErrno)) {
        if (feed) close(data[1]);
        kill();
        errno = execErrno;
        return fail("");
    }
    if (feed) {
        pipeFd = data[1];
        fcntl(pipeFd, F_SETPIPE_SZ, kPipeBytes);
        // Never block in write: a full pipe is waited for in poll, beside the
        // wake-up of a stop signal.
        fcntl(pipeFd, F_SETFL, fcntl(pipeFd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

bool Ffmpeg::write(const void* bytes, size_t size)
{
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        if (stopSignal() || pipeFd < 0) return false;
        const ssize_t n = ::write(pipeFd, p, size);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            waitForEventOrWakeUp(pipeFd, POLLOUT);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;  // EPIPE: the program has gone
        }
    }
    return true;
}

void Ffmpeg::closePipe()
{
    if (pipeFd >= 0) close(pipeFd);
    pipeFd = -1;
}

bool Ffmpeg::finish(std::string* how)
{
    closePipe();
    if (pid <= 0) {
        *how = "it was not running";
        return false;
    }
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            pid = -1;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
            if (WIFEXITED(status)) {
                *how = "it ended with status " + std::to_string(WEXITSTATUS(status)) + " (its messages are above)";
            } else {
                *how = "it was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
                       strsignal(WTERMSIG(status)) + ")";
            }
            return false;
        }
        if (r < 0 && errno != EINTR) {
            *how = std::string("cannot wait for it: ") + std::strerror(errno);
            pid = -1;
            return false;
        }
        if (stopSignal()) {
            *how = "stopped";
            return false;
        }
        if (r == 0) waitForWakeUp();
    }
}

void Ffmpeg::kill()
{
    closePipe();
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}

}  // namespace capture
