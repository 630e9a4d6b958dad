// Opening data files (pictures, the music module) for reading. Only regular
// files are opened: a FIFO, a device or a directory under a data file's name
// is refused at once instead of blocking the program or being read as data.
#pragma once

#include <cstdio>

namespace tio {

// Opens path for binary reading if it is a regular file (links followed) and
// stores its size in bytes in *size when size is given. Returns null, without
// waiting, for anything else or when it cannot be opened. The caller closes
// the file.
std::FILE* openRegularFile(const char* path, long long* size = nullptr);

}  // namespace tio
