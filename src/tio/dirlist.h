// Directory listing for the texture store. Two variants with this one
// declaration: POSIX opendir/readdir (dirlist_posix.cpp) and the Windows file
// search (dirlist_win32.cpp); a program links exactly one.
#pragma once

namespace tio {

// Calls onEntry with the name of every entry of directory ("." and ".."
// included where the system lists them), in listing order. A directory that
// cannot be listed, or a listing that fails on the way, is fatal.
void listDirectory(const char* directory, void (*onEntry)(const char* directory, const char* name, void* context),
                   void* context);

}  // namespace tio
