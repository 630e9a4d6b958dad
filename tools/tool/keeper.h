// Checkpoints that outlive demo-tool, for its next start. When the tool
// quits, its checkpoints go to a keeper, a small process of its own (this
// program with --keeper) that holds their links, and with them the
// checkpoints, for a while (--keep, ten minutes by default). A tool that
// starts in that time, for the same build of the program with the same data
// and checkpoint interval, takes them over and shows its first frame from
// the nearest one instead of rendering the show from its start. Anything
// else (another build, other pictures or music, another interval) has
// another key and never meets them; the keeper then ends when its time is
// up, and its checkpoints with it.
//
// The keeper listens on an abstract socket named after the user and the
// key, hands its links over (SCM_RIGHTS) only to a process of the same
// user that names the same key, and ends once it has.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tool {

// What is handed over: the renderer build's generation, the address its
// processes connect to, and its checkpoints (frame -> link).
struct KeptBuild {
    int64_t generation = 0;
    std::string address;
    std::map<long, int> checkpoints;
};

// The key of a program (its path and its file's identity: device, inode,
// size and modification time), its data (every file's path, size and
// modification time under dataDir) and the checkpoint interval, as hex.
std::string keepKey(const std::string& program, const std::string& dataDir, int interval);

// Starts a keeper for build's checkpoints (program --keeper), which waits
// keepMs for the next tool; false when it cannot be started. The caller
// still closes its own links.
bool keep(const std::string& program, const std::string& key, long keepMs, const KeptBuild& build);

// Takes over the checkpoints a keeper holds for key; false when there is
// none (or it hands over nothing usable).
bool takeKept(const std::string& key, KeptBuild* out);

// The keeper process: reads what it keeps from the file descriptor `from`,
// then serves it for keepMs. Never returns.
[[noreturn]] void runKeeper(int from, long keepMs);

}  // namespace tool
