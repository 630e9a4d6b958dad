// The street scene driven directly with chosen (t, f) sequences over small
// pictures of known colours. Tests that depend on the animation state starting
// from its start values run in a fresh process.
#include <gtest/gtest.h>

#include <vector>

#include "scene/greets.h"
#include "scenefixture.h"
#include "testsupport.h"

using namespace scenetest;
using scene::Greets;

namespace {

struct Frame {
    long t;
    float f;
};

Greets& makeScene()
{
    addStreetPictures();
    static Greets* scene = new Greets(devices());
    return *scene;
}

void run(Greets& scene, const std::vector<Frame>& frames)
{
    for (const Frame& fr : frames) scene.draw(fr.t, fr.f);
}

// Frames at f = 1, 40 ms apart from `first`.
std::vector<Frame> steady(long first, int count)
{
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) frames.push_back({first + 40L * i, 1.0f});
    return frames;
}

const Greets::Persistent& state()
{
    return Greets::persistent;
}

// Row 439 is the truck's bottom row; its pole ends on row 367.
constexpr int kTruckRow = 439;

}  // namespace

TEST(Greets, FirstCallAtTimeZeroDrawsNothingButPlacesBothTrucks)
{
    inFreshProcess([] {
        Greets& scene = makeScene();
        fillBackbuffer(kSentinel);
        EXPECT_EQ(scene.draw(0, 1.0f), 0);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) ASSERT_EQ(screenAt(x, y), kSentinel) << x << "," << y;
        EXPECT_EQ(state().truckX, -kTruckW);
        EXPECT_EQ(state().truck2X, -kTruckW);
        EXPECT_EQ(state().lastToggle, 0);

        // The next frame starts the truck from there: 17.6 pixels in, and the
        // toggle flips (11001 ms after the first call), showing frame 1.
        scene.draw(11001, 1.0f);
        EXPECT_EQ(screenAt(17, kTruckRow), kTruck1);
        EXPECT_NE(screenAt(18, kTruckRow), kTruck1);
    });
}

TEST(Greets, TruckDrivesInAndStopsCentredAfter24Frames)
{
    // 200-pixel truck: centred left edge 220, 17.6 pixels per frame from -200.
    inFreshProcess([] {
        Greets& scene = makeScene();
        scene.draw(0, 1.0f);
        const std::vector<std::pair<int, int>> expected = {{1, -182}, {3, -147}, {23, 204}, {24, 220}, {30, 220}};
        int frame = 0;
        for (const auto& [n, left] : expected) {
            for (; frame < n; ++frame) scene.draw(11001 + 40L * frame, 1.0f);
            EXPECT_EQ(static_cast<int>(state().truckX), left) << "after " << n << " frames";
            const int x = left < 0 ? 0 : left;
            const uint32_t truck = state().toggle ? kTruck1 : kTruck2;
            EXPECT_EQ(screenAt(x, kTruckRow), truck) << "after " << n << " frames";
            if (left > 0) {
                EXPECT_NE(screenAt(left - 1, kTruckRow), truck) << "after " << n << " frames";
            }
        }
        EXPECT_EQ(state().truckX, 220.0f);
    });
}

TEST(Greets, SecondTruckStopsAfter96FramesShowingFrameOneUnderItsPole)
{
    inFreshProcess([] {
        Greets& scene = makeScene();
        scene.draw(0, 1.0f);
        // One long frame sends the first truck and its banners past the
        // screen's right edge, out of the way.
        scene.draw(30001, 400.0f);
        ASSERT_EQ(state().truckX, 4480.0f);

        // 4.4 pixels per frame: 213.6 after 94 frames, at rest after 96. From
        // then on it shows frame 1, although the toggle clock keeps running
        // (a change every 13 frames of 40 ms).
        for (int n = 1; n <= 120; ++n) {
            scene.draw(43001 + 40L * (n - 1), 1.0f);
            const int left = static_cast<int>(state().truck2X);
            if (n == 94) {
                EXPECT_EQ(left, 213);
            }
            if (n < 96) continue;
            ASSERT_EQ(left, 220) << "after " << n << " frames";
            EXPECT_EQ(screenAt(left + 100, kTruckRow), kTruck1) << "after " << n << " frames";
            EXPECT_EQ(screenAt(left + 40, 350), kPole);  // its pole is drawn over it
        }
    });
}

