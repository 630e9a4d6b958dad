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

// The stop before the main theme (about 0.5 s) falls silent on the tick
// nearest the frame that first shows "Let's dance!".
constexpr int kStopTicks = sectionTick("main") - tickOfFrame(moments::kLetsDance);
constexpr int kSlowingTicks = 100;  // the main theme's last bar, slowing into the outro

// The sections' tempo follows from the frames that first show the scenes
// they play under (sectionTick); the outro is the music's own, and outlasts
// the end scene.
constexpr Stretch kPlan[] = {
    {kIntro, kCubes, sectionTick("cubes") - sectionTick("intro"), 1.0},                       //  0     - 13.04 s
    {kCubes, kStop, sectionTick("main") - kStopTicks - sectionTick("cubes"), 1.0},            // 13.04 - 38.04 s
    {kStop, kMain, kStopTicks, 1.0},                                                          // 38.04 - 38.56 s, the stop
    {kMain, kBreakdown, kBreakdownTick - sectionTick("main"), 1.0},                             // 38.56 - 49.56 s
    {kBreakdown, kReturn, kReturnTick - kBreakdownTick, 1.0},                                    // 49.56 - 64.06 s
    {kReturn, kOutro - kBar, sectionTick("outro") - kSlowingTicks - kReturnTick, 1.0},          // 64.06 - 87.56 s
    {kOutro - kBar, kOutro, kSlowingTicks, 1.5},  // 87.56 - 89.56 s, slowing into the outro
    {kOutro, kOutro + 11 * kBar, 1001, 1.0},      // 89.56 - 109.58 s
    {kOutro + 11 * kBar, kOutro + 12 * kBar, 100, 1.3},  // the cadence, a little broader
    {kOutro + 12 * kBar, kEnd, 355, 1.0},                // the last chord, to 118.68 s
};

// The ticks of the plan before row `row`, which must begin a stretch (-1
// when no stretch begins there).
constexpr int ticksBefore(int row)
{
    int ticks = 0;
    for (const Stretch& s : kPlan) {
        if (s.from == row) return ticks;
        ticks += s.ticks;
    }
    return row == kEnd ? ticks : -1;
}

// Whether every section of kSections begins on the tick of its scene's first
// shown frame.
constexpr bool sectionsBeginWithTheirScenes()
{
    for (std::size_t k = 0; k < kSections.size(); ++k)
        if (ticksBefore(sectionRow(k)) != sectionTick(kSections[k].name)) return false;
    return true;
}
static_assert(sectionsBeginWithTheirScenes(),
              "a section of the tempo plan (kPlan) does not begin on the tick where its scene is first shown");
static_assert(ticksBefore(kEnd) >= kShowEndTick, "the music ends before the show does");
static_assert(ticksBefore(kBreakdown) == kBreakdownTick && ticksBefore(kReturn) == kReturnTick,
              "the breakdown or the return of theme A does not begin on its moment of the picture");

// The ticks of a bar in the stretch that begins at row `from`.
constexpr double barTicks(int from)
{
    for (const Stretch& s : kPlan)
        if (s.from == from) return double(s.ticks) * kBar / (s.to - s.from);
    return 0;
}

// Whether the main section's passages, anchored on the picture, keep one
// tempo within 2 %: a moment re-timed too far for the bars between fails
// here rather than dragging or rushing the dance.
constexpr bool mainKeepsItsTempo()
{
    const double bars[] = {barTicks(kMain), barTicks(kBreakdown), barTicks(kReturn)};
    for (double a : bars)
        for (double b : bars)
            if (a > 1.02 * b) return false;
    return true;
}
static_assert(mainKeepsItsTempo(),
              "the truck's arrival or its leaving with the floats moved too far for the main section's passages: "
              "their tempos differ by more than 2 %");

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
