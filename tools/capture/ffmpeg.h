// The ffmpeg program as a child process: found on the PATH, started with its
// standard input on a pipe (raw frames) or on /dev/null, waited for.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace capture {

// The full path of the first executable "ffmpeg" (or `name`) on the PATH, or ""
// when there is none.
std::string findProgram(const std::string& name);

class Ffmpeg {
public:
    ~Ffmpeg();

    // Starts program with args (without argv[0]). With feed, its standard input
    // is a pipe written by write(); otherwise /dev/null. Returns false with the
    // reason when it cannot be started.
    bool start(const std::string& program, const std::vector<std::string>& args, bool feed, std::string* error);
    // Writes all bytes to the pipe; false when ffmpeg has gone (no SIGPIPE: it
    // is ignored while a pipe is open).
    bool write(const void* bytes, size_t size);
    // Closes the pipe and waits for the program. Returns its exit status, or
    // -1 when it ended by a signal.
    int finish();
    // Ends the program at once (shutdown while capturing) and waits for it.
    void kill();

    bool running() const { return pid > 0; }

private:
    pid_t pid = -1;
    int pipeFd = -1;
};

// Runs program with args to the end, standard input /dev/null. Returns its
// exit status, or -1 when it could not be started or ended by a signal.
int runToEnd(const std::string& program, const std::vector<std::string>& args, std::string* error);

}  // namespace capture
