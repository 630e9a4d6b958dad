/*
 * Checks that a data directory and each picture directory the demo lists under it can be opened,
 * and stops at the first problem. One helper puts the cause into words, and the caller turns them
 * into a message; error is written only on failure.
 */
#include "datadir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "main/demo.h"

namespace capture {

namespace {

// Why path is not a directory that can be listed, in words for a message;
// "" when it is one.
std::string directoryProblem(const std::string& path)
{
    // stat follows symbolic links, so a link to a directory is accepted.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        switch (errno) {
        // checkDataDirectory compares against this exact word to choose its message, so both must
        // change together.
        case ENOENT: return "missing";
        case EACCES: return "permission denied";
        case ELOOP: return "a loop of symbolic links";
        case ENOTDIR: return "not a directory";
        default: return std::strerror(errno);
        }
    }
    if (!S_ISDIR(st.st_mode)) return "not a directory";
    // stat succeeds without read permission on the directory itself; opening it shows whether it
    // can be listed.
    DIR* d = opendir(path.c_str());
    if (!d) return errno == EACCES ? "permission denied" : std::strerror(errno);
    closedir(d);
    return "";
}

}  // namespace

bool checkDataDirectory(const std::string& data, std::string* error)
{
    const std::string problem = directoryProblem(data);
    if (problem == "missing") {
        *error = "data directory not found: " + data +
                 " (the build generates it as build/data; run from build/bin or give --data DIR)";
        return false;
    }
    if (!problem.empty()) {
        *error = "cannot read the data directory: " + data + ": " + problem;
        return false;
    }
    for (const char* directory : show::kPictureDirectories) {
        const std::string path = demo::dataPath(data, directory);
        const std::string why = directoryProblem(path);
        if (why == "missing") {
            *error = "not a data directory of the demo: " + path + " is missing";
            return false;
        }
        if (!why.empty()) {
            *error = "cannot read the data directory: " + path + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace capture