TEST(Greets, FirstTruckIsDrawnInFrontOfItsPole)
{
    inFreshProcess([] {
        Greets& scene = makeScene();
        scene.draw(0, 1.0f);
        run(scene, steady(11001, 24));
        scene.draw(12001, 1.0f);
        EXPECT_EQ(screenAt(220 + 40, 350), state().toggle ? kTruck1 : kTruck2);  // pole rows 268..367
        EXPECT_EQ(screenAt(220 + 40, 300), kPole);
    });
}

TEST(Greets, ToggleFlipsAtMostOncePerFrameAfterMoreThan500ms)
{
    inFreshProcess([] {
        Greets& scene = makeScene();
        scene.draw(0, 1.0f);
        const std::vector<std::pair<long, bool>> expected = {
            {11001, true},   // 11001 ms since the first call
            {11501, true},   // exactly 500 ms: no change
            {11502, false},  // 501 ms
            {20000, true},   // many half seconds later: still one flip
            {20001, true},
        };
        for (const auto& [t, toggle] : expected) {
            scene.draw(t, 1.0f);
            EXPECT_EQ(state().toggle, toggle) << "t = " << t;
            const int x = state().truckX < 0 ? 0 : static_cast<int>(state().truckX);
            EXPECT_EQ(screenAt(x, kTruckRow), toggle ? kTruck1 : kTruck2) << "t = " << t;
        }
    });
}

TEST(Greets, BannersFollowTheTruckOneScreenWidthApartInAlternatingFrames)
{
    struct Banner {
        const char* shown;  // with the toggle set
        const char* other;
    };
    const Banner chain[] = {
        {"greets_greets1", "greets_greets2"},     {"greets_QXR2", "greets_QXR1"},
        {"greets_VRPCrew1", "greets_VRPCrew2"},   {"greets_murkwell2", "greets_murkwell1"},
        {"greets_nebulant1", "greets_nebulant2"}, {"greets_dawnhollow2", "greets_dawnhollow1"},
    };
    inFreshProcess([&] {
        Greets& scene = makeScene();
        scene.draw(0, 1.0f);
        scene.draw(25501, 1.0f);
        long t = 30001;
        for (int k = 1; k <= 6; ++k) {
            // Move the truck until banner k's left edge is near column 20,
            // then hold it (f = 0) for a frame after the toggle changed.
            scene.draw(t, (640.0f * k + 20.0f - state().truckX) / 12.8f);
            for (long hold : {t + 600, t + 1200}) {
                scene.draw(hold, 0.0f);
                const int left = static_cast<int>(state().truckX) - 640 * k;
                ASSERT_GE(left, 0);
                ASSERT_LT(left, 40);
                const Banner& b = chain[k - 1];
                const uint32_t colour = bannerColour(state().toggle ? b.shown : b.other);
                EXPECT_EQ(screenAt(left, 425), colour) << "banner " << k << ", toggle " << state().toggle;
                EXPECT_EQ(screenAt(left + 599, 439), colour) << "banner " << k;
                EXPECT_EQ(screenAt(left + 599, 409), screenAt(left + 599, 400)) << "banner " << k;  // 30 rows high
                if (left > 0) {
                    EXPECT_NE(screenAt(left - 1, 425), colour) << "banner " << k;
                }
            }
            t += 2000;
        }
    });
}

