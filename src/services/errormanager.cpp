#include "errormanager.h"

#include <cstdio>

#include "shutdownmanager.h"

namespace ts {

void ErrorManager::add(const char* text)
{
    std::fputs("Error: ", stdout);
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    shutdown.run(1);
}

}  // namespace ts
