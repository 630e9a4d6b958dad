/*
 * Keeps the links (descriptors) of a build's checkpoints open between runs of the tool by leaving
 * them with a waiting process. keep starts that process and sends it the build over a socket pair;
 * runKeeper receives it, listens under a name made from the key and hands the build to the first
 * valid request; takeKept makes that request in a later run. sendBuild and receiveBuild are the
 * two ends of one exchange, a Header and then as many Batch messages as its count needs, and must
 * change together. keepKey decides which runs may share a build.
 */
#include "keeper.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "link.h"

namespace tool {

namespace {

// The keeper's sockets are of the packet kind: each message arrives whole,
// with the links it carries.
constexpr char kMagic[8] = {'L', 'D', 'T', 'K', 'E', 'E', 'P', '1'};
constexpr size_t kBatch = 200;  // links in one message (the kernel takes up to 253)

// Crosses the socket as raw bytes, both as the head of a build and as a request, where only magic
// and key are filled in. count is the number of checkpoints over all batches.
struct Header {
    char magic[8];
    char key[40];
    char address[64];
    int64_t generation;
    int64_t count;
};

// frames[i] belongs to the i-th link the message carries. It is sent at full size even when n is
// small, as the receiver insists on the exact size.
struct Batch {
    int32_t n;
    int64_t frames[kBatch];
};

// The steady clock, so that setting the system's time neither shortens nor lengthens a keeper's
// wait.
long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One FNV-1a pass. The start value h is the caller's, so that one text can give two different
// hashes.
uint64_t fnv(uint64_t h, const std::string& text)
{
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
    return h;
}

// Device, inode, size and modification time stand for the content, which is not read. A path that
// cannot be examined still gives a line, so its absence counts in the key too.
std::string identity(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return path + " missing\n";
    char line[512];
    std::snprintf(line, sizeof line, " %llu %llu %lld %lld.%09ld\n", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                  static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
    return path + line;
}

// Every file under dir, with its identity, in name order.
void listTree(const std::string& dir, std::vector<std::string>* out, int depth = 0)
{
    DIR* d = opendir(dir.c_str());
    // stat follows symbolic links, so a link to a parent directory would recurse without end but
    // for the depth limit. A directory that cannot be opened adds nothing.
    if (!d || depth > 8) {
        if (d) closedir(d);
        return;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    // readdir promises no order; without sorting, the same tree could give different keys.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            listTree(path, out, depth + 1);
        } else {
            out->push_back(identity(path));
        }
    }
}

// Makes a file reached through a link or a relative path count as the same one; a path that cannot
// be resolved is used as given.
std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

std::string socketName(const std::string& key)
{
    return "lindoria-tool-keep-" + std::to_string(getuid()) + "-" + key;
}

// Sends one packet with nfds links as ancillary data. The kernel gives the receiver duplicates, so
// the sender's descriptors stay open and remain its own to close.
bool sendMessage(int fd, const void* data, size_t size, const int* fds, size_t nfds)
{
    iovec io{const_cast<void*>(data), size};
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    std::vector<char> control(CMSG_SPACE(sizeof(int) * std::max<size_t>(nfds, 1)));
    if (nfds > 0) {
        m.msg_control = control.data();
        m.msg_controllen = CMSG_SPACE(sizeof(int) * nfds);
        cmsghdr* c = CMSG_FIRSTHDR(&m);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * nfds);
        std::memcpy(CMSG_DATA(c), fds, sizeof(int) * nfds);
    }
    ssize_t n;
    // MSG_NOSIGNAL turns a peer that has gone into an ordinary error instead of a SIGPIPE that
    // would end the process.
    do n = sendmsg(fd, &m, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(size);
}

// One whole message of exactly size bytes, and the links it carries
// (close-on-exec); false otherwise (the links that came are closed).
bool receiveMessage(int fd, void* data, size_t size, std::vector<int>* fds)
{
    iovec io{data, size};
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    std::vector<char> control(CMSG_SPACE(sizeof(int) * kBatch));
    m.msg_control = control.data();
    m.msg_controllen = control.size();
    ssize_t n;
    do n = recvmsg(fd, &m, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    // Links that arrive are already open in this process, so they are gathered before the message
    // is judged; a refused message could not close them otherwise.
    std::vector<int> got;
    for (cmsghdr* c = n > 0 ? CMSG_FIRSTHDR(&m) : nullptr; c; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        // cmsg_len includes the header, which CMSG_LEN(0) takes off: three links leave 12 bytes,
        // or 3 ints of 4.
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        const int* p = reinterpret_cast<const int*>(CMSG_DATA(c));
        got.insert(got.end(), p, p + count);
    }
    // A message longer than size still returns exactly size bytes, so only MSG_TRUNC reveals it;
    // MSG_CTRUNC tells that links were dropped.
    if (n != static_cast<ssize_t>(size) || (m.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) {
        for (int f : got) close(f);
        return false;
    }
    if (fds) {
        fds->insert(fds->end(), got.begin(), got.end());
    } else {
        for (int f : got) close(f);
    }
    return true;
}

// Sends the header, then the checkpoints in batches: 450 of them go as 200, 200 and 50. False as
// soon as one message fails, when the receiver may already hold a part.
bool sendBuild(int fd, const std::string& key, const KeptBuild& build)
{
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    std::snprintf(h.key, sizeof h.key, "%s", key.c_str());
    std::snprintf(h.address, sizeof h.address, "%s", build.address.c_str());
    h.generation = build.generation;
    h.count = static_cast<int64_t>(build.checkpoints.size());
    if (!sendMessage(fd, &h, sizeof h, nullptr, 0)) return false;
    auto c = build.checkpoints.begin();
    while (c != build.checkpoints.end()) {
        Batch b{};
        int fds[kBatch];
        for (; c != build.checkpoints.end() && b.n < static_cast<int32_t>(kBatch); ++c) {
            b.frames[b.n] = c->first;
            fds[b.n++] = c->second;
        }
        if (!sendMessage(fd, &b, sizeof b, fds, static_cast<size_t>(b.n))) return false;
    }
    return true;
}

// Reads what sendBuild sent, for key (any key when key is empty: the
// keeper's own start); false, with every link closed, otherwise.
bool receiveBuild(int fd, const std::string& key, KeptBuild* out, std::string* keyOut)
{
    Header h{};
    if (!receiveMessage(fd, &h, sizeof h, nullptr) || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return false;
    // The strings come from another process, so their ends are set here before they are read as
    // text.
    h.key[sizeof h.key - 1] = '\0';
    h.address[sizeof h.address - 1] = '\0';
    if ((!key.empty() && key != h.key) || h.count < 0 || h.count > 1000000) return false;
    KeptBuild b;
    b.generation = h.generation;
    b.address = h.address;
    bool ok = true;
    // Counts the frames stored, not the messages. A batch must carry at least one link, and as
    // many links as it names frames.
    while (ok && static_cast<int64_t>(b.checkpoints.size()) < h.count) {
        Batch batch{};
        std::vector<int> fds;
        ok = receiveMessage(fd, &batch, sizeof batch, &fds) && batch.n > 0 &&
             batch.n <= static_cast<int32_t>(kBatch) && fds.size() == static_cast<size_t>(batch.n);
        // Each link is either stored or closed, whatever is wrong with the batch. For a frame that
        // comes twice the first link stays. ok is tested first, so frames is not read for a
        // refused batch.
        for (size_t i = 0; i < fds.size(); ++i) {
            if (ok && !b.checkpoints.count(batch.frames[i])) {
                b.checkpoints[batch.frames[i]] = fds[i];
            } else {
                close(fds[i]);
            }
        }
    }
    if (!ok) {
        for (auto& c : b.checkpoints) close(c.second);
        return false;
    }
    // The results are written only now that the whole build is in; from here on the caller owns
    // the links.
    if (keyOut) *keyOut = h.key;
    *out = std::move(b);
    return true;
}

}  // namespace

// Joins the identity of the program, the data path, every file listed below it and the interval
// into one text and hashes that, so a change in one of them leads to another key and an old build
// is not found.
std::string keepKey(const std::string& program, const std::string& dataDir, int interval)
{
    std::string text = identity(realPath(program));
    const std::string data = realPath(dataDir);
    text += data + "\n";
    std::vector<std::string> files;
    listTree(data, &files);
    for (const std::string& f : files) text += f;
    text += "interval " + std::to_string(interval) + "\n";
    char key[40];
    // Two hashes of the same text from different start values give 32 hex digits, which with the
    // closing null fit the 40 bytes of Header::key.
    std::snprintf(key, sizeof key, "%016llx%016llx", static_cast<unsigned long long>(fnv(0xcbf29ce484222325ULL, text)),
                  static_cast<unsigned long long>(fnv(0x84222325cbf29ce4ULL, text)));
    return key;
}

// True means that the whole build was sent, not that the keeper is listening yet. The caller's own
// links stay open either way. Without time to keep or checkpoints, no process is started.
bool keep(const std::string& program, const std::string& key, long keepMs, const KeptBuild& build)
{
    if (keepMs <= 0 || build.checkpoints.empty()) return false;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devnull >= 0) {
        // Nothing of the keeper's goes to the tool's output, which may be
        // a pipe that a caller reads to its end. First, as /dev/null may
        // have come as descriptor 3.
        posix_spawn_file_actions_adddup2(&actions, devnull, 0);
        posix_spawn_file_actions_adddup2(&actions, devnull, 1);
        posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    }
    // The copy made by dup2 is not close-on-exec, unlike the pair itself, so the new program finds
    // its end of the pair as descriptor 3.
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    const std::string ms = std::to_string(keepMs);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--keeper"),
                          const_cast<char*>(ms.c_str()), nullptr};
    pid_t pid = -1;
    // posix_spawn: the window process has threads.
    const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (devnull >= 0) close(devnull);
    // With this copy closed, only the keeper holds the other end; should it exit early, the sends
    // fail instead of waiting for a reader.
    close(pair[1]);
    const bool sent = spawned && sendBuild(pair[0], key, build);
    close(pair[0]);
    return sent;
}

// A keeper ends once it has given its build away, so a kept build can be taken once. On success
// the caller owns the links in out; on failure out is left as it was.
bool takeKept(const std::string& key, KeptBuild* out)
{
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un a;
    const socklen_t length = makeAddress(socketName(key), &a);
    Header request{};
    std::memcpy(request.magic, kMagic, sizeof kMagic);
    std::snprintf(request.key, sizeof request.key, "%s", key.c_str());
    // A keeper answers at once; one that does not is not waited for long.
    timeval limit{5, 0};
    // The limit holds for each receive, not for the whole exchange; one that runs out fails, and
    // the take with it.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), length) == 0 &&
                    sendMessage(fd, &request, sizeof request, nullptr, 0) && receiveBuild(fd, key, out, nullptr);
    close(fd);
    return ok;
}

// Does not return: the process ends when no build arrives, when it cannot listen, when the time is
// up or when the build has been handed over. Its own copies of the links close with it.
void runKeeper(int from, long keepMs)
{
    KeptBuild build;
    std::string key;
    const bool got = receiveBuild(from, "", &build, &key);
    close(from);
    if (!got) _exit(1);
    const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un a;
    const socklen_t length = makeAddress(socketName(key), &a);
    // Another keeper of the same key already waits: that one serves.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), length) != 0 || listen(listener, 4) != 0)
        _exit(0);
    // Set once, so that requests which come to nothing do not prolong the wait.
    const long long end = nowMs() + keepMs;
    for (;;) {
        const long long left = end - nowMs();
        if (left <= 0) _exit(0);
        pollfd p{listener, POLLIN, 0};
        // poll takes an int, so a longer wait is done in pieces. A timeout or an interruption goes
        // back to the check of the time left.
        if (poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX))) <= 0) continue;
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Only a process of this user gets the links to its processes.
        ucred peer{};
        socklen_t size = sizeof peer;
        Header request{};
        timeval limit{5, 0};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        const bool ours = getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
        // The key is compared up to its null or the end of its field, as a request may come
        // without a null.
        const bool asked = ours && receiveMessage(client, &request, sizeof request, nullptr) &&
                           std::memcmp(request.magic, kMagic, sizeof kMagic) == 0 &&
                           std::string(request.key, strnlen(request.key, sizeof request.key)) == key;
        // Sending leaves the keeper's own links open, so after a failed send the build is still
        // whole for the next client.
        if (asked && sendBuild(client, key, build)) _exit(0);
        close(client);
    }
}

}  // namespace tool
