// The few Windows calls the Windows program uses: the multimedia timer and the
// file search. On Windows these are the system's own. Elsewhere this header
// declares a small layer of ours with the same names and behaviour, written
// over POSIX (winapi_posix.cpp), so the Windows program can be built and
// tested on Linux.
#pragma once

#ifdef _WIN32

#include <windows.h>
#include <mmsystem.h>

#else

#include <cstdint>

using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using HANDLE = void*;
using MMRESULT = UINT;

constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr MMRESULT TIMERR_NOERROR = 0;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    char cFileName[260];
};

// Millisecond counter; wraps every 2^32 ms as on Windows.
DWORD timeGetTime();
// The layer's clock already has millisecond resolution: accepts and succeeds.
MMRESULT timeBeginPeriod(UINT period);

// The search supports the patterns the program uses: a directory followed by
// "/*" or "\*", which lists every entry of that directory, "." and ".."
// included. Results as on Windows: INVALID_HANDLE_VALUE or FALSE with the
// reason in GetLastError.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);
DWORD GetLastError();

#endif
