// The command line of demo-tool. Parsing never ends the process: it fills
// ToolOptions or gives one error text, so every rule can be checked alone.
// Times are written as demo-capture takes them (capture::parseTime).
#pragma once

#include <string>
#include <vector>

#include "renderer.h"

#include "scene/show.h"

namespace tool {

struct ToolOptions {
    long long atUs = 0;             // where the show starts
    bool loop = false;              // --loop A:B given
    long long loopInUs = 0;
    long long loopOutUs = 0;
    bool paused = false;
    bool fullscreen = false;
    std::string dataDir = show::kDataDir;
    std::string shotDir = ".";      // where S writes its screenshots
    bool script = false;            // keys from standard input, one a line
    bool watch = true;
    std::vector<std::string> watchDirs;  // empty: the sources of the scenes, pictures and music
    std::string buildCommand;       // empty: the project's CMake build of this program and the data
    int checkpointInterval = kCheckpointInterval;  // frames between checkpoints (memory against seek time)
    long long keepUs = 600000000;   // how long a keeper holds the checkpoints after the tool quits
    bool help = false;
};

// Parses the arguments after the program name against a show of showUs
// microseconds. False with a one-line error text.
bool parseToolOptions(const std::vector<std::string>& args, long long showUs, ToolOptions* out, std::string* error);

// The usage text of --help: the options and the keys.
const char* toolUsage();

// The keys, as the overlay's help line lists them.
const char* keyHelpLine();

}  // namespace tool
