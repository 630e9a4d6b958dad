// The scenes' cues, written once: every moment at which a scene starts or
// stops doing something, and the windows of scene time built between those
// moments. The scenes draw by these windows; the music takes the times of its
// accents from the moments, as its sections take theirs from the scene
// lengths (show.h).
//
// A moment is ms of scene time, anchored either to the scene's start (a
// number) or to its end (kLength minus a number). What a scene opens with
// hangs off its start; what leads out to the next scene hangs off its end,
// so a scene timed anew keeps its opening and moves its lead-out. Each
// scene's static_asserts keep every cue inside the scene: a length too short
// for its cues fails the build with a message naming the cue.
//
// On the show's clock (the music's), a scene's moment m lies at kBegins + m.
// A step that begins at a moment is first drawn on the first frame past it
// (between, timeline.h): with 60 frames a second the title, cued at 3800 ms,
// first shows about 17 ms later.
//
// Plain constants only: no library, so that the generators can include it.
#pragma once

#include "scene/show.h"
#include "scene/timeline.h"

namespace cues {

using scene::between;
using scene::inside;
using scene::Window;

// The intro (scene::Intro): four layers fade in one after another on black,
// nine small flowers grow under the title, and a field of flowers swells
// over the screen to lead out to the rolling cubes.
namespace intro {

constexpr const char* kScene = "Intro";  // its row in show::kScenes
constexpr long kLength = show::lengthOf(kScene);
constexpr long kBegins = show::startOf(kScene);  // ms on the show's clock

// The moments.
constexpr long kStart = 0;               // t = 0 draws nothing
constexpr long kLogoIn = kStart;         // the group's logo starts fading in
constexpr long kPresentsIn = 1000;       // "Proudly Presents" starts fading in
constexpr long kReleaseIn = 3000;        // "tr-003:" starts fading in
constexpr long kTitleIn = 3800;          // the title picture starts fading in
constexpr long kSmallFlowersIn = 5800;   // the nine small flowers start growing
constexpr long kFieldSwells = kLength - 4000;  // the flower field starts swelling
constexpr long kFadeTime = 3000;         // each layer's fade window

// The windows. Each text layer is drawn from its moment on; its fade
// advances only inside its fade window.
constexpr Window kClear = between(kStart, kLength);
constexpr Window kLogo = between(kLogoIn, kLength), kLogoFade = between(kLogoIn, kLogoIn + kFadeTime);
constexpr Window kPresents = between(kPresentsIn, kLength),
                 kPresentsFade = between(kPresentsIn, kPresentsIn + kFadeTime);
constexpr Window kRelease = between(kReleaseIn, kLength),
                 kReleaseFade = between(kReleaseIn, kReleaseIn + kFadeTime);
constexpr Window kTitle = between(kTitleIn, kLength), kTitleFade = between(kTitleIn, kTitleIn + kFadeTime);
constexpr Window kSmallFlowers = between(kSmallFlowersIn, kLength);
constexpr Window kField = between(kFieldSwells, kLength);
constexpr long kLastFrame = kLength - 1;  // the next call stores the snapshot and ends

static_assert(inside(kClear, kLength), "intro: kClear does not fit the scene");
static_assert(inside(kLogo, kLength) && inside(kLogoFade, kLength), "intro: kLogo or kLogoFade does not fit the scene");
static_assert(inside(kPresents, kLength) && inside(kPresentsFade, kLength),
              "intro: kPresents or kPresentsFade does not fit the scene");
static_assert(inside(kRelease, kLength) && inside(kReleaseFade, kLength),
              "intro: kRelease or kReleaseFade does not fit the scene");
static_assert(inside(kTitle, kLength) && inside(kTitleFade, kLength),
              "intro: kTitle or kTitleFade does not fit the scene");
static_assert(inside(kSmallFlowers, kLength), "intro: kSmallFlowers does not fit the scene");
static_assert(inside(kField, kLength), "intro: kField does not fit the scene");
static_assert(kSmallFlowersIn < kFieldSwells, "intro: the field swells before the small flowers grow");

}  // namespace intro

// The rolling cube scene (scene::RollingCube): the intro's last frame slides
// away, the box opens and fills with noise, then plasma; the first cube cross
// cross-fades into the swinging one; "Let's dance!" leads out to the dance.
namespace rollingcube {

constexpr const char* kScene = "Rolling cube";  // its row in show::kScenes
constexpr long kLength = show::lengthOf(kScene);
constexpr long kBegins = show::startOf(kScene);  // ms on the show's clock

// The moments.
constexpr long kStart = 0;                  // t = 0 draws nothing
constexpr long kSlideDone = 1000;           // the opening slide stops; its frame draws no background
constexpr long kBoxOpens = kSlideDone;      // the background stands and the box starts opening, with noise
constexpr long kPlasmaIn = 3000;            // the noise starts cross-fading into the plasma
constexpr long kPlasmaFadeTime = 2000;
constexpr long kCrossSwings = 10710;        // the first cube cross starts cross-fading into the swinging one
constexpr long kWelcomeGone = 12710;        // the welcome line and the first cross have faded out
constexpr long kLetsDanceIn = kLength - 500;  // "Let's dance!": the music's stop before the dance

// The windows.
constexpr Window kSlide = between(kStart, kSlideDone);
constexpr Window kBackground = between(kBoxOpens, kLength);
constexpr Window kWelcome = between(kStart, kWelcomeGone);
constexpr Window kCubes = between(kStart, kLength), kCrossFade = between(kCrossSwings, kWelcomeGone);
constexpr Window kBox = between(kBoxOpens, kLength), kNoiseFade = between(kPlasmaIn, kPlasmaIn + kPlasmaFadeTime);
constexpr Window kLetsDance = between(kLetsDanceIn, kLength);
constexpr long kLastFrame = kLength - 1;  // the next call ends the scene

static_assert(inside(kSlide, kLength), "rolling cube: kSlide does not fit the scene");
static_assert(inside(kBackground, kLength), "rolling cube: kBackground does not fit the scene");
static_assert(inside(kWelcome, kLength), "rolling cube: kWelcome does not fit the scene");
static_assert(inside(kCubes, kLength) && inside(kCrossFade, kLength),
              "rolling cube: kCubes or kCrossFade does not fit the scene");
static_assert(inside(kBox, kLength) && inside(kNoiseFade, kLength),
              "rolling cube: kBox or kNoiseFade does not fit the scene");
static_assert(inside(kLetsDance, kLength), "rolling cube: kLetsDance does not fit the scene");
static_assert(kWelcomeGone < kLetsDanceIn, "rolling cube: \"Let's dance!\" comes before the cross has swung in");

}  // namespace rollingcube

// The street scene (scene::Greets): the dance, the truck that takes the pole,
// the slide to the street, the truck pulling the greeting floats away, and as
// lead-out the street braking and the second truck driving in.
namespace greets {

constexpr const char* kScene = "Greets";  // its row in show::kScenes
constexpr long kLength = show::lengthOf(kScene);
constexpr long kBegins = show::startOf(kScene);  // ms on the show's clock

// The moments of the opening, from the start.
constexpr long kStart = 0;               // t = 0 draws nothing
constexpr long kTruckIn = 11000;         // the truck drives in
constexpr long kDancersStop = 12000;     // the dancers keep their last places
constexpr long kPoleLifted = 12000;      // the pole is on the truck; the slide to the street starts
constexpr long kPoleGone = 13000;        // the pole has left the dance
constexpr long kStreetScrolls = 14000;   // the street starts scrolling past the truck
constexpr long kSlideDone = 14500;       // the dance has left the screen
constexpr long kRowBGone = 22000;        // house row B ends, row C starts
constexpr long kRowAGone = 25000;
constexpr long kTruckOff = 25500;        // the truck drives off pulling the greeting floats
constexpr long kHouses1Gone = 27000;
constexpr long kFloatsMoveOn = 30000;    // the floats, halted at the truck's last place, move on
// The moments of the lead-out, from the end.
constexpr long kStreetBrakes = kLength - 13000;  // the street brakes; the house rows cross-fade
constexpr long kStreetStops = kLength - 9000;    // the street stands
constexpr long kRowTime = 10000;                 // house row D crosses the screen ...
constexpr long kRowDIn = kStreetStops - kRowTime;  // ... just before the street stands; row C ends
constexpr long kSecondTruckIn = kLength - 8000;  // the second truck, with a pole, drives in
constexpr long kFloatsDone = kLength - 6000;     // the floats no longer move (they left by then)

// The windows, in the order the steps of a frame run.
constexpr Window kDance = between(kStart, kSlideDone);
constexpr Window kDancersMove = between(kStart, kDancersStop);
constexpr Window kTruck = between(kTruckIn, kLength);
constexpr Window kTruckDrivesIn = between(kTruckIn, kPoleLifted);
constexpr Window kSlide = between(kPoleLifted, kSlideDone);
constexpr Window kPoleLeavesDance = between(kPoleLifted, kPoleGone);
constexpr Window kStreet = between(kPoleLifted, kLength);
constexpr Window kPoleOnTruck = between(kPoleLifted, kLength);
constexpr Window kStreetSky = between(kSlideDone, kLength);
constexpr Window kTruckDrivesOff = between(kTruckOff, kFloatsMoveOn);
constexpr Window kBanners = between(kTruckOff, kLength);
constexpr Window kBannersMove = between(kFloatsMoveOn, kFloatsDone);
constexpr Window kStreetBraking = between(kStreetBrakes, kStreetStops);
constexpr Window kSecondTruck = between(kSecondTruckIn, kLength);
constexpr long kLastFrame = kLength - 1;  // the next call stores the snapshot and ends

// The street's layers, back to front: drawn in one window, moving in a
// window inside it.
struct Layer {
    Window drawn;
    Window moves;
};
constexpr Layer kHouses1{between(kPoleLifted, kHouses1Gone), between(kStreetScrolls, kHouses1Gone)};
constexpr Layer kRowA{between(kPoleLifted, kRowAGone), between(kStreetScrolls, kRowAGone)};
constexpr Layer kRowB{between(kPoleLifted, kRowBGone), between(kStreetScrolls, kRowBGone)};
constexpr Layer kRowC{between(kRowBGone, kRowDIn), between(kRowBGone, kRowDIn)};
constexpr Layer kRowD{between(kRowDIn, kStreetStops), between(kRowDIn, kStreetStops)};
constexpr Layer kHouses3{between(kPoleLifted, kLength), between(kStreetScrolls, kLength)};
constexpr Window kHouses4 = between(kStreetBrakes, kLength);
constexpr Window kSidewalk1Scrolls = between(kStreetScrolls, kLength);
constexpr Window kRoadScrolls = between(kStreetScrolls, kLength);
constexpr Window kSidewalk2Scrolls = between(kStreetScrolls, kStreetStops);

static_assert(inside(kDance, kLength) && inside(kDancersMove, kLength),
              "greets: kDance or kDancersMove does not fit the scene");
static_assert(inside(kTruck, kLength) && inside(kTruckDrivesIn, kLength),
              "greets: kTruck or kTruckDrivesIn does not fit the scene");
static_assert(inside(kSlide, kLength) && inside(kPoleLeavesDance, kLength),
              "greets: kSlide or kPoleLeavesDance does not fit the scene");
static_assert(inside(kStreet, kLength) && inside(kPoleOnTruck, kLength) && inside(kStreetSky, kLength),
              "greets: kStreet, kPoleOnTruck or kStreetSky does not fit the scene");
static_assert(inside(kTruckDrivesOff, kLength) && inside(kBanners, kLength),
              "greets: kTruckDrivesOff or kBanners does not fit the scene");
static_assert(inside(kBannersMove, kLength), "greets: kBannersMove does not fit the scene");
static_assert(inside(kStreetBraking, kLength), "greets: kStreetBraking does not fit the scene");
static_assert(inside(kSecondTruck, kLength), "greets: kSecondTruck does not fit the scene");
static_assert(inside(kHouses1.drawn, kLength) && inside(kHouses1.moves, kLength),
              "greets: kHouses1 does not fit the scene");
static_assert(inside(kRowA.drawn, kLength) && inside(kRowA.moves, kLength), "greets: kRowA does not fit the scene");
static_assert(inside(kRowB.drawn, kLength) && inside(kRowB.moves, kLength), "greets: kRowB does not fit the scene");
static_assert(inside(kRowC.drawn, kLength) && inside(kRowC.moves, kLength),
              "greets: kRowC does not fit the scene (row D starts before row B ends)");
static_assert(inside(kRowD.drawn, kLength) && inside(kRowD.moves, kLength), "greets: kRowD does not fit the scene");
static_assert(inside(kHouses3.drawn, kLength) && inside(kHouses3.moves, kLength),
              "greets: kHouses3 does not fit the scene");
static_assert(inside(kHouses4, kLength), "greets: kHouses4 does not fit the scene");
static_assert(inside(kSidewalk1Scrolls, kLength) && inside(kRoadScrolls, kLength) &&
                  inside(kSidewalk2Scrolls, kLength),
              "greets: kSidewalk1Scrolls, kRoadScrolls or kSidewalk2Scrolls does not fit the scene");
static_assert(kFloatsMoveOn < kStreetBrakes, "greets: kStreetBrakes comes before the floats move on");
static_assert(kStreetStops < kSecondTruckIn, "greets: kSecondTruckIn comes before the street stands");

}  // namespace greets

// The end scene (scene::End): the band slides the street's last frame away,
// the stage with the dance comes in and the credits rise beside it.
namespace end {

constexpr const char* kScene = "End";  // its row in show::kScenes
constexpr long kLength = show::lengthOf(kScene);
constexpr long kBegins = show::startOf(kScene);  // ms on the show's clock

constexpr long kStart = 0;
constexpr long kSlideDone = 2500;  // the band stops; the street's frame and first separator are gone

constexpr Window kGreetsPanel = between(kStart, kSlideDone);
constexpr long kFinished = kLength;  // the call at or past it is drawn in full and ends the show

static_assert(inside(kGreetsPanel, kLength), "end: kGreetsPanel does not fit the scene");

}  // namespace end

}  // namespace cues
