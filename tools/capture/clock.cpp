/*
 * Keeps time from a frame count plus added waits, and works out with the same integer rounding how
 * many frames a list of scenes takes.
 */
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

long framesOfScenes(const std::vector<long>& lengthsMs, int fps)
{
    auto reading = [fps](long frame) { return frame * 1000 / fps; };
    long frames = 0;
    for (long length : lengthsMs) {
        const long start = reading(frames);
        // At 30 fps a first scene of 100 ms ends on frame 3 (reading 100), so it takes 4 frames.
        long last = frames;
        while (reading(last) - start < length) ++last;
        frames = last + 1;
    }
    return frames;
}

Clock& clock()
{
    static Clock c;
    return c;
}

}  // namespace capture
