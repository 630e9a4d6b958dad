// The timeline: 16 rows to a bar, 4 to a beat; the sections follow the
// demo's scenes, and every row lasts a whole number of 20 ms ticks. Each
// scene of show::kScenes names the section that plays under it; the
// sections' lengths in ticks are computed from the frames that first show
// those scenes at 60 fps (moments.h, from the scenes' lengths), and
// timeline.cpp checks at compile time that each section begins on the tick
// nearest its scene's first shown frame: a scene timed anew moves the music
// with it, or the build fails.
//
// The module runs at 125 BPM throughout, where a tick is exactly 20 ms: at
// every rate libmikmod mixes (22050, 32000, 44100 and 48000 Hz) a tick is a
// whole number of samples, so nothing drifts. The tempo lives in the speed
// (ticks per row) instead, which changes from row to row: each section's
// rows are spread evenly over its length in ticks and rounded to the tick,
// so a beat lasts 22 or 23 ticks (about 132 BPM) and no row starts more
// than 10 ms from its place on an even grid.
//   intro     7 bars   0.0  - 13.04 s  logo, title, flowers growing (129 BPM)
//   cubes    14 bars  13.04 - 38.56 s  rolling cubes: the build-up; the last
//                                      beat, the stop, is held for 0.5 s
//   main     28 bars  38.56 - 89.56 s  the dance and the street parade: theme
//                                      A, the breakdown from the truck's
//                                      arrival (49.56 s), theme A again from
//                                      its leaving (64.06 s), the finale; the
//                                      last bar slows into the outro
//   outro    16 bars  89.56 - 118.68 s end and credits
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "moments.h"
#include "scene/show.h"

namespace song {

constexpr int kBar = 16;
constexpr int kBeat = 4;

// The sections in the order they play, with their lengths in bars. Each
// plays under the scene whose row in show::kScenes names it.
struct SectionBars {
    const char* name;
    int bars;
};
constexpr std::array<SectionBars, 4> kSections = {{
    {"intro", 7},
    {"cubes", 14},
    {"main", 28},
    {"outro", 16},
}};

// The first row of section k (k = kSections.size(): the song's end).
constexpr int sectionRow(std::size_t k)
{
    int row = 0;
    for (std::size_t i = 0; i < k && i < kSections.size(); ++i) row += kSections[i].bars * kBar;
    return row;
}

// The place of the section called `name` in kSections; kSections.size() if none.
constexpr std::size_t sectionIndex(const char* name)
{
    std::size_t k = 0;
    while (k < kSections.size() && !show::sameName(kSections[k].name, name)) ++k;
    return k;
}

// The first row of the section called `name`. In a constant expression a
// name that kSections does not hold fails the build here.
constexpr int sectionRow(const char* name)
{
    return sectionIndex(name) < kSections.size() ? sectionRow(sectionIndex(name))
                                                 : throw "no section of that name in song::kSections";
}

constexpr int kIntro = sectionRow("intro");
constexpr int kCubes = sectionRow("cubes");
constexpr int kMain = sectionRow("main");
constexpr int kOutro = sectionRow("outro");
constexpr int kEnd = sectionRow(kSections.size());
constexpr int kIntroBars = kSections[sectionIndex("intro")].bars;
constexpr int kCubesBars = kSections[sectionIndex("cubes")].bars;
constexpr int kMainBars = kSections[sectionIndex("main")].bars;
constexpr int kOutroBars = kSections[sectionIndex("outro")].bars;

constexpr int kBpm = 125;            // 20 ms ticks
constexpr double kTickSeconds = 0.02;
constexpr long kTickMs = 20;

// Whether every scene lasts a whole number of ticks.
constexpr bool scenesLastWholeTicks()
{
    for (const show::Scene& scene : show::kScenes)
        if (scene.length % kTickMs != 0) return false;
    return true;
}
static_assert(scenesLastWholeTicks(), "a scene of show::kScenes does not last a whole number of the music's 20 ms ticks");

// Whether the scenes name the sections of kSections, one each, in the order
// they play.
constexpr bool scenesPlayTheSections()
{
    if (show::kScenes.size() != kSections.size()) return false;
    for (std::size_t i = 0; i < kSections.size(); ++i)
        if (!show::sameName(show::kScenes[i].section, kSections[i].name)) return false;
    return true;
}
static_assert(scenesPlayTheSections(),
              "the scenes of show::kScenes and the music's song::kSections differ: every scene needs its own "
              "section, in the same order");

// The tick nearest to the start of frame `frame` at moments::kFps (within
// half a tick, 10 ms).
constexpr int tickOfFrame(long frame)
{
    return static_cast<int>((2 * frame * 1000 + moments::kFps * kTickMs) / (2 * moments::kFps * kTickMs));
}

// The tick on which the section `name` begins: the one nearest to the frame
// that first shows the scene it plays under. A scene's finishing call and
// the next one's t = 0 call draw nothing, so a cut is seen two frames after
// the scene's clock starts; the downbeat comes with it. In a constant
// expression a section no scene plays fails the build here.
constexpr int sectionTick(const char* name)
{
    std::size_t i = 0;
    while (i < show::kScenes.size() && !show::sameName(show::kScenes[i].section, name)) ++i;
    return i < show::kScenes.size() ? tickOfFrame(moments::shownFrame(i))
                                    : throw "no scene of show::kScenes plays that section";
}
constexpr int kShowEndTick = tickOfFrame(moments::sceneFrame(show::kScenes.size()));

// First row of bar n (1-based) of the section starting at `section`.
constexpr int bar(int section, int n) { return section + (n - 1) * kBar; }

// The stop before the main theme: the last beat of the cubes.
constexpr int kStop = kMain - kBeat;

// The main section's passages, in bars: theme A, the breakdown (theme B)
// from the truck driving in, theme A again from the truck driving off with
// the floats, and the finale, which slows into the outro over its last bar.
// The breakdown and the return begin on the ticks of those moments
// (timeline.cpp checks it); the finale begins on the bar line nearest the
// second truck's arrival that the return's tempo gives.
constexpr int kThemeABars = 6;
constexpr int kBreakdownBars = 8;
constexpr int kReturnBars = 10;
constexpr int kFinaleBars = 4;
static_assert(kThemeABars + kBreakdownBars + kReturnBars + kFinaleBars == kMainBars,
              "the main section's passages do not fill its bars");
constexpr int kBreakdown = bar(kMain, kThemeABars + 1);
constexpr int kReturn = kBreakdown + kBreakdownBars * kBar;
constexpr int kFinale = kReturn + kReturnBars * kBar;
constexpr int kBreakdownTick = tickOfFrame(moments::kTruckDrivesIn);
constexpr int kReturnTick = tickOfFrame(moments::kTruckDrivesOff);

// Ticks of every row of the song.
std::vector<int> rowTicks();

}  // namespace song
