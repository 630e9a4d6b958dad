// Our stand-in for the Windows file search over POSIX (winapi_posix.cpp): the
// entries, their attributes, the end of the listing and the failures as the
// Windows calls report them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport.h"
#include "winapi/winapi.h"

using testsupport::TempDir;

namespace {

// A handle from FindFirstFileA goes through FindNextFileA to FindClose, and after a failed call
// the reason is read with GetLastError before another search call can replace it. One test walks a
// whole listing this way, the other passes patterns and handles that cannot work.
TEST(WinapiLayer, ListsEveryEntryWithItsKindThenReportsTheEnd)
{
    TempDir dir;
    dir.write("a.png", "x");
    dir.write("b", "y");
    std::filesystem::create_directory(dir.file("sub"));
    for (const std::string& pattern : {dir.path() + "/*", dir.path() + "\\*"}) {
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(pattern.c_str(), &data);
        ASSERT_NE(search, INVALID_HANDLE_VALUE) << pattern;
        std::vector<std::string> seen;
        // FindFirstFileA has already filled data with the first entry, so the body must run before
        // FindNextFileA overwrites it.
        do {
            const bool directory = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            seen.push_back(std::string(data.cFileName) + (directory ? "/" : ""));
        } while (FindNextFileA(search, &data));
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_EQ(FindClose(search), 1);
        // Sorting makes the check independent of listing order; "../" comes before "./" because
        // '.' sorts below '/'.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<std::string>{"../", "./", "a.png", "b", "sub/"})) << pattern;
    }
}

TEST(WinapiLayer, SearchesThatCannotStartReportTheReason)
{
    TempDir dir;
    dir.write("file", "x");
    // In turn: a missing directory, a plain file used as one, a path without a star, and a star
    // without a directory.
    for (const std::string& pattern : {dir.file("missing") + "/*", dir.file("file") + "/*", dir.path(), std::string("*")}) {
        WIN32_FIND_DATAA data;
        EXPECT_EQ(FindFirstFileA(pattern.c_str(), &data), INVALID_HANDLE_VALUE) << pattern;
        EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND) << pattern;
    }
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindNextFileA(INVALID_HANDLE_VALUE, &data), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(FindClose(INVALID_HANDLE_VALUE), 0);
}

}  // namespace
