#include "timeline.h"

#include <cmath>
#include <stdexcept>

namespace song {

namespace {

// Rows [from, to) last `ticks` ticks in all. With `slowing` above 1 the rows
// grow steadily longer (a ritardando): the last is that much longer than the
// first.
struct Stretch {
    int from, to;
    int ticks;
    double slowing;
};

constexpr Stretch kPlan[] = {
    {kIntro, kCubes, 650, 1.0},                  //  0    - 13 s
    {kCubes, kStop, 1250, 1.0},                  // 13    - 38 s
    {kStop, kMain, 25, 1.0},                     // 38    - 38.5 s, the stop
    {kMain, kOutro - kBar, 2450, 1.0},           // 38.5  - 87.5 s
    {kOutro - kBar, kOutro, 100, 1.5},           // 87.5  - 89.5 s, slowing into the outro
    {kOutro, kOutro + 11 * kBar, 1001, 1.0},     // 89.5  - 109.52 s
    {kOutro + 11 * kBar, kOutro + 12 * kBar, 100, 1.3},  // the cadence, a little broader
    {kOutro + 12 * kBar, kEnd, 355, 1.0},        // the last chord, to 118.62 s
};

}  // namespace

std::vector<int> rowTicks()
{
    std::vector<int> ticks;
    for (const Stretch& s : kPlan) {
        if (s.from != static_cast<int>(ticks.size())) throw std::logic_error("the tempo plan has a gap");
        const int n = s.to - s.from;
        // Row k lasts d0 * (1 + (slowing - 1) * k / (n - 1)); the rows add up
        // to `ticks`. Each boundary is rounded to the nearest tick.
        const double d0 = s.ticks / (n * (1 + (s.slowing - 1) / 2));
        double at = 0;
        long placed = 0;
        for (int k = 0; k < n; ++k) {
            at += d0 * (1 + (s.slowing - 1) * k / std::max(1, n - 1));
            const long boundary = k == n - 1 ? s.ticks : std::lround(at);
            const long length = boundary - placed;
            if (length < 1 || length > 31) throw std::logic_error("a row of the tempo plan is out of range");
            ticks.push_back(static_cast<int>(length));
            placed = boundary;
        }
    }
    if (ticks.size() != static_cast<size_t>(kEnd)) throw std::logic_error("the tempo plan does not cover the song");
    return ticks;
}

}  // namespace song
