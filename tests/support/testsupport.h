// Helpers shared by the test programs: running code or a program in a child
// process with its output captured, and scratch directories.
#pragma once

#include <SDL/SDL.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ChildResult {
    bool exited = false;    // ended through exit (not a signal or a timeout)
    int status = -1;        // exit status when exited
    int signal = 0;         // terminating signal, if any
    bool timedOut = false;
    std::string out;        // everything written to standard output
    std::string err;        // everything written to standard error
};

// Exit status of a child whose function returned instead of ending the process.
constexpr int kReturned = 97;

// Runs fn in a forked child with standard output and error captured. If fn
// returns, the child exits with kReturned.
ChildResult runInChild(const std::function<void()>& fn, double timeoutSeconds = 60.0);

// Runs a program with arguments, extra environment variables (NAME=value,
// added to the current environment) and working directory; the output is
// captured. Standard input is /dev/null.
ChildResult runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                       const std::string& cwd = "", double timeoutSeconds = 60.0);

// Starts a program in the background: standard input is /dev/null, standard
// output and error go to outFd and errFd (/dev/null for -1), env and cwd as
// for runProgram. Returns its process id; the caller waits for it.
pid_t startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                   const std::string& cwd = "", int outFd = -1, int errFd = -1);

// A fresh directory under the test temp dir, removed with everything in it
// when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::string dir;
};

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

// Directories from the test environment (set by CMake).
std::string sourceDir();
std::string binaryDir();

// A 32-bit software surface in the program's layout, pixels from a list
// (row by row) or all of one value.
SDL_Surface* makeSurface(int w, int h, const std::vector<uint32_t>& pixels);
SDL_Surface* makeSurface(int w, int h, uint32_t fill = 0);
uint32_t pixelAt(SDL_Surface* s, int x, int y);

}  // namespace testsupport
