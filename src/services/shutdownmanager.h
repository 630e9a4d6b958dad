// Process services: the exit-callback registry. Every end of the process goes
// through ShutdownManager::run, which calls the registered callbacks newest
// first and then exits with the given status.
#pragma once

#include <map>

namespace ts {

class ShutdownManager {
public:
    ShutdownManager();

    // Registers fn under the next key (0, 1, 2, ...). The same function may be
    // registered more than once; each registration runs once.
    void add(void (*fn)());

    // Calls every callback from the newest to the oldest, then exit(code).
    // The registry is not emptied.
    [[noreturn]] void run(int code);

private:
    std::map<int, void (*)()> callbacks;
    int last;
};

extern ShutdownManager shutdown;

}  // namespace ts
