// demo-tool: plays tr-003: Lindoria from any moment on the capture's
// fixed-step clock, with seeking, pausing, stepping, loops, screenshots, an
// overlay, the music in step and a rebuild on every saved edit. One program
// in two roles: the window process (tool.h), and, started by it with
// --renderer, the headless renderer (renderer.h).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "keeper.h"
#include "main/demo.h"
#include "renderer.h"
#include "showmap.h"
#include "tool.h"

namespace {

// This program's path, for starting it again: a rebuilt program is found
// there, where /proc/self/exe would still name the old one.
std::string programPath(const char* argv0)
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return argv0;
    std::string path(buffer, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // demo-tool --scene-table: the scenes this build of the program shows,
    // for a window process that has reloaded it.
    if (args.size() == 1 && args[0] == "--scene-table") {
        std::fputs(tool::sceneTableText({demo::kScenes.begin(), demo::kScenes.end()}).c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    // demo-tool --keeper MS: a tool that quit hands its checkpoints over on
    // file descriptor 3.
    if (args.size() == 2 && args[0] == "--keeper") tool::runKeeper(3, std::atol(args[1].c_str()));
    // demo-tool --renderer ADDRESS GENERATION TABLE-FD INTERVAL --data DIR
    if (args.size() == 7 && args[0] == "--renderer" && args[5] == "--data")
        tool::runRenderer(args[6], args[1], std::atoll(args[2].c_str()), std::atoi(args[3].c_str()),
                          std::atoi(args[4].c_str()));
    tool::runTool(args, programPath(argv[0]));
}