TEST(Greets, DancersStandOnTheEllipseAroundThePole)
{
    // f = 0 keeps the dance angle at 0: dancer k stands at angle k - 1.
    // Positions truncate toward zero (-151.36 gives -151, -29.7 gives -29).
    inFreshProcess([] {
        Greets& scene = makeScene();
        scene.draw(1, 0.0f);
        struct Place {
            int k, x, y;
        };
        const Place places[] = {{1, 315, 368}, {2, 483, 354}, {4, 343, 309}, {5, 164, 319}, {6, 124, 346}};
        for (const Place& p : places) {
            EXPECT_EQ(scene.dancers.objects[p.k].x, p.x) << "dancer " << p.k;
            EXPECT_EQ(scene.dancers.objects[p.k].y, p.y) << "dancer " << p.k;
        }
        // The stage is on the screen at (0, 0): dancer 5's top-left corner.
        EXPECT_EQ(screenAt(164, 319), dancerColour(5));
        EXPECT_EQ(screenAt(163, 319), kMidsky);
        // The pole stands with its foot on row 368, centred on column 320.
        EXPECT_EQ(screenAt(310, 268), kPole);
        EXPECT_EQ(screenAt(310, 267), kMidsky);

        // After t = 11999 the dancers keep their last places while the angle
        // goes on turning.
        scene.draw(12000, 1.0f);
        EXPECT_EQ(scene.dancers.objects[5].x, 164);
        EXPECT_EQ(scene.dancers.objects[5].y, 319);
        EXPECT_FLOAT_EQ(state().danceAngle, -0.04f);
    });
}

TEST(Greets, PoleLeavesTheDanceOnlyInAFrameOfItsWindow)
{
    struct Case {
        std::vector<long> times;
        bool poleInDance;
    };
    const Case cases[] = {
        {{11999, 13000}, true},  // no frame in 12001..12999
        {{11999, 12001, 13000}, false},
        {{12999, 14499}, false},
    };
    for (const Case& c : cases) {
        inFreshProcess([&] {
            Greets& scene = makeScene();
            for (long t : c.times) scene.draw(t, 1.0f);
            // Row 280: the pole's rows (268..367), above every dancer.
            EXPECT_EQ(testsupport::pixelAt(scene.stage, 320, 280), c.poleInDance ? kPole : kMidsky)
                << "last frame at t = " << c.times.back();
        });
    }
}

TEST(Greets, SlideAdvancesWithFAndKeepsWhatItReached)
{
    struct Case {
        std::vector<float> fs;  // frames inside 12001..14499
        float slide;
    };
    const Case cases[] = {
        {std::vector<float>(50, 1.0f), -650.0f},
        {{1.0f, 1.0f}, -26.0f},
        {{0.5f, 0.5f, 0.5f, 0.5f}, -26.0f},
        {{100.0f}, -650.0f},
    };
    for (const Case& c : cases) {
        inFreshProcess([&] {
            Greets& scene = makeScene();
            scene.draw(0, 1.0f);
            long t = 12001;
            for (float f : c.fs) {
                scene.draw(t, f);
                t += 40;
            }
            EXPECT_EQ(state().slide, c.slide);
            const int s = static_cast<int>(c.slide);
            if (s + 640 >= 0) {
                // The separator column leads the street in, right of the dance.
                EXPECT_EQ(screenAt(s + 640, 0), kSeparator);
                EXPECT_EQ(screenAt(s + 640, 479), kSeparator);
                if (s + 639 >= 0) {
                    EXPECT_EQ(screenAt(s + 639, 0), kMidsky);
                }
            }

            // Long after the window the slide is where it stopped: the lowest
            // strip begins at s + 650.
            scene.draw(20000, 1.0f);
            EXPECT_EQ(state().slide, c.slide);
            if (s + 650 > 0) {
                EXPECT_EQ(screenAt(s + 649, 470), kSky);
            }
            const uint32_t strip = screenAt(s + 650, 470);
            EXPECT_TRUE(strip == kSidewalk2 || strip == kSidewalk2Mark) << std::hex << strip;
        });
    }
}

TEST(Greets, At14500NeitherSkyNorDanceIsDrawn)
{
    inFreshProcess([] {
        Greets& scene = makeScene();
        scene.draw(14499, 1.0f);  // slide -13: the dance covers column 0
        EXPECT_EQ(screenAt(0, 0), kMidsky);
        fillBackbuffer(kSentinel);
        scene.draw(14500, 1.0f);
        EXPECT_EQ(screenAt(0, 0), kSentinel);
        EXPECT_EQ(screenAt(636, 0), kSentinel);
        const uint32_t street = screenAt(637, 470);  // the street, over the old frame
        EXPECT_TRUE(street == kSidewalk2 || street == kSidewalk2Mark) << std::hex << street;
        scene.draw(14501, 1.0f);
        EXPECT_EQ(screenAt(0, 0), kSky);  // the slide stopped at -13: no sky picture there
        EXPECT_EQ(screenAt(637, 0), kStreetSky);
    });
}

