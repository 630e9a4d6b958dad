// Watch and rebuild: inotify on the source directories (and every directory
// below them); a change starts the build command in the background once the
// files have been quiet for kQuietMs (an editor writes a file in several
// steps), and its end is reported with the build's output. Changes during a
// build start another one after it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tool {

class Watcher {
public:
    static constexpr int kQuietMs = 100;

    enum class Event { None, BuildStarted, Built, BuildFailed };

    // command: run with /bin/sh -c, its output collected.
    Watcher(const std::vector<std::string>& directories, std::string command);
    ~Watcher();
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Looks at the files and the build without waiting; nowMs: a steady clock.
    Event poll(long nowMs);
    // The output of the last build that ended.
    const std::string& output() const { return log; }
    // Starts a build now (as a change would).
    void trigger(long nowMs);

private:
    void addTree(const std::string& directory);
    void startBuild();

    int inotify = -1;
    std::string command;
    long changedAt = -1;  // the last change not yet built, or -1
    pid_t build = -1;
    int buildOutput = -1;
    std::string collecting;
    std::string log;
};

}  // namespace tool
