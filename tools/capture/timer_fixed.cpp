// The clock variant of the capture program: tio::Timer reads the capture's
// fixed-step clock instead of the wall clock (see clock.h).
#include "tio/timer.h"

#include "clock.h"

namespace tio {

Timer::Timer() = default;

long Timer::getTime()
{
    return capture::clock().now();
}

void Timer::delay(long ms)
{
    capture::clock().wait(ms);
}

}  // namespace tio
