// The millisecond clock the main loop and the scenes keep time by. There are
// two variants behind this one class: gettimeofday (timer_posix.cpp) and the
// Windows multimedia timer (timer_win32.cpp); a program links exactly one.
#pragma once

#include <sys/time.h>

namespace tio {

class Timer {
public:
    Timer();
    // Milliseconds since the origin, truncated toward zero.
    long getTime();
    // Busy-waits until at least ms milliseconds of readings have passed.
    // No sleep and no event handling while waiting.
    void delay(long ms);

private:
    double start;  // POSIX: whole seconds of the origin; Windows: milliseconds
    timeval now;   // POSIX: filled by each reading
};

}  // namespace tio
