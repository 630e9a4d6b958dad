#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace capture {

bool makeDirectories(const std::string& directory, std::string* error)
{
    for (size_t i = 1; i <= directory.size(); ++i) {
        if (i < directory.size() && directory[i] != '/') continue;
        const std::string part = directory.substr(0, i);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            *error = part + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!isDirectory(directory)) {
        *error = directory + ": not a directory";
        return false;
    }
    return true;
}

bool checkWritableFile(const std::string& path, std::string* error)
{
    if (isDirectory(path)) {
        *error = path + ": is a directory";
        return false;
    }
    const bool existed = access(path.c_str(), F_OK) == 0;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    if (!existed) unlink(path.c_str());
    return true;
}

bool checkWritableDirectory(const std::string& directory, std::string* error)
{
    if (!isDirectory(directory)) {
        *error = directory + ": not a directory";
        return false;
    }
    return checkWritableFile(directory + "/.demo-capture-probe", error);
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isReadableFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace capture
