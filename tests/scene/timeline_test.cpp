// The four scenes with the real generated pictures, run in the program's
// order from the first frame of the intro to the end of the credits, at very
// different frame rates. Built with AddressSanitizer and UndefinedBehavior-
// Sanitizer, these runs check that no position the timelines reach draws
// outside a picture.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "main/demo.h"
#include "scene/end.h"
#include "scene/greets.h"
#include "scene/intro.h"
#include "scene/rollingcube.h"
#include "scenefixture.h"
#include "testsupport.h"

using namespace scenetest;

namespace {

uint64_t hashOf(SDL_Surface* s)
{
    uint64_t h = 1469598103934665603ull;
    const uint32_t* p = static_cast<const uint32_t*>(s->pixels);
    for (int i = 0; i < s->w * s->h; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Columns 0 .. offset + 639 of row y show `picture` moved left by -offset.
void expectShiftedCopy(SDL_Surface* picture, int offset, int y)
{
    for (int x = 0; x < 640 && x < offset + 640; ++x)
        ASSERT_EQ(screenAt(x, y), testsupport::pixelAt(picture, x - offset, y)) << "column " << x << ", row " << y;
}

// The frame time of each scene: `step` ms for the scene called `scene` and
// 40 ms for the others, or `step` ms for every scene if `scene` is null.
struct Rates {
    const char* name;
    const char* scene;
    long step;
    long stepOf(const std::string& name) const { return !scene || name == scene ? step : 40; }
};

void PrintTo(const Rates& rates, std::ostream* os)
{
    *os << rates.name;
}

// Plays the demo's scenes in order, each from t = 0 in steps of its rate's
// ms until it finishes, with f = step / 40 (the very first frame gets 1.0 and
// the first frame of a scene the f of the frame before, as the scene manager
// does). Each must finish at the length the demo's scene table gives it.
// Returns a hash of the last frame and of the two snapshots.
std::string playAll(const Rates& rates)
{
    demo::loadAllPictures(*devices(), testsupport::binaryDir() + "/data");
    const demo::Scenes scenes = demo::makeScenes(devices());
    // The two scenes that open on a snapshot.
    const std::size_t kRollingCube = show::sceneIndex(scene::RollingCube::kName);
    const std::size_t kEnd = show::sceneIndex(scene::End::kName);

    float f = 1.0f;
    for (std::size_t i = 0; i < demo::kScenes.size(); ++i) {
        tdm::Scenebase* scene = scenes[i].get();
        const long length = demo::kScenes[i].length;
        const long step = rates.stepOf(demo::kScenes[i].name);
        SCOPED_TRACE(demo::kScenes[i].name);
        long t = 0;
        for (;; t += step) {
            const int finished = scene->draw(t, f);
            f = step / 40.0f;
            if (finished) break;
            if (::testing::Test::HasFatalFailure()) return "";
            // The first frames of the two scenes that open on a snapshot.
            if (i == kRollingCube && t >= 1 && t - step < 1)
                expectShiftedCopy(devices()->texture->get("introscreen"), int(scene::RollingCube::persistent.slide), 240);
            if (i == kEnd && t >= 1 && t - step < 1)
                expectShiftedCopy(devices()->texture->get("greetscreen"), int(scene::End::persistent.slide), 240);
        }
        EXPECT_GE(t, length);
        EXPECT_LT(t - step, length);
    }
    char hashes[64];
    std::snprintf(hashes, sizeof hashes, "%016llx %016llx %016llx",
                  static_cast<unsigned long long>(hashOf(devices()->video->backbuffer)),
                  static_cast<unsigned long long>(hashOf(devices()->texture->get("introscreen"))),
                  static_cast<unsigned long long>(hashOf(devices()->texture->get("greetscreen"))));
    return hashes;
}

bool haveData()
{
    return testsupport::fileExists(testsupport::binaryDir() + "/data/textures/loading.png");
}

class WholeTimeline : public ::testing::TestWithParam<Rates> {};

TEST_P(WholeTimeline, RunsEveryScenePastItsEnd)
{
    ASSERT_TRUE(haveData()) << "the generated pictures are missing; build the data target first";
    const Rates rates = GetParam();
    inFreshProcess([rates] { playAll(rates); }, 1200.0);
}

// Frames of 1 ms take a thousand frames a second of scene time, so that rate
// gets one run per scene (the others at 40 ms around it), which ctest can
// run side by side.
INSTANTIATE_TEST_SUITE_P(FrameOf, WholeTimeline,
                         ::testing::Values(Rates{"40ms", nullptr, 40}, Rates{"250ms", nullptr, 250},
                                           Rates{"1msIntro", scene::Intro::kName, 1},
                                           Rates{"1msRollingCube", scene::RollingCube::kName, 1},
                                           Rates{"1msGreets", scene::Greets::kName, 1},
                                           Rates{"1msEnd", scene::End::kName, 1}),
                         [](const ::testing::TestParamInfo<Rates>& info) { return info.param.name; });

// The same inputs give the same frames: two runs in fresh processes end on
// identical last frames and snapshots.
TEST(WholeTimelineDeterminism, TwoRunsEndOnTheSameFrames)
{
    ASSERT_TRUE(haveData()) << "the generated pictures are missing; build the data target first";
    std::string first;
    for (int run = 0; run < 2; ++run) {
        const testsupport::ChildResult r = testsupport::runInChild([] {
            const std::string hashes = playAll(Rates{"40ms", nullptr, 40});
            std::printf("%s\n", hashes.c_str());
            std::fflush(stdout);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }, 600.0);
        ASSERT_TRUE(r.exited && r.status == 0) << r.out << r.err;
        if (run == 0)
            first = r.out;
        else
            EXPECT_EQ(r.out, first);
    }
}

// A scene that stops drawing while its time runs on holds one frame: a
// window left ending before its scene does, after the scene was made longer,
// froze the picture until the next scene. Played at 25 frames a second, a
// scene may show the same frame twice where a step ends on a moment (that
// frame draws only the steps that go on through it); a longer hold must be
// one its timeline means:
//   Intro  the small flowers stand grown until the field's flowers have
//          grown past one pixel (8.08 to 9.32 s)
long allowedHoldMs(const std::string& name, long step)
{
    if (name == scene::Intro::kName) return 1300;
    return step;
}

TEST(WholeTimelineStills, NoSceneHoldsAFrameLongerThanItsTimelineLetsItStand)
{
    ASSERT_TRUE(haveData()) << "the generated pictures are missing; build the data target first";
    inFreshProcess(
        [] {
            demo::loadAllPictures(*devices(), testsupport::binaryDir() + "/data");
            const demo::Scenes scenes = demo::makeScenes(devices());
            constexpr long kStep = 40;
            for (std::size_t i = 0; i < scenes.size(); ++i) {
                const std::string name = demo::kScenes[i].name;
                long held = 0, longest = 0, longestFrom = 0, heldFrom = 0;
                uint64_t previous = 0;
                for (long t = 0;; t += kStep) {
                    const int finished = scenes[i]->draw(t, 1.0f);
                    const uint64_t hash = hashOf(devices()->video->backbuffer);
                    // A finishing call that draws nothing shows no frame.
                    if (finished && hash == previous) break;
                    if (t > 0 && hash == previous) {
                        held += kStep;
                    } else {
                        held = 0;
                        heldFrom = t;
                    }
                    if (held > longest) {
                        longest = held;
                        longestFrom = heldFrom;
                    }
                    previous = hash;
                    if (finished) break;
                }
                EXPECT_LE(longest, allowedHoldMs(name, kStep))
                    << name << " holds the frame of t = " << longestFrom << " ms for " << longest << " ms more";
            }
        },
        600.0);
}

// The street's sky on the generated pictures: above every roof (rows 0 to
// 47) it is an evening gradient with clouds, not the flat fill, at the demo's
// 55 s (the street scrolling) and 80 s (the house rows cross-fading). The
// street scene begins after the intro and the rolling cube scene.
TEST(StreetSky, AboveTheRoofsItIsAGradientNotOneColour)
{
    ASSERT_TRUE(haveData()) << "the generated pictures are missing; build the data target first";
    inFreshProcess([] {
        demo::loadAllPictures(*devices(), testsupport::binaryDir() + "/data");
        scene::Greets greets(devices());
        const long streetStart = show::startOf(scene::Greets::kName);
        const long moments[] = {55000 - streetStart, 80000 - streetStart};
        long t = 0;
        for (long moment : moments) {
            for (; t <= moment; t += 40) greets.draw(t, 1.0f);
            SCOPED_TRACE(moment + streetStart);
            std::set<uint32_t> colours;
            int flat = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 640; ++x) {
                    colours.insert(screenAt(x, y));
                    flat += screenAt(x, y) == 0x5A5EFFu;
                }
            EXPECT_GE(colours.size(), 16u);
            EXPECT_EQ(flat, 0);
            // Darker at the top than lower down, in every column left free by
            // the clouds.
            int brighterBelow = 0;
            for (int x = 0; x < 640; ++x) {
                const uint32_t top = screenAt(x, 0), low = screenAt(x, 47);
                const int sumTop = (top >> 16 & 0xFF) + (top >> 8 & 0xFF) + (top & 0xFF);
                const int sumLow = (low >> 16 & 0xFF) + (low >> 8 & 0xFF) + (low & 0xFF);
                brighterBelow += sumLow > sumTop;
            }
            EXPECT_GT(brighterBelow, 640 / 2);
        }
    });
}

}  // namespace
