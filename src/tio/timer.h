// The millisecond clock the main loop and the scenes keep time by. There are
// four variants behind this one class: gettimeofday (timer_posix.cpp), the
// Windows multimedia timer (timer_win32.cpp), the browser's clock
// (web/timer_web.cpp) and the fixed-step clock of the capture tool and the
// browser test build (timer_fixed.cpp); a program links exactly one. The class
// holds only what every variant shares: the device manager makes the clock in
// code that is compiled once for all of them, so a field of one variant here
// would be carried, unused, by all the others.
#pragma once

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
    // The origin. POSIX: whole seconds; Windows and the browser:
    // milliseconds; the fixed-step clock keeps its own and leaves this at 0.
    double start = 0.0;
};

}  // namespace tio
