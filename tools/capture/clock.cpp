#include "clock.h"

namespace capture {

void Clock::setRate(int framesPerSecond)
{
    fps = framesPerSecond;
    frames = 0;
    extraMs = 0;
}

long Clock::now() const
{
    return extraMs + frames * 1000 / fps;
}

void Clock::wait(long ms)
{
    if (ms > 0) extraMs += ms;
}

Clock& clock()
{
    static Clock c;
    return c;
}

}  // namespace capture
