// The ffmpeg program as a child process: found on the PATH, started with its
// standard input on a pipe (raw frames or samples) or on /dev/null, waited
// for. Every wait (a full pipe, the program's end) also wakes up for a stop
// signal (signals.h) and then gives up, leaving the program to kill().
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace capture {

// The full path of the first executable regular file `name` on the PATH, or
// "" when there is none.
std::string findProgram(const std::string& name);

class Ffmpeg {
public:
    ~Ffmpeg();

    // Starts program with args (without argv[0]). With feed, its standard input
    // is a pipe written by write(); otherwise /dev/null. Its standard output
    // goes to standard error. Returns false with the reason ("cannot start
    // PROGRAM: " and the system's text) when it cannot be started, a program
    // that cannot be executed included. The program dies with this process.
    bool start(const std::string& program, const std::vector<std::string>& args, bool feed, std::string* error);
    // Writes all bytes to the pipe. False when the program has stopped reading
    // or a stop signal came.
    bool write(const void* bytes, size_t size);
    // Closes the pipe and waits for the program to end. True when it ended
    // with status 0; false with how it ended ("it ended with status 1", ...),
    // or when a stop signal came first (the program then still runs).
    bool finish(std::string* how);
    // Ends the program at once with SIGKILL and reaps it. Does nothing when
    // none runs.
    void kill();

    bool running() const { return pid > 0; }

private:
    void closePipe();

    pid_t pid = -1;
    int pipeFd = -1;
};

}  // namespace capture
