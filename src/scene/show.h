// The show's facts, written once: the screen, the scenes (their order,
// names, lengths and music) and where they begin, the data directory with
// its picture directories and music module (scene/showdata.h, made of
// cmake/data.cmake), and every picture key. The scenes, the demo's start-up
// (main/demo.h), the picture and music generators (tools/texgen,
// tools/xmgen), the capture tool and the tests read them from here; the
// music's timeline is checked against the scene boundaries at compile time.
//
// Plain constants only: no library, so that the generators can include it.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

#include "scene/showdata.h"

namespace show {

// The screen the demo opens and the back buffer every scene draws into.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kScreenDepth = 32;

// The scenes in the order they run: a name (for people, and the key the
// scene classes, their cues and the music look a scene up by), a length and
// the music's section that plays under it (song::kSections,
// tools/xmgen/timeline.h). A scene ends on its first frame whose scene time
// reaches its length; every length is a whole number of the music's 20 ms
// ticks. The constructors are in main/demo.cpp, in this order.
struct Scene {
    const char* name;
    long length;  // ms
    const char* section;
};
constexpr std::array<Scene, 4> kScenes = {{
    {"Intro", 13000, "intro"},
    {"Rolling cube", 25500, "cubes"},
    {"Greets", 51000, "main"},
    {"End", 27800, "outro"},
}};

constexpr bool sameName(const char* a, const char* b)
{
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The place of the scene called `name` in kScenes; kScenes.size() if none.
constexpr std::size_t sceneIndex(const char* name)
{
    std::size_t i = 0;
    while (i < kScenes.size() && !sameName(kScenes[i].name, name)) ++i;
    return i;
}

// Where scene n begins on a clock that lets each scene last exactly its
// length, ms since the show began; sceneStart(kScenes.size()) is where the
// show ends.
constexpr long sceneStart(std::size_t n)
{
    long start = 0;
    for (std::size_t i = 0; i < n && i < kScenes.size(); ++i) start += kScenes[i].length;
    return start;
}
constexpr long kShowLength = sceneStart(kScenes.size());

// The length and the start of the scene called `name`. In a constant
// expression a name that kScenes does not hold fails the build here.
constexpr long lengthOf(const char* name)
{
    return sceneIndex(name) < kScenes.size() ? kScenes[sceneIndex(name)].length
                                             : throw "no scene of that name in show::kScenes";
}
constexpr long startOf(const char* name)
{
    return sceneIndex(name) < kScenes.size() ? sceneStart(sceneIndex(name))
                                             : throw "no scene of that name in show::kScenes";
}

// The picture keys (file names without ".png") the start-up and the scenes
// ask for.
constexpr const char* kLoading = "loading";
constexpr std::array<const char*, 9> kFlowerKeys = {"flower0", "flower1", "flower2", "flower3", "flower4",
                                                    "flower5", "flower6", "flower7", "flower8"};
constexpr std::array<const char*, 5> kBoyKeys = {"boy1", "boy2", "boy3", "boy4", "boy5"};
constexpr std::array<const char*, 4> kGirlKeys = {"girl1", "girl2", "girl3", "girl4"};
constexpr const char* kFestpole = "festpole";
// The greeting banners in the order the truck pulls them, frames 1 and 2.
// Each key is "greets_", the name on the banner and the frame number.
constexpr std::array<std::array<const char*, 2>, 6> kBannerKeys = {{
    {"greets_greets1", "greets_greets2"},
    {"greets_QXR1", "greets_QXR2"},
    {"greets_VRPCrew1", "greets_VRPCrew2"},
    {"greets_murkwell1", "greets_murkwell2"},
    {"greets_nebulant1", "greets_nebulant2"},
    {"greets_dawnhollow1", "greets_dawnhollow2"},
}};
constexpr const char* kFont = "font";
constexpr const char* kLogo = "torvane3d";
constexpr const char* kTitle = "lindoria";
constexpr const char* kSeparator = "seperator";
constexpr const char* kCubeBackground = "bg0";
constexpr const char* kMidsky = "midsky";
constexpr const char* kStreetSky = "streetsky";
constexpr const char* kEndDance = "enddance";
constexpr const char* kHouses1 = "houselayer1";
constexpr const char* kHouses1Right = "houselayer1_1";
constexpr const char* kHouseRow0 = "houselayer2_0";
constexpr const char* kHouseRow1 = "houselayer2_1";
constexpr const char* kHouses3 = "houselayer3";
constexpr const char* kHouses4 = "houselayer4";
constexpr const char* kSidewalk1 = "sidewalk1";
constexpr const char* kSidewalk2 = "sidewalk2_0";
constexpr const char* kRoad = "road";
constexpr const char* kRoadCrossing = "roadcrossing";
constexpr const char* kTruck1 = "tr-mobile-1";
constexpr const char* kTruck2 = "tr-mobile-2";
// Filed by the scenes at run time, not read from files: the last frames of
// the intro and of the greets scene.
constexpr const char* kIntroScreen = "introscreen";
constexpr const char* kGreetScreen = "greetscreen";

// Every key above is a picture file (scene/showdata.h's kPictureFiles) in the
// directory the start-up reads it from. The other way round, a file without a
// key has no painter in texgen, which stops the build naming it.
constexpr bool sameText(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}
constexpr bool arePictureFiles(Directory directory, const char* key)
{
    for (const PictureFile& file : kPictureFiles)
        if (file.directory == directory && sameText(file.key, key)) return true;
    return false;
}
// Keys: an array of keys, or of arrays of keys.
template <typename Keys>
constexpr bool arePictureFiles(Directory directory, const Keys& keys)
{
    for (const auto& key : keys)
        if (!arePictureFiles(directory, key)) return false;
    return true;
}
constexpr bool arePictureFiles(Directory directory, std::initializer_list<const char*> keys)
{
    return arePictureFiles<std::initializer_list<const char*>>(directory, keys);
}
static_assert(arePictureFiles(kTop, kLoading), "the loading picture is not in the top picture directory (cmake/data.cmake)");
static_assert(arePictureFiles(kFlowers, kFlowerKeys), "a flower is not in the flowers directory (cmake/data.cmake)");
static_assert(arePictureFiles(kDancers, kBoyKeys) && arePictureFiles(kDancers, kGirlKeys) &&
                  arePictureFiles(kDancers, kFestpole),
              "a dancer or the pole is not in the dancers directory (cmake/data.cmake)");
static_assert(arePictureFiles(kGreets, kBannerKeys), "a banner is not in the greets directory (cmake/data.cmake)");
static_assert(arePictureFiles(kOther, {kFont, kLogo, kTitle, kSeparator, kCubeBackground, kMidsky, kStreetSky,
                                       kEndDance, kHouses1, kHouses1Right, kHouseRow0, kHouseRow1, kHouses3, kHouses4,
                                       kSidewalk1, kSidewalk2, kRoad, kRoadCrossing, kTruck1, kTruck2}),
              "a picture of the scenes is not in the other directory (cmake/data.cmake)");

}  // namespace show
