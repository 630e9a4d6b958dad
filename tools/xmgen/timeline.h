// The timeline: 16 rows to a bar, 4 to a beat; the sections follow the
// demo's scenes.
#pragma once

namespace song {

// Speed 6 throughout; the sections:
//   intro     7 bars at 129 BPM   0.0 - 13.0 s  logo, title, flowers growing
//   cubes    14 bars at 132 BPM  13.0 - 38.5 s  rolling cubes: the build-up
//   main     28 bars at 132 BPM  38.5 - 89.5 s  the dance and the street parade
//   outro    16 bars at 132 BPM  89.5 - 118.6 s end and credits
// The last beat of the cubes and the last bar of the main theme are slowed a
// little so that the next section starts on its scene's second.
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

constexpr int kIntroBpm = 129;
constexpr int kBpm = 132;

// First row of bar n (1-based) of the section starting at `section`.
constexpr int bar(int section, int n) { return section + (n - 1) * kBar; }

}  // namespace song
