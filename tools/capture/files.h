// File-system work shared by the sinks. An output path is only ever a regular
// file or a directory: what exists under it as anything else (a device, a
// FIFO, a socket) is refused before anything is rendered and is never opened,
// written or replaced. New files are written under a temporary name beside
// their final path and moved there when complete, so that no reader sees a
// cut-off file and a failure can remove everything it began.
#pragma once

#include <string>
#include <vector>

namespace capture {

// What a path is when it exists and is not a regular file ("a directory", "a
// FIFO", "a character device", ...); "" when it is a regular file or does not
// exist. Links are followed.
std::string nonRegularKind(const std::string& path);

// True when a file can be made at path: the path is a regular file or does
// not exist, and its directory takes new files. False with the reason.
bool checkNewFile(const std::string& path, std::string* error);

// True when directory exists and takes new files, or can be made: the
// nearest part of the path that exists is a directory that takes new files.
// Makes nothing. False with the reason.
bool checkNewDirectory(const std::string& directory, std::string* error);

// Makes directory and its missing parents, adding each one it made to *made
// (outermost first). Returns false with the reason.
bool makeDirectories(const std::string& directory, std::vector<std::string>* made, std::string* error);
// Removes the directories of *made that are empty, innermost first, and
// empties the list: what makeDirectories added and nothing else filled.
void removeDirectories(std::vector<std::string>* made);

// A file written under a temporary name beside its final path (a short hidden
// name in the same directory, ".demo-capture-<pid>-<n>.part", which fits
// wherever the final name does) and moved to the path when complete. The
// older file it replaces is kept under another such name until settle(), so
// that a capture that fails after the move (its closing line cannot be
// written) can put it back. The fatal path does not run destructors: an owner
// that can fail calls discard() when it is aborted.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    PendingFile(PendingFile&& other) noexcept;
    ~PendingFile() { discard(); }

    // Makes an empty file under a new temporary name beside finalPath (with
    // the permissions a new file gets). False with the reason.
    bool create(const std::string& finalPath, std::string* error);
    // The temporary name to write to ("" when none is pending).
    const std::string& path() const { return temporary; }
    // The path it moves to.
    const std::string& finalPath() const { return final; }
    // Moves the file to its final path, replacing a regular file there, which
    // is kept aside until settle(). Refuses, and removes the file, when the
    // final path has become anything else. False with the reason.
    bool commit(std::string* error);
    // After a commit: the file stays, the older one it replaced is removed.
    void settle();
    // Before a commit, removes the temporary file; after a commit that was
    // not settled, takes the file back and puts back what it replaced.
    void discard();

private:
    std::string temporary;
    std::string final;
    bool committed = false;
    std::string replaced;  // after a commit: where the older file is kept, or ""
};

// Files that move to their final paths together, when the last one is
// complete (PNG frames, stills): until commit() every final path keeps what
// it held, and a commit that fails half way puts back what it had replaced.
// Until settle() the files replaced are kept, and discard() puts them back.
// So a capture that does not complete leaves every earlier file as it was.
class PendingFiles {
public:
    PendingFiles() = default;
    PendingFiles(const PendingFiles&) = delete;
    PendingFiles& operator=(const PendingFiles&) = delete;
    ~PendingFiles() { discard(); }

    // A new empty temporary file for finalPath; write to its path() (the
    // pointer holds until the next create). Null with the reason when it
    // cannot be made.
    PendingFile* create(const std::string& finalPath, std::string* error);
    // Moves every file to its final path. On a failure the files already
    // moved are taken back, what they replaced is put back, and the rest are
    // removed. False with the reason.
    bool commit(std::string* error);
    // After a commit: removes the older files the commit replaced.
    void settle();
    // Removes every temporary file still pending, and after a commit that was
    // not settled takes every file back and puts back what it replaced.
    void discard();
    size_t size() const { return files.size(); }

private:
    std::vector<PendingFile> files;
};

bool isDirectory(const std::string& path);
bool endsWith(const std::string& s, const std::string& tail);
// True when path ends in ".png" in any case (".PNG", ".Png").
bool hasPngExtension(const std::string& path);

}  // namespace capture
