// The moments of the picture that the music answers (the scenes' cues,
// scene/cues.h), as the frames that first show them at 60 frames a second: the capture's default rate and most
// screens' refresh. Plain constants and constexpr arithmetic only, so that
// xmgen can place its hits on them and the tests can hold the two together.
//
// The clock is the demo's fixed-step clock (tio/fixedclock.h): frame k reads
// k * 1000 / 60 ms, truncated. The scene manager (tdm/manager.cpp) gives a
// scene t = reading(k) - reading(first frame); a scene ends on its first frame
// with t >= its length, a call that draws nothing, and the next scene's first
// call (t = 0) draws nothing either, but for the End scene, which clears the
// screen black. A frame shows the picture its call drew, or the one before
// when the call drew nothing; frame k is shown from k / 60 s of a video.
//
// Moments whose frame depends on the frame rate (a growth passing a step, a
// truck reaching its place) are found by stepping the scenes' own laws frame
// by frame with the speed factor f the scene manager would pass at 60 fps:
// 1 on the first frame, then the previous frame's duration over 40 ms. The
// scene tests hold these against the scenes themselves.
#pragma once

#include <array>
#include <cstddef>

#include "scene/cues.h"
#include "scene/rates.h"
#include "scene/show.h"

namespace moments {

constexpr int kFps = 60;

// The clock's reading at the start of frame k, ms.
constexpr long reading(long frame) { return frame * 1000 / kFps; }

// The speed factor the scene manager passes to frame k's call.
constexpr float speed(long frame)
{
    return frame == 0 ? 1.0f : static_cast<float>(double(reading(frame) - reading(frame - 1)) / 40.0);
}

// The frame of scene n's first call (t = 0); n = show::kScenes.size(): the
// frame after the show.
constexpr long sceneFrame(std::size_t n)
{
    long first = 0;
    for (std::size_t i = 0; i < n && i < show::kScenes.size(); ++i) {
        long last = first;
        while (reading(last) - reading(first) < show::kScenes[i].length) ++last;
        first = last + 1;  // the finishing call, then the next scene's t = 0
    }
    return first;
}

// Scene n's time at frame k (negative before the scene).
constexpr long sceneTime(std::size_t n, long frame) { return reading(frame) - reading(sceneFrame(n)); }

// The first frame of scene n whose call gets t >= ms.
constexpr long frameAt(std::size_t n, long ms)
{
    long k = sceneFrame(n);
    while (sceneTime(n, k) < ms) ++k;
    return k;
}

// Where frame k is shown in a video, ms since the show began (not rounded).
constexpr double shownMs(long frame) { return frame * 1000.0 / kFps; }

// The scenes' places in show::kScenes, found by the names their cues give.
constexpr std::size_t kIntro = show::sceneIndex(cues::intro::kScene);
constexpr std::size_t kRollingCube = show::sceneIndex(cues::rollingcube::kScene);
constexpr std::size_t kGreets = show::sceneIndex(cues::greets::kScene);
constexpr std::size_t kEnd = show::sceneIndex(cues::end::kScene);

// ---------------------------------------------------------------------------
// The scenes' laws that the frame-rate-dependent moments follow
// (scene/rates.h); beside them, how many drop-outs the intro leaves time
// for, and the width of the truck picture (the texture generator's), whose
// centred place it stops at.
namespace intro {
using namespace rates::intro;
constexpr int kDropOuts = 13;
}  // namespace intro

namespace greets {
using namespace rates::greets;
constexpr int kTruckWidth = 240;
constexpr int kCentred = show::kScreenWidth / 2 - kTruckWidth / 2;
}  // namespace greets

namespace end {
using namespace rates::end;
}  // namespace end

// The frame on which the field's d-th drop-out (0-based) is first shown.
constexpr long dropOutFrame(int d)
{
    using namespace intro;
    float bloom = 1.0f;
    int first = kFirstShown, dropped = 0;
    constexpr scene::Window kField = cues::intro::kField;
    for (long k = frameAt(kIntro, kField.first); kField.holds(sceneTime(kIntro, k)); ++k) {
        if (bloom < kBloomEnd) {
            bloom = bloom + kBloomGrowth * speed(k);
            if (bloom >= kBloomEnd) bloom = kBloomEnd;
        }
        const int now = static_cast<int>(double((bloom / kBloomEnd) * kFieldRecords)) + kFirstShown;
        for (; first < now; ++first)
            if (dropped++ == d) return k;
    }
    return -1;
}

// The first truck reaches the screen's right edge plus its width and stands
// there until the floats move on.
constexpr long floatsHaltFrame()
{
    using namespace greets;
    constexpr scene::Window kIn = cues::greets::kTruckDrivesIn, kOff = cues::greets::kTruckDrivesOff;
    float x = -float(kTruckWidth);
    for (long k = frameAt(kGreets, kIn.first);; ++k) {
        const long t = sceneTime(kGreets, k);
        const float f = speed(k);
        if (kIn.holds(t)) {
            x += kDriveIn * f * (float(kCentred) / kDriveFrames);
            if (x > kCentred) x = float(kCentred);
        }
        if (kOff.holds(t)) {
            x += kStreetSpeed * f;
            if (x > kTruckWidth + show::kScreenWidth) x = float(kTruckWidth + show::kScreenWidth);
            if (x == float(kTruckWidth + show::kScreenWidth)) return k;
        }
        if (t > kOff.last) return -1;
    }
}

// The second truck reaches its centred place.
constexpr long secondTruckStopsFrame()
{
    using namespace greets;
    constexpr scene::Window kSecond = cues::greets::kSecondTruck;
    float x = -float(kTruckWidth);
    for (long k = frameAt(kGreets, kSecond.first); kSecond.holds(sceneTime(kGreets, k)); ++k) {
        x += speed(k) * (float(kCentred) * kSecondDriveIn / kDriveFrames);
        if (x > kCentred) x = float(kCentred);
        if (x == float(kCentred)) return k;
    }
    return -1;
}

// The credits column has risen to the top of the screen.
constexpr long creditsRisenFrame()
{
    float y = end::kCreditsFrom;
    for (long k = sceneFrame(kEnd); k < sceneFrame(kEnd + 1); ++k) {
        y -= end::kCreditsRise * speed(k);
        if (y <= 0.0f) return k;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// The moments, by the frame that first shows each. A cut is shown on the
// first frame that draws the new scene: the End scene's first call clears the
// screen, so its cut is its black t = 0 frame.
constexpr long kTitleFadesIn = frameAt(kIntro, cues::intro::kTitle.first);
constexpr long kSmallFlowersGrow = frameAt(kIntro, cues::intro::kSmallFlowers.first);
constexpr long kFieldSwells = frameAt(kIntro, cues::intro::kField.first);
constexpr long kCutToCubes = frameAt(kRollingCube, cues::rollingcube::kSlide.first);
constexpr long kBoxOpens = frameAt(kRollingCube, cues::rollingcube::kBox.first);
constexpr long kCubesCrossFade = frameAt(kRollingCube, cues::rollingcube::kCrossFade.first);
constexpr long kLetsDance = frameAt(kRollingCube, cues::rollingcube::kLetsDance.first);
constexpr long kCutToDance = frameAt(kGreets, cues::greets::kDance.first);
constexpr long kTruckDrivesIn = frameAt(kGreets, cues::greets::kTruckDrivesIn.first);
constexpr long kPoleLifted = frameAt(kGreets, cues::greets::kPoleOnTruck.first);
constexpr long kTruckDrivesOff = frameAt(kGreets, cues::greets::kTruckDrivesOff.first);
constexpr long kFloatsHalt = floatsHaltFrame();
constexpr long kFloatsMoveOn = frameAt(kGreets, cues::greets::kBannersMove.first);
constexpr long kStreetBrakes = frameAt(kGreets, cues::greets::kStreetBraking.first);
constexpr long kSecondTruckIn = frameAt(kGreets, cues::greets::kSecondTruck.first);
constexpr long kSecondTruckStops = secondTruckStopsFrame();
constexpr long kCutToEnd = sceneFrame(kEnd);
constexpr long kCreditsRisen = creditsRisenFrame();

// The frame that first shows scene n (n = 4: the end of the show).
constexpr long shownFrame(std::size_t n)
{
    return n == kIntro ? 0 : n == kRollingCube ? kCutToCubes : n == kGreets ? kCutToDance : sceneFrame(n);
}

// The list; `silent` marks a moment that the music answers with silence.
struct Cue {
    const char* name;
    long frame;
    bool silent;
};

constexpr std::array<Cue, 18> kMajor = {{
    {"title fades in", kTitleFadesIn, false},
    {"small flowers grow", kSmallFlowersGrow, false},
    {"flower field swells", kFieldSwells, false},
    {"cut to the cubes", kCutToCubes, false},
    {"the box opens", kBoxOpens, false},
    {"cubes cross-fade", kCubesCrossFade, false},
    {"Let's dance!", kLetsDance, true},
    {"cut to the dance", kCutToDance, false},
    {"truck drives in", kTruckDrivesIn, false},
    {"pole lifted, slide to the street", kPoleLifted, false},
    {"truck drives off with the floats", kTruckDrivesOff, false},
    {"the floats halt", kFloatsHalt, false},
    {"the floats move on", kFloatsMoveOn, false},
    {"street brakes", kStreetBrakes, false},
    {"second truck drives in", kSecondTruckIn, false},
    {"second truck stops", kSecondTruckStops, false},
    {"cut to the end", kCutToEnd, false},
    {"the credits have risen", kCreditsRisen, false},
}};

// The flowers dropping out of the field, one by one.
constexpr std::array<long, intro::kDropOuts> dropOutFrames()
{
    std::array<long, intro::kDropOuts> frames{};
    for (int d = 0; d < intro::kDropOuts; ++d) frames[static_cast<std::size_t>(d)] = dropOutFrame(d);
    return frames;
}
constexpr std::array<long, intro::kDropOuts> kDropOutFrames = dropOutFrames();

static_assert(dropOutFrame(intro::kDropOuts - 1) > 0 && dropOutFrame(intro::kDropOuts) < 0,
              "the field drops exactly its flowers out inside the intro");
static_assert(kFloatsHalt > 0 && kSecondTruckStops > 0 && kCreditsRisen > 0,
              "every moving picture arrives inside its scene");

}  // namespace moments
