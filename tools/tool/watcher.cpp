/*
 * Collects inotify events and runs the build command as a child process, all driven by repeated
 * calls of poll. An event only stamps the time of the last change; once that stamp is old enough
 * and no build is running, a shell is forked with its output on a pipe. Later polls drain the pipe
 * until it closes, then reap the child and turn its exit status into an event.
 */
#include "watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tool {

Watcher::Watcher(const std::vector<std::string>& directories, std::string command) : command(std::move(command))
{
    inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const std::string& d : directories) addTree(d);
}

Watcher::~Watcher()
{
    if (inotify >= 0) close(inotify);
    if (buildOutput >= 0) close(buildOutput);
    if (build > 0) {
        // The wait after the signal reaps the shell, so no zombie is left, but it blocks until the
        // shell has ended.
        kill(build, SIGTERM);
        waitpid(build, nullptr, 0);
    }
}

void Watcher::addTree(const std::string& directory)
{
    if (inotify < 0) return;
    inotify_add_watch(inotify, directory.c_str(),
                      IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_ONLYDIR);
    DIR* d = opendir(directory.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // Hidden directories are not descended into; a hidden file directly inside a watched
        // directory still counts as a change.
        if (name == "." || name == ".." || name[0] == '.') continue;
        const std::string path = directory + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) addTree(path);
    }
    closedir(d);
}

void Watcher::trigger(long nowMs)
{
    // Backdated so that the next poll finds the quiet time over: at 5000 the stamp is 4900, and
    // 5000 - 4900 reaches kQuietMs.
    changedAt = nowMs - kQuietMs;
}

void Watcher::startBuild()
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        const int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, 0);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its write end, or the pipe would never report end of file and poll
    // would never see the build finish.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return;
    }
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    build = pid;
    buildOutput = pipeFds[0];
    collecting.clear();
}

Watcher::Event Watcher::poll(long nowMs)
{
    char buffer[4096];
    // Read even during a build, so a change made meanwhile stays stamped and starts the next one.
    if (inotify >= 0) {
        while (read(inotify, buffer, sizeof buffer) > 0) changedAt = nowMs;
    }
    if (build > 0) {
        ssize_t n;
        while ((n = read(buildOutput, buffer, sizeof buffer)) > 0) collecting.append(buffer, static_cast<size_t>(n));
        int status = 0;
        // Zero means every writer has closed the pipe; -1 with no data yet means the build is
        // still running.
        if (n == 0 && waitpid(build, &status, 0) == build) {
            close(buildOutput);
            buildOutput = -1;
            build = -1;
            log = collecting;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Event::Built : Event::BuildFailed;
        }
        return Event::None;
    }
    if (changedAt >= 0 && nowMs - changedAt >= kQuietMs) {
        changedAt = -1;
        startBuild();
        if (build > 0) return Event::BuildStarted;
    }
    return Event::None;
}

}  // namespace tool
