// The fixed-step clock: the capture tool's time base, and that of the
// browser test build. Frame k begins exactly k * 1000 / fps milliseconds
// after the first one; the time is kept as a frame count, so it never
// drifts, and read as the wall clock would be: in whole milliseconds,
// truncated. tio::Timer reads it in the programs that link this variant
// (timer_fixed.cpp), so the scene manager computes t and f from it exactly
// as it would from a machine that presents one frame every 1000 / fps
// milliseconds. Whoever drives the frames steps it.
#pragma once

#include <vector>

namespace tio {

class FixedClock {
public:
    // Starts over at time 0 with frames of 1000 / fps milliseconds (fps > 0).
    void setRate(int fps);
    int rate() const { return fps; }

    // Milliseconds since the start, truncated toward zero.
    long now() const;
    // Frames stepped since the start.
    long frame() const { return frames; }
    // Moves the time to the start of the next frame.
    void step() { ++frames; }
    // Moves the time on by ms milliseconds (tio::Timer::delay): nothing waits
    // for a virtual clock.
    void wait(long ms);

private:
    int fps = 60;
    long frames = 0;
    long extraMs = 0;
};

// The process-wide clock that tio::Timer reads in this variant.
FixedClock& fixedClock();

// How many frames the scene manager shows on this clock at fps for scenes of
// these lengths in milliseconds: each scene ends on its first frame with
// t >= its length, the next one begins on the frame after.
long framesOfScenes(const std::vector<long>& lengthsMs, int fps);

}  // namespace tio
