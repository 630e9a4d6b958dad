/*
 * Guards output paths and carries finished files to them. The check functions run first and leave
 * nothing behind; they test a directory by creating a probe file in it, since only a real attempt
 * shows that it takes files. A PendingFile then goes through create, commit and settle, with
 * discard as the way back from any point before settle. Its state lies in three members: the
 * temporary name, the committed flag and the name under which a replaced file is kept.
 * PendingFiles runs the same steps over a list and undoes them in reverse order.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace capture {

namespace {

// Cuts at the last slash: "out/a.png" gives "out", "a.png" gives "." and "/a.png" gives "/". Both
// "." and "/" are their own parent, which ends the climb in checkNewDirectory.
std::string parentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Directories refuse new files for reasons access() does not always see
// (a read-only mount, no inodes left): make one and remove it.
bool takesNewFiles(const std::string& directory, std::string* error)
{
    // The probe is never committed, so its destructor removes the file on return. The file name
    // passed to create() is not used for the probe, only its directory.
    PendingFile probe;
    return probe.create(directory + "/.demo-capture-probe", error);
}

}  // namespace

// A stat that fails for whatever reason also gives "", so an empty result does not prove that the
// file exists.
std::string nonRegularKind(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode)) return "a character device";
    if (S_ISBLK(st.st_mode)) return "a block device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

bool checkNewFile(const std::string& path, std::string* error)
{
    const std::string kind = nonRegularKind(path);
    if (!kind.empty()) {
        *error = path + " exists and is " + kind + ", not a regular file";
        return false;
    }
    const std::string directory = parentOf(path);
    if (!isDirectory(directory)) {
        *error = directory + ": no such directory";
        return false;
    }
    return takesNewFiles(directory, error);
}

bool checkNewDirectory(const std::string& directory, std::string* error)
{
    std::string existing = directory;
    struct stat st;
    // Climbs to the nearest part that exists: for "a/b/c" with only "a" present it tries "a/b/c",
    // "a/b" and "a".
    while (stat(existing.c_str(), &st) != 0) {
        // Only a missing part is worth climbing from. A regular file in the middle of the path
        // gives ENOTDIR and is reported here.
        if (errno != ENOENT) {
            *error = existing + ": " + std::strerror(errno);
            return false;
        }
        const std::string up = parentOf(existing);
        if (up == existing) break;
        existing = up;
    }
    if (!isDirectory(existing)) {
        // nonRegularKind gives "" for a regular file, which is the wrong kind here and gets its
        // own word.
        const std::string kind = nonRegularKind(existing);
        *error = existing + " exists and is " + (kind.empty() ? "a file" : kind) + ", not a directory";
        return false;
    }
    return takesNewFiles(existing, error);
}

bool makeDirectories(const std::string& directory, std::vector<std::string>* made, std::string* error)
{
    // Starting at 1 skips a leading slash, so no empty part is made: "/a/b" calls mkdir for "/a"
    // and then "/a/b".
    for (size_t i = 1; i <= directory.size(); ++i) {
        if (i < directory.size() && directory[i] != '/') continue;
        const std::string part = directory.substr(0, i);
        if (mkdir(part.c_str(), 0777) == 0) {
            // Recorded at once, so that after a later failure the caller can still pass the list
            // to removeDirectories.
            made->push_back(part);
        } else if (errno != EEXIST) {
            *error = part + ": " + std::strerror(errno);
            return false;
        }
    }
    // EEXIST also comes for a file of that name, so the end result is checked once more.
    if (!isDirectory(directory)) {
        *error = directory + ": not a directory";
        return false;
    }
    return true;
}

void removeDirectories(std::vector<std::string>* made)
{
    // A parent is empty only after its child has gone, hence the reverse order. rmdir refuses a
    // directory that still holds something, and that refusal is ignored on purpose.
    for (auto it = made->rbegin(); it != made->rend(); ++it) rmdir(it->c_str());
    made->clear();
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : temporary(std::move(other.temporary)), final(std::move(other.final)), committed(other.committed),
      replaced(std::move(other.replaced))
{
    // The emptied source still runs discard() in its destructor. With these members left set, it
    // would delete the file or undo the commit that now belongs to the new object, for instance
    // when the vector in PendingFiles grows.
    other.temporary.clear();
    other.committed = false;
    other.replaced.clear();
}

namespace {

std::string temporaryName(const std::string& directory)
{
    // The process id keeps concurrent captures apart, and the serial rises on every call, so a
    // retry gets a new name.
    static unsigned serial = 0;
    return directory + "/.demo-capture-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".part";
}

// A free short hidden name in directory, made as an empty file. "" with the
// reason when none can be made.
std::string makeTemporary(const std::string& directory, std::string* error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryName(directory);
        // O_EXCL makes the test for a free name and the creation one step, so an existing file or
        // link is never opened.
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return name;
        }
        if (errno != EEXIST) {
            *error = name + ": " + std::strerror(errno);
            return "";
        }
    }
    *error = directory + ": no free temporary name in it";
    return "";
}

// Keeps the file at path under a free temporary name beside it as well, and
// returns that name: a second link, so that the path goes on naming the file
// until it is replaced in one step. Where the file system has no links, the
// file is moved there instead. "" with the reason when neither works.
std::string keepAside(const std::string& path, std::string* error)
{
    const std::string directory = parentOf(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryName(directory);
        if (link(path.c_str(), name.c_str()) == 0) return name;
        if (errno == EEXIST) continue;
        // Reserves a name that the rename below replaces; if that rename fails, the empty file is
        // removed again.
        const std::string aside = makeTemporary(directory, error);
        if (aside.empty()) return "";
        if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
        *error = path + ": " + std::strerror(errno);
        unlink(aside.c_str());
        return "";
    }
    *error = directory + ": no free temporary name in it";
    return "";
}

}  // namespace

bool PendingFile::create(const std::string& finalPath, std::string* error)
{
    // An object used again first drops its earlier file, or takes back a commit that was not
    // settled.
    discard();
    temporary = makeTemporary(parentOf(finalPath), error);
    if (temporary.empty()) return false;
    final = finalPath;
    return true;
}

bool PendingFile::commit(std::string* error)
{
    // Checked again here because the path may have changed while the capture was rendering.
    const std::string kind = nonRegularKind(final);
    if (!kind.empty()) {
        *error = final + " exists and is " + kind + ", not a regular file";
        discard();
        return false;
    }
    struct stat st;
    std::string aside;
    // lstat also sees a symbolic link whose target is missing, where stat would report nothing to
    // keep.
    if (lstat(final.c_str(), &st) == 0) {
        aside = keepAside(final, error);
        if (aside.empty()) {
            discard();
            return false;
        }
    }
    if (std::rename(temporary.c_str(), final.c_str()) != 0) {
        *error = final + ": " + std::strerror(errno);
        // A link leaves the older file at its path; a move is undone.
        if (!aside.empty() && lstat(final.c_str(), &st) == 0) unlink(aside.c_str());
        else if (!aside.empty()) std::rename(aside.c_str(), final.c_str());
        // committed is still false here, so this removes only the temporary file.
        discard();
        return false;
    }
    temporary.clear();
    committed = true;
    replaced = aside;
    return true;
}

void PendingFile::settle()
{
    // Clearing both members also disarms discard(), so the destructor leaves the new file in
    // place.
    if (!replaced.empty()) unlink(replaced.c_str());
    replaced.clear();
    committed = false;
}

void PendingFile::discard()
{
    if (committed) {
        // With nothing replaced, the path was free before and becomes free again; otherwise one
        // rename puts the older file over the new one.
        if (replaced.empty()) unlink(final.c_str());
        else std::rename(replaced.c_str(), final.c_str());
        replaced.clear();
        committed = false;
    }
    if (!temporary.empty()) unlink(temporary.c_str());
    temporary.clear();
}

PendingFile* PendingFiles::create(const std::string& finalPath, std::string* error)
{
    // Built outside the list, so a failure adds no entry.
    PendingFile file;
    if (!file.create(finalPath, error)) return nullptr;
    files.push_back(std::move(file));
    return &files.back();
}

bool PendingFiles::commit(std::string* error)
{
    for (PendingFile& file : files) {
        if (!file.commit(error)) {
            // The file that failed has already discarded itself. This takes back the ones before
            // it and removes the temporary files of those after it.
            discard();
            return false;
        }
    }
    return true;
}

void PendingFiles::settle()
{
    for (PendingFile& file : files) file.settle();
    files.clear();
}

void PendingFiles::discard()
{
    // Newest first: a path named twice gets back what it held first.
    for (auto it = files.rbegin(); it != files.rend(); ++it) it->discard();
    files.clear();
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool endsWith(const std::string& s, const std::string& tail)
{
    // The size test comes first because the subtraction would wrap around for a tail longer than
    // s.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool hasPngExtension(const std::string& path)
{
    if (path.size() < 4) return false;
    const std::string tail = path.substr(path.size() - 4);
    return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'p' &&
           std::tolower(static_cast<unsigned char>(tail[2])) == 'n' &&
           std::tolower(static_cast<unsigned char>(tail[3])) == 'g';
}

}  // namespace capture
