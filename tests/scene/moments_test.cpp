// The picture's moments that the music lands on (tools/xmgen/moments.h),
// held against the scenes themselves: the four scenes on the generated
// pictures, driven frame by frame as the scene manager drives them on the
// fixed-step clock at 60 fps (frame k reads k * 1000 / 60 ms; a scene's
// finishing frame is followed by the next scene's t = 0 frame; f is the
// previous frame's duration over 40 ms, 1 on the very first frame). Each
// moment computed from a scene's law must be the frame on which the scene's
// own state first shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/demo.h"
#include "moments.h"
#include "scene/end.h"
#include "scene/greets.h"
#include "scene/intro.h"
#include "scenefixture.h"
#include "testsupport.h"

using namespace scenetest;

namespace {

long readingAt(long frame) { return frame * 1000 / 60; }

TEST(Moments, EveryComputedMomentIsTheFrameTheSceneFirstShowsIt)
{
    ASSERT_TRUE(testsupport::fileExists(testsupport::binaryDir() + "/data/textures/loading.png"))
        << "the generated pictures are missing; build the data target first";
    inFreshProcess([] {
        demo::loadAllPictures(*devices(), testsupport::binaryDir() + "/data");
        const demo::Scenes scenes = demo::makeScenes(devices());
        const int truck = devices()->texture->get(show::kTruck1)->w;
        ASSERT_EQ(truck, moments::greets::kTruckWidth) << "the truck picture's width";
        const float centred = float(show::kScreenWidth / 2 - truck / 2);

        std::vector<long> begins, drops;
        long halt = -1, stops = -1, risen = -1;
        int shown = moments::intro::kFirstShown;  // the field's first record drawn
        long frame = 0;
        float f = 1.0f;
        for (size_t n = 0; n < scenes.size(); ++n) {
            const std::string name = demo::kScenes[n].name;
            begins.push_back(frame);
            const long start = readingAt(frame);
            for (;; ++frame) {
                const int finished = scenes[n]->draw(readingAt(frame) - start, f);
                f = static_cast<float>(double(readingAt(frame + 1) - readingAt(frame)) / 40.0);
                if (name == scene::Intro::kName && scene::Intro::persistent.flowerCount > 0) {
                    const scene::Intro::Persistent& p = scene::Intro::persistent;
                    const int now = static_cast<int>((p.bloom / moments::intro::kBloomEnd) * p.flowerCount) +
                                    moments::intro::kFirstShown;
                    for (; shown < now; ++shown) drops.push_back(frame);
                }
                if (name == scene::Greets::kName) {
                    const scene::Greets::Persistent& p = scene::Greets::persistent;
                    if (halt < 0 && p.truckX == float(truck + show::kScreenWidth)) halt = frame;
                    if (stops < 0 && p.truck2X == centred) stops = frame;
                }
                if (name == scene::End::kName && risen < 0 && scene::End::persistent.scrollY == 0.0f) risen = frame;
                if (finished) {
                    ++frame;
                    break;
                }
            }
        }
        begins.push_back(frame);

        for (size_t n = 0; n < begins.size(); ++n) EXPECT_EQ(begins[n], moments::sceneFrame(n)) << "scene " << n;
        ASSERT_EQ(drops.size(), moments::kDropOutFrames.size());
        for (size_t d = 0; d < drops.size(); ++d) EXPECT_EQ(drops[d], moments::kDropOutFrames[d]) << "drop-out " << d;
        EXPECT_EQ(halt, moments::kFloatsHalt);
        EXPECT_EQ(stops, moments::kSecondTruckStops);
        EXPECT_EQ(risen, moments::kCreditsRisen);
    });
}

}  // namespace
