// The timeline: 16 rows to a bar, 4 to a beat; the sections follow the
// demo's scenes, and every row lasts a whole number of 20 ms ticks. The
// sections' lengths in ticks are computed from the scenes' lengths
// (scene/show.h), and timeline.cpp checks at compile time that each section
// begins on its scene's first millisecond: a scene timed anew moves the
// music with it, or the build fails.
//
// The module runs at 125 BPM throughout, where a tick is exactly 20 ms: at
// every rate libmikmod mixes (22050, 32000, 44100 and 48000 Hz) a tick is a
// whole number of samples, so nothing drifts. The tempo lives in the speed
// (ticks per row) instead, which changes from row to row: each section's
// rows are spread evenly over its length in ticks and rounded to the tick,
// so a beat lasts 22 or 23 ticks (about 132 BPM) and no row starts more
// than 10 ms from its place on an even grid.
//   intro     7 bars   0.0 - 13.0 s  logo, title, flowers growing (129 BPM)
//   cubes    14 bars  13.0 - 38.5 s  rolling cubes: the build-up; the last
//                                    beat, the stop, is held for 0.5 s
//   main     28 bars  38.5 - 89.5 s  the dance and the street parade; the
//                                    last bar slows into the outro
//   outro    16 bars  89.5 - 118.6 s end and credits
#pragma once

#include <cstddef>
#include <vector>

#include "scene/show.h"

namespace song {

constexpr int kBar = 16;
constexpr int kBeat = 4;
constexpr int kIntroBars = 7;
constexpr int kCubesBars = 14;
constexpr int kMainBars = 28;
constexpr int kOutroBars = 16;
constexpr int kIntro = 0;
constexpr int kCubes = kIntro + kIntroBars * kBar;
constexpr int kMain = kCubes + kCubesBars * kBar;
constexpr int kOutro = kMain + kMainBars * kBar;
constexpr int kEnd = kOutro + kOutroBars * kBar;

constexpr int kBpm = 125;            // 20 ms ticks
constexpr double kTickSeconds = 0.02;
constexpr long kTickMs = 20;

// The tick on which scene n begins (n = 4: where the show ends). Every scene
// lasts a whole number of ticks, so that every section can begin exactly on
// its scene.
constexpr int sceneTick(std::size_t n)
{
    return static_cast<int>(show::sceneStart(n) / kTickMs);
}
static_assert(show::kIntroLength % kTickMs == 0 && show::kRollingCubeLength % kTickMs == 0 &&
                  show::kGreetsLength % kTickMs == 0 && show::kEndLength % kTickMs == 0,
              "every scene lasts a whole number of the music's ticks");

// First row of bar n (1-based) of the section starting at `section`.
constexpr int bar(int section, int n) { return section + (n - 1) * kBar; }

// The stop before the main theme: the last beat of the cubes.
constexpr int kStop = kMain - kBeat;

// Ticks of every row of the song.
std::vector<int> rowTicks();

}  // namespace song
