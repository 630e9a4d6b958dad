// Our own stand-ins for the Windows calls of winapi.h, over POSIX.
#include "winapi/winapi.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Written only when a call fails; success leaves the old value, so it means something only right
// after a failure on the same thread.
thread_local DWORD lastError = 0;

// Lives on the heap behind the HANDLE, from FindFirstFileA until FindClose, and owns the open
// directory.
struct Search {
    DIR* dir;
};

bool fill(Search* search, WIN32_FIND_DATAA* data)
{
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must be cleared first.
    errno = 0;
    dirent* entry = readdir(search->dir);
    if (!entry) {
        lastError = errno == 0 ? ERROR_NO_MORE_FILES : ERROR_INVALID_HANDLE;
        return false;
    }
    bool directory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {  // some file systems leave the kind to stat
        struct stat st;
        // An entry that stat cannot read is listed as a normal file.
        directory = fstatat(dirfd(search->dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    data->dwFileAttributes = directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    std::strncpy(data->cFileName, entry->d_name, sizeof data->cFileName - 1);
    // strncpy adds no terminator when it fills its count; names over 259 bytes are cut.
    data->cFileName[sizeof data->cFileName - 1] = '\0';
    return true;
}

}  // namespace

DWORD timeGetTime()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const unsigned long long ms =
        static_cast<unsigned long long>(now.tv_sec) * 1000ull + static_cast<unsigned long long>(now.tv_nsec) / 1000000ull;
    // Keeps the low 32 bits: 4294967301 ms gives 5. Unsigned DWORD differences stay right across
    // one wrap.
    return static_cast<DWORD>(ms);
}

MMRESULT timeBeginPeriod(UINT)
{
    return TIMERR_NOERROR;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data)
{
    std::string directory(pattern);
    const size_t n = directory.size();
    // The length test comes first, as n - 2 would wrap for shorter patterns.
    if (n < 2 || directory[n - 1] != '*' || (directory[n - 2] != '/' && directory[n - 2] != '\\')) {
        lastError = ERROR_PATH_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    directory.resize(n - 2);
    DIR* dir = opendir(directory.empty() ? "/" : directory.c_str());
    if (!dir) {
        lastError = ERROR_PATH_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    Search* search = new Search{dir};
    // The first entry is delivered with the handle. On failure the caller gets no handle to close,
    // so both resources are released here.
    if (!fill(search, data)) {
        // Nothing matched, as Windows reports it (a directory lists at least
        // "." and "..", so only a failing read gets here).
        if (lastError == ERROR_NO_MORE_FILES) lastError = ERROR_FILE_NOT_FOUND;
        closedir(dir);
        delete search;
        return INVALID_HANDLE_VALUE;
    }
    return search;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data)
{
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        lastError = ERROR_INVALID_HANDLE;
        return 0;
    }
    return fill(static_cast<Search*>(handle), data) ? 1 : 0;
}

BOOL FindClose(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        lastError = ERROR_INVALID_HANDLE;
        return 0;
    }
    // The handle dangles after this and must not be passed in again.
    Search* search = static_cast<Search*>(handle);
    closedir(search->dir);
    delete search;
    return 1;
}

DWORD GetLastError()
{
    return lastError;
}
