// The clock of the Windows program: the multimedia timer at 1 ms resolution.
// Built against the real Windows API on Windows and against our own small
// layer (winapi/) elsewhere.
#include "tio/timer.h"
#include "winapi/winapi.h"

namespace tio {

Timer::Timer()
{
    timeBeginPeriod(1);
    start = double(timeGetTime());
}

long Timer::getTime()
{
    return static_cast<long>(double(timeGetTime()) - start);
}

void Timer::delay(long ms)
{
    const long r0 = getTime();
    while (getTime() - r0 < ms) {
    }
}

}  // namespace tio
