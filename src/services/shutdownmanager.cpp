/*
 * Callbacks sit under consecutive keys; run reads last once, so its loop does not reach one
 * registered by a running callback, and it skips null ones.
 */
#include "shutdownmanager.h"

#include <cstdio>
#include <cstdlib>

namespace ts {

ShutdownManager::ShutdownManager() : last(-1) {}

void ShutdownManager::add(void (*fn)())
{
    ++last;
    callbacks[last] = fn;
}

void ShutdownManager::run(int code)
{
    for (int key = last; key >= 0; --key) {
        auto it = callbacks.find(key);
        if (it != callbacks.end() && it->second) it->second();
    }
    std::fflush(stdout);
    std::exit(code);
}

}  // namespace ts
