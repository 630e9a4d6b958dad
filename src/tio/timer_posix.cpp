// The clock of the Linux programs: gettimeofday, origin at the start of the
// second in which the clock was made.
#include "tio/timer.h"

#include <sys/time.h>

namespace tio {

Timer::Timer()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    start = double(now.tv_sec);
}

long Timer::getTime()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<long>((double(now.tv_usec) / 1000000.0 + (double(now.tv_sec) - start)) * 1000.0);
}

void Timer::delay(long ms)
{
    const long r0 = getTime();
    while (getTime() - r0 < ms) {
    }
}

}  // namespace tio
