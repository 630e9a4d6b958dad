// Directory listing of the Windows program: the file search on "directory/*".
// Built against the real Windows API on Windows and against our own small
// layer (winapi/) elsewhere.
#include <string>

#include "services/errormanager.h"
#include "tio/dirlist.h"
#include "winapi/winapi.h"

namespace tio {

void listDirectory(const char* directory, void (*onEntry)(const char*, const char*, void*), void* context)
{
    const std::string pattern = std::string(directory) + "/*";
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        ts::error.add(std::string("Cant find any files in the directory: ") + directory);
    for (;;) {
        onEntry(directory, data.cFileName, context);
        if (!FindNextFileA(search, &data)) {
            if (GetLastError() != ERROR_NO_MORE_FILES) ts::error.add("Couldn't find next file.");
            break;
        }
    }
    FindClose(search);
}

}  // namespace tio
