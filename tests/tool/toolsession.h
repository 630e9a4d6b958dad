// demo-tool in its script mode for the tests: started from the build's bin
// directory with pipes on standard input and output, a key sent as a line,
// and its status lines read back and taken apart.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace toolsession {

// One status line: "Frame <n> at <us>us <scene...> <ms>ms bar <b>:<beat> row
// <r> music <sample> <playing|paused> loop <in>:<out> <on|off> digest <hex>
// build <n> checkpoints <c> fillers <f>".
struct Status {
    long frame = -1;
    long long us = 0;
    std::string scene;
    long sceneMs = 0;
    int bar = 0;
    int beat = 0;
    long row = 0;
    long music = 0;
    bool paused = false;
    long loopIn = 0;
    long loopOut = 0;
    bool loopOn = false;
    std::string digest;
    int build = 0;
    long checkpoints = 0;
    long fillers = 0;
};

// Parses a status line; false for any other line.
bool parseStatus(const std::string& line, Status* out);

std::string program();  // the built demo-tool
std::string binDir();

class Tool {
public:
    // Starts demo-tool --script --no-watch (unless args hold --watch)
    // --checkpoints 120 --keep 0 with args (which may set them again), and env
    // (NAME=value) added to the environment.
    explicit Tool(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
    ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    // The next line of standard output; false at its end or after
    // timeoutSeconds (generous: a loaded machine renders slowly).
    bool readLine(std::string* line, double timeoutSeconds = 600.0);
    // Lines until one parses as a status; false when none comes.
    bool nextStatus(Status* out, double timeoutSeconds = 600.0);
    // Lines until one starts with prefix; false when none comes.
    bool waitFor(const std::string& prefix, std::string* line = nullptr, double timeoutSeconds = 600.0);
    // Sends a key (or command) name and reads its status line.
    Status press(const std::string& key);
    void send(const std::string& line);
    // Closes standard input and waits for the end; the exit status.
    int finish();

private:
    pid_t pid = -1;
    int in = -1;
    int out = -1;
    std::string buffered;
};

}  // namespace toolsession
