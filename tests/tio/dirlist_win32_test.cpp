// The Windows directory listing (dirlist_win32.cpp) against a scripted file
// search: the pattern it asks for, every entry from the first on, the end of
// the listing, and the two failures with their messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testsupport.h"
#include "tio/dirlist.h"
#include "winapi/winapi.h"

using testsupport::runInChild;

namespace {

// Replaces the Windows file search functions with versions that play back a single global script,
// then runs tio::listDirectory against them. A test fills the script through reset(), lists a
// directory, and compares the names passed to the callback and the recorded search calls, or the
// fatal message. FindFirstFileA and FindNextFileA draw from the same list through give(), so the
// first entry arrives with the opening call. The fatal cases set up their script and run in a
// child process, since listDirectory ends it.
constexpr DWORD kAccessDenied = 5;

struct Script {
    bool firstFails = false;
    std::vector<std::string> entries;
    int failAfter = -1;  // FindNextFileA fails with kAccessDenied once this many entries were given
    std::string pattern;
    int given = 0;
    int closes = 0;
    DWORD error = 0;
} script;

// The value is only compared, never used as a pointer; it just has to differ from
// INVALID_HANDLE_VALUE.
HANDLE const kSearch = reinterpret_cast<HANDLE>(0x1234);

bool give(WIN32_FIND_DATAA* data)
{
    // Checked before the end of the list, so a failAfter equal to the number of entries gives an
    // access error, not a normal end. The default -1 never matches, as given starts at 0. With
    // failAfter 2 and four entries, "." and ".." are delivered and the third request fails.
    if (script.given == script.failAfter) {
        script.error = kAccessDenied;
        return false;
    }
    if (script.given == int(script.entries.size())) {
        script.error = ERROR_NO_MORE_FILES;
        return false;
    }
    // Unbounded copy: scripted names must fit in cFileName with their terminating zero.
    std::strcpy(data->cFileName, script.entries[size_t(script.given++)].c_str());
    return true;
}

void collect(const char* directory, const char* name, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(std::string(directory) + "|" + name);
}

void reset(bool firstFails, std::vector<std::string> entries, int failAfter = -1)
{
    // Replacing the whole script also clears the pattern, the counters and the error left by an
    // earlier test.
    script = Script{};
    script.firstFails = firstFails;
    script.entries = std::move(entries);
    script.failAfter = failAfter;
}

TEST(DirlistWin32, ListsEveryEntryFromTheFirstAndClosesTheSearch)
{
    reset(false, {".", "..", "a.png", "b.txt"});
    std::vector<std::string> seen;
    tio::listDirectory("../data/textures", collect, &seen);
    EXPECT_EQ(script.pattern, "../data/textures/*");
    EXPECT_EQ(seen, (std::vector<std::string>{"../data/textures|.", "../data/textures|..", "../data/textures|a.png",
                                              "../data/textures|b.txt"}));
    EXPECT_EQ(script.closes, 1);
}

TEST(DirlistWin32, ASearchThatCannotStartIsFatal)
{
    const auto result = runInChild([] {
        reset(true, {});
        std::vector<std::string> seen;
        tio::listDirectory("../data/textures/flowers", collect, &seen);
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Error: Cant find any files in the directory: ../data/textures/flowers\n");
}

TEST(DirlistWin32, FailingToFetchTheNextEntryIsFatal)
{
    const auto result = runInChild([] {
        reset(false, {".", "..", "a.png", "b.png"}, 2);
        std::vector<std::string> seen;
        tio::listDirectory("d", collect, &seen);
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Error: Couldn't find next file.\n");
}

}  // namespace

// The scripted search.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data)
{
    script.pattern = pattern;
    // A scripted failure returns before give() runs, so no entry is used up. An empty list also
    // ends here, and the error that give() set is then overwritten with ERROR_PATH_NOT_FOUND.
    if (script.firstFails || !give(data)) {
        script.error = ERROR_PATH_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    return kSearch;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data)
{
    EXPECT_EQ(search, kSearch);
    return give(data) ? 1 : 0;
}

BOOL FindClose(HANDLE search)
{
    EXPECT_EQ(search, kSearch);
    ++script.closes;
    return 1;
}

DWORD GetLastError()
{
    // As in Windows, a successful call leaves the last error alone, so the value means something
    // only straight after a failure.
    return script.error;
}
