// The fixed-step variant of the clock: tio::Timer reads the fixed-step clock
// (fixedclock.h) instead of the wall clock.
#include "tio/timer.h"

#include "tio/fixedclock.h"

namespace tio {

Timer::Timer() = default;

long Timer::getTime()
{
    return fixedClock().now();
}

void Timer::delay(long ms)
{
    fixedClock().wait(ms);
}

}  // namespace tio
