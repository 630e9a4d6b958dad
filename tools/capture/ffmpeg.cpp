#include "ffmpeg.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace capture {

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
    if (running()) kill();
}

bool Ffmpeg::start(const std::string& program, const std::vector<std::string>& args, bool feed, std::string* error)
{
    int fds[2] = {-1, -1};
    if (feed && pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        *error = std::string("cannot start ") + program + ": " + std::strerror(errno);
        if (feed) {
            close(fds[0]);
            close(fds[1]);
        }
        return false;
    }
    if (child == 0) {
        int in = feed ? fds[0] : open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, STDIN_FILENO);
        // ffmpeg's own messages go to standard error; keep our standard output
        // (progress bar, status lines) to ourselves.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        signal(SIGPIPE, SIG_DFL);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    pid = child;
    if (feed) {
        close(fds[0]);
        pipeFd = fds[1];
        signal(SIGPIPE, SIG_IGN);
    }
    return true;
}

bool Ffmpeg::write(const void* bytes, size_t size)
{
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(pipeFd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int Ffmpeg::finish()
{
    if (pipeFd >= 0) {
        close(pipeFd);
        pipeFd = -1;
    }
    if (pid <= 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Ffmpeg::kill()
{
    if (pid > 0) ::kill(pid, SIGKILL);
    finish();
}

int runToEnd(const std::string& program, const std::vector<std::string>& args, std::string* error)
{
    Ffmpeg p;
    if (!p.start(program, args, false, error)) return -1;
    return p.finish();
}

}  // namespace capture
