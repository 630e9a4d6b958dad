#include "tio/regularfile.h"

#include <sys/stat.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tio {

std::FILE* openRegularFile(const char* path, long long* size)
{
#ifdef _WIN32
    // No FIFOs to block on: open, then look at what was opened.
    std::FILE* file = std::fopen(path, "rb");
    struct _stat st;
    if (file && (_fstat(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)) {
        std::fclose(file);
        return nullptr;
    }
    if (file && size) *size = st.st_size;
    return file;
#else
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer. The type is then taken from what was opened, not from the name,
    // so nothing can be swapped in between.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    std::FILE* file = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, 0) == 0) file = fdopen(fd, "rb");
    if (!file) close(fd);
    if (file && size) *size = st.st_size;
    return file;
#endif
}

}  // namespace tio
