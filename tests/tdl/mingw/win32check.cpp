// A Windows program over the Windows clock and directory listing, so that the
// cross build compiles them against <windows.h> and links them against the
// system's import libraries.
#ifndef _WIN32
#error "this check is built for Windows only"
#endif

#include <cstdio>

#include "tio/dirlist.h"
#include "tio/timer.h"

namespace {

void print(const char* directory, const char* name, void*)
{
    std::printf("%s/%s\n", directory, name);
}

}  // namespace

int main()
{
    tio::Timer clock;
    clock.delay(1);
    tio::listDirectory(".", print, nullptr);
    std::printf("%ld ms\n", clock.getTime());
    return 0;
}