// The street's sky picture slides in with the street, right of the separator
// column, and lies behind the house rows; the flat fill shows only where no
// picture covers it.
TEST(Greets, SkyPictureComesInWithTheStreetBehindTheHouses)
{
    inFreshProcess([] {
        Greets& scene = makeScene();
        scene.draw(0, 1.0f);
        fillBackbuffer(kSentinel);
        scene.draw(12001, 1.0f);  // slide -13: separator 627..636, street from 637
        EXPECT_EQ(screenAt(636, 0), kSeparator);
        EXPECT_EQ(screenAt(637, 0), kStreetSky);
        EXPECT_EQ(screenAt(639, 277), kStreetSky);  // above the rows (278..357)

        scene.draw(12041, 100.0f);  // the slide at its end
        scene.draw(14501, 0.0f);
        for (int x : {0, 320, 639}) {
            SCOPED_TRACE(x);
            EXPECT_EQ(screenAt(x, 0), kStreetSky);
            EXPECT_EQ(screenAt(x, 277), kStreetSky);  // above the rows (278..357)
            EXPECT_EQ(screenAt(x, 290), kRow0);      // row B over the sky
        }
        scene.draw(38001, 100.0f);  // the cross-fade at its end: the final row alone
        scene.draw(45000, 1.0f);
        EXPECT_EQ(screenAt(100, kStreetSkyH - 1), kStreetSky);
        EXPECT_EQ(screenAt(100, kStreetSkyH), kSky);
        EXPECT_EQ(screenAt(100, 308), kHouses4);
    });
}

TEST(Greets, StripsWrapEachByItsOwnRule)
{
    struct Case {
        std::vector<float> fs;  // frames from t = 14001 on
        float sidewalk1X, roadX, sidewalk2X;
    };
    const Case cases[] = {
        // 80 pixels: one "sidewalk1" tile, which wraps at its own width.
        {{6.25f}, 0.0f, -80.0f, -80.0f},
        // 640 pixels: the road wraps at -640, the lower pavement only below it.
        {{50.0f}, 0.0f, 0.0f, -640.0f},
        {{50.0f, 1.0f}, -12.8f, -12.8f, 0.0f},
    };
    for (const Case& c : cases) {
        inFreshProcess([&] {
            Greets& scene = makeScene();
            long t = 14001;
            for (float f : c.fs) {
                scene.draw(t, f);
                t += 40;
            }
            EXPECT_FLOAT_EQ(state().sidewalk1X, c.sidewalk1X);
            EXPECT_FLOAT_EQ(state().roadX, c.roadX);
            EXPECT_FLOAT_EQ(state().sidewalk2X, c.sidewalk2X);
            // Each scroll picture is its strip rotated left by the truncated offset.
            const struct {
                SDL_Surface* strip;
                SDL_Surface* scroll;
                float x;
            } strips[] = {{scene.sidewalk1Strip, scene.sidewalk1Scroll, c.sidewalk1X},
                          {scene.roadStrip, scene.roadScroll, c.roadX},
                          {scene.sidewalk2Strip, scene.sidewalk2Scroll, c.sidewalk2X}};
            for (const auto& s : strips) {
                const int shift = -static_cast<int>(s.x);
                for (int j : {0, 639, (640 - shift) % 640})
                    EXPECT_EQ(testsupport::pixelAt(s.scroll, j, 0), testsupport::pixelAt(s.strip, (j + shift) % 640, 0))
                        << "column " << j << ", offset " << s.x;
            }
        });
    }
}

TEST(Greets, StreetBrakesWithTheFadeAndKeepsAFadeCutShort)
{
    inFreshProcess([] {
        Greets& scene = makeScene();
        scene.draw(0, 1.0f);
        scene.draw(12001, 100.0f);  // the slide at its end: the street fills the screen
        ASSERT_EQ(state().slide, -650.0f);

        // Half the brake: the window closes with the fade at 0.5.
        scene.draw(38001, 25.0f);
        scene.draw(38041, 25.0f);
        EXPECT_EQ(state().streetFade, 0.5f);
        const float road = state().roadX;
        scene.draw(45000, 1.0f);
        EXPECT_EQ(state().streetFade, 0.5f);
        EXPECT_NEAR(road - state().roadX, 6.4f, 1e-3f);  // half of 12.8
        // The leaving houses and the final row, each half faded, over the sky:
        // houses 3 (10, 200, 50) over (90, 94, 255) gives (50, 147, 152);
        // houses 4 (250, 30, 100) over that gives (150, 88, 126).
        EXPECT_EQ(screenAt(100, 367), 0x0096587Eu);
    });
}

