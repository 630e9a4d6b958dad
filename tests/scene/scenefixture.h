// The fixture of every scene test: the device handle (no screen, no sound:
// scenes draw into the back buffer only), small pictures of known colours and
// sizes filed into the texture store under the keys the scenes ask for, and a
// way to run a test body in a fresh process, since every scene keeps its
// animation state in values of static lifetime.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "tdm/scenebase.h"
#include "tio/manager.h"

namespace scenetest {

// 640 x 480 back buffer, windowed, sound off. Made on first use.
tio::Manager* devices();

// Picture colours and sizes. None is magenta, the street's sky blue or black.
constexpr uint32_t kSentinel = 0x00123456;  // what the back buffer held before
// Glyph cells of the "font" sheet, one for each code from '!' to 'z': white
// with a magenta last column, so each character at natural size shows as an
// 18 x 32 white block and the gap stays see-through.
constexpr uint32_t kGlyph = 0x00FFFFFF;
constexpr uint32_t kSeparator = 0x00FFFF00;  // "seperator", 10 x 32
constexpr int kSeparatorW = 10;

// Intro.
constexpr uint32_t kLogo = 0x00C80A0A;   // "torvane3d", 200 x 100
constexpr uint32_t kTitle = 0x000AC80A;  // "lindoria", 300 x 60
uint32_t flowerColour(int k);            // "flower<k>", 40 x 40, k = 0..8

// Rolling cube.
constexpr uint32_t kBackground = 0x00203040;   // "bg0", 640 x 480
constexpr uint32_t kIntroScreen = 0x00804020;  // a stand-in "introscreen"

// Street (greets) and end.
constexpr uint32_t kSky = 0x005A5EFF;        // the street's fill colour
constexpr uint32_t kMidsky = 0x00203040;     // "midsky", 640 x 480
constexpr uint32_t kStreetSky = 0x00405070;  // "streetsky", 640 x 300
constexpr int kStreetSkyH = 300;
constexpr uint32_t kPole = 0x00C02020;  // "festpole"
constexpr int kPoleW = 20, kPoleH = 100;
constexpr int kDancerW = 10, kDancerH = 30;  // "boy1".."boy4", "girl1".."girl4"
constexpr int kBoy5W = 440, kBoy5H = 20;     // "boy5", wide so it meets the pole
uint32_t dancerColour(int k);                // dancer k = 1..9 in scene order
// Strip tiles: one marked column at the tile's left edge.
constexpr uint32_t kSidewalk1 = 0x00808080, kSidewalk1Mark = 0x00404040;  // 80 x 19
constexpr uint32_t kSidewalk2 = 0x00909090, kSidewalk2Mark = 0x00505050;  // 92 x 100
constexpr uint32_t kRoad = 0x00303030, kRoadMark = 0x00606060;            // 92 x 72
constexpr uint32_t kCrossing = 0x00F0F0F0;                                // 92 x 72
constexpr int kSidewalk1W = 80, kTileW = 92;
constexpr uint32_t kHouses1 = 0x00804000;  // "houselayer1_1", 640 x 100 ("houselayer1" 10 x 100)
constexpr uint32_t kRow0 = 0x00008040;     // "houselayer2_0", 640 x 80
constexpr uint32_t kRow1 = 0x00004080;     // "houselayer2_1", 640 x 80
constexpr uint32_t kHouses3 = 0x000AC832;  // "houselayer3", 640 x 60, (10, 200, 50)
constexpr uint32_t kHouses4 = 0x00FA1E64;  // "houselayer4", 640 x 60, (250, 30, 100)
constexpr uint32_t kTruck1 = 0x00A00000;   // "tr-mobile-1"
constexpr uint32_t kTruck2 = 0x0000A000;   // "tr-mobile-2"
constexpr int kTruckW = 200, kTruckH = 100;
uint32_t bannerColour(const std::string& key);  // the twelve "greets_*", 600 x 30
constexpr uint32_t kGreetscreen = 0x00300000;   // stand-in "greetscreen", 640 x 480
constexpr uint32_t kEndDance = 0x00102030;      // "enddance", 640 x 480, magenta rows 460..479
constexpr int kEndDanceMagentaRow = 460;

// File the pictures each scene needs (replacing earlier ones). The street's
// serve both the greets and the end scene; `missing`, if given, is filed as
// absent.
void addIntroPictures();
void addRollingCubePictures();
void addStreetPictures(const std::string& missing = "");

void fillBackbuffer(uint32_t colour);
uint32_t screenAt(int x, int y);

// Runs body in a forked child, where the scenes' animation state is as this
// process left it (its start values, as long as the parent draws no scene),
// and fails the calling test unless the body ran to its end with every check
// passed: a failed check, a crash, an early exit or the timeout fails it.
void inFreshProcess(const std::function<void()>& body, double timeoutSeconds = 120.0);

// Builds a scene in a child with the street's pictures and `missing` filed as
// absent, draws t = 0 and then failingT (when above 0), and checks that the
// child ends with status 1 and the texture store's message: in the
// constructor when failingT < 0, else in the frame that first needs the
// picture.
void expectMissingPictureEnds(const std::function<tdm::Scenebase*()>& build, const char* missing, long failingT);

}  // namespace scenetest
