/*
 * Unix stream sockets in the abstract name space, and whole-buffer transfer over them. A listener
 * and a connector given the same string meet because both build their address with makeAddress;
 * sendAll and receiveAll then loop until a full buffer has passed, since a stream keeps no record
 * boundaries.
 */
#include "link.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace tool {

socklen_t makeAddress(const std::string& name, sockaddr_un* out)
{
    std::memset(out, 0, sizeof *out);
    out->sun_family = AF_UNIX;
    const size_t n = name.size() < sizeof out->sun_path - 1 ? name.size() : sizeof out->sun_path - 1;
    std::memcpy(out->sun_path + 1, name.data(), n);
    // In the abstract name space every byte within the length belongs to the name, so the length
    // stops at the last one used: "abc" gives 2 + 1 + 3 = 6.
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

bool sendAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a link whose other end has closed would raise SIGPIPE
        // and by default end the process.
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool receiveAll(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the stream; data may then hold part of a record.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int listenAt(const std::string& address)
{
    // Non-blocking, so that the window process can take every waiting
    // connection at once; the connections it accepts block as usual.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_un a;
    const socklen_t length = makeAddress(address, &a);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), length) != 0 || listen(fd, 256) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int listenForRenderers(std::string* address)
{
    static std::atomic<int> made{0};
    // The counter keeps a second listener of the same process from colliding with the first.
    const std::string name = "lindoria-tool-" + std::to_string(getpid()) + "-" + std::to_string(made++);
    const int fd = listenAt(name);
    if (fd >= 0) *address = name;
    return fd;
}

int connectToWindow(const std::string& address)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un a;
    const socklen_t length = makeAddress(address, &a);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace tool