TEST(Greets, StreetStandsStillOnceTheFadeIsComplete)
{
    inFreshProcess([] {
        Greets& scene = makeScene();
        scene.draw(0, 1.0f);
        scene.draw(12001, 100.0f);
        scene.draw(38001, 60.0f);
        scene.draw(38041, 60.0f);
        EXPECT_EQ(state().streetFade, 1.0f);
        const float offsets[] = {state().sidewalk1X, state().roadX, state().sidewalk2X};
        scene.draw(41999, 1.0f);
        scene.draw(45000, 1.0f);
        EXPECT_EQ(state().sidewalk1X, offsets[0]);
        EXPECT_EQ(state().roadX, offsets[1]);
        EXPECT_EQ(state().sidewalk2X, offsets[2]);
        EXPECT_EQ(screenAt(100, 367), kHouses4);  // the final row fully, the others gone
    });
}

TEST(Greets, RowAShowsItsMiddlePictureOnceRowBEnds)
{
    inFreshProcess([] {
        Greets& scene = makeScene();
        scene.draw(0, 1.0f);
        scene.draw(12001, 100.0f);  // slide -650
        scene.draw(14001, 62.5f);   // rows A and B: 640 - 5.12 * 62.5 = 320
        ASSERT_FLOAT_EQ(state().rowAX, 320.0f);
        ASSERT_FLOAT_EQ(state().rowBX, 320.0f);
        // Row 290 shows the rows (278..357) above houses 3 (308..367); row A's
        // middle picture lies at columns 320..959.
        scene.draw(21999, 0.0f);
        EXPECT_EQ(screenAt(400, 290), kRow0);  // row B covers it
        scene.draw(22000, 0.0f);
        EXPECT_EQ(screenAt(400, 290), kRow1);
        scene.draw(22001, 0.0f);
        EXPECT_EQ(screenAt(400, 290), kRow0);  // row C, drawn after row A, starts at column 0
    });
}

TEST(Greets, FinishingCallStoresThePreviousFrameWithMagentaTurnedBlack)
{
    inFreshProcess([] {
        Greets& scene = makeScene();
        EXPECT_EQ(scene.draw(50999, 1.0f), 0);
        // Stand in for the last frame a pattern with magenta pixels in it.
        SDL_Surface* back = devices()->video->backbuffer;
        uint32_t* pixels = static_cast<uint32_t*>(back->pixels);
        for (int i = 0; i < 640 * 480; ++i) pixels[i] = i % 7 == 0 ? tio::kTransparent : uint32_t(i * 2654435761u) & 0xFFFFFF;
        std::vector<uint32_t> before(pixels, pixels + 640 * 480);

        EXPECT_EQ(scene.draw(51000, 1.0f), 1);
        SDL_Surface* shot = devices()->texture->get("greetscreen");
        ASSERT_NE(shot, back);
        ASSERT_EQ(shot->w, 640);
        ASSERT_EQ(shot->h, 480);
        for (int i = 0; i < 640 * 480; ++i) {
            ASSERT_EQ(pixels[i], before[i]) << "back buffer changed at " << i;
            const uint32_t want = before[i] == tio::kTransparent ? 0 : before[i];
            ASSERT_EQ(static_cast<uint32_t*>(shot->pixels)[i], want) << "snapshot at " << i;
        }
    });
}

TEST(Greets, MissingPictureEndsTheProgramWithTheStoreMessage)
{
    // In the constructor (t -1) or in the first frame that needs it.
    const std::pair<const char*, long> cases[] = {{"road", -1}, {"festpole", -1}, {"midsky", 1}, {"greets_QXR2", 25501}};
    for (const auto& [missing, t] : cases)
        expectMissingPictureEnds([] { return new Greets(devices()); }, missing, t);
}
