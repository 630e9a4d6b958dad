/*
 * Derives time from a frame count plus added waits.
 */
#include "tio/fixedclock.h"

namespace tio {

void FixedClock::setRate(int framesPerSecond)
{
    fps = framesPerSecond;
    frames = 0;
    extraMs = 0;
}

long FixedClock::now() const
{
    // Multiplying before dividing stops rounding from piling up: at 60 fps, frame 1 reads 16 and
    // frame 3 reads 50.
    return extraMs + frames * 1000 / fps;
}

void FixedClock::wait(long ms)
{
    if (ms > 0) extraMs += ms;
}

long framesOfScenes(const std::vector<long>& lengthsMs, int fps)
{
    auto reading = [fps](long frame) { return frame * 1000 / fps; };
    long frames = 0;
    for (long length : lengthsMs) {
        const long start = reading(frames);
        long last = frames;
        while (reading(last) - start < length) ++last;
        // The ending frame is shown too, hence + 1.
        frames = last + 1;
    }
    return frames;
}

FixedClock& fixedClock()
{
    static FixedClock c;
    return c;
}

}  // namespace tio
