// The clock of the browser build: the page's monotonic clock
// (performance.now), origin when the clock is made.
#include <emscripten.h>

#include "tio/timer.h"
#include "tio/web/frameclock.h"

namespace tio {

Timer::Timer() : start(emscripten_get_now()) {}

long Timer::getTime()
{
    return static_cast<long>(emscripten_get_now() - start);
}

void Timer::delay(long ms)
{
    const long r0 = getTime();
    while (getTime() - r0 < ms) {
    }
}

namespace web {

void framePresented() {}

}  // namespace web

}  // namespace tio
