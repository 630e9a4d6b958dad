#include "errormanager.h"

#include <cstdio>

#include "shutdownmanager.h"

namespace ts {

void ErrorManager::add(const char* text)
{
    std::fputs("Error: ", stdout);
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    // The reason must not be lost with the line.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) std::fprintf(stderr, "Error: %s\n", text);
    shutdown.run(1);
}

}  // namespace ts
